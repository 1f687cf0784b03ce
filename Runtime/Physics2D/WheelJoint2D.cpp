/*
 * Keeps the suspension, motor and motor switch of a wheel joint and hands them to a Box2D
 * b2WheelJoint when one is live. Setters store the value first, so one set while m_Joint is null
 * waits in the fields until Create reads them. Motor changes go straight to the solver, while
 * suspension changes rebuild the joint. Angles and speeds are held in degrees and turned into
 * radians for Box2D, and readouts give 0 without a joint.
 */
#include "Runtime/Physics2D/WheelJoint2D.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2WheelJoint.h"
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
// The cast is unchecked. It relies on Create handing FinalizeCreateJoint a b2WheelJointDef, so
// that a non-null m_Joint is a wheel joint.
b2WheelJoint* Wheel(b2Joint* joint)
{
    return static_cast<b2WheelJoint*>(joint);
}
} // namespace

void JointSuspension2D::Clamp()
{
    const JointSuspension2D defaults;
    // Non-finite input is replaced before the clamp, since a NaN compares false with both bounds.
    // A ratio of 1.5 ends as 1, a NaN as the default 0.7.
    m_DampingRatio = physics2d::Clamp(physics2d::FiniteOr(m_DampingRatio, defaults.m_DampingRatio), 0.0f, 1.0f);
    m_Frequency = physics2d::ClampNonNegative(physics2d::FiniteOr(m_Frequency, defaults.m_Frequency));
    m_Angle = physics2d::ClampGeneral(physics2d::FiniteOr(m_Angle, defaults.m_Angle));
}

WheelJoint2D::WheelJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

WheelJoint2D::~WheelJoint2D() {}

namespace
{
// The maximum the solver gets: b2Clamp with a negative maximum has its low
// bound above its high one and always answers the full torque.
float SolverMaximumTorque(const JointMotor2D& motor)
{
    return std::max(0.0f, motor.m_MaximumMotorForce);
}

// Records are stored as given, but a field the solver cannot hold takes its
// default.
JointMotor2D FiniteMotor(const JointMotor2D& motor)
{
    const JointMotor2D defaults;
    JointMotor2D finite;
    finite.m_MotorSpeed = physics2d::FiniteOr(motor.m_MotorSpeed, defaults.m_MotorSpeed);
    finite.m_MaximumMotorForce = physics2d::FiniteOr(motor.m_MaximumMotorForce, defaults.m_MaximumMotorForce);
    return finite;
}

JointSuspension2D FiniteSuspension(const JointSuspension2D& suspension)
{
    const JointSuspension2D defaults;
    JointSuspension2D finite;
    finite.m_DampingRatio = physics2d::FiniteOr(suspension.m_DampingRatio, defaults.m_DampingRatio);
    finite.m_Frequency = physics2d::FiniteOr(suspension.m_Frequency, defaults.m_Frequency);
    finite.m_Angle = physics2d::FiniteOr(suspension.m_Angle, defaults.m_Angle);
    return finite;
}
} // namespace

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Suspension.Clamp();
    m_Motor.Clamp();
}

void WheelJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (m_Joint != nullptr)
        Wheel(m_Joint)->EnableMotor(use);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    // Only non-finite fields change here. A negative maximum stays in m_Motor, where GetMotor
    // shows it, and becomes 0 on its way to the solver.
    m_Motor = FiniteMotor(motor);
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    b2WheelJoint* joint = Wheel(m_Joint);
    joint->EnableMotor(true);
    joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kDegreesToRadians);
    joint->SetMaxMotorTorque(SolverMaximumTorque(m_Motor));
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = FiniteSuspension(suspension);
    // Create works out the axis from the angle, so a new suspension needs a new joint.
    if (m_Joint != nullptr)
        ReCreate(false);
}

float WheelJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Wheel(m_Joint)->GetJointTranslation() : 0.0f;
}

float WheelJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Wheel(m_Joint)->GetJointSpeed() * kRadiansToDegrees : 0.0f;
}

float WheelJoint2D::GetMotorTorque(float timeStep) const
{
    if (!physics2d::CanReadOut(m_Joint, timeStep))
        return 0.0f;
    // Box2D takes the inverse of the step: 0.02 s is passed as 50.
    return Wheel(m_Joint)->GetMotorTorque(1.0f / timeStep);
}

void WheelJoint2D::Create()
{
    // A wheel always turns on another rigid body.
    if (GetConnectedRigidbody() == nullptr || !CanCreate() || !AnchorsFitTheSolver())
        return;
    b2WheelJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    const float a = m_Suspension.m_Angle / 360.0f * 2.0f * 3.1415927f;
    // The default 90 degrees gives a = 1.5708 and an axis of about (0, 1), so the wheel travels
    // along body A's y axis.
    def.localAxisA = b2Vec2(std::cos(a), std::sin(a));
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = SolverMaximumTorque(m_Motor);
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    def.frequencyHz = m_Suspension.m_Frequency;
    def.dampingRatio = m_Suspension.m_DampingRatio;
    FinalizeCreateJoint(&def);
}

IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)
IMPLEMENT_CLASS(WheelJoint2D)
