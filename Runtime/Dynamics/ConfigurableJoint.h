/*
 * Stores the settings of a six-degree-of-freedom joint and offers three ways to change them, by
 * how much of the kit joint each disturbs. Setters made by the macro store a value and refresh the
 * whole descriptor, target setters touch one value on the live joint, and the world-space and swap
 * switches rebuild the joint. The getters read the members, not the kit, so they answer the same
 * with or without a live joint.
 */
#pragma once
// The kit's six-degree-of-freedom joint almost field for field: a motion
// (locked, limited, free) per linear and angular direction, a linear limit
// and four angular limits, six drives and their targets, projection, axes
// in world space on request, and the bodies in swapped order on request.
// Angular X is the twist about the axis; Y and Z are swing 1 and swing 2.

#include "Runtime/Dynamics/Joint.h"

namespace Tovix
{
class ConfigurableJoint : public Joint
{
    REGISTER_DERIVED_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass() {}
    static void CleanupClass() {}

    void Reset() override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    void SetEnableCollision(bool enable) override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    virtual void SetSecondaryAxis(const Vector3f& axis);

// Makes a getter and a setter for an existing member: (int, XMotion) gives GetXMotion and
// SetXMotion on m_XMotion. Values are stored without a range check. Each setter refreshes the full
// descriptor, so changing five fields costs five refreshes. A field listed here must also be
// copied in SetupD6Desc.
#define TOVIX_CONFIGURABLE_FIELD(Type, Name)                                                                                             \
    const Type& Get##Name() const { return m_##Name; }                                                                                  \
    void Set##Name(const Type& value)                                                                                                   \
    {                                                                                                                                   \
        m_##Name = value;                                                                                                               \
        ApplyKeepConfigurationSpace();                                                                                                 \
    }
    TOVIX_CONFIGURABLE_FIELD(int, XMotion)
    TOVIX_CONFIGURABLE_FIELD(int, YMotion)
    TOVIX_CONFIGURABLE_FIELD(int, ZMotion)
    TOVIX_CONFIGURABLE_FIELD(int, AngularXMotion)
    TOVIX_CONFIGURABLE_FIELD(int, AngularYMotion)
    TOVIX_CONFIGURABLE_FIELD(int, AngularZMotion)
    TOVIX_CONFIGURABLE_FIELD(SoftJointLimit, LinearLimit)
    TOVIX_CONFIGURABLE_FIELD(SoftJointLimit, LowAngularXLimit)
    TOVIX_CONFIGURABLE_FIELD(SoftJointLimit, HighAngularXLimit)
    TOVIX_CONFIGURABLE_FIELD(SoftJointLimit, AngularYLimit)
    TOVIX_CONFIGURABLE_FIELD(SoftJointLimit, AngularZLimit)
    TOVIX_CONFIGURABLE_FIELD(JointDrive, XDrive)
    TOVIX_CONFIGURABLE_FIELD(JointDrive, YDrive)
    TOVIX_CONFIGURABLE_FIELD(JointDrive, ZDrive)
    TOVIX_CONFIGURABLE_FIELD(JointDrive, AngularXDrive)
    TOVIX_CONFIGURABLE_FIELD(JointDrive, AngularYZDrive)
    TOVIX_CONFIGURABLE_FIELD(JointDrive, SlerpDrive)
    TOVIX_CONFIGURABLE_FIELD(int, RotationDriveMode)
    TOVIX_CONFIGURABLE_FIELD(int, ProjectionMode)
    TOVIX_CONFIGURABLE_FIELD(float, ProjectionDistance)
    TOVIX_CONFIGURABLE_FIELD(float, ProjectionAngle)
#undef TOVIX_CONFIGURABLE_FIELD

    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    // The four targets stay out of the macro because the kit has a direct setter for each, which
    // spares a descriptor refresh when they change often.
    void SetTargetPosition(const Vector3f& position);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetConfiguredInWorldSpace(bool world);
    bool GetSwapBodies() const { return m_SwapBodies; }
    void SetSwapBodies(bool swap);
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

protected:
    // Tells the base the same flag that Create hands to FinalizeCreateImpl; the two have to agree
    // on which body comes first.
    bool SwapsBodies() const override { return m_SwapBodies; }

private:
    void SetupD6Desc(NxD6JointDesc& desc) const;
    void ApplyKeepConfigurationSpace();
    NxD6Joint* D6();

    // Passed to the kit as they are, without a check or conversion, so the numbers must be the
    // kit's own motion values.
    int m_XMotion, m_YMotion, m_ZMotion;
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    SoftJointLimit m_LinearLimit;
    // Low and high X combine into the single twist limit, while Y and Z each become a swing limit
    // of their own.
    SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit, m_AngularYLimit, m_AngularZLimit;
    // The YZ drive serves both swings, so they cannot be driven with different strengths.
    JointDrive m_XDrive, m_YDrive, m_ZDrive, m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode;
    float m_ProjectionDistance;
    // In degrees; only the copy in the descriptor is in radians.
    float m_ProjectionAngle;
    int m_RotationDriveMode;
    // Applies to the axis and secondary axis; m_Anchor is read in local space either way.
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
    Vector3f m_TargetPosition;
    // Starts as the identity rotation, with w last.
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    // Need be neither of unit length nor perpendicular to m_Axis, since CalculateGlobalHingeSpace
    // corrects a local copy and leaves this value as it was set.
    Vector3f m_SecondaryAxis;
};
} // namespace Tovix
