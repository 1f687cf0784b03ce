#pragma once
// The polygon collider component: its outline paths in collider-local space,
// stored with the component, with the default and regular outlines.

#include "Runtime/Physics2D/PolygonColliderBase2D.h"

class PolygonCollider2D : public PolygonColliderBase2D
{
    REGISTER_DERIVED_CLASS(PolygonCollider2D, PolygonColliderBase2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The unit pentagon; no rebuild.
    void Reset() override;
    // The sprite's outline when the game object shows one, else a pentagon
    // around the visible bounds; no rebuild.
    void SmartReset() override;

    const Polygon2D& GetPoly() const override { return m_Poly; }
    // For the script calls that change points or paths; RefreshPoly after.
    Polygon2D& GetPolyForEditing() { return m_Poly; }
    void RefreshPoly() { RecreateCollider(true, nullptr); }

    // n points from (o.x, o.y + s.y) clockwise, as the one path of target
    // (an empty path for n <= 0).
    static void CreateNgon(int sides, const Vector2f& scale, const Vector2f& offset, Polygon2D& target);
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset);

private:
    Polygon2D m_Poly;
};

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Poly, "m_Poly");
}
