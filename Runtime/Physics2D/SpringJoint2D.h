#pragma once
// Pulls the two anchors towards a rest distance through a spring of a
// frequency and a damping ratio; a frequency of 0 makes the link rigid.

#include "Runtime/Physics2D/AnchoredJoint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(SpringJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;

    void SetDistance(float distance);       // [0.005, 1000000]
    float GetDistance() const { return m_Distance; }
    void SetDampingRatio(float ratio);      // [0, 1]
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetFrequency(float frequency);     // [0, 1000000]
    float GetFrequency() const { return m_Frequency; }

    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

protected:
    void Create() override;

private:
    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
};

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
