#pragma once
// Holds the two bodies rigidly together: the kit's six-degree-of-freedom
// joint with every motion locked. Stores no anchor or axis.

#include "Runtime/Dynamics/Joint.h"

namespace Tovix
{
class FixedJoint : public Joint
{
    REGISTER_DERIVED_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    void SetEnableCollision(bool enable) override;
};

// Every motion of a six-degree-of-freedom descriptor locked.
void LockAllMotions(NxD6JointDesc& desc);
} // namespace Tovix
