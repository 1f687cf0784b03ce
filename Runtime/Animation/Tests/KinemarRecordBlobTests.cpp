// The per-instance kinemar records that snapshots copy as blobs: the blob
// writer's layout is the records' own, and a copied graph works in place.

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/human/Hand.h"
#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kinemar;

// A default record has no arrays to put behind it, so its blob is as long as the record itself.
// Equal sizes are what a later cast from blob bytes to the record relies on.
TEST(KinemarRecordBlob, RecordsAreTheirOwnBlobLayout)
{
    ValueArray values;
    ValueArrayMask mask;
    statemachine::StateMachineMemory memory;
    EXPECT_EQ(GetBlobSize(values, -2), sizeof(values));
    EXPECT_EQ(GetBlobSize(mask, -2), sizeof(mask));
    EXPECT_EQ(GetBlobSize(memory, -2), sizeof(memory));
    skeleton::Skeleton skeleton;
    skeleton::SkeletonPose pose;
    skeleton::SkeletonMask skeletonMask;
    math::Axes axes;
    hand::Hand hand;
    EXPECT_EQ(GetBlobSize(skeleton, -2), sizeof(skeleton));
    EXPECT_EQ(GetBlobSize(pose, -2), sizeof(pose));
    EXPECT_EQ(GetBlobSize(skeletonMask, -2), sizeof(skeletonMask));
    EXPECT_EQ(GetBlobSize(axes, -2), sizeof(axes));
    EXPECT_EQ(GetBlobSize(hand, -2), sizeof(hand));
    human::Human human;
    human::Handle handle;
    math::Collider collider;
    EXPECT_EQ(GetBlobSize(human, -2), sizeof(human));
    EXPECT_EQ(GetBlobSize(handle, -2), sizeof(handle));
    EXPECT_EQ(GetBlobSize(collider, -2), sizeof(collider));
}

namespace
{
// Writes the record and what it points at into the blob, copies the bytes into the arena and reads
// them there as a T, with no fix-up, since pointers are stored as offsets. The result lives in the
// arena, which must outlast it; the blob stays with the caller for checks on its slots.
template<class T>
const T& CopyAsBlob(T& record, std::vector<std::uint8_t>& blob, memory::ChainedAllocator& arena)
{
    BlobWrite writer(blob, 0, -2);
    writer.Transfer(record, "Base");
    // A byte vector promises no 16-byte alignment, which the axes and quaternions checked below
    // need, hence a separate block.
    void* block = arena.Allocate(blob.size(), 16);
    std::memcpy(block, blob.data(), blob.size());
    return *static_cast<const T*>(block);
}

// A slot holds the distance from itself to its target, or 0 for null: 28 at offset 4 leads to 32.
// Copying the bytes out avoids reading an int through a misaligned or wrongly typed pointer.
std::int32_t SlotAt(const std::vector<std::uint8_t>& blob, size_t offset)
{
    std::int32_t value;
    std::memcpy(&value, &blob[offset], sizeof(value));
    return value;
}
} // namespace

TEST(KinemarRecordBlob, SkeletonsAndPosesLayOutTheirArraysBehindThem)
{
    // Two nodes and no axes: the header (32), the nodes at 32, the
    // identifiers at 48; the node and identifier slots hold 28 and 36.
    memory::ChainedAllocator arena;
    skeleton::Skeleton* bare = skeleton::CreateSkeleton(2, 0, arena);
    bare->m_ID[0] = 5;
    bare->m_ID[1] = 6;
    std::vector<std::uint8_t> blob;
    memory::ChainedAllocator copyArena;
    const skeleton::Skeleton& copy = CopyAsBlob(*bare, blob, copyArena);
    // 48 + 2 identifiers of 4 bytes = 56; the two nodes between 32 and 48 take 8 bytes each.
    EXPECT_EQ(blob.size(), 56u);
    EXPECT_EQ(SlotAt(blob, 4), 28);
    EXPECT_EQ(SlotAt(blob, 12), 36);
    EXPECT_EQ(SlotAt(blob, 24), 0);
    EXPECT_EQ(copy.m_Count, 2u);
    EXPECT_EQ(copy.m_ID[1], 6u);
    EXPECT_EQ(copy.m_Node[1].m_ParentId, -1);

    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(bare, arena);
    std::vector<std::uint8_t> poseBlob;
    const skeleton::SkeletonPose& poseCopy = CopyAsBlob(*pose, poseBlob, copyArena);
    // A 16-byte header and one transform for each node; the slot at 4 holds 12, and 4 + 12 = 16 is
    // where the array starts.
    EXPECT_EQ(poseBlob.size(), 16u + 2 * sizeof(math::xform));
    EXPECT_EQ(SlotAt(poseBlob, 4), 12);
    EXPECT_EQ(poseCopy.m_X[1], math::xform());
}

TEST(KinemarRecordBlob, ACopiedSkeletonWorksInPlace)
{
    // A three-node arm with axes: the copy converts and reads degrees of
    // freedom as the original does.
    memory::ChainedAllocator arena;
    skeleton::Skeleton* arm = skeleton::CreateSkeleton(3, 3, arena);
    skeleton::SkeletonPose* local = skeleton::CreateSkeletonPose(arm, arena);
    skeleton::SkeletonPose* global = skeleton::CreateSkeletonPose(arm, arena);
    for (int i = 0; i < 3; ++i)
    {
        // Parents are -1, 0 and 1, a chain in which each parent comes before its child.
        arm->m_Node[i].m_ParentId = i - 1;
        arm->m_Node[i].m_AxesId = i;
        arm->m_ID[i] = std::uint32_t(100 + i);
        local->m_X[i].t = math::float4(i == 0 ? 0.0f : 1.0f, 0, 0, 0);
    }
    // A turn of about 33 degrees around z (2 * atan 0.3) gives the middle joint a rotation to
    // convert.
    local->m_X[1].q = math::normalize(math::float4(0, 0, 0.3f, 1));
    // SetupAxes takes the global pose, so that has to be computed first.
    skeleton::SkeletonPoseComputeGlobal(arm, local, global);
    const skeleton::SetupAxesInfo info = {{0, 0, 0, 1}, {0, 0, 1, 0}, {-90, -90, -90, 0}, {90, 90, 90, 0},
                                          {1, 1, 1, 1}, 1, 0};
    skeleton::SetupAxes(arm, global, info, 1, 2, true, 1.0f);

    std::vector<std::uint8_t> blob;
    memory::ChainedAllocator copyArena;
    const skeleton::Skeleton& copy = CopyAsBlob(*arm, blob, copyArena);
    // The array's offset in the blob must be a multiple of 16; together with the block's own
    // alignment that puts the axes on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy.m_AxesArray.Get()) % 16, 0u);
    EXPECT_EQ(skeleton::SkeletonFindNode(&copy, 102), 2);
    EXPECT_EQ(copy.m_AxesArray[1].m_PostQ, arm->m_AxesArray[1].m_PostQ);
    skeleton::SkeletonPose* again = skeleton::CreateSkeletonPose(arm, arena);
    skeleton::SkeletonPoseComputeGlobal(&copy, local, again);
    // The same steps over the same numbers must give the same result, so no tolerance is used.
    EXPECT_EQ(again->m_X[2], global->m_X[2]);
    EXPECT_EQ(skeleton::SkeletonGetDoF(&copy, local, 1), skeleton::SkeletonGetDoF(arm, local, 1));
}

TEST(KinemarRecordBlob, ValueArrayCopiesInPlace)
{
    memory::ChainedAllocator arena;
    // Values are stored by type, so an index below counts within its own type: the third bool is
    // m_BoolValues[2], and the int starts again at 0.
    const std::uint32_t types[] = {kValueBool, kValueBool, kValueBool, kValueInt, kValueFloat, kValueQuaternion};
    ValueArrayConstant* constant = CreateValueArrayConstant(types, 6, arena);
    ValueArray* values = CreateValueArray(constant, arena);
    values->m_BoolValues[2] = true;
    values->m_IntValues[0] = -7;
    values->m_FloatValues[0] = 2.5f;
    values->m_QuaternionValues[0] = math::float4(0.5f, 0.5f, 0.5f, 0.5f);

    std::vector<std::uint8_t> blob;
    BlobWrite writer(blob, 0, -2);
    writer.Transfer(*values, "Base");
    memory::ChainedAllocator copyArena;
    void* block = copyArena.Allocate(blob.size(), 16);
    std::memcpy(block, blob.data(), blob.size());
    const ValueArray& copy = *static_cast<const ValueArray*>(block);
    ASSERT_EQ(copy.m_BoolCount, 3u);
    EXPECT_TRUE(copy.m_BoolValues[2]);
    EXPECT_EQ(copy.m_IntValues[0], -7);
    EXPECT_EQ(copy.m_FloatValues[0], 2.5f);
    // Three bools are an odd number of bytes, yet the quaternions must still start on a 16-byte
    // boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy.m_QuaternionValues.Get()) % 16, 0u);
    EXPECT_EQ(copy.m_QuaternionValues[0].w, 0.5f);
    // No scale is among the types, so this pointer is null and must stay null through the copy.
    EXPECT_TRUE(copy.m_ScaleValues.IsNull());
}

TEST(KinemarRecordBlob, AHumanCopiesWithItsRecordsBehindIt)
{
    // The Human at 0, then its skeleton and pose with their arrays, the hand
    // and the collider block, each reached from the copy.
    memory::ChainedAllocator arena;
    skeleton::Skeleton* bones = skeleton::CreateSkeleton(2, 1, arena);
    bones->m_Node[1].m_ParentId = 0;
    bones->m_Node[1].m_AxesId = 0;
    bones->m_AxesArray[0].m_Length = 0.25f;
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(bones, arena);
    pose->m_X[1].t = math::float4(0, 1, 0, 0);
    // The 2 is the collider count that the copy reports below.
    human::Human* human = human::CreateHuman(bones, pose, 0, 2, arena);
    human->m_LeftHand = hand::CreateHand(arena);
    human->m_LeftHand->m_HandBoneIndex[3] = 1;
    human->m_HumanBoneIndex[human::kHips] = 1;
    human->m_ColliderArray[1].m_MaxLimitZ = 45.0f;
    human->m_HasLeftHand = true;

    std::vector<std::uint8_t> blob;
    memory::ChainedAllocator copyArena;
    const human::Human& copy = CopyAsBlob(*human, blob, copyArena);
    // The distance from the slot at 48 to byte 432, where the first record behind the Human
    // begins.
    EXPECT_EQ(SlotAt(blob, 48), 432 - 48) << "the skeleton follows the Human";
    EXPECT_EQ(copy.m_Skeleton->m_AxesArray[0].m_Length, 0.25f);
    EXPECT_EQ(copy.m_SkeletonPose->m_X[1].t.y, 1.0f);
    EXPECT_EQ(copy.m_LeftHand->m_HandBoneIndex[3], 1);
    EXPECT_TRUE(copy.m_RightHand.IsNull());
    ASSERT_EQ(copy.m_ColliderCount, 2u);
    EXPECT_EQ(copy.m_ColliderArray[1].m_MaxLimitZ, 45.0f);
    EXPECT_EQ(copy.m_HumanBoneIndex[human::kHips], 1);
    // The test never sets this mass, so the check shows that values from CreateHuman are carried
    // over too.
    EXPECT_EQ(copy.m_HumanBoneMass[human::kChest], human->m_HumanBoneMass[human::kChest]);
    EXPECT_TRUE(copy.m_HasLeftHand);
    EXPECT_FALSE(copy.m_HasRightHand);
}
