#pragma once
// A joint with an anchor on each body: the own one in the joint's transform
// frame, the connected one in the connected rigid body's frame (a world
// point on the ground body). Both scale with their transforms' lossy world
// scale when the solver joint is made, and are not rotated.

#include "External/Box2D/Box2D/Common/b2Math.h"
#include "Runtime/Physics2D/Joint2D.h"

class AnchoredJoint2D : public Joint2D
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AnchoredJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;

    void SetAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

protected:
    // Whether both scaled anchors are finite and within the solver's reach;
    // otherwise no solver joint is made, with one message per joint.
    bool AnchorsFitTheSolver() const;
    // The solver's local anchors A and B.
    b2Vec2 ScaledAnchor() const;
    b2Vec2 ScaledConnectedAnchor() const;

    Vector2f m_Anchor = Vector2f(0.0f, 0.0f);
    Vector2f m_ConnectedAnchor = Vector2f(0.0f, 0.0f);

private:
    // Set while the anchors keep the solver joint from being made, so a new
    // anchor tries again.
    mutable bool m_AnchorsRefused = false;
    mutable bool m_AnchorRefusalLogged = false;
};

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int kVectorMetaFlag = 0x200000;
    transfer.Transfer(m_Anchor, "m_Anchor", kVectorMetaFlag);
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kVectorMetaFlag);
}
