/*
 * Links an avatar's skeletons, poses and human into one constant and builds the index arrays that
 * translate between their nodes. With a human, these are the map from the human skeleton to the
 * avatar skeleton and its reverse; without one, a root motion bone index other than -1 leads to a
 * map from the root motion skeleton instead. The linked objects are not owned: destruction frees
 * just the index arrays and the constant.
 */
#include "Runtime/kinemar/animation/AvatarConstant.h"

#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace animation
{
namespace
{
// The map from each node of `from` to the first node of `to` with its
// identifier (-1 none).
bool BuildIndexArray(OffsetPtr<std::int32_t>& array, std::uint32_t& count, const skeleton::Skeleton* from,
                     const skeleton::Skeleton* to, memory::Allocator& alloc)
{
    // A null source skeleton is no error: the array stays as it was and the result is true. Only a
    // failed allocation gives false.
    if (from == nullptr || !memory::AllocateLinkedArray(array, count, from->m_Count, alloc))
        return from == nullptr;
    if (to != nullptr)
        skeleton::SkeletonBuildIndexArray(array.Get(), from, to);
    else
        for (std::uint32_t i = 0; i < count; ++i)
            array[i] = -1;
    return true;
}
} // namespace

AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human,
                                     skeleton::Skeleton* rootMotionSkeleton, int rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& alloc)
{
    AvatarConstant* constant = alloc.Construct<AvatarConstant>();
    if (constant == nullptr)
        return nullptr;
    // The chain stops at the first link that cannot be set; no index array is built then and the
    // creation fails.
    bool ok = constant->m_AvatarSkeleton.Set(skeleton) && constant->m_AvatarSkeletonPose.Set(skeletonPose) &&
              constant->m_DefaultPose.Set(defaultPose) && constant->m_Human.Set(human) &&
              constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    if (ok && human != nullptr)
    {
        const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
        ok = BuildIndexArray(constant->m_HumanSkeletonIndexArray, constant->m_HumanSkeletonIndexCount, humanSkeleton,
                             skeleton, alloc);
        if (ok && skeleton != nullptr)
        {
            // Sized by the avatar skeleton, because the reverse map is looked up by avatar node:
            // 50 nodes need 50 entries however few the human skeleton has.
            ok = memory::AllocateLinkedArray(constant->m_HumanSkeletonReverseIndexArray,
                                             constant->m_HumanSkeletonReverseIndexCount, skeleton->m_Count, alloc);
            if (ok && constant->m_HumanSkeletonReverseIndexCount > 0)
            {
                // Without a human skeleton nothing else writes this array, so the -1 entries are
                // the final result.
                for (std::uint32_t i = 0; i < constant->m_HumanSkeletonReverseIndexCount; ++i)
                    constant->m_HumanSkeletonReverseIndexArray[i] = -1;
                if (humanSkeleton != nullptr)
                    skeleton::SkeletonBuildReverseIndexArray(constant->m_HumanSkeletonReverseIndexArray.Get(),
                                                             constant->m_HumanSkeletonIndexArray.Get(), humanSkeleton,
                                                             skeleton);
            }
        }
    }
    else if (ok && rootMotionBoneIndex != -1)
        ok = BuildIndexArray(constant->m_RootMotionSkeletonIndexArray, constant->m_RootMotionSkeletonIndexCount,
                             rootMotionSkeleton, skeleton, alloc);
    if (!ok)
    {
        DestroyAvatarConstant(constant, alloc);
        return nullptr;
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    // The arrays go first, since their pointers are read from the constant.
    alloc.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    alloc.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    alloc.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    alloc.Deallocate(constant);
}

void ClearAvatarConstant(AvatarConstant*, memory::Allocator&) {}
} // namespace animation
} // namespace kinemar
