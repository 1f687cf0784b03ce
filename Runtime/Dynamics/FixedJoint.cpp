/*
 * Builds a six-degree-of-freedom kit joint with all its motions locked and leaves the rest to the
 * base class. The templates of the base fetch or create the descriptor, and the lambdas here
 * change only what is particular to this joint.
 */
#include "Runtime/Dynamics/FixedJoint.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace Tovix
{
void LockAllMotions(NxD6JointDesc& desc)
{
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
}

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
{
}

FixedJoint::~FixedJoint() {}

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    // JointTransferPre is not used, because it would also store the anchors and the axis.
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    JointTransferPost(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

void FixedJoint::Create()
{
    CreateWithDesc<NxD6JointDesc>([](NxD6JointDesc& desc) { LockAllMotions(desc); });
}

void FixedJoint::ApplySetupAxesToDesc(int flags)
{
    // Nothing to edit: the locks come back with the descriptor saved from the live joint.
    ApplySetupAxesWith<NxD6JointDesc>(flags, [](NxD6JointDesc&) {});
}

void FixedJoint::SetEnableCollision(bool enable)
{
    UpdateDesc<NxD6JointDesc>([enable](NxD6JointDesc& desc) {
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED) : (desc.jointFlags & ~unsigned(NX_JF_COLLISION_ENABLED));
    });
    // The base stores the flag, so a later Create uses it even when no kit joint was live for the
    // update above.
    Joint::SetEnableCollision(enable);
}
} // namespace Tovix

using Tovix::FixedJoint;
IMPLEMENT_CLASS(FixedJoint)
