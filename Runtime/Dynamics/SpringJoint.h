#pragma once
// Keeps the two anchors within a distance range with a spring: the kit's
// distance joint. Stores no axis.

#include "Runtime/Dynamics/Joint.h"

namespace Tovix
{
class SpringJoint : public Joint
{
    REGISTER_DERIVED_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    void SetEnableCollision(bool enable) override;

    float GetSpring() const { return m_Spring; }
    void SetSpring(float spring);
    float GetDamper() const { return m_Damper; }
    void SetDamper(float damper);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);

private:
    void WriteSettings(NxDistanceJointDesc& desc) const;

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};
} // namespace Tovix
