/*
 * Stores a spring's rest distance, damping ratio and frequency and mirrors them into a Box2D
 * distance joint. Values are repaired in two steps, first replacing non-finite input and then
 * clamping, both on loading checks and in the setters. All three can be changed on a live joint,
 * so no setter rebuilds it; without a joint the stored values wait for Create.
 */
#include "Runtime/Physics2D/SpringJoint2D.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2DistanceJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Physics2D/JointReadouts2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

using physics2d::kMinimumLength;

namespace
{
// The lower bound keeps the rest length above zero: a distance of 0 becomes kMinimumLength.
float ClampDistance(float value) { return physics2d::Clamp(value, kMinimumLength, physics2d::kGeneralLimit); }
float ClampRatio(float value) { return physics2d::Clamp(value, 0.0f, 1.0f); }
} // namespace

SpringJoint2D::SpringJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

SpringJoint2D::~SpringJoint2D() {}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // With no earlier value to trust, non-finite members fall back to the same defaults that Reset
    // uses.
    m_Distance = ClampDistance(physics2d::FiniteOr(m_Distance, 1.0f));
    m_DampingRatio = ClampRatio(physics2d::FiniteOr(m_DampingRatio, 0.0f));
    m_Frequency = physics2d::ClampNonNegative(physics2d::FiniteOr(m_Frequency, 1.0f));
}

void SpringJoint2D::SetDistance(float distance)
{
    // Here the fallback is the current distance, so a NaN or infinite argument changes nothing.
    m_Distance = ClampDistance(physics2d::FiniteOr(distance, m_Distance));
    if (m_Joint != nullptr)
        static_cast<b2DistanceJoint*>(m_Joint)->SetLength(m_Distance);
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = ClampRatio(physics2d::FiniteOr(ratio, m_DampingRatio));
    if (m_Joint != nullptr)
        static_cast<b2DistanceJoint*>(m_Joint)->SetDampingRatio(m_DampingRatio);
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = physics2d::ClampNonNegative(physics2d::FiniteOr(frequency, m_Frequency));
    if (m_Joint != nullptr)
        static_cast<b2DistanceJoint*>(m_Joint)->SetFrequency(m_Frequency);
}

Vector2f SpringJoint2D::GetReactionForce(float timeStep) const
{
    return physics2d::ReactionForce(m_Joint, timeStep);
}

float SpringJoint2D::GetReactionTorque(float timeStep) const
{
    return physics2d::ReactionTorque(m_Joint, timeStep);
}

void SpringJoint2D::Create()
{
    // Both tests come before the definition is filled; if either fails, no joint is made here.
    if (!CanCreate() || !AnchorsFitTheSolver())
        return;
    b2DistanceJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    def.length = m_Distance;
    def.frequencyHz = m_Frequency;
    def.dampingRatio = m_DampingRatio;
    FinalizeCreateJoint(&def);
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)
IMPLEMENT_CLASS(SpringJoint2D)
