#pragma once
// An open polyline collider: at least two collider-local points joined by
// segments, built as one chain fixture in the body frame.

#include "Runtime/Physics2D/Collider2D.h"

#include <vector>

class EdgeCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(EdgeCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    // (-0.5, 0), (0.5, 0); no rebuild.
    void Reset() override;
    // A line across the visible bounds' middle.
    void SmartReset() override;

    // False, and nothing changes, for fewer than two points; else copies
    // them and rebuilds.
    bool SetPoints(const Vector2f* points, size_t count);
    const std::vector<Vector2f>& GetPoints() const { return m_Points; }

    // The points mapped by the matrix, each dropped when within the welding
    // distance of the previously kept one. Returns the count.
    size_t TransformPoints(const Matrix4x4f& matrix, std::vector<Vector2f>& out) const;

protected:
    void CreateInternal(const Rigidbody2D* excluded) override;

private:
    std::vector<Vector2f> m_Points;
};

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
