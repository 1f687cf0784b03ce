/*
 * Maps four stored settings, the spring, the damper and two distances, onto the kit's distance
 * joint description. Create writes them all through WriteSettings, while each setter stores its
 * value and then edits the description through UpdateDesc. The stored distances may be in either
 * order; they are sorted only on their way to the kit.
 */
#include "Runtime/Dynamics/SpringJoint.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>

namespace Tovix
{
SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_MinDistance(0.0f)
    , m_MaxDistance(0.5f)
    , m_Spring(2.0f)
    , m_Damper(0.2f)
{
}

SpringJoint::~SpringJoint() {}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPreNoAxis(transfer);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

void SpringJoint::WriteSettings(NxDistanceJointDesc& desc) const
{
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    // Sorted so the kit gets an ordered range even when the fields are crossed: a minimum of 3 and
    // a maximum of 0.5 become 0.5 to 3. The fields keep what was set, so raising the maximum to 5
    // later gives 3 to 5.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
}

void SpringJoint::Create()
{
    CreateWithDesc<NxDistanceJointDesc>([this](NxDistanceJointDesc& desc) { WriteSettings(desc); });
}

void SpringJoint::ApplySetupAxesToDesc(int flags)
{
    // The empty callback adds nothing of this joint's own: spring and distances do not depend on
    // the axes.
    ApplySetupAxesWith<NxDistanceJointDesc>(flags, [](NxDistanceJointDesc&) {});
}

void SpringJoint::SetEnableCollision(bool enable)
{
    UpdateDesc<NxDistanceJointDesc>([enable](NxDistanceJointDesc& desc) {
        // Sets or clears just the collision bit, leaving the other joint flags as they were.
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED) : (desc.jointFlags & ~unsigned(NX_JF_COLLISION_ENABLED));
    });
    Joint::SetEnableCollision(enable);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    UpdateDesc<NxDistanceJointDesc>([spring](NxDistanceJointDesc& desc) { desc.spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    UpdateDesc<NxDistanceJointDesc>([damper](NxDistanceJointDesc& desc) { desc.spring.damper = damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    // Must be stored before the update, because the callback reads both members. Both ends are
    // rewritten since a new minimum above the maximum swaps their roles.
    m_MinDistance = distance;
    UpdateDesc<NxDistanceJointDesc>([this](NxDistanceJointDesc& desc) {
        desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
        desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    UpdateDesc<NxDistanceJointDesc>([this](NxDistanceJointDesc& desc) {
        desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
        desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    });
}
} // namespace Tovix

using Tovix::SpringJoint;
IMPLEMENT_CLASS(SpringJoint)
