#pragma once
// A circle of a radius and centre in collider-local space: one circle fixture
// whose radius grows with the larger of the transform's x and y scale (the
// rotation and skew do not bend it).

#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(CircleCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;

    // Kept within [0.0001, 1000000]; rebuilds only a collider that has a fixture.
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector2f& center);
    const Vector2f& GetCenter() const { return m_Center; }

protected:
    void CreateInternal(const Rigidbody2D* excluded) override;

private:
    float m_Radius;
    Vector2f m_Center;
};

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int kVectorMetaFlag = 0x200000;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center", kVectorMetaFlag);
}
