#pragma once
// A ball-and-socket joint for ragdolls: the kit's six-degree-of-freedom joint
// with the linear motions locked and a twist range (low and high) about the
// axis plus two swing limits. Its rotation drive reaches the kit switched off.

#include "Runtime/Dynamics/Joint.h"

namespace Tovix
{
class CharacterJoint : public Joint
{
    REGISTER_DERIVED_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    void SetEnableCollision(bool enable) override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    virtual void SetSwingAxis(const Vector3f& axis);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    void SetRotationDrive(const JointDrive& drive);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    // Stored (normalised) only while a kit joint exists.
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);

private:
    void WriteTwist(NxD6JointDesc& desc) const;
    void WriteDrives(NxD6JointDesc& desc) const;
    void UpdateTargetRotation();

    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    mutable Quaternionf m_ConfigurationSpace;
    Vector3f m_SwingAxis;
    JointDrive m_RotationDrive;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};

// A soft limit at the kit (the value in radians).
NxJointLimitSoftDesc ToKitSoftLimit(const SoftJointLimit& limit);
// The twist pair, exchanged whole when low is above high.
NxJointLimitSoftPairDesc ToKitTwistPair(const SoftJointLimit& low, const SoftJointLimit& high);
NxJointDriveDesc ToKitDrive(const JointDrive& drive, bool withType);
// The joint frame rotation from world axis and normal: x onto the axis, y
// onto the normal.
Quaternionf JointFrameRotation(const Vector3f& axis, const Vector3f& normal);
} // namespace Tovix
