/*
 * Keeps a kit D6 joint in step with the settings stored on the component. SetupD6Desc copies those
 * settings into a descriptor; Create and the plain field setters both go through it, and Create
 * then calls FinalizeCreateImpl before the joint is loaded or made. Drive targets take a shorter
 * way, straight onto the live joint. Setters write their member before they turn to the kit, so a
 * change made while no joint is live is picked up by the next Create.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsUtility.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace Tovix
{
// Limits and drives are absent from the list because their default constructors fill them. Reset
// assigns the same defaults again, so a new default has to be entered in both places.
ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_XMotion(2), m_YMotion(2), m_ZMotion(2)
    , m_AngularXMotion(2), m_AngularYMotion(2), m_AngularZMotion(2)
    , m_ProjectionMode(0)
    , m_ProjectionDistance(0.1f)
    , m_ProjectionAngle(5.0f)
    , m_RotationDriveMode(0)
    , m_ConfiguredInWorldSpace(false)
    , m_SwapBodies(false)
    , m_TargetPosition(0.0f, 0.0f, 0.0f)
    , m_TargetRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_TargetVelocity(0.0f, 0.0f, 0.0f)
    , m_TargetAngularVelocity(0.0f, 0.0f, 0.0f)
    , m_SecondaryAxis(0.0f, 1.0f, 0.0f)
{
}

ConfigurableJoint::~ConfigurableJoint() {}

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two bools just above can leave the stream at an odd offset, so it is aligned before
    // JointTransferPost runs.
    transfer.Align();
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // A main axis too short to normalize is replaced by X, because OrthoNormalize keeps the first
    // vector's direction and fits the second to it. With axis (1, 0, 0) and secondary (1, 1, 0),
    // the secondary ends up as (0, 1, 0).
    Vector3f localAxis = UnitAxisOr(m_Axis, Vector3f(1.0f, 0.0f, 0.0f));
    // A short secondary axis stays as it is, for OrthoNormalize's own fallback.
    Vector3f secondary = UnitAxisOr(m_SecondaryAxis, m_SecondaryAxis);
    OrthoNormalize(&localAxis, &secondary);
    const Transform& t = GetGameObject().GetTransform();
    // The anchor goes through the transform in both modes; configuring in world space concerns the
    // two axes alone.
    anchor = t.TransformPoint(m_Anchor);
    if (m_ConfiguredInWorldSpace)
    {
        axis = localAxis;
        normal = secondary;
    }
    else
    {
        // TransformDirection rotates without scaling, so the pair stays perpendicular and of unit
        // length.
        axis = t.TransformDirection(localAxis);
        normal = t.TransformDirection(secondary);
    }
}

// Writes the D6 settings and nothing else: bodies, anchors, axes and jointFlags keep what the
// descriptor already holds, so it can be laid over one saved from a live joint. A new setting
// needs a line here, or its setter will not reach the kit.
void ConfigurableJoint::SetupD6Desc(NxD6JointDesc& desc) const
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    // Filled by position, so the order limit, bounciness, spring, damper has to match the kit
    // struct. One linear limit serves all three linear directions.
    desc.linearLimit = NxJointLimitSoftDesc{m_LinearLimit.limit, m_LinearLimit.bounciness, m_LinearLimit.spring, m_LinearLimit.damper};
    desc.swing1Limit = ToKitSoftLimit(m_AngularYLimit);
    desc.swing2Limit = ToKitSoftLimit(m_AngularZLimit);
    desc.twistLimit = ToKitTwistPair(m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = ToKitDrive(m_XDrive, true);
    desc.yDrive = ToKitDrive(m_YDrive, true);
    desc.zDrive = ToKitDrive(m_ZDrive, true);
    // All three rotation drives are filled whatever the mode, so switching the mode needs only the
    // flag below to change.
    desc.twistDrive = ToKitDrive(m_AngularXDrive, true);
    desc.swingDrive = ToKitDrive(m_AngularYZDrive, true);
    desc.slerpDrive = ToKitDrive(m_SlerpDrive, true);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    // Stored in degrees, while the kit takes radians: the default 5 becomes about 0.087.
    desc.projectionAngle = DegreesToRadians(m_ProjectionAngle);
    // Any nonzero mode selects the slerp drive. The field is assigned whole, so flag bits saved
    // from a live joint do not survive.
    desc.flags = m_RotationDriveMode != 0 ? unsigned(NX_D6JOINT_SLERP_DRIVE) : 0u;
    desc.drivePosition = ToNx(m_TargetPosition);
    desc.driveOrientation = ToNx(m_TargetRotation);
    desc.driveLinearVelocity = ToNx(m_TargetVelocity);
    desc.driveAngularVelocity = ToNx(m_TargetAngularVelocity);
}

// The cast relies on this class building its kit joint from an NxD6JointDesc. A null joint stays
// null through it, which is why callers test the result.
NxD6Joint* ConfigurableJoint::D6()
{
    return static_cast<NxD6Joint*>(LiveJoint());
}

void ConfigurableJoint::ApplyKeepConfigurationSpace()
{
    NxD6Joint* joint = D6();
    // A broken joint is left as it is; the changed value waits in its member until Create runs.
    if (joint == nullptr || joint->getState() == NX_JS_BROKEN)
        return;
    UpdateDesc<NxD6JointDesc>([this](NxD6JointDesc& desc) { SetupD6Desc(desc); });
}

void ConfigurableJoint::Create()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    NxD6JointDesc desc;
    // A simulating joint's own values come first, so whatever SetupD6Desc does not write carries
    // over. Saving after SetupD6Desc would put the old settings back over the new ones. A broken
    // or absent joint leaves the descriptor at its defaults.
    if (NxJoint* joint = LiveJoint(); joint != nullptr && joint->getState() == NX_JS_SIMULATING)
        joint->saveToDesc(desc);
    SetupD6Desc(desc);
    FinalizeCreateImpl(desc, m_SwapBodies);
    if (LiveJoint() != nullptr)
    {
        // A live joint is reloaded in place rather than replaced. If it is broken after the load,
        // it is released and a new one made from the same descriptor, so calling Create also
        // restores a broken joint.
        m_Joint->loadFromDesc(desc);
        if (m_Joint->getState() == NX_JS_BROKEN)
        {
            ReleaseKitJoint();
            LoadOrCreate(desc);
        }
    }
    else
        LoadOrCreate(desc);
}

void ConfigurableJoint::ApplySetupAxesToDesc(int flags)
{
    // The empty lambda adds no D6 settings of its own; flags tell the shared helper which parts of
    // the setup changed.
    ApplySetupAxesWith<NxD6JointDesc>(flags, [](NxD6JointDesc&) {});
}

void ConfigurableJoint::SetEnableCollision(bool enable)
{
    // Only the collision bit is set or cleared; the other joint flags in the descriptor are kept.
    UpdateDesc<NxD6JointDesc>([enable](NxD6JointDesc& desc) {
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED) : (desc.jointFlags & ~unsigned(NX_JF_COLLISION_ENABLED));
    });
    Joint::SetEnableCollision(enable);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // The secondary axis reaches the kit as the normal from CalculateGlobalHingeSpace, so it
    // counts as an axis change.
    ApplySetupAxesToDesc(kChangeAxis);
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    // The member is kept as well as the live value, because SetupD6Desc sends all four targets
    // again whenever another setting changes. A target left only on the joint would be overwritten
    // then.
    m_TargetPosition = position;
    if (NxD6Joint* joint = D6())
        joint->setDrivePosition(ToNx(position));
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    if (NxD6Joint* joint = D6())
        joint->setDriveOrientation(ToNx(rotation));
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (NxD6Joint* joint = D6())
        joint->setDriveLinearVelocity(ToNx(velocity));
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (NxD6Joint* joint = D6())
        joint->setDriveAngularVelocity(ToNx(velocity));
}

// Either switch replaces the kit joint, also while the game object is inactive.
void ConfigurableJoint::SetConfiguredInWorldSpace(bool world)
{
    m_ConfiguredInWorldSpace = world;
    // Released before Create, which would otherwise save the simulating joint's values and reload
    // that same joint.
    ReleaseKitJoint();
    Create();
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
    m_SwapBodies = swap;
    ReleaseKitJoint();
    Create();
}
} // namespace Tovix

using Tovix::ConfigurableJoint;
// The macro stands outside the namespace, so the using line above has to bring the class name into
// scope first.
IMPLEMENT_CLASS_HAS_INIT(ConfigurableJoint)
