#pragma once
// The humanoid body bound to one avatar's skeleton: which node plays each
// body bone, the normalised bone masses, the reference root (mass centre,
// body orientation, unit scale) and the human scale of the setup pose,
// colliders, the hands, and the twist and stretch settings. Built once with
// the avatar, in this order: CreateHuman, HumanAdjustMass, HumanSetupAxes,
// HumanSetupCollider, then the hands' HandSetupAxes (left first); read-only
// afterwards, so any number of evaluation threads may share one.
#include <cstdint>
#include "Runtime/kinemar/human/Hand.h"
#include "Runtime/kinemar/human/HumanPose.h"
#include "Runtime/kinemar/math/collider.h"

namespace kinemar
{
namespace human
{
// An attachment point relative to a body bone.
struct Handle
{
    KINEMAR_DECLARE_TRANSFER(Handle)

    math::xform m_X;
    std::int32_t m_ParentHumanIndex = -1;
    std::uint32_t m_ID = std::uint32_t(-1);
};
static_assert(sizeof(Handle) == 64 && alignof(Handle) == 16, "the blob layout of a handle");

struct Human
{
    KINEMAR_DECLARE_TRANSFER(Human)

    Human();

    math::xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose; // reference local pose
    OffsetPtr<hand::Hand> m_LeftHand;
    OffsetPtr<hand::Hand> m_RightHand;
    std::uint32_t m_HandlesCount;
    OffsetPtr<Handle> m_Handles;
    std::uint32_t m_ColliderCount;
    OffsetPtr<math::Collider> m_ColliderArray;
    std::int32_t m_HumanBoneIndex[kLastBone]; // skeleton node per body bone, -1 when not mapped
    float m_HumanBoneMass[kLastBone];
    std::int32_t m_ColliderIndex[kLastBone];
    float m_Scale; // height of the mass centre in the setup pose
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;
};
static_assert(sizeof(Human) == 432 && alignof(Human) == 16, "the blob layout of a human");
static_assert(offsetof(Human, m_HumanBoneIndex) == 104 && offsetof(Human, m_Scale) == 392 &&
                  offsetof(Human, m_HasLeftHand) == 424,
              "the blob layout of a human");

template<class TransferFunction>
void Handle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    // Stored unsigned; the same bits.
    transfer.Transfer(reinterpret_cast<std::uint32_t&>(m_ParentHumanIndex), "m_ParentHumanIndex");
    transfer.Transfer(m_ID, "m_ID");
}

template<class TransferFunction>
void Human::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_Skeleton, "m_Skeleton");
    transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
    transfer.Transfer(m_LeftHand, "m_LeftHand");
    transfer.Transfer(m_RightHand, "m_RightHand");
    KINEMAR_TRANSFER_BLOB_COUNT(m_HandlesCount)
    OffsetPtrArrayTransfer<Handle> handles{m_Handles, m_HandlesCount};
    transfer.Transfer(handles, "m_Handles");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ColliderCount)
    OffsetPtrArrayTransfer<math::Collider> colliders{m_ColliderArray, m_ColliderCount};
    transfer.Transfer(colliders, "m_ColliderArray");
    StaticArrayTransfer<std::int32_t, kLastBone> bones{m_HumanBoneIndex};
    transfer.Transfer(bones, "m_HumanBoneIndex");
    StaticArrayTransfer<float, kLastBone> masses{m_HumanBoneMass};
    transfer.Transfer(masses, "m_HumanBoneMass");
    StaticArrayTransfer<std::int32_t, kLastBone> colliderIndex{m_ColliderIndex};
    transfer.Transfer(colliderIndex, "m_ColliderIndex");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    transfer.Align();
}

// Bone and muscle tables. Out-of-range arguments give false or -1.
bool RequiredBone(unsigned bone);
// The muscle of a bone's axis (0 X, 1 Y, 2 Z), -1 when the bone lacks it.
int MuscleFromBone(int bone, int axis);
int BoneFromMuscle(int muscle);
// No range check: goals 0 to 3, bones 0 to 23.
math::float4 HumanGetGoalOrientationOffset(Goal goal);
const skeleton::SetupAxesInfo& GetAxeInfo(unsigned bone);

// A Human over the skeleton and its reference pose (owned by the caller) with
// the given numbers of handles and colliders: default masses normalised,
// every bone and collider unmapped, no hands. Null when the allocator cannot
// give the Human; a handle or collider array it cannot give is left empty.
Human* CreateHuman(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* pose, std::uint32_t handleCount,
                   std::uint32_t colliderCount, memory::Allocator& alloc);
// Frees the handles, the colliders and the Human; null does nothing.
void DestroyHuman(Human* human, memory::Allocator& alloc);

// Moves the mass of missing optional bones onto the bones that carry their
// load (neck and shoulders to the chest, then the chest to the spine, toes to
// the feet); the total stays.
void HumanAdjustMass(Human* human);
// Sets the reference root, the human scale, the reference local pose and the
// body axes from the global setup pose.
void HumanSetupAxes(Human* human, const skeleton::SkeletonPose* globalPose);

// Measures of a global pose. The bone and the bones its centre is made of
// must be mapped. A body of no mass has its mass centre at the origin.
math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose, int bone);
math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* globalPose);
math::xform HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* globalPose);
float HumanComputeMomentumOfInertia(const Human* human, const skeleton::SkeletonPose* globalPose);
// The body frame (x from the left to the right hip and shoulder, y from the
// hips up to the shoulders) relative to the reference root. Coincident hips
// and shoulders, which have no frame, count as the identity frame.
math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* globalPose);

// Muscles to local rotations and back, for every mapped bone but the hips
// (and the fingers of each hand the Human has), or for one bone.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose);
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, int bone);
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose);
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* localPose, HumanPose* pose, int bone);
// Folds the muscles of a missing neck, chest or shoulder into the bone that
// takes over their motion.
void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose);
} // namespace human
} // namespace kinemar
