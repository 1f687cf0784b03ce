/*
 * Keeps the slider's angle, motor and limits as plain members and mirrors them into a Box2D
 * prismatic joint while one exists. Setters first store a repaired value and then touch the live
 * joint, so a change made without a joint is picked up by the next Create. The angle is the
 * exception among them: it forces a rebuild. Cleanup hands the joint's reference angle to
 * m_ReferenceAngle, and Create asks for it again, which is how it survives a rebuild. Readouts
 * return 0 when there is no joint.
 */
#include "Runtime/Physics2D/SliderJoint2D.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Physics2D/JointReadouts2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

using physics2d::kDegreesToRadians;
using physics2d::kRadiansToDegrees;

namespace
{
// An unchecked downcast, valid because Create passes a b2PrismaticJointDef, so m_Joint is a
// prismatic joint whenever it is set. Callers test for null before using the result.
b2PrismaticJoint* Prismatic(b2Joint* joint)
{
    return static_cast<b2PrismaticJoint*>(joint);
}
} // namespace

void JointTranslationLimits2D::Clamp()
{
    const JointTranslationLimits2D defaults;
    // FiniteOr runs before the clamp because a clamp would let a NaN through. The ordering test
    // comes last, on repaired values: a lower of 5 with an upper of 2 ends as 5 and 5.
    m_LowerTranslation = physics2d::ClampGeneral(physics2d::FiniteOr(m_LowerTranslation, defaults.m_LowerTranslation));
    m_UpperTranslation = physics2d::ClampGeneral(physics2d::FiniteOr(m_UpperTranslation, defaults.m_UpperTranslation));
    if (m_UpperTranslation < m_LowerTranslation)
        m_UpperTranslation = m_LowerTranslation;
}

SliderJoint2D::SliderJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

SliderJoint2D::~SliderJoint2D() {}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The angle is limited but not wrapped, so 450 stays 450.
    m_Angle = physics2d::ClampGeneral(physics2d::FiniteOr(m_Angle, 0.0f));
    m_Motor.Clamp();
    m_TranslationLimits.Clamp();
}

void SliderJoint2D::Cleanup(bool forget)
{
    // The angle is read, in radians, before Super::Cleanup runs, while m_Joint can still be used.
    const float current = m_Joint != nullptr ? Prismatic(m_Joint)->GetReferenceAngle() : 0.0f;
    m_ReferenceAngle.Cleanup(forget, m_Joint != nullptr, current);
    Super::Cleanup(forget);
}

void SliderJoint2D::SetAngle(float angle)
{
    // A non-finite angle keeps the old one. The axis is fixed when a prismatic joint is created,
    // so a live joint has to be built again.
    m_Angle = physics2d::ClampGeneral(physics2d::FiniteOr(angle, m_Angle));
    if (m_Joint != nullptr)
        ReCreate(true);
}

void SliderJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (m_Joint != nullptr)
        Prismatic(m_Joint)->EnableMotor(use);
}

void SliderJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (m_Joint != nullptr)
        Prismatic(m_Joint)->EnableLimit(use);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_Motor.Clamp();
    // Giving a motor also switches it on, even without a joint; call SetUseMotor(false) afterwards
    // to keep it off. SetLimits does the same for the limits.
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    b2PrismaticJoint* joint = Prismatic(m_Joint);
    joint->EnableMotor(true);
    joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kDegreesToRadians);
    joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = limits;
    m_TranslationLimits.Clamp();
    m_UseLimits = true;
    if (m_Joint == nullptr)
        return;
    const float lower = m_TranslationLimits.m_LowerTranslation;
    const float upper = m_TranslationLimits.m_UpperTranslation;
    b2PrismaticJoint* joint = Prismatic(m_Joint);
    joint->EnableLimit(true);
    // Box2D asserts that the lower limit does not exceed the upper.
    joint->SetLimits(std::min(lower, upper), std::max(lower, upper));
}

int SliderJoint2D::GetLimitState() const
{
    // 0 is also Box2D's value for an inactive limit.
    return m_Joint != nullptr ? int(Prismatic(m_Joint)->GetLimitState()) : 0;
}

float SliderJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? Prismatic(m_Joint)->GetReferenceAngle() * kRadiansToDegrees : 0.0f;
}

float SliderJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Prismatic(m_Joint)->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Prismatic(m_Joint)->GetJointSpeed() * kRadiansToDegrees : 0.0f;
}

float SliderJoint2D::GetMotorForce(float timeStep) const
{
    if (!physics2d::CanReadOut(m_Joint, timeStep))
        return 0.0f;
    // Box2D wants the inverse step: 0.02 seconds becomes 50. CanReadOut must pass first, as this
    // line divides by timeStep and uses the joint.
    return Prismatic(m_Joint)->GetMotorForce(1.0f / timeStep);
}

void SliderJoint2D::Create()
{
    if (!CanCreate() || !AnchorsFitTheSolver())
        return;
    b2PrismaticJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    const float a = m_Angle * kDegreesToRadians;
    // The axis is a unit vector in body A's frame: 0 degrees gives (1, 0), 90 degrees gives (0,
    // 1).
    def.localAxisA = b2Vec2(std::cos(a), std::sin(a));
    const b2Body* bodyB = FetchBodyB();
    const b2Body* bodyA = FetchBodyA();
    def.referenceAngle = m_ReferenceAngle.For(bodyA, bodyB);
    def.enableLimit = m_UseLimits;
    def.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    FinalizeCreateJoint(&def);
}

IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)
IMPLEMENT_CLASS(SliderJoint2D)
