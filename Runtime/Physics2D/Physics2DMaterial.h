#pragma once
// The friction and bounciness of 2D colliders. Colliders read a material when
// they build their fixtures; changing it reaches existing fixtures only at
// their next build.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class PhysicsMaterial2D : public NamedObject
{
    REGISTER_DERIVED_CLASS(PhysicsMaterial2D, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;

    // Each kept within [0, 100000]; a NaN passes through.
    void SetFriction(float friction);
    float GetFriction() const { return m_Friction; }
    void SetBounciness(float bounciness);
    float GetBounciness() const { return m_Bounciness; }

    // What a collider gets without any material.
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;

private:
    float m_Friction;
    float m_Bounciness;
};

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int kDisplayedMetaFlags = 0x800;
    transfer.Transfer(m_Friction, "friction", kDisplayedMetaFlags);
    transfer.Transfer(m_Bounciness, "bounciness", kDisplayedMetaFlags);
}
