// The avatar's per-instance records: input, memory, workspace and output.
#include "Runtime/kinemar/animation/AvatarRecords.h"

namespace kinemar
{
namespace animation
{
// Allocates and frees the records of one avatar instance, choosing the parts from what the avatar
// constant holds. Workspace and output creation allocate the record first, hang the optional parts
// on it and fold the results into one flag. If a part fails, the half-built record goes to its own
// destroy function, so the caller gets a complete record or null. That relies on the pointer
// members starting as null.
AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& alloc)
{
    return alloc.Construct<AvatarInput>();
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& alloc)
{
    if (input == nullptr)
        return;
    // Goes before the input itself, because the pointer is read out of that block.
    alloc.Deallocate(input->m_GotoStateInfos);
    alloc.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& alloc)
{
    return alloc.Construct<AvatarMemory>();
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& alloc)
{
    alloc.Deallocate(memory);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& alloc)
{
    AvatarWorkspace* workspace = alloc.Construct<AvatarWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    // Stays true for an avatar that needs no poses, which then gets a workspace with null pose
    // pointers.
    bool ok = true;
    if (avatar->IsHuman())
    {
        // A humanoid without an avatar skeleton still gets a workspace. Its poses stay null, and
        // the retarget, IK and end passes test for that and return.
        if (avatar->m_AvatarSkeleton.IsNull())
            return workspace;
        const skeleton::Skeleton* humanSkeleton = avatar->m_Human->m_Skeleton.Get();
        workspace->m_HumanSkeletonPoseA = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
        workspace->m_HumanSkeletonPoseB = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
        workspace->m_HumanSkeletonPoseC = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
        workspace->m_AdditiveReferencePose = alloc.Construct<human::HumanPose>();
        // The four parts are requested before any is tested, so some may exist when this turns
        // false; the destroy call below releases those.
        ok = workspace->m_HumanSkeletonPoseA != nullptr && workspace->m_HumanSkeletonPoseB != nullptr &&
             workspace->m_HumanSkeletonPoseC != nullptr && workspace->m_AdditiveReferencePose != nullptr;
    }
    else if (avatar->HasRootMotion() && !avatar->m_RootMotionSkeleton.IsNull())
    {
        workspace->m_RootMotionPoseLocal = skeleton::CreateSkeletonPose(avatar->m_RootMotionSkeleton.Get(), alloc);
        workspace->m_RootMotionPoseGlobal = skeleton::CreateSkeletonPose(avatar->m_RootMotionSkeleton.Get(), alloc);
        ok = workspace->m_RootMotionPoseLocal != nullptr && workspace->m_RootMotionPoseGlobal != nullptr;
    }
    if (!ok)
    {
        DestroyAvatarWorkspace(workspace, alloc);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseA, alloc);
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseB, alloc);
    skeleton::DestroySkeletonPose(workspace->m_HumanSkeletonPoseC, alloc);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionPoseLocal, alloc);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionPoseGlobal, alloc);
    alloc.Deallocate(workspace->m_AdditiveReferencePose);
    // Last, since the pose pointers above are read from this block.
    alloc.Deallocate(workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy, memory::Allocator& alloc)
{
    AvatarOutput* output = alloc.Construct<AvatarOutput>();
    if (output == nullptr)
        return nullptr;
    // Needs only the Human to be present; the avatar skeleton is tested separately and may be
    // null.
    const bool hasHuman = !avatar->m_Human.IsNull();
    const skeleton::Skeleton* avatarSkeleton = avatar->m_AvatarSkeleton.Get();
    bool ok = true;
    // A generic avatar with a transform hierarchy gets no skeleton pose here; without the
    // hierarchy it does, given at least one node.
    if ((!hasTransformHierarchy || hasHuman) && avatarSkeleton != nullptr && avatarSkeleton->m_Count > 0)
    {
        output->m_SkeletonPoseOutput = skeleton::CreateSkeletonPose(avatarSkeleton, alloc);
        ok = output->m_SkeletonPoseOutput != nullptr;
    }
    // Testing ok first stops further allocation after a failure, and keeps a later success from
    // overwriting it.
    if (ok && (avatar->HasRootMotion() || hasHuman))
    {
        output->m_MotionOutput = alloc.Construct<MotionOutput>();
        ok = output->m_MotionOutput != nullptr;
    }
    if (ok && hasHuman)
    {
        output->m_HumanPoseBaseOutput = alloc.Construct<human::HumanPose>();
        output->m_HumanPoseOutput = alloc.Construct<human::HumanPose>();
        ok = output->m_HumanPoseBaseOutput != nullptr && output->m_HumanPoseOutput != nullptr;
    }
    if (!ok)
    {
        DestroyAvatarOutput(output, alloc);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    // Created outside CreateAvatarOutput but released here, so whoever sets it must use the
    // allocator passed to this call.
    DestroyValueArray(output->m_DynamicValuesOutput, alloc);
    skeleton::DestroySkeletonPose(output->m_SkeletonPoseOutput, alloc);
    alloc.Deallocate(output->m_MotionOutput);
    alloc.Deallocate(output->m_HumanPoseBaseOutput);
    alloc.Deallocate(output->m_HumanPoseOutput);
    alloc.Deallocate(output);
}
} // namespace animation
} // namespace kinemar
