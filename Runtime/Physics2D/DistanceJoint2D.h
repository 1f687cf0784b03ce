#pragma once
// Keeps the two anchors at a fixed distance (a rigid distance joint), or
// with the max-distance-only flag no further apart than it (a rope joint).

#include "Runtime/Physics2D/AnchoredJoint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(DistanceJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;

    // Kept within [0.005, 1000000]; a live joint takes it in place.
    void SetDistance(float distance);
    float GetDistance() const { return m_Distance; }
    // A change switches a live joint between distance and rope.
    void SetMaxDistanceOnly(bool maxOnly);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    // 1, or the current world distance of the anchors when a rigid body is
    // connected; no clamp, no re-creation.
    void AutoCalculateDistance();

    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

protected:
    void Create() override;

private:
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
};

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
}
