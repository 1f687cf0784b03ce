/*
 * Drives a Box2D revolute joint from a stored motor, stored limits and a kept reference angle.
 * Setters update the stored value first and then the live joint if there is one, so Create can
 * rebuild the same state later. Angles and speeds are stored in degrees and converted where they
 * enter or leave the solver. Cleanup saves the reference angle before the solver joint goes, and
 * Create hands it to the next one.
 */
#include "Runtime/Physics2D/HingeJoint2D.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Physics2D/JointReadouts2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>

using physics2d::kDegreesToRadians;
using physics2d::kRadiansToDegrees;

namespace
{
b2RevoluteJoint* Revolute(b2Joint* joint)
{
    return static_cast<b2RevoluteJoint*>(joint);
}
} // namespace

HingeJoint2D::HingeJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

HingeJoint2D::~HingeJoint2D() {}

namespace
{
// Both within the general range; a NaN takes the default, the order is kept.
JointAngleLimits2D ClampedLimits(const JointAngleLimits2D& limits)
{
    // Lower may stay above upper here; the two are sorted only on their way into the solver.
    const JointAngleLimits2D defaults;
    JointAngleLimits2D clamped;
    clamped.m_LowerAngle = physics2d::ClampGeneral(physics2d::FiniteOr(limits.m_LowerAngle, defaults.m_LowerAngle));
    clamped.m_UpperAngle = physics2d::ClampGeneral(physics2d::FiniteOr(limits.m_UpperAngle, defaults.m_UpperAngle));
    return clamped;
}
} // namespace

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimits2D();
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.Clamp();
    m_AngleLimits = ClampedLimits(m_AngleLimits);
}

void HingeJoint2D::Cleanup(bool forget)
{
    // Must be read before Super::Cleanup, which destroys the joint and nulls m_Joint. The value
    // stays in radians. Without a joint the 0 is only a filler, and an angle kept earlier
    // survives.
    const float current = m_Joint != nullptr ? Revolute(m_Joint)->GetReferenceAngle() : 0.0f;
    m_ReferenceAngle.Cleanup(forget, m_Joint != nullptr, current);
    Super::Cleanup(forget);
}

void HingeJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (m_Joint != nullptr)
        Revolute(m_Joint)->EnableMotor(use);
}

void HingeJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (m_Joint != nullptr)
        Revolute(m_Joint)->EnableLimit(use);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_Motor.Clamp();
    // Stored as well as applied, so a joint made later also starts with its motor on.
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    b2RevoluteJoint* joint = Revolute(m_Joint);
    joint->EnableMotor(true);
    // 180 degrees per second becomes about 3.1416 radians per second; the torque below is passed
    // on unconverted.
    joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kDegreesToRadians);
    joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_AngleLimits = ClampedLimits(limits);
    m_UseLimits = true;
    if (m_Joint == nullptr)
        return;
    const float lower = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    const float upper = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    b2RevoluteJoint* joint = Revolute(m_Joint);
    joint->EnableLimit(true);
    // Limits of 90 and -90 reach the solver as about -1.571 and 1.571, while GetLimits still
    // returns them in the order given.
    joint->SetLimits(std::min(lower, upper), std::max(lower, upper));
}

int HingeJoint2D::GetLimitState() const
{
    return m_Joint != nullptr ? int(Revolute(m_Joint)->GetLimitState()) : 0;
}

float HingeJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? Revolute(m_Joint)->GetReferenceAngle() * kRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetJointAngle() const
{
    return m_Joint != nullptr ? Revolute(m_Joint)->GetJointAngle() * kRadiansToDegrees : 0.0f;
}

float HingeJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Revolute(m_Joint)->GetJointSpeed() * kRadiansToDegrees : 0.0f;
}

Vector2f HingeJoint2D::GetReactionForce(float timeStep) const
{
    return physics2d::ReactionForce(m_Joint, timeStep);
}

float HingeJoint2D::GetReactionTorque(float timeStep) const
{
    return physics2d::ReactionTorque(m_Joint, timeStep);
}

float HingeJoint2D::GetMotorTorque(float timeStep) const
{
    // Also keeps the division below away from zero; a step of 0.02 asks the solver with 50.
    if (!physics2d::CanReadOut(m_Joint, timeStep))
        return 0.0f;
    return Revolute(m_Joint)->GetMotorTorque(1.0f / timeStep);
}

void HingeJoint2D::Create()
{
    if (!CanCreate() || !AnchorsFitTheSolver())
        return;
    b2RevoluteJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    // Fetching creates missing bodies, so their angles can be measured before the joint exists.
    const b2Body* bodyB = FetchBodyB();
    const b2Body* bodyA = FetchBodyA();
    // If B stood 30 degrees ahead of A at first creation, a rebuild at 50 degrees still uses 30.
    // Measuring afresh would move the limits by 20 degrees.
    def.referenceAngle = m_ReferenceAngle.For(bodyA, bodyB);
    def.enableLimit = m_UseLimits;
    const float lower = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    const float upper = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    def.lowerAngle = std::min(lower, upper);
    def.upperAngle = std::max(lower, upper);
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinalizeCreateJoint(&def);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)
IMPLEMENT_CLASS(HingeJoint2D)
