#pragma once
// One rotation axis over the kit's revolute joint, with an optional angle
// limit (up to +-360 degrees), motor and spring; reads back the angle and
// angular velocity.

#include "Runtime/Dynamics/Joint.h"

namespace Tovix
{
class HingeJoint : public Joint
{
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    void SetEnableCollision(bool enable) override;

    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    const JointMotor& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor);
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use);
    float GetAngle() const;    // degrees
    float GetVelocity() const; // degrees per second

protected:
    void RepairStoredValues(StoredValueRepair& repair) override;

private:
    NxRevoluteJoint* Revolute();
    void SetFlag(unsigned flag, bool value);

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};

// The kit form of hinge limits: clamped to +-360 degrees (each clamp logged),
// in radians, the pair exchanged whole when low is above high.
NxJointLimitPairDesc ToKitLimits(const JointLimits& limits);
} // namespace Tovix
