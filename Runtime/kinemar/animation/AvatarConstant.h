#pragma once
// The avatar constant: an avatar's skeleton with its base and default poses,
// the Human of a humanoid, the generic root-motion chain and the index maps
// between these skeletons. Shared by every instance of the avatar and only
// read while evaluating; relocatable, so it is stored and copied as one blob.
//
// Humanoid: m_Human is present and its skeleton has at least one node.
// Root-motion avatar: m_RootMotionBoneIndex is not -1. Generic: not humanoid.
#include <cstddef>
#include <cstdint>
#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

namespace kinemar
{
namespace animation
{
struct AvatarConstant
{
    KINEMAR_DECLARE_TRANSFER(AvatarConstant)

    // Registers the old stored names of the first two fields ("m_Skeleton",
    // "m_SkeletonPose") with the serializer's rename table; defined with that
    // table, so that this library stays below the serializer.
    static void InitializeClass();

    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose; // base pose: what no curve animates
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    std::uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<std::uint32_t> m_SkeletonNameIDArray; // CRC-32 of each node's own name
    OffsetPtr<human::Human> m_Human;
    std::uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<std::int32_t> m_HumanSkeletonIndexArray; // Human node -> avatar node
    std::uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<std::int32_t> m_HumanSkeletonReverseIndexArray; // avatar node -> Human node or -1
    std::int32_t m_RootMotionBoneIndex = -1;
    math::xform m_RootMotionBoneX;
    // Node 0 the avatar root, the last node the root-motion bone.
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    std::uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<std::int32_t> m_RootMotionSkeletonIndexArray; // chain node -> avatar node

    bool IsHuman() const { return !m_Human.IsNull() && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count > 0; }
    bool HasRootMotion() const { return m_RootMotionBoneIndex != -1; }
};
static_assert(sizeof(AvatarConstant) == 160 && alignof(AvatarConstant) == 16, "the blob layout of an avatar constant");
static_assert(offsetof(AvatarConstant, m_AvatarSkeletonPose) == 8 && offsetof(AvatarConstant, m_DefaultPose) == 16 &&
                  offsetof(AvatarConstant, m_SkeletonNameIDCount) == 24 &&
                  offsetof(AvatarConstant, m_SkeletonNameIDArray) == 28 && offsetof(AvatarConstant, m_Human) == 36 &&
                  offsetof(AvatarConstant, m_HumanSkeletonIndexCount) == 44 &&
                  offsetof(AvatarConstant, m_HumanSkeletonIndexArray) == 48 &&
                  offsetof(AvatarConstant, m_HumanSkeletonReverseIndexCount) == 56 &&
                  offsetof(AvatarConstant, m_HumanSkeletonReverseIndexArray) == 60 &&
                  offsetof(AvatarConstant, m_RootMotionBoneIndex) == 68 &&
                  offsetof(AvatarConstant, m_RootMotionBoneX) == 80 &&
                  offsetof(AvatarConstant, m_RootMotionSkeleton) == 128 &&
                  offsetof(AvatarConstant, m_RootMotionSkeletonPose) == 136 &&
                  offsetof(AvatarConstant, m_RootMotionSkeletonIndexCount) == 144 &&
                  offsetof(AvatarConstant, m_RootMotionSkeletonIndexArray) == 148,
              "the blob layout of an avatar constant");

template<class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
    transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    transfer.Transfer(m_DefaultPose, "m_DefaultPose");
    KINEMAR_TRANSFER_BLOB_COUNT(m_SkeletonNameIDCount)
    OffsetPtrArrayTransfer<std::uint32_t> names{m_SkeletonNameIDArray, m_SkeletonNameIDCount};
    transfer.Transfer(names, "m_SkeletonNameIDArray");
    transfer.Transfer(m_Human, "m_Human");
    KINEMAR_TRANSFER_BLOB_COUNT(m_HumanSkeletonIndexCount)
    OffsetPtrArrayTransfer<std::int32_t> humanIndex{m_HumanSkeletonIndexArray, m_HumanSkeletonIndexCount};
    transfer.Transfer(humanIndex, "m_HumanSkeletonIndexArray");
    KINEMAR_TRANSFER_BLOB_COUNT(m_HumanSkeletonReverseIndexCount)
    OffsetPtrArrayTransfer<std::int32_t> reverseIndex{m_HumanSkeletonReverseIndexArray,
                                                      m_HumanSkeletonReverseIndexCount};
    transfer.Transfer(reverseIndex, "m_HumanSkeletonReverseIndexArray");
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
    transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    KINEMAR_TRANSFER_BLOB_COUNT(m_RootMotionSkeletonIndexCount)
    OffsetPtrArrayTransfer<std::int32_t> rootMotionIndex{m_RootMotionSkeletonIndexArray,
                                                         m_RootMotionSkeletonIndexCount};
    transfer.Transfer(rootMotionIndex, "m_RootMotionSkeletonIndexArray");
    transfer.Align();
}

// Every argument may be null (index -1). With a Human the two Human index
// maps are built against the avatar skeleton; otherwise, with a root-motion
// bone, the root-motion chain's map. The skeletons, poses and Human stay the
// caller's. Null when the allocator gives nothing or a link cannot be made.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human,
                                     skeleton::Skeleton* rootMotionSkeleton, int rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& alloc);
// Frees the built index maps and the record; null is ignored.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc);
// Nothing to clear: the constant owns no cache.
void ClearAvatarConstant(AvatarConstant* constant, memory::Allocator& alloc);
} // namespace animation
} // namespace kinemar
