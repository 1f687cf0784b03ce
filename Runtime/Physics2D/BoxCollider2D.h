#pragma once
// A box of a size and centre in collider-local space: one four-vertex polygon
// fixture in the body frame, with the transform's scale, shear and tilts
// baked into its corners.

#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(BoxCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;

    // Each component raised to at least 0.0001; rebuilds.
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }
    void SetCenter(const Vector2f& center);
    const Vector2f& GetCenter() const { return m_Center; }

protected:
    void CreateInternal(const Rigidbody2D* excluded) override;

private:
    Vector2f m_Size;
    Vector2f m_Center;
};

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int kVectorMetaFlag = 0x200000;
    transfer.Transfer(m_Size, "m_Size", kVectorMetaFlag);
    transfer.Transfer(m_Center, "m_Center", kVectorMetaFlag);
}
