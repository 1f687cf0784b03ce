#pragma once
// A humanoid hand: five fingers of three phalanges (finger bone 3f + p) mapped
// to nodes of the human skeleton, twenty finger muscles (4f + k: 1 Stretched,
// Spread, 2 Stretched, 3 Stretched), the axes set-up of the fingers and the
// conversions between finger muscles and a skeleton pose.
#include <cstdint>
#include "Runtime/kinemar/human/HandPose.h"
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"

namespace kinemar
{
namespace hand
{
constexpr int s_FingerCount = 5;
constexpr int s_PhalangeCount = 3;
constexpr int s_BoneCount = s_FingerCount * s_PhalangeCount;

struct Hand
{
    KINEMAR_DECLARE_TRANSFER(Hand)

    Hand();

    std::int32_t m_HandBoneIndex[s_BoneCount]; // skeleton node per finger bone, -1 when not mapped
};
static_assert(sizeof(Hand) == 60 && alignof(Hand) == 4, "the blob layout of a hand");

template<class TransferFunction>
void Hand::Transfer(TransferFunction& transfer)
{
    StaticArrayTransfer<std::int32_t, s_BoneCount> bones{m_HandBoneIndex};
    transfer.Transfer(bones, "m_HandBoneIndex");
}

Hand* CreateHand(memory::Allocator& alloc);
void DestroyHand(Hand* hand, memory::Allocator& alloc);

// The finger muscle of a bone's axis (0 X, 1 Y, 2 Z), -1 when the bone has
// none; and the bone of a muscle. Bones 0 to 14, muscles 0 to 19.
int MuscleFromBone(int bone, int axis);
int BoneFromMuscle(int muscle);
// The left hand's axes description of a finger bone.
const skeleton::SetupAxesInfo& GetAxeInfo(unsigned bone);

// The twenty finger muscles only.
void HandPoseCopy(const HandPose* source, HandPose* destination);
// The muscles scaled by 1 - m_Override, with the close/open control added to
// the stretch muscles and the in/out control to the spread muscles.
void HandPoseSolve(const HandPose* source, HandPose* destination);

// Sets up the finger axes from the global setup pose (left false: the right
// hand, mirrored).
void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* globalPose, skeleton::Skeleton* skeleton, bool left);
// Copies the axes of every finger bone mapped, with axes, in both.
void HandCopyAxes(const Hand* sourceHand, const skeleton::Skeleton* sourceSkeleton, const Hand* destinationHand,
                  skeleton::Skeleton* destinationSkeleton);

// Finger muscles to local finger rotations and back; the muscles of missing
// phalanges keep their values.
void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose,
                       skeleton::SkeletonPose* localPose);
void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* localPose,
                       HandPose* pose, float offset);

// Per finger: the summed bone lengths of its phalanges with axes (0 without
// any); the position of its proximal node; the far end of its distal bone.
// The last two leave the entries of fingers without that node as they are.
void FingerLengths(const Hand* hand, const skeleton::Skeleton* skeleton, float lengths[s_FingerCount]);
void FingerBaseFromPose(const Hand* hand, const skeleton::SkeletonPose* pose, math::float4 bases[s_FingerCount]);
void FingerTipsFromPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                        math::float4 tips[s_FingerCount]);
// Three-bone IK on every finger with all three phalanges mapped.
void FingersIKSolve(const Hand* hand, const skeleton::Skeleton* skeleton, const math::float4 targets[s_FingerCount],
                    const float weights[s_FingerCount], skeleton::SkeletonPose* localPose,
                    skeleton::SkeletonPose* globalPose);
} // namespace hand
} // namespace kinemar
