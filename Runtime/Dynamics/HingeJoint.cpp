/*
 * Drives a revolute kit joint from three stored records, limits, motor and spring, each with its
 * own use flag. A setter stores its value first and then passes it to the kit joint if one is
 * live; Create rebuilds the descriptor from the stored values, so changes made while there is no
 * kit joint are not lost. The component speaks degrees and the kit radians, and the conversion
 * happens only in the helpers that build kit records and in the two read-back getters.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/StoredValueRepair.h"
#include "Runtime/Utilities/LogAssert.h"

#include <utility>

namespace
{
// A spring target (degrees) or motor velocity (degrees per second): past it
// the drive's product with the largest stiffness overflows.
const float kMaxDriveDegrees = 1e6f;

// Brings one limit into -360..360 and logs when it had to: -400 becomes -360. NaN fails both range
// comparisons and then the one below, so it comes out as 360.
float ClampLimit(float degrees)
{
    if (degrees >= -360.0f && degrees <= 360.0f)
        return degrees;
    ErrorString("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.");
    return degrees < -360.0f ? -360.0f : 360.0f;
}

NxMotorDesc ToKit(const JointMotor& motor)
{
    NxMotorDesc m;
    // Degrees per second become radians per second: 180 is sent as about 3.14. The force goes over
    // unchanged.
    m.velTarget = DegreesToRadians(motor.targetVelocity);
    m.maxForce = motor.force;
    m.freeSpin = motor.freeSpin;
    return m;
}

NxSpringDesc ToKit(const JointSpring& spring)
{
    NxSpringDesc s;
    s.spring = spring.spring;
    s.damper = spring.damper;
    // Only the target is an angle; spring and damper are passed on without a unit change.
    s.targetValue = DegreesToRadians(spring.targetPosition);
    return s;
}
} // namespace

namespace Tovix
{
NxJointLimitPairDesc ToKitLimits(const JointLimits& limits)
{
    NxJointLimitPairDesc pair;
    pair.low.value = DegreesToRadians(ClampLimit(limits.min));
    pair.low.restitution = limits.minBounce;
    pair.low.hardness = limits.minHardness;
    pair.high.value = DegreesToRadians(ClampLimit(limits.max));
    pair.high.restitution = limits.maxBounce;
    pair.high.hardness = limits.maxHardness;
    // Bounce and hardness travel with their angle. With min 30 and max -45 the kit gets low = -45
    // degrees with maxBounce and maxHardness, and high = 30 degrees with the min values. The
    // caller's record keeps its own order.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_UseLimits(false)
    , m_UseMotor(false)
    , m_UseSpring(false)
{
}

HingeJoint::~HingeJoint() {}

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, with the base's anchor fields in
    // front and its break fields last. Each use flag is aligned before the record that follows it.
    JointTransferPre(transfer);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

// The kit refuses the whole joint for a limit bounce outside 0..1, a negative
// or non-finite spring, damper or motor force, or a NaN target: each takes
// the nearest value it accepts (NaN the default), the limits the +-360
// degrees they are clamped to on the way to the kit.
void HingeJoint::RepairStoredValues(StoredValueRepair& repair)
{
    Joint::RepairStoredValues(repair);
    m_Spring.spring = repair.Within(m_Spring.spring, 0.0f, 0.0f, kMaxJointStiffness);
    m_Spring.damper = repair.Within(m_Spring.damper, 0.0f, 0.0f, kMaxJointStiffness);
    m_Spring.targetPosition = repair.Within(m_Spring.targetPosition, 0.0f, -kMaxDriveDegrees, kMaxDriveDegrees);
    m_Motor.targetVelocity = repair.Within(m_Motor.targetVelocity, 0.0f, -kMaxDriveDegrees, kMaxDriveDegrees);
    m_Motor.force = repair.Within(m_Motor.force, 0.0f, 0.0f, kMaxJointStiffness);
    // Each limit is repaired by itself; a min above max is left in place here, as ToKitLimits
    // exchanges the pair later.
    m_Limits.min = repair.Within(m_Limits.min, 0.0f, -360.0f, 360.0f);
    m_Limits.max = repair.Within(m_Limits.max, 0.0f, -360.0f, 360.0f);
    m_Limits.minBounce = repair.Within(m_Limits.minBounce, 0.0f, 0.0f, 1.0f);
    m_Limits.maxBounce = repair.Within(m_Limits.maxBounce, 0.0f, 0.0f, 1.0f);
}

// The cast is unchecked. It holds because Create makes this component's kit joint from a revolute
// descriptor and nothing else. Null means no live joint, and callers test for it.
NxRevoluteJoint* HingeJoint::Revolute()
{
    return static_cast<NxRevoluteJoint*>(LiveJoint());
}

void HingeJoint::Create()
{
    // Runs after a simulating joint's descriptor has been read back, so the stored values replace
    // whatever the kit had. All three records are filled in even when unused; the flags decide
    // which take effect, and they are assigned whole, so an old bit cannot linger.
    CreateWithDesc<NxRevoluteJointDesc>([this](NxRevoluteJointDesc& desc) {
        desc.motor = ToKit(m_Motor);
        desc.limit = ToKitLimits(m_Limits);
        desc.spring = ToKit(m_Spring);
        desc.flags = (m_UseMotor ? unsigned(NX_RJF_MOTOR_ENABLED) : 0u) | (m_UseLimits ? unsigned(NX_RJF_LIMIT_ENABLED) : 0u) |
                     (m_UseSpring ? unsigned(NX_RJF_SPRING_ENABLED) : 0u);
    });
}

void HingeJoint::ApplySetupAxesToDesc(int flags)
{
    ApplySetupAxesWith<NxRevoluteJointDesc>(flags, [](NxRevoluteJointDesc&) {});
}

void HingeJoint::SetEnableCollision(bool enable)
{
    // Only the collision bit changes; limits, motor and spring return to the kit as they were
    // saved from it.
    UpdateDesc<NxRevoluteJointDesc>([enable](NxRevoluteJointDesc& desc) {
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED) : (desc.jointFlags & ~unsigned(NX_JF_COLLISION_ENABLED));
    });
    Joint::SetEnableCollision(enable);
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    // Stored as given, before any clamp: a max of 400 reads back as 400 from GetLimits while the
    // kit works with 360.
    m_Limits = limits;
    if (NxRevoluteJoint* joint = Revolute())
    {
        joint->setLimits(ToKitLimits(m_Limits));
        joint->setMotor(ToKit(m_Motor));
    }
}

// Changes the motor's values without switching it on; that is left to SetUseMotor. SetSpring and
// SetUseSpring are split in the same way.
void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (NxRevoluteJoint* joint = Revolute())
        joint->setMotor(ToKit(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (NxRevoluteJoint* joint = Revolute())
        joint->setSpring(ToKit(m_Spring));
}

// Limits, motor and spring share one flag word in the kit, so it is read, changed in one bit and
// written back. Writing the bit alone would switch the other two off.
void HingeJoint::SetFlag(unsigned flag, bool value)
{
    if (NxRevoluteJoint* joint = Revolute())
    {
        const unsigned flags = joint->getFlags();
        joint->setFlags(value ? (flags | flag) : (flags & ~flag));
    }
}

void HingeJoint::SetUseLimits(bool use)
{
    // Stored whether or not a kit joint is live, since Create composes the kit flags from these
    // members.
    m_UseLimits = use;
    SetFlag(NX_RJF_LIMIT_ENABLED, use);
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    SetFlag(NX_RJF_MOTOR_ENABLED, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SetFlag(NX_RJF_SPRING_ENABLED, use);
}

float HingeJoint::GetAngle() const
{
    // The const_cast is needed because looking up the live joint may clear a stale pointer.
    // Without a live joint the answer is 0, which a caller cannot tell from a true angle of 0.
    NxRevoluteJoint* joint = const_cast<HingeJoint*>(this)->Revolute();
    return joint != nullptr ? RadiansToDegrees(joint->getAngle()) : 0.0f;
}

float HingeJoint::GetVelocity() const
{
    NxRevoluteJoint* joint = const_cast<HingeJoint*>(this)->Revolute();
    return joint != nullptr ? RadiansToDegrees(joint->getVelocity()) : 0.0f;
}
} // namespace Tovix

using Tovix::HingeJoint;
IMPLEMENT_CLASS(HingeJoint)
