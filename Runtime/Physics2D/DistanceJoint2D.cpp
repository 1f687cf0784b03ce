/*
 * Keeps one stored distance and one flag in step with a live solver joint. Create reads both and
 * builds either a rope joint or a rigid distance joint, so the flag also tells SetDistance which
 * solver type m_Joint points to. A new distance goes straight into the live joint, whereas a
 * changed flag needs a new joint through ReCreate.
 */
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RopeJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Physics2D/JointReadouts2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <cmath>

using physics2d::kMinimumLength;

DistanceJoint2D::DistanceJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

DistanceJoint2D::~DistanceJoint2D() {}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored NaN becomes 1 before the clamp; SetDistance can fall back to the previous distance
    // instead.
    m_Distance = physics2d::Clamp(physics2d::FiniteOr(m_Distance, 1.0f), kMinimumLength, physics2d::kGeneralLimit);
}

void DistanceJoint2D::SetDistance(float distance)
{
    // Passing 0.001 stores 0.005, and a NaN leaves the old distance in place.
    m_Distance = physics2d::Clamp(physics2d::FiniteOr(distance, m_Distance), kMinimumLength, physics2d::kGeneralLimit);
    if (m_Joint == nullptr)
        return;
    // The casts are unchecked: they hold only while the flag matches the joint type that Create
    // built.
    if (m_MaxDistanceOnly)
        static_cast<b2RopeJoint*>(m_Joint)->SetMaxLength(m_Distance);
    else
        static_cast<b2DistanceJoint*>(m_Joint)->SetLength(m_Distance);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly)
{
    if (maxOnly == m_MaxDistanceOnly)
        return;
    // Set before ReCreate, because Create picks the joint type from this flag.
    m_MaxDistanceOnly = maxOnly;
    if (m_Joint != nullptr)
        ReCreate(false);
}

void DistanceJoint2D::AutoCalculateDistance()
{
    m_Distance = 1.0f;
    const Rigidbody2D* connected = GetConnectedRigidbody();
    if (connected == nullptr || connected->GetGameObjectPtr() == nullptr)
        return;
    const Vector3f a = GetGameObject().GetTransform().TransformPoint(Vector3f(m_Anchor.x, m_Anchor.y, 0.0f));
    const Vector3f b = connected->GetTransform().TransformPoint(Vector3f(m_ConnectedAnchor.x, m_ConnectedAnchor.y, 0.0f));
    // Depth is ignored: anchors at world (0, 0) and (3, 4) give 5 whatever their z.
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    m_Distance = std::sqrt(dx * dx + dy * dy);
}

Vector2f DistanceJoint2D::GetReactionForce(float timeStep) const
{
    return physics2d::ReactionForce(m_Joint, timeStep);
}

float DistanceJoint2D::GetReactionTorque(float timeStep) const
{
    return physics2d::ReactionTorque(m_Joint, timeStep);
}

void DistanceJoint2D::Create()
{
    if (!CanCreate() || !AnchorsFitTheSolver())
        return;
    if (m_MaxDistanceOnly)
    {
        b2RopeJointDef def;
        def.localAnchorA = ScaledAnchor();
        def.localAnchorB = ScaledConnectedAnchor();
        def.maxLength = m_Distance;
        FinalizeCreateJoint(&def);
        return;
    }
    b2DistanceJointDef def;
    def.localAnchorA = ScaledAnchor();
    def.localAnchorB = ScaledConnectedAnchor();
    def.length = m_Distance;
    // In Box2D a zero frequency means no spring, so the length is held rigidly and the damping
    // ratio has no effect.
    def.frequencyHz = 0.0f;
    def.dampingRatio = 1.0f;
    FinalizeCreateJoint(&def);
}

IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)
IMPLEMENT_CLASS(DistanceJoint2D)
