#pragma once
// A collider built from closed outlines of any shape: the paths are mapped
// into the body frame, split into convex pieces of at most 8 vertices under
// the odd rule, each piece checked as the solver's polygon needs, and one
// fixture made per surviving piece.

#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

#include <vector>

class b2PolygonShape;

class PolygonColliderBase2D : public Collider2D
{
    REGISTER_DERIVED_ABSTRACT_CLASS(PolygonColliderBase2D, Collider2D)
public:
    virtual const Polygon2D& GetPoly() const = 0;

    // The path's points mapped by the matrix, each dropped when within 0.005
    // of the previously written one; none at all when any mapped point is
    // not finite or lies farther than 1e6 from the origin. Returns the count.
    static size_t TransformPoints(const Polygon2D::Path& path, const Matrix4x4f& matrix, std::vector<Vector2f>& out);

protected:
    void CreateInternal(const Rigidbody2D* excluded) override;
    // Fills the block with one polygon per usable piece and lists them;
    // false when none was built.
    bool ExtractConvexShapes(std::vector<b2PolygonShape>& block, std::vector<const b2Shape*>& shapes,
                             const Matrix4x4f& matrix);
};
