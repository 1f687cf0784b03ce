/*
 * Builds a six-degree kit joint that locks all translation and limits one twist and two swing
 * angles, with a drive that turns the body towards a target rotation. Create fills the whole
 * descriptor. The limit, drive and axis setters store their value first and then edit the
 * descriptor of the existing joint, so the fields remain the source for a later Create.
 * CalculateGlobalHingeSpace also records m_ConfigurationSpace, which UpdateTargetRotation needs to
 * express the target in the joint's frame.
 */
#include "Runtime/Dynamics/CharacterJoint.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsUtility.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tovix
{
NxJointLimitSoftDesc ToKitSoftLimit(const SoftJointLimit& limit)
{
    // Only the angle changes unit: a limit of 40 degrees becomes about 0.698 radians, while
    // bounciness, spring and damper go over as they are.
    NxJointLimitSoftDesc d;
    d.value = DegreesToRadians(limit.limit);
    d.restitution = limit.bounciness;
    d.spring = limit.spring;
    d.damping = limit.damper;
    return d;
}

NxJointLimitSoftPairDesc ToKitTwistPair(const SoftJointLimit& low, const SoftJointLimit& high)
{
    NxJointLimitSoftPairDesc pair;
    pair.low = ToKitSoftLimit(low);
    pair.high = ToKitSoftLimit(high);
    // The pair must run from low to high. Limits of 70 and -20 become -20 to 70, and whole entries
    // are swapped so that each angle keeps its own spring and bounciness.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

NxJointDriveDesc ToKitDrive(const JointDrive& drive, bool withType)
{
    NxJointDriveDesc d;
    // Without the type the stored mode is ignored and only spring, damper and force limit count.
    d.driveType = withType ? unsigned(drive.mode) : 0u;
    d.spring = drive.positionSpring;
    d.damping = drive.positionDamper;
    d.forceLimit = drive.maximumForce;
    return d;
}

Quaternionf JointFrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    // Expects axis and normal to be perpendicular unit vectors; the cross product supplies the
    // third. Axis x with normal y gives z, which is no rotation at all.
    Matrix3x3f m;
    m.SetOrthoNormalBasisInverse(axis, normal, Cross(axis, normal));
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_TargetRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_TargetAngularVelocity(0.0f, 0.0f, 0.0f)
    , m_ConfigurationSpace(0.0f, 0.0f, 0.0f, 1.0f)
    , m_SwingAxis(0.0f, 1.0f, 0.0f)
{
    // The same angles and drive as in Reset; a change to one needs the other changed too.
    m_LowTwistLimit.limit = -20.0f;
    m_HighTwistLimit.limit = 70.0f;
    m_Swing1Limit.limit = 40.0f;
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
}

CharacterJoint::~CharacterJoint() {}

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    // The drive and the targets are not transferred, so a loaded joint keeps the drive set by the
    // constructor or Reset.
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

void CharacterJoint::Reset()
{
    Super::Reset();
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0.0f, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0.0f, 0.0f, 0.0f};
    m_Swing1Limit = SoftJointLimit{40.0f, 0.0f, 0.0f, 0.0f};
    m_Swing2Limit = SoftJointLimit{0.0f, 0.0f, 0.0f, 0.0f};
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN limit would pass std::clamp: it becomes no twist or swing.
    auto clampLimit = [](float limit, float lo) { return std::isnan(limit) ? 0.0f : std::clamp(limit, lo, 180.0f); };
    // Twist is signed and may reach 180 either way, while a swing is an opening angle, so -30
    // becomes 0 there. A low limit above the high one is left alone, since ToKitTwistPair orders
    // them.
    m_LowTwistLimit.limit = clampLimit(m_LowTwistLimit.limit, -180.0f);
    m_HighTwistLimit.limit = clampLimit(m_HighTwistLimit.limit, -180.0f);
    m_Swing1Limit.limit = clampLimit(m_Swing1Limit.limit, 0.0f);
    m_Swing2Limit.limit = clampLimit(m_Swing2Limit.limit, 0.0f);
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f localAxis = UnitAxisOr(m_Axis, Vector3f(1.0f, 0.0f, 0.0f));
    // A short swing axis stays as it is, for OrthoNormalize's own fallback.
    Vector3f swing = UnitAxisOr(m_SwingAxis, m_SwingAxis);
    // The kit frame needs two perpendicular axes, but the stored ones may stand at any angle. The
    // swing axis is adjusted to the twist axis before both are turned into world space.
    OrthoNormalize(&localAxis, &swing);
    const Transform& t = GetGameObject().GetTransform();
    anchor = t.TransformPoint(m_Anchor);
    axis = t.TransformDirection(localAxis);
    normal = t.TransformDirection(swing);
    // The joint frame with the body's current rotation taken out. It is written even though the
    // method is const, and goes stale if the axes change without a new call.
    m_ConfigurationSpace = JointFrameRotation(axis, normal) * Inverse(t.GetRotation());
}

namespace
{
void LimitAngularMotions(NxD6JointDesc& desc)
{
    // Every descriptor edit in this class calls this, so no edit can leave an angular axis free or
    // locked.
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
}
} // namespace

void CharacterJoint::WriteTwist(NxD6JointDesc& desc) const
{
    desc.twistLimit = ToKitTwistPair(m_LowTwistLimit, m_HighTwistLimit);
}

void CharacterJoint::WriteDrives(NxD6JointDesc& desc) const
{
    // All three drives get the same values. Create selects the slerp drive, which turns along the
    // shortest arc instead of treating swing and twist apart.
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = ToKitDrive(m_RotationDrive, false);
}

// The target rotation is set last because SetTargetRotation returns early while there is no live
// joint.
void CharacterJoint::Create()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    CreateWithDesc<NxD6JointDesc>([this](NxD6JointDesc& desc) {
        // With all translation locked the two anchors stay together, and only rotation is left to
        // the limits.
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        WriteTwist(desc);
        desc.swing1Limit = ToKitSoftLimit(m_Swing1Limit);
        desc.swing2Limit = ToKitSoftLimit(m_Swing2Limit);
        LimitAngularMotions(desc);
        desc.driveAngularVelocity = ToNx(m_TargetAngularVelocity);
        desc.flags = NX_D6JOINT_SLERP_DRIVE;
        WriteDrives(desc);
    });
    // The target starts at the body's orientation at every creation.
    SetTargetRotation(GetGameObject().GetTransform().GetRotation());
}

void CharacterJoint::ApplySetupAxesToDesc(int flags)
{
    ApplySetupAxesWith<NxD6JointDesc>(flags, [](NxD6JointDesc& desc) { LimitAngularMotions(desc); });
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    UpdateDesc<NxD6JointDesc>([enable](NxD6JointDesc& desc) {
        // Sets or clears just the collision bit, so the other joint flags survive.
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED) : (desc.jointFlags & ~unsigned(NX_JF_COLLISION_ENABLED));
        LimitAngularMotions(desc);
    });
    Joint::SetEnableCollision(enable);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    ApplySetupAxesToDesc(kChangeAxis);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    UpdateDesc<NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        // Both twist limits are written although one changed, because their order depends on the
        // pair: a new low of 90 against a high of 70 gives 70 to 90.
        WriteTwist(desc);
    });
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    UpdateDesc<NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        WriteTwist(desc);
    });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    UpdateDesc<NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        desc.swing1Limit = ToKitSoftLimit(m_Swing1Limit);
    });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    UpdateDesc<NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        desc.swing2Limit = ToKitSoftLimit(m_Swing2Limit);
    });
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    UpdateDesc<NxD6JointDesc>([this](NxD6JointDesc& desc) {
        LimitAngularMotions(desc);
        WriteDrives(desc);
    });
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (LiveJoint() == nullptr)
        return;
    // The length in double: squaring a huge component in float overflows, and
    // a NaN or an infinite one has no direction, so it counts as no rotation.
    const double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    // A component of 1e20 squares to 1e40, past the float range but well within double.
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    // The comparison is negated so that a NaN length, which fails every comparison, also ends up
    // as the identity. A usable rotation is scaled to unit length: (0, 0, 0, 2) becomes (0, 0, 0,
    // 1).
    if (!(length >= double(Vector3f::epsilon)) || !std::isfinite(length))
        m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    else
        m_TargetRotation = Quaternionf(float(x / length), float(y / length), float(z / length), float(w / length));
    UpdateTargetRotation();
}

void CharacterJoint::UpdateTargetRotation()
{
    if (LiveJoint() == nullptr)
        return;
    const Quaternionf c = m_ConfigurationSpace;
    // Multiplying by c on one side and its inverse on the other moves the inverted target into the
    // joint's frame; an identity target stays identity whatever c is.
    static_cast<NxD6Joint*>(m_Joint)->setDriveOrientation(ToNx(c * Inverse(m_TargetRotation) * Inverse(c)));
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    // Kept even without a live joint, as Create puts it into the descriptor.
    m_TargetAngularVelocity = velocity;
    if (LiveJoint() != nullptr)
        static_cast<NxD6Joint*>(m_Joint)->setDriveAngularVelocity(ToNx(velocity));
}
} // namespace Tovix

using Tovix::CharacterJoint;
IMPLEMENT_CLASS(CharacterJoint)
