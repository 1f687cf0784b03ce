// The Avatar asset: its queries per bone and muscle, editing, repairs and
// notices, the one-block copy of its constant, and the builder over a
// generated humanoid hierarchy.

#include "Runtime/Animation/AvatarBlob.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <cstring>
#include <random>
#include <sstream>

using namespace AvatarTest;
using kinemar::animation::AvatarConstant;
namespace skeleton = kinemar::skeleton;

namespace
{
// Users of an avatar: listener components; each notice records whether the
// avatar still held its block when it came.
Avatar* gWatched = nullptr;
std::vector<bool> gNoticesWithBlock;
void RecordAvatarNotice(void* receiver, int messageID, MessageData& data)
{
    // The usual record is kept as well, so tests can count messages and check the block state from
    // the same notice.
    RecordMessage(receiver, messageID, data);
    gNoticesWithBlock.push_back(gWatched != nullptr && gWatched->IsValid());
}
// The bool exists only to run the assignment during static initialization, before the first test
// starts a scene. The comma expression makes it true whatever the assignment yields.
const bool sAvatarHandler = (SceneTestExtraHandlers() = [] {
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kDidModifyAvatar, &RecordAvatarNotice, kNoParameter);
}, true);

class AvatarAsset : public AvatarFixture
{
};

// Copies four bytes in the machine's own byte order, which avoids an unaligned or wrongly typed
// read. There is no bounds check: at + 4 must not pass the end of the blob.
std::uint32_t Word(const std::vector<std::uint8_t>& blob, size_t at)
{
    std::uint32_t w;
    std::memcpy(&w, blob.data() + at, 4);
    return w;
}

// Makes a single chain without axes. With two nodes the parents are -1 and 0 and the IDs 0x1000
// and 0x1001, values the blob test looks for. The allocator owns the memory.
skeleton::Skeleton* Skeleton(int nodes, kinemar::memory::Allocator& alloc)
{
    skeleton::Skeleton* s = skeleton::CreateSkeleton(nodes, 0, alloc);
    for (int i = 0; i < nodes; ++i)
    {
        s->m_ID[i] = 0x1000u + std::uint32_t(i);
        s->m_Node[i].m_ParentId = i - 1;
    }
    return s;
}
} // namespace

TEST_F(AvatarAsset, NewAvatarHasTheDefaults)
{
    // An avatar that was never built has no constant, so each query has to answer with a neutral
    // value instead of reading through it.
    Avatar& avatar = NewAvatar();
    EXPECT_FALSE(avatar.IsValid());
    EXPECT_FALSE(avatar.IsHuman());
    EXPECT_FALSE(avatar.HasRootMotion());
    EXPECT_EQ(avatar.GetHumanScale(), 1.0f);
    EXPECT_EQ(avatar.GetLeftFeetBottomHeight(), 0.0f);
    EXPECT_EQ(avatar.GetRightFeetBottomHeight(), 0.0f);
    EXPECT_EQ(avatar.GetAvatarSize(), 0u);
    EXPECT_EQ(avatar.GetAxisLength(0), 0.0f);
    // The second rotation is a half turn about y, yet the answer is the identity because there are
    // no axes to work with.
    EXPECT_EQ(avatar.GetZYPostQ(0, Quaternionf(0, 0, 0, 1), Quaternionf(0, 1, 0, 0)), Quaternionf(0, 0, 0, 1));
    avatar.SetParameter(0, 3.0f); // nothing to change
    avatar.SetMuscleMinMax(0, -10, 10);
}

// The worked example: two nodes, no axes, both poses, two name IDs.
TEST_F(AvatarAsset, BlobOfTheWorkedExample)
{
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    skeleton::Skeleton* s = Skeleton(2, alloc);
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(s, alloc);
    skeleton::SkeletonPose* defaults = skeleton::CreateSkeletonPose(s, alloc);
    AvatarConstant* constant = alloc.Construct<AvatarConstant>();
    constant->m_AvatarSkeleton = s;
    constant->m_AvatarSkeletonPose = pose;
    constant->m_DefaultPose = defaults;
    std::uint32_t* names = alloc.ConstructArray<std::uint32_t>(2);
    names[0] = 7;
    names[1] = 9;
    constant->m_SkeletonNameIDCount = 2;
    constant->m_SkeletonNameIDArray = names;

    const std::vector<std::uint8_t> blob = BlobOf(*constant);
    // The constant fills 0 to 160 and the skeleton 160 to 216: 32 bytes of header, 16 of nodes, 8
    // of IDs. The first pose is aligned up to 224 and takes 16 + 2 * 48 bytes, the second runs
    // from 336 to 448, and two name IDs end the blob at 456.
    ASSERT_EQ(blob.size(), 456u);
    // Slot values and every other 32-bit word of the constant (debug words too) 0.
    std::map<size_t, std::uint32_t> slots{{0, 160}, {8, 216}, {16, 320}, {24, 2}, {28, 420}, {68, std::uint32_t(-1)}};
    // A pointer slot holds the distance from the slot itself to its target, and 0 stands for null.
    // The slot at 28 holds 420, so the names start at 448; the slot at 8 holds 216 and leads to
    // the pose at 224.
    for (size_t at = 0; at < 160; at += 4)
    {
        if (at >= 80 && at < 128)
            continue; // the root-motion xform: identity
        const std::uint32_t want = slots.count(at) != 0 ? slots[at] : 0u;
        EXPECT_EQ(Word(blob, at), want) << "constant word at " << at;
    }
    // The skeleton at 160: count, node slot 28, ID slot 36, axes count and slot 0.
    const std::uint32_t skeletonWords[8] = {2, 28, 0, 36, 0, 0, 0, 0};
    // The same rule holds inside the skeleton: the node slot at 164 plus 28 gives 192, and the ID
    // slot at 172 plus 36 gives 208.
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(Word(blob, 160 + 4 * k), skeletonWords[k]) << "skeleton word " << k;
    EXPECT_EQ(Word(blob, 192), std::uint32_t(-1)); // node 0's parent
    EXPECT_EQ(Word(blob, 200), 0u);                // node 1's parent
    EXPECT_EQ(Word(blob, 208), 0x1000u);
    EXPECT_EQ(Word(blob, 212), 0x1001u);
    // Each pose has a 16-byte header followed by its xforms. The slot is 4 bytes into the header,
    // so a distance of 12 reaches the first xform.
    for (size_t pose : {size_t(224), size_t(336)})
    {
        EXPECT_EQ(Word(blob, pose), 2u);
        EXPECT_EQ(Word(blob, pose + 4), 12u) << "xforms follow at " << pose + 16;
        EXPECT_EQ(Word(blob, pose + 8), 0u);
        float w;
        // The translation takes the first 16 bytes of an xform and w is the last of the four
        // rotation floats, hence 16 + 12 = 28.
        std::memcpy(&w, blob.data() + pose + 16 + 28, 4); // node 0's q.w
        EXPECT_EQ(w, 1.0f);
    }
    EXPECT_EQ(Word(blob, 448), 7u);
    EXPECT_EQ(Word(blob, 452), 9u);

    // The copy in one block: the same bytes, and copying the copy again too.
    kinemar::memory::ChainedAllocator arena;
    size_t size = 0;
    AvatarConstant* copy = CopyBlob(*constant, arena, size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, 456u);
    // Slots hold distances and not addresses, so a block at another place in memory can still have
    // identical bytes. Writing the copy out again also shows that its slots resolve within the new
    // block.
    EXPECT_EQ(std::memcmp(copy, blob.data(), blob.size()), 0);
    EXPECT_EQ(BlobOf(*copy), blob);
}

// A built humanoid's blob walked by an independent decoder, record by record.
TEST_F(AvatarAsset, HumanoidBlobMatchesAnIndependentDecoder)
{
    Avatar& avatar = Humanoid();
    const AvatarConstant& constant = *avatar.GetAsset();
    const std::vector<std::uint8_t> blob = BlobOf(constant);
    EXPECT_EQ(blob.size(), avatar.GetAvatarSize());
    // This also makes offsets measured from the live constant comparable with the offsets the
    // decoder prints further down.
    EXPECT_EQ(std::memcmp(&constant, blob.data(), blob.size()), 0) << "the avatar holds the blob itself";
    std::ostringstream script;
    script << "import struct\ndata = bytes([";
    // The cast prints each byte as a decimal number; without it the stream would write a raw
    // character into the script.
    for (std::uint8_t b : blob)
        script << int(b) << ",";
    // The decoder follows slots by adding their value to their own position, checks the alignment
    // of each record and notes its offset. A failed assert, such as a parent that does not precede
    // its child, ends the script with an error. The last assert requires the records to lie in the
    // order they were visited.
    script << R"(])
def u(at): return struct.unpack_from('<I', data, at)[0]
def i(at): return struct.unpack_from('<i', data, at)[0]
def ptr(at): return at + i(at) if i(at) != 0 else None
order = []
def rec(name, at, align):
    assert at % align == 0, (name, at)
    order.append(at)
    print(name, at)
def skel(name, at):
    rec(name, at, 4)
    n = u(at)
    nodes, ids, axes = ptr(at + 4), ptr(at + 12), ptr(at + 24)
    if n:
        rec(name + '.nodes', nodes, 4); rec(name + '.ids', ids, 4)
        for k in range(n):
            parent = i(nodes + 8 * k)
            assert parent == -1 or parent < k, (name, k, parent)
        print(name + '.count', n, 'ids', ' '.join(str(u(ids + 4 * k)) for k in range(n)))
    if u(at + 20):
        rec(name + '.axes', axes, 16)
def pose(name, at):
    rec(name, at, 16)
    if u(at): rec(name + '.x', ptr(at + 4), 16)
rec('constant', 0, 16)
skel('avatar', ptr(0)); pose('avatarPose', ptr(8)); pose('defaultPose', ptr(16))
rec('names', ptr(28), 4)
human = ptr(36)
rec('human', human, 16)
skel('human.skeleton', ptr(human + 48)); pose('human.pose', ptr(human + 56))
for side, off in (('left', 64), ('right', 72)):
    hand = ptr(human + off)
    rec(side, hand, 4)
    print(side + '.bones', ' '.join(str(i(hand + 4 * k)) for k in range(15)))
if u(human + 92): rec('colliders', ptr(human + 96), 16)
print('human.bones', ' '.join(str(i(human + 104 + 4 * k)) for k in range(24)))
print('scale', repr(struct.unpack_from('<f', data, human + 392)[0]), data[human + 424], data[human + 425])
rec('index', ptr(48), 4); rec('reverse', ptr(60), 4)
print('rootMotionBone', i(68))
assert order == sorted(order), 'records in pre-order, one after another'
print('end', len(data))
)";
    // A trivial script runs first to tell a missing interpreter from a failing decoder: no output
    // here skips the test, while no output from the real script fails it.
    if (RunPythonScript("print(1)\n").empty())
    {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::string printed = RunPythonScript(script.str());
    ASSERT_FALSE(printed.empty()) << "the decoder failed on the blob";
    // Rows are looked up by the name the decoder printed. A name it never printed gives an empty
    // string, which fails the comparisons and makes stoul throw.
    std::map<std::string, std::string> rows;
    std::istringstream lines(printed);
    std::string line;
    while (std::getline(lines, line))
    {
        // Only the first space splits a line, so a row such as left.bones keeps its whole list of
        // indices as the value.
        const size_t space = line.find(' ');
        rows[line.substr(0, space)] = line.substr(space + 1);
    }
    // Turns a live pointer into its byte offset from the constant, as text, so it compares
    // directly with a printed row.
    auto at = [&](const void* p) { return std::to_string(static_cast<const char*>(p) - reinterpret_cast<const char*>(&constant)); };
    const kinemar::human::Human* human = constant.m_Human.Get();
    EXPECT_EQ(rows["avatar"], at(constant.m_AvatarSkeleton.Get()));
    EXPECT_EQ(rows["human"], at(human));
    EXPECT_EQ(std::stoul(rows["human"]) % 16, 0u);
    EXPECT_EQ(rows["human.skeleton"], at(human->m_Skeleton.Get()));
    EXPECT_EQ(rows["human.pose.x"], at(human->m_SkeletonPose->m_X.Get()));
    EXPECT_EQ(rows["left"], at(human->m_LeftHand.Get()));
    EXPECT_EQ(rows["right"], at(human->m_RightHand.Get()));
    EXPECT_EQ(rows["colliders"], at(human->m_ColliderArray.Get()));
    EXPECT_EQ(rows["index"], at(constant.m_HumanSkeletonIndexArray.Get()));
    EXPECT_EQ(rows["reverse"], at(constant.m_HumanSkeletonReverseIndexArray.Get()));
    // The human and its parts come before the human index arrays.
    EXPECT_LT(std::stoul(rows["colliders"]), std::stoul(rows["index"]));
    // The lists are joined with single spaces and no trailing one, to match the join in the
    // script.
    std::string bones, left;
    for (int b = 0; b < 24; ++b)
        bones += (b ? " " : "") + std::to_string(human->m_HumanBoneIndex[b]);
    for (int f = 0; f < 15; ++f)
        left += (f ? " " : "") + std::to_string(human->m_LeftHand->m_HandBoneIndex[f]);
    EXPECT_EQ(rows["human.bones"], bones);
    EXPECT_EQ(rows["left.bones"], left);
    // A humanoid built without a named root motion transform stores -1 as its root motion bone.
    EXPECT_EQ(rows["rootMotionBone"], "-1");
    EXPECT_EQ(rows["end"], std::to_string(blob.size()));
}

TEST_F(AvatarAsset, PerBoneQueriesAndDefaults)
{
    Avatar& avatar = Humanoid(false);
    EXPECT_TRUE(avatar.IsHuman());
    EXPECT_GT(avatar.GetHumanScale(), 0.5f);
    EXPECT_GT(avatar.GetLeftFeetBottomHeight(), 0.0f);
    // The 24 body bones are followed by 15 finger bones for each hand. These values are the first
    // and last finger of each hand, then one past the end and one below the start. Fingers the
    // avatar lacks and indices out of range must give the same neutral answers.
    for (int finger : {24, 38, 39, 53, 54, -1})
    {
        EXPECT_EQ(avatar.GetPreRotation(finger), Quaternionf(0, 0, 0, 1)) << finger;
        EXPECT_EQ(avatar.GetPostRotation(finger), Quaternionf(0, 0, 0, 1)) << finger;
        EXPECT_EQ(avatar.GetLimitSign(finger), Vector3f(1, 1, 1)) << finger;
        EXPECT_EQ(avatar.GetAxisLength(finger), 0.0f);
    }
    // In the rig the upper leg spans about 0.43, from height 0.95 down to 0.52, so the bound
    // leaves room and still rules out the default of 0.
    EXPECT_GT(avatar.GetAxisLength(1), 0.3f) << "the upper leg";
    const Vector3f sign = avatar.GetLimitSign(2);
    // With each sign either 1 or -1 the absolute values add up to 3, whichever way the bone's axes
    // point.
    EXPECT_EQ(std::fabs(sign.x) + std::fabs(sign.y) + std::fabs(sign.z), 3.0f);
}

TEST_F(AvatarAsset, EditingLimitsAndParameters)
{
    Avatar& avatar = Humanoid(false);
    const kinemar::human::Human* human = avatar.GetHuman();
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    // This is a copy of the axes, while the reference taken after the edit looks into the avatar
    // and also sees the later calls. Mixing the two up would make the comparisons pass without
    // testing anything.
    const math::Axes before = *skeleton::SkeletonNodeAxes(s, human->m_HumanBoneIndex[1]);
    // Muscle 19 is the left upper leg's second (y) muscle.
    ASSERT_EQ(HumanTrait::MuscleFromBone(1, 1), 19);
    avatar.SetMuscleMinMax(19, -30, 45);
    const math::Axes& after = *skeleton::SkeletonNodeAxes(s, human->m_HumanBoneIndex[1]);
    // Limits are given in degrees and stored in radians: -30 becomes about -0.5236. The comparison
    // is exact, so the expected value uses the same single-precision factor.
    EXPECT_EQ(after.m_Limit.m_Min.y, -30 * 0.0174532924f);
    EXPECT_EQ(after.m_Limit.m_Max.y, 45 * 0.0174532924f);
    // A muscle covers one axis of its bone, so the limits on x and z must come through unchanged.
    EXPECT_EQ(after.m_Limit.m_Min.x, before.m_Limit.m_Min.x);
    EXPECT_EQ(after.m_Limit.m_Max.x, before.m_Limit.m_Max.x);
    EXPECT_EQ(after.m_Limit.m_Min.z, before.m_Limit.m_Min.z);
    EXPECT_EQ(after.m_Limit.m_Max.z, before.m_Limit.m_Max.z);
    avatar.SetMuscleMinMax(60, -1, 1); // a finger the avatar lacks: nothing

    // The position in this array is the parameter index, so the order has to follow the indices
    // SetParameter takes.
    const float* fields[7] = {&human->m_ArmTwist,   &human->m_ForeArmTwist, &human->m_UpperLegTwist, &human->m_LegTwist,
                              &human->m_ArmStretch, &human->m_LegStretch,   &human->m_FeetSpacing};
    float values[7];
    for (int i = 0; i < 7; ++i)
        values[i] = *fields[i];
    // These are the nearest indices outside 0 to 6. All fields are compared, so a write that lands
    // on a neighbouring field is noticed too.
    for (int index : {7, -1})
    {
        avatar.SetParameter(index, 9.0f);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(*fields[i], values[i]) << index;
    }
    for (int i = 0; i < 7; ++i)
    {
        // Each parameter gets a different value, from 0.25 to 6.25, so two swapped fields cannot
        // pass. The values are exact in binary and allow an equality test.
        avatar.SetParameter(i, 0.25f + float(i));
        EXPECT_EQ(*fields[i], 0.25f + float(i)) << i;
    }

    // The Human is shared by every humanoid on the avatar: a non-finite
    // value keeps the old one.
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {std::nanf(""), inf, -inf})
    {
        for (int i = 0; i < 7; ++i)
        {
            avatar.SetParameter(i, bad);
            EXPECT_EQ(*fields[i], 0.25f + float(i)) << i << " " << bad;
        }
        // One bad limit rejects the whole pair. The finite 10 beside a bad minimum must not
        // replace 45, and the finite -10 beside a bad maximum must not replace -30.
        avatar.SetMuscleMinMax(19, bad, 10);
        avatar.SetMuscleMinMax(19, -10, bad);
        EXPECT_EQ(after.m_Limit.m_Min.y, -30 * 0.0174532924f) << bad;
        EXPECT_EQ(after.m_Limit.m_Max.y, 45 * 0.0174532924f) << bad;
    }
}

TEST_F(AvatarAsset, ZYPostQAndLimitProjection)
{
    Avatar& avatar = Humanoid(false);
    const kinemar::human::Human* human = avatar.GetHuman();
    // The cast gives write access to the axes inside the avatar, because the last part of the test
    // replaces the bone's frames in place.
    skeleton::Skeleton* s = const_cast<skeleton::Skeleton*>(human->m_Skeleton.Get());
    math::Axes& axes = *skeleton::SkeletonNodeAxes(s, human->m_HumanBoneIndex[13]);
    // Muscles to a rotation and back, on the bone's own limits and signs.
    std::mt19937 random(7u);
    // Muscle values of -1 and 1 are the ends of the limits. Staying inside them keeps the way back
    // from being decided by the edge of the range.
    std::uniform_real_distribution<float> u(-0.95f, 0.95f);
    for (int i = 0; i < 50; ++i)
    {
        const math::float4 muscles(u(random), u(random), u(random), 0.0f);
        const math::float4 back =
            skeleton::AxesRotationToDoF(axes, skeleton::AxesDoFToRotation(axes, muscles));
        EXPECT_NEAR(back.x, muscles.x, 1e-3f);
        EXPECT_NEAR(back.y, muscles.y, 1e-3f);
        EXPECT_NEAR(back.z, muscles.z, 1e-3f);
    }
    // The roll of three muscle values is the twist-swing rotation of them.
    const Quaternionf roll = avatar.GetZYRoll(13, Vector3f(0.2f, -0.4f, 0.6f));
    // The roll is turned back into muscle values instead of being compared as a quaternion, so the
    // check does not depend on the quaternion's sign.
    const math::float4 dof = skeleton::AxesRotationToDoF(axes, math::float4(roll.x, roll.y, roll.z, roll.w));
    EXPECT_NEAR(dof.x, 0.2f, 1e-3f);
    EXPECT_NEAR(dof.y, -0.4f, 1e-3f);
    EXPECT_NEAR(dof.z, 0.6f, 1e-3f);
    // Identity frames and rotations: the identity.
    axes.m_PreQ = axes.m_PostQ = math::float4(0, 0, 0, 1);
    const Quaternionf q = avatar.GetZYPostQ(13, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 1));
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    // A pure twist about the bone is removed.
    const float h = 0.3f;
    // The quaternion (sin h, 0, 0, cos h) turns by 2h about x, here 0.6 radians. The result should
    // have no rotation left.
    const Quaternionf twisted = avatar.GetZYPostQ(13, Quaternionf(0, 0, 0, 1), Quaternionf(std::sin(h), 0, 0, std::cos(h)));
    // A quaternion and its negative are the same rotation, so w may be close to either 1 or -1.
    EXPECT_NEAR(std::fabs(twisted.w), 1.0f, 1e-5f);
}

TEST_F(AvatarAsset, CheckConsistencyRepairsOnlyAShortMap)
{
    Avatar& avatar = Humanoid(false);
    AvatarConstant& constant = const_cast<AvatarConstant&>(*avatar.GetAsset());
    const std::int32_t* complete = constant.m_HumanSkeletonIndexArray.Get();
    // The values are copied out first, because the repair is compared with them after the map has
    // been replaced.
    std::vector<std::int32_t> want(complete, complete + constant.m_HumanSkeletonIndexCount);
    avatar.CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get(), complete) << "a complete map stays";
    // Only the count is cut, which makes the map shorter than the skeleton without touching its
    // data. The repair must restore the full count and the same indices.
    constant.m_HumanSkeletonIndexCount = 3;
    avatar.CheckConsistency();
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, want.size());
    // The repaired map has to be a new array; the old pointer would mean that merely the count had
    // been put back.
    EXPECT_NE(constant.m_HumanSkeletonIndexArray.Get(), complete);
    EXPECT_EQ(std::vector<std::int32_t>(constant.m_HumanSkeletonIndexArray.Get(),
                                        constant.m_HumanSkeletonIndexArray.Get() + want.size()),
              want);
}

TEST_F(AvatarAsset, SetAssetOfItsOwnBlockAndNotices)
{
    Avatar& avatar = Humanoid();
    // Both the blob and the table are copied by value, since SetAsset below replaces the storage
    // they come from.
    const std::vector<std::uint8_t> blob = BlobOf(*avatar.GetAsset());
    const TOSVector tos = avatar.GetTOS();
    Tovix::GameObject& user = NewGameObject("user", nullptr, true);
    // The list belongs to the listener component of the new object. Once the avatar is linked to
    // it, changes to the avatar are sent to that component.
    UserList users(user.GetComponentPtrAtIndex(1));
    avatar.AddObjectUser(users);
    // Messages left from the setup would spoil the counts below, so both records start empty. The
    // avatar to watch is set last, before the first call that sends a notice.
    ReceivedMessages().clear();
    gNoticesWithBlock.clear();
    gWatched = &avatar;
    // Its own block and table: the copy is taken before the arena is released.
    avatar.SetAsset(avatar.GetAsset(), avatar.GetTOS());
    ASSERT_TRUE(avatar.IsValid());
    EXPECT_EQ(BlobOf(*avatar.GetAsset()), blob);
    EXPECT_EQ(avatar.GetTOS(), tos);
    // One call to SetAsset gives exactly one notice, although the old block is released and a new
    // one is taken.
    ASSERT_EQ(ReceivedMessages().size(), 1u);
    EXPECT_EQ(ReceivedMessages()[0].message, "OnDidModifyAvatar");
    // Loading an avatar sends a notice of its own even when its data has not changed, which brings
    // the count to two.
    avatar.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(ReceivedMessages().size(), 2u);
    // Destruction tells the users while the block is still there.
    gNoticesWithBlock.clear();
    DestroySingleObject(&avatar);
    // The pointer must still be set during destruction, when the notice reads it, and be cleared
    // right after, since a later notice would query a destroyed avatar.
    gWatched = nullptr;
    EXPECT_EQ(gNoticesWithBlock, std::vector<bool>{true});
    // Destroying the avatar also removes it from the list of its user, so no entry to a dead
    // object is left behind.
    EXPECT_EQ(users.GetSize(), 0);
}

TEST_F(AvatarAsset, BuilderMapsEveryBone)
{
    HumanoidRig& rig = Rig();
    // Modified limits arrive in radians; unmodified ones keep the defaults.
    for (HumanBone& bone : rig.description.m_Human)
        if (bone.m_HumanName == "LeftLowerArm")
        {
            // The limits count only with this flag set. The other bones leave it unset and are
            // expected to get the default limits.
            bone.m_Limit.m_Modified = true;
            bone.m_Limit.m_Min = Vector3f(-10, -20, -30);
            bone.m_Limit.m_Max = Vector3f(10, 20, 30);
        }
    Avatar& avatar = NewAvatar();
    ASSERT_EQ(BuildHumanoid(avatar, rig), "");
    // The rig has its fingers here, so no human bone may be left without a transform.
    for (int h = 0; h < HumanTrait::kBoneCount; ++h)
        EXPECT_NE(HumanTrait::GetBoneId(avatar, h), -1) << h;
    const kinemar::human::Human* human = avatar.GetHuman();
    EXPECT_TRUE(human->m_HasLeftHand && human->m_HasRightHand);
    // Body bone 15 is LeftLowerArm, the bone whose limits were changed above: -30 on z and 20 on y
    // come back in radians.
    const math::Axes& arm = *skeleton::SkeletonNodeAxes(human->m_Skeleton.Get(), human->m_HumanBoneIndex[15]);
    EXPECT_EQ(arm.m_Limit.m_Min.z, -30 * 0.0174532924f);
    EXPECT_EQ(arm.m_Limit.m_Max.y, 20 * 0.0174532924f);
    // Body bone 3 was not modified, so the upper z limit must be its default of 80 degrees.
    const math::Axes& leg = *skeleton::SkeletonNodeAxes(human->m_Skeleton.Get(), human->m_HumanBoneIndex[3]);
    EXPECT_NEAR(leg.m_Limit.m_Max.z, 80 * 0.0174532924f, 1e-6f);
    // 55 transforms: the rig skeleton, its table of paths, one human node per mapped bone and the hips' parent.
    const AvatarConstant& constant = *avatar.GetAsset();
    EXPECT_EQ(constant.m_AvatarSkeleton->m_Count, 55u);
    // The 54 mapped bones and the hips' parent make 55 human nodes. That equals the transform
    // count only because this rig has no unmapped transforms apart from its root.
    EXPECT_EQ(human->m_Skeleton->m_Count, 55u);
    EXPECT_EQ(avatar.GetTOS().size(), 55u);
    EXPECT_EQ(avatar.GetTOS().at(constant.m_AvatarSkeleton->m_ID[1]), "Hips");
    // Paths leave out the root's own name: the entry is Hips/LeftUpperLeg and does not begin with
    // Rig. Node 2 is LeftUpperLeg as the first child of Hips.
    EXPECT_EQ(avatar.GetTOS().at(constant.m_AvatarSkeleton->m_ID[2]), "Hips/LeftUpperLeg");
    // The name IDs hash the bare transform name, whereas the path table is keyed by the node IDs
    // of the skeleton.
    EXPECT_EQ(constant.m_SkeletonNameIDArray[2], kinemar::processCRC32("LeftUpperLeg"));
    EXPECT_EQ(constant.m_SkeletonNameIDArray[0], 0u) << "the root's empty path";
    EXPECT_EQ(human->m_Skeleton->m_ID[0], constant.m_AvatarSkeleton->m_ID[0]) << "node 0 the hips' parent";
    // Without fingers, no hands.
    Avatar& bare = NewAvatar();
    ASSERT_EQ(BuildHumanoid(bare, Rig(false)), "");
    EXPECT_FALSE(bare.GetHuman()->m_HasLeftHand || bare.GetHuman()->m_HasRightHand);
    // Bone 30 is one of the left hand's fingers, which this rig does not have, so no transform ID
    // is found.
    EXPECT_EQ(HumanTrait::GetBoneId(bare, 30), -1);
}

TEST_F(AvatarAsset, BuilderMessages)
{
    struct Case
    {
        const char* what;
        std::function<void(HumanoidRig&)> change;
        // An empty text means the build must succeed and leave a valid avatar.
        std::string want;
    };
    const Case cases[] = {
        {"no Head", [](HumanoidRig& r) {
             auto& h = r.description.m_Human;
             h.erase(std::remove_if(h.begin(), h.end(), [](const HumanBone& b) { return b.m_HumanName == "Head"; }), h.end());
         },
         "AvatarBuilder 'Rig': Required human bone 'Head' not found"},
        {"duplicate transform", [](HumanoidRig& r) {
             // Two human bones now name the same transform. The message gives the bone met later
             // first: RightHand, then LeftHand.
             for (HumanBone& b : r.description.m_Human)
                 if (b.m_HumanName == "RightHand")
                     b.m_BoneName = "LeftHand";
         },
         "AvatarBuilder 'Rig': Found duplicate transform 'LeftHand' for human bone 'RightHand' and 'LeftHand'"},
        {"duplicate human bone", [](HumanoidRig& r) {
             // The extra entry goes in front, so it is met first and the regular Spine entry is
             // the one reported as the duplicate. That is why transform Spine comes before Jaw in
             // the message.
             HumanBone extra("Spine");
             extra.m_BoneName = "Jaw";
             r.description.m_Human.insert(r.description.m_Human.begin(), extra);
         },
         "AvatarBuilder 'Rig': Found duplicate human bone 'Spine' with transform 'Spine' and 'Jaw'"},
        {"entries without a transform are no duplicates", [](HumanoidRig& r) {
             auto& h = r.description.m_Human;
             // These entries name no transform. The regular Chest and Jaw entries follow them and
             // must still be accepted, so the build succeeds.
             h.insert(h.begin(), HumanBone("Chest"));
             h.insert(h.begin(), HumanBone("Jaw"));
         },
         ""},
        {"hips transform missing", [](HumanoidRig& r) {
             for (HumanBone& b : r.description.m_Human)
                 if (b.m_HumanName == "Hips")
                     b.m_BoneName = "Pelvis";
         },
         "AvatarBuilder 'Rig': Transform 'Pelvis' for human bone 'Hips' not found"},
        {"hips parent outside the skeleton", [](HumanoidRig& r) {
             auto& s = r.description.m_Skeleton;
             // Only the description loses its entry; the transform stays in the scene. The check
             // therefore concerns the skeleton list and not the hierarchy.
             s.erase(std::remove_if(s.begin(), s.end(), [](const SkeletonBone& b) { return b.m_Name == "Rig"; }), s.end());
         },
         "AvatarBuilder 'Rig': Hips bone parent 'Rig' must be included in the HumanDescription Skeleton"},
        {"lower arm outside the upper arm", [](HumanoidRig& r) {
             // The description still maps both arm bones, but the scene no longer has one below
             // the other. Ancestry is taken from the transforms.
             r.Get("LeftLowerArm").SetParent(&r.Get("Chest"), kLocalPositionStays);
         },
         "AvatarBuilder 'Rig': Transform 'LeftUpperArm' is not an ancestor of 'LeftLowerArm'"},
        {"a finger outside its hand", [](HumanoidRig& r) {
             r.Get("Left Index Proximal").SetParent(&r.Get("Chest"), kLocalPositionStays);
         },
         "AvatarBuilder 'Rig': Transform 'LeftHand' is not an ancestor of 'Left Index Proximal'"},
        {"a NaN arm twist", [](HumanoidRig& r) { r.description.m_ArmTwist = std::nanf(""); },
         "AvatarBuilder 'Rig': HumanDescription: the twist, stretch and feet spacing values must be finite"},
        {"an infinite feet spacing", [](HumanoidRig& r) { r.description.m_FeetSpacing = std::numeric_limits<float>::infinity(); },
         "AvatarBuilder 'Rig': HumanDescription: the twist, stretch and feet spacing values must be finite"},
    };
    for (const Case& c : cases)
    {
        // Each case alters a rig of its own, so a change cannot leak into the next one. The rigs
        // stay until teardown.
        HumanoidRig& rig = Rig();
        c.change(rig);
        Avatar& avatar = NewAvatar();
        EXPECT_EQ(BuildHumanoid(avatar, rig), c.want) << c.what;
        EXPECT_EQ(avatar.IsValid(), c.want.empty()) << c.what;
    }
    // Hips at the root of the hierarchy.
    HumanoidRig& rig = Rig();
    Tovix::GameObject& hips = *rig.bones["Hips"];
    // The build starts at the hips themselves once they are detached, which leaves them without a
    // parent. The message then carries the name of this new root.
    hips.GetTransform().SetParent(nullptr, kLocalPositionStays);
    Avatar& avatar = NewAvatar();
    AvatarBuilder::Options options;
    options.m_AvatarType = kHumanoidAvatar;
    EXPECT_EQ(AvatarBuilder::BuildAvatar(avatar, hips, rig.description, options),
              "AvatarBuilder 'Hips': Hips bone 'Hips' must have a parent");
    // The hips go back under the rig because teardown destroys the hierarchy from its root and
    // would not reach them otherwise.
    hips.GetTransform().SetParent(&rig.root->GetTransform(), kLocalPositionStays);
}

TEST_F(AvatarAsset, GenericBuildsAndTheRootMotionChain)
{
    HumanoidRig& rig = Rig(false);
    AvatarBuilder::Options generic;
    struct Case
    {
        std::string name;
        std::string message;
        int chain; // root-motion nodes, -1 none
    } cases[] = {{"", "", -1},
                 {"Nowhere", "AvatarBuilder 'Rig': Cannot find root motion transform 'Nowhere'", -1},
                 {"Rig", "", 1},
                 {"LeftFoot", "", 5}};
    // The chain runs from the root to the named transform, both included. Naming the root gives 1
    // node; LeftFoot gives 5: Rig, Hips, LeftUpperLeg, LeftLowerLeg, LeftFoot. An empty name gives
    // no chain and is no error, while an unknown name fails the build.
    for (const Case& c : cases)
    {
        rig.description.m_RootMotionBoneName = c.name;
        Avatar& avatar = NewAvatar();
        EXPECT_EQ(AvatarBuilder::BuildAvatar(avatar, *rig.root, rig.description, generic), c.message) << c.name;
        if (!c.message.empty())
        {
            EXPECT_FALSE(avatar.IsValid());
            // A failed build leaves no constant, so the checks that read through it have to be
            // passed over.
            continue;
        }
        EXPECT_FALSE(avatar.IsHuman());
        EXPECT_EQ(avatar.HasRootMotion(), c.chain != -1) << c.name;
        const AvatarConstant& constant = *avatar.GetAsset();
        if (c.chain == -1)
        {
            EXPECT_TRUE(constant.m_RootMotionSkeleton.IsNull());
            continue;
        }
        const skeleton::Skeleton& chain = *constant.m_RootMotionSkeleton;
        ASSERT_EQ(chain.m_Count, std::uint32_t(c.chain)) << c.name;
        for (std::uint32_t k = 0; k < chain.m_Count; ++k)
        {
            // The chain has no branches: node 0 has parent -1 and each later node hangs on the one
            // before it.
            EXPECT_EQ(chain.m_Node[k].m_ParentId, int(k) - 1);
            // The index array leads from a chain node to its node in the full skeleton, and both
            // must carry the same ID.
            EXPECT_EQ(chain.m_ID[k], constant.m_AvatarSkeleton->m_ID[constant.m_RootMotionSkeletonIndexArray[k]]);
        }
        // The chain ends at the named bone and begins at node 0 of the full skeleton, whatever its
        // length. With a single node both statements speak of the same entry.
        EXPECT_EQ(constant.m_RootMotionSkeletonIndexArray[chain.m_Count - 1], constant.m_RootMotionBoneIndex);
        EXPECT_EQ(constant.m_RootMotionSkeletonIndexArray[0], 0);
    }
}

TEST_F(AvatarAsset, TPoseMatchReportsAMovedBone)
{
    HumanoidRig& rig = Rig(false);
    Avatar& avatar = NewAvatar();
    // The avatar is built before anything moves, so its constant keeps the pose that the later
    // comparison measures against.
    ASSERT_EQ(BuildHumanoid(avatar, rig), "");
    AvatarBuilder::NamedTransforms transforms;
    // The transforms are gathered once and used for both comparisons, so the second one sees the
    // shin moved in place.
    AvatarBuilder::GetAllChildren(*rig.root->QueryComponentTransform(), transforms, AvatarBuilder::Names());
    std::string report;
    EXPECT_TRUE(AvatarBuilder::TPoseMatch(*avatar.GetAsset(), transforms, report)) << report;
    EXPECT_EQ(report, "");
    const float scale = avatar.GetHumanScale();
    Transform& shin = rig.Get("LeftLowerLeg");
    // The shift is tied to the human scale, so the reported error does not depend on the size of
    // the rig.
    shin.SetLocalPosition(shin.GetLocalPosition() + Vector3f(0.002f * scale, 0, 0));
    EXPECT_FALSE(AvatarBuilder::TPoseMatch(*avatar.GetAsset(), transforms, report));
    // One line means one bone. The foot and toes move along with the shin, but their local
    // positions are unchanged and must not be reported.
    ASSERT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_EQ(report.substr(0, report.find(" = ")), "'LeftLowerLeg' : position error");
    // The error is the shift divided by the human scale, in thousandths: 0.002 * scale / scale *
    // 1000 = 2. Adding 3 skips the separator, and stof stops after the number.
    EXPECT_NEAR(std::stof(report.substr(report.find(" = ") + 3)), 2.0f, 1e-3f) << report;
}
