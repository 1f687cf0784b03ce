/*
 * Holds a joint's two anchors, scales them for the solver and has the solver joint made again when
 * one of them changes. CheckConsistency turns values that are not finite into zero, while the
 * setters store what they get and leave the judgement to AnchorsFitTheSolver. Its verdict stays in
 * m_AnchorsRefused, which is how a later setter call knows to try again although no solver joint
 * exists.
 */
#include "Runtime/Physics2D/AnchoredJoint2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
Vector2f FiniteOrZero(const Vector2f& v)
{
    // One bad component clears both: (NaN, 3) becomes (0, 0).
    return IsFinite(v) ? v : Vector2f(0.0f, 0.0f);
}
} // namespace

AnchoredJoint2D::AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode) : Joint2D(label, mode) {}

AnchoredJoint2D::~AnchoredJoint2D() {}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Anchor = FiniteOrZero(m_Anchor);
    m_ConnectedAnchor = FiniteOrZero(m_ConnectedAnchor);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // With neither a solver joint nor an earlier refusal, the value is only stored and nothing is
    // made early.
    if (m_Joint != nullptr || m_AnchorsRefused)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr || m_AnchorsRefused)
        ReCreate(false);
}

namespace
{
bool IsWithinReach(const b2Vec2& anchor)
{
    return std::isfinite(anchor.x) && std::isfinite(anchor.y) &&
           anchor.x * anchor.x + anchor.y * anchor.y <= physics2d::kFarthestSquared;
}
} // namespace

bool AnchoredJoint2D::AnchorsFitTheSolver() const
{
    // Written on every call, so anchors that fit again also clear an earlier refusal.
    m_AnchorsRefused = !IsWithinReach(ScaledAnchor()) || !IsWithinReach(ScaledConnectedAnchor());
    if (!m_AnchorsRefused)
        return true;
    if (!m_AnchorRefusalLogged)
    {
        m_AnchorRefusalLogged = true;
        ErrorStringObject("Joint2D: the scaled anchor is not finite or too far from its body; the joint is not made",
                          GetInstanceID());
    }
    return false;
}

b2Vec2 AnchoredJoint2D::ScaledAnchor() const
{
    const Vector3f scale = GetGameObject().GetTransform().GetWorldScaleLossy();
    return b2Vec2(m_Anchor.x * scale.x, m_Anchor.y * scale.y);
}

b2Vec2 AnchoredJoint2D::ScaledConnectedAnchor() const
{
    // Stays 1 without a connected body or its game object, which leaves the anchor as it is. With
    // a scale of (2, 1, 1), the anchor (2, 3) becomes (4, 3).
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Rigidbody2D* connected = GetConnectedRigidbody())
        if (connected->GetGameObjectPtr() != nullptr)
            scale = connected->GetTransform().GetWorldScaleLossy();
    return b2Vec2(m_ConnectedAnchor.x * scale.x, m_ConnectedAnchor.y * scale.y);
}

IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)
IMPLEMENT_ABSTRACT_CLASS(AnchoredJoint2D)
