// The avatar's stored form: type trees, raw and byte-swapped round trips, the
// default constant, upgrades of older constants, the table of strings, and
// readers that meet damaged data.

#include "Runtime/Animation/AvatarBlob.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace AvatarTest;
using kinemar::animation::AvatarConstant;
namespace skeleton = kinemar::skeleton;

namespace
{
class AvatarStoredForm : public AvatarFixture
{
};

TypeTree* Find(TypeTree& tree, const char* name)
{
    if (tree.m_Name == name)
        return &tree;
    for (TypeTree& child : tree.m_Children)
        if (TypeTree* found = Find(child, name))
            return found;
    return nullptr;
}

// Where each record of a constant lies, from the constant's start.
std::vector<std::ptrdiff_t> RecordOffsets(const AvatarConstant& c)
{
    std::vector<std::ptrdiff_t> offsets;
    auto at = [&](const void* p) {
        offsets.push_back(p != nullptr ? static_cast<const char*>(p) - reinterpret_cast<const char*>(&c) : -1);
    };
    for (const skeleton::Skeleton* s : {c.m_AvatarSkeleton.Get(), c.m_RootMotionSkeleton.Get(),
                                        c.m_Human.IsNull() ? nullptr : c.m_Human->m_Skeleton.Get()})
    {
        at(s);
        if (s != nullptr)
        {
            at(s->m_Node.Get());
            at(s->m_ID.Get());
            at(s->m_AxesArray.Get());
        }
    }
    for (const skeleton::SkeletonPose* p : {c.m_AvatarSkeletonPose.Get(), c.m_DefaultPose.Get(), c.m_RootMotionSkeletonPose.Get()})
    {
        at(p);
        if (p != nullptr)
            at(p->m_X.Get());
    }
    at(c.m_SkeletonNameIDArray.Get());
    at(c.m_Human.Get());
    if (!c.m_Human.IsNull())
    {
        at(c.m_Human->m_SkeletonPose.Get());
        at(c.m_Human->m_LeftHand.Get());
        at(c.m_Human->m_RightHand.Get());
        at(c.m_Human->m_Handles.Get());
        at(c.m_Human->m_ColliderArray.Get());
    }
    at(c.m_HumanSkeletonIndexArray.Get());
    at(c.m_HumanSkeletonReverseIndexArray.Get());
    at(c.m_RootMotionSkeletonIndexArray.Get());
    return offsets;
}

// The bytes of an avatar's name field: length, characters, alignment.
size_t NameBytes(const char* name)
{
    return 4 + (std::strlen(name) + 3) / 4 * 4;
}

void SetAvatarSize(Bytes& bytes, const char* name, std::uint32_t size)
{
    std::memcpy(bytes.data() + NameBytes(name), &size, 4);
}
} // namespace

TEST_F(AvatarStoredForm, TypeTreesFromDefaultRecords)
{
    Avatar& avatar = Humanoid();
    TypeTree tree = AvatarTypeTree(avatar);
    EXPECT_EQ(tree.m_Type, "Avatar");
    EXPECT_EQ(tree.m_Version, 1);
    TypeTree* constant = Find(tree, "m_Avatar");
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_Type, "AvatarConstant");
    EXPECT_EQ(constant->m_Version, 3);
    const char* fields[] = {"m_AvatarSize", "m_AvatarSkeleton", "m_AvatarSkeletonPose", "m_DefaultPose",
                            "m_SkeletonNameIDArray", "m_Human", "m_HumanSkeletonIndexArray",
                            "m_HumanSkeletonReverseIndexArray", "m_RootMotionBoneIndex", "m_RootMotionBoneX",
                            "m_RootMotionSkeleton", "m_RootMotionSkeletonPose", "m_RootMotionSkeletonIndexArray",
                            "m_TOS", "m_HumanBoneIndex", "m_HasRightHand", "m_HandBoneIndex", "m_ColliderArray"};
    for (const char* field : fields)
        EXPECT_NE(Find(tree, field), nullptr) << field;
    EXPECT_EQ(Find(tree, "m_HumanBoneIndex")->m_Type, "staticvector");
    EXPECT_EQ(Find(tree, "m_TOS")->m_Type, "map");
    // Generated from temporaries: the same tree for an empty avatar.
    std::string a, b;
    tree.DebugPrint(a);
    AvatarTypeTree(NewAvatar()).DebugPrint(b);
    EXPECT_EQ(a, b);
}

TEST_F(AvatarStoredForm, AnEmptyAvatarStoresAndKeepsADefaultConstant)
{
    Avatar& avatar = NewAvatar("Empty");
    const Bytes bytes = WriteAvatar(avatar);
    // Name, m_AvatarSize 0, the 640 bytes of the default constant, an empty table.
    EXPECT_EQ(bytes.size(), NameBytes("Empty") + 4 + 640 + 4);
    std::uint32_t size = 1;
    std::memcpy(&size, bytes.data() + NameBytes("Empty"), 4);
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(avatar.IsValid()) << "writing gave it the default constant";
    EXPECT_FALSE(avatar.IsHuman());
    EXPECT_EQ(avatar.GetAsset()->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(WriteAvatar(avatar), bytes);

    // Raw reading never leaves a null record; a count of 0 is a null array.
    Avatar& read = NewAvatar("Empty");
    ReadAvatar(read, bytes);
    const AvatarConstant& c = *read.GetAsset();
    EXPECT_FALSE(c.m_AvatarSkeleton.IsNull() || c.m_AvatarSkeletonPose.IsNull() || c.m_DefaultPose.IsNull() ||
                 c.m_Human.IsNull() || c.m_RootMotionSkeleton.IsNull() || c.m_RootMotionSkeletonPose.IsNull());
    EXPECT_FALSE(c.m_Human->m_LeftHand.IsNull() || c.m_Human->m_RightHand.IsNull() || c.m_Human->m_Skeleton.IsNull());
    EXPECT_TRUE(c.m_SkeletonNameIDArray.IsNull());
    EXPECT_TRUE(c.m_AvatarSkeleton->m_Node.IsNull());
    EXPECT_EQ(c.m_AvatarSkeleton->m_Count, 0u);
    // A size of 0 reserved nothing: the records went into a default-sized block.
    EXPECT_EQ(read.GetAllocator().GetBlockCapacity(0), size_t(kinemar::memory::ChainedAllocator::kDefaultBlockSize));
}

TEST_F(AvatarStoredForm, RoundTripsInBothByteOrdersAndLandInBlobOrder)
{
    for (Avatar* avatar : {&Humanoid(), &Generic("LeftFoot")})
    {
        const Bytes little = WriteAvatar(*avatar);
        const Bytes big = WriteAvatar(*avatar, true);
        EXPECT_NE(little, big);
        Avatar& fromLittle = NewAvatar();
        Avatar& fromBig = NewAvatar();
        ReadAvatar(fromLittle, little);
        ReadAvatar(fromBig, big, true);
        EXPECT_EQ(WriteAvatar(fromLittle), little);
        EXPECT_EQ(WriteAvatar(fromBig), little);
        EXPECT_EQ(fromLittle.GetTOS(), avatar->GetTOS());
        EXPECT_EQ(fromLittle.GetAvatarSize(), avatar->GetAvatarSize());
        const std::vector<std::uint8_t> blob = BlobOf(*avatar->GetAsset());
        EXPECT_EQ(BlobOf(*fromLittle.GetAsset()), blob);
        // With m_AvatarSize the size of the whole blob (a read avatar's, that
        // holds every record), the records are allocated in blob order into
        // the reserved block: each lies where the blob puts it. The arena's
        // fit test counts a request's alignment slack, so the last record,
        // which would end the block exactly, goes to a block of its own.
        fromLittle.SetAsset(fromLittle.GetAsset(), fromLittle.GetTOS());
        Avatar& whole = NewAvatar();
        ReadAvatar(whole, WriteAvatar(fromLittle));
        EXPECT_EQ(whole.GetAvatarSize(), fromLittle.GetAvatarSize());
        EXPECT_EQ(whole.GetAllocator().GetBlockCapacity(0), fromLittle.GetAvatarSize());
        EXPECT_LE(whole.GetAllocator().GetBlockCount(), 2u);
        std::vector<std::ptrdiff_t> got = RecordOffsets(*whole.GetAsset());
        std::vector<std::ptrdiff_t> want = RecordOffsets(*fromLittle.GetAsset());
        const size_t last = size_t(std::max_element(want.begin(), want.end()) - want.begin());
        got.erase(got.begin() + std::ptrdiff_t(last));
        want.erase(want.begin() + std::ptrdiff_t(last));
        EXPECT_EQ(got, want);
        // Type-tree reading of the same bytes.
        Avatar& safe = NewAvatar();
        SafeReadAvatar(safe, AvatarTypeTree(*avatar), little);
        EXPECT_EQ(WriteAvatar(safe), little);
        // Built, written, read and copied again: the same blob.
        Avatar& copied = NewAvatar();
        copied.SetAsset(fromLittle.GetAsset(), fromLittle.GetTOS());
        EXPECT_EQ(BlobOf(*copied.GetAsset()), blob);
    }
}

TEST_F(AvatarStoredForm, OlderConstantsAreUpgraded)
{
    // Version 2: the reverse index is rebuilt from the forward one.
    Avatar& humanoid = Humanoid(false);
    AvatarConstant& source = const_cast<AvatarConstant&>(*humanoid.GetAsset());
    const std::vector<std::int32_t> reverse(source.m_HumanSkeletonReverseIndexArray.Get(),
                                            source.m_HumanSkeletonReverseIndexArray.Get() +
                                                source.m_HumanSkeletonReverseIndexCount);
    for (std::uint32_t i = 0; i < source.m_HumanSkeletonReverseIndexCount; ++i)
        source.m_HumanSkeletonReverseIndexArray[i] = 0; // in range, but wrong
    const Bytes bytes = WriteAvatar(humanoid);
    for (int version : {3, 2})
    {
        TypeTree tree = AvatarTypeTree(humanoid);
        Find(tree, "m_Avatar")->m_Version = version;
        Avatar& read = NewAvatar();
        SafeReadAvatar(read, tree, bytes);
        const AvatarConstant& c = *read.GetAsset();
        const std::vector<std::int32_t> got(c.m_HumanSkeletonReverseIndexArray.Get(),
                                            c.m_HumanSkeletonReverseIndexArray.Get() + c.m_HumanSkeletonReverseIndexCount);
        if (version == 2)
            EXPECT_EQ(got, reverse);
        else
            EXPECT_EQ(got, std::vector<std::int32_t>(reverse.size(), 0)) << "a current constant is read as stored";
    }

    // Version 1: the root-motion chain of the bone, built as the builder builds it.
    Avatar& generic = Generic("LeftFoot");
    const AvatarConstant& built = *generic.GetAsset();
    const std::vector<std::uint32_t> chainIDs(built.m_RootMotionSkeleton->m_ID.Get(),
                                              built.m_RootMotionSkeleton->m_ID.Get() + built.m_RootMotionSkeleton->m_Count);
    const std::vector<std::int32_t> chainIndex(built.m_RootMotionSkeletonIndexArray.Get(),
                                               built.m_RootMotionSkeletonIndexArray.Get() +
                                                   built.m_RootMotionSkeletonIndexCount);
    // Stored without the chain (a version 1 writer had none).
    TypeTree v1 = AvatarTypeTree(generic);
    TypeTree* v1Constant = Find(v1, "m_Avatar");
    v1Constant->m_Version = 1;
    AvatarConstant& editable = const_cast<AvatarConstant&>(built);
    skeleton::Skeleton* keptChain = editable.m_RootMotionSkeleton.Get();
    editable.m_RootMotionSkeleton->m_Count = 0;
    editable.m_RootMotionSkeletonIndexCount = 0;
    const Bytes old = WriteAvatar(generic);
    Avatar& upgraded = NewAvatar();
    SafeReadAvatar(upgraded, v1, old);
    const AvatarConstant& u = *upgraded.GetAsset();
    ASSERT_FALSE(u.m_RootMotionSkeleton.IsNull());
    EXPECT_EQ(std::vector<std::uint32_t>(u.m_RootMotionSkeleton->m_ID.Get(),
                                         u.m_RootMotionSkeleton->m_ID.Get() + u.m_RootMotionSkeleton->m_Count),
              chainIDs);
    for (std::uint32_t k = 0; k < u.m_RootMotionSkeleton->m_Count; ++k)
        EXPECT_EQ(u.m_RootMotionSkeleton->m_Node[k].m_ParentId, int(k) - 1);
    EXPECT_EQ(std::vector<std::int32_t>(u.m_RootMotionSkeletonIndexArray.Get(),
                                        u.m_RootMotionSkeletonIndexArray.Get() + u.m_RootMotionSkeletonIndexCount),
              chainIndex);
    EXPECT_EQ(u.m_RootMotionSkeletonPose->m_Count, chainIDs.size());
    (void)keptChain;

    // Version 1 without a root-motion bone: the chain stays as read.
    Avatar& plain = Generic("");
    TypeTree plainTree = AvatarTypeTree(plain);
    Find(plainTree, "m_Avatar")->m_Version = 1;
    const Bytes plainBytes = WriteAvatar(plain);
    Avatar& plainRead = NewAvatar();
    SafeReadAvatar(plainRead, plainTree, plainBytes);
    EXPECT_EQ(plainRead.GetAsset()->m_RootMotionSkeleton->m_Count, 0u);
    EXPECT_EQ(plainRead.GetAsset()->m_RootMotionSkeletonIndexCount, 0u);
}

TEST_F(AvatarStoredForm, OldFieldNamesAndDuplicateTableKeys)
{
    Avatar& avatar = Humanoid(false);
    const Bytes bytes = WriteAvatar(avatar);
    TypeTree tree = AvatarTypeTree(avatar);
    Find(tree, "m_AvatarSkeleton")->m_Name = "m_Skeleton";
    Find(*Find(tree, "m_Avatar"), "m_AvatarSkeletonPose")->m_Name = "m_SkeletonPose";
    Avatar& renamed = NewAvatar();
    SafeReadAvatar(renamed, tree, bytes);
    EXPECT_EQ(BlobOf(*renamed.GetAsset()), BlobOf(*avatar.GetAsset()));

    // The same key twice in the table: the first string stays.
    TOSVector tos{{1u, "first"}, {2u, "second"}};
    Avatar& keyed = NewAvatar();
    keyed.SetAsset(avatar.GetAsset(), tos);
    Bytes stored = WriteAvatar(keyed);
    // The table ends the stream: count, then key 1, "first" (4 + 8), key 2, "second" (4 + 8).
    const size_t table = stored.size() - (4 + 4 + 4 + 8 + 4 + 4 + 8);
    std::uint32_t count;
    std::memcpy(&count, stored.data() + table, 4);
    ASSERT_EQ(count, 2u);
    const std::uint32_t one = 1;
    std::memcpy(stored.data() + table + 4 + 4 + 4 + 8, &one, 4);
    Avatar& read = NewAvatar();
    ReadAvatar(read, stored);
    ASSERT_EQ(read.GetTOS().size(), 1u);
    EXPECT_EQ(read.GetTOS().at(1u), "first");
}

// Stored indices that would send a job outside its arrays are cleared at
// load, with one warning naming the fields; unequal node and ID counts keep
// the smaller.
TEST_F(AvatarStoredForm, StoredIndicesAreCheckedAtLoad)
{
    Avatar& avatar = Humanoid(false);
    AvatarConstant& c = const_cast<AvatarConstant&>(*avatar.GetAsset());
    kinemar::human::Human& human = *c.m_Human;
    const std::int32_t hipsParent = c.m_AvatarSkeleton->m_Node[1].m_ParentId;
    c.m_AvatarSkeleton->m_Node[1].m_ParentId = 5; // a parent after its child
    human.m_HumanBoneIndex[8] = 400; // the chest: a humanoid may go without it
    human.m_ColliderIndex[2] = 99;
    human.m_Skeleton->m_Node[4].m_AxesId = 1000;
    c.m_HumanSkeletonIndexArray[2] = -7;
    c.m_RootMotionBoneIndex = 77;
    const Bytes bytes = WriteAvatar(avatar);
    LogMessageCapture log;
    Avatar& read = NewAvatar("Damaged");
    ReadAvatar(read, bytes);
    const std::vector<std::string> warnings = log.MessagesOfType(kLogTypeWarning);
    ASSERT_EQ(warnings.size(), 1u);
    for (const char* field : {"m_ParentId", "m_HumanBoneIndex", "m_ColliderIndex", "m_AxesId",
                              "m_HumanSkeletonIndexArray", "m_RootMotionBoneIndex"})
        EXPECT_NE(warnings[0].find(field), std::string::npos) << field << ": " << warnings[0];
    EXPECT_NE(warnings[0].find("'Avatar'"), std::string::npos) << "the stored name";
    const AvatarConstant& r = *read.GetAsset();
    EXPECT_EQ(r.m_AvatarSkeleton->m_Node[1].m_ParentId, -1);
    EXPECT_EQ(r.m_Human->m_HumanBoneIndex[8], -1);
    EXPECT_EQ(r.m_Human->m_ColliderIndex[2], -1);
    EXPECT_EQ(r.m_Human->m_Skeleton->m_Node[4].m_AxesId, -1);
    EXPECT_EQ(r.m_HumanSkeletonIndexArray[2], -1);
    EXPECT_EQ(r.m_RootMotionBoneIndex, -1);
    c.m_AvatarSkeleton->m_Node[1].m_ParentId = hipsParent;
    human.m_HumanBoneIndex[8] = -1;

    // A required bone stored unmapped, or mapped outside the human skeleton:
    // the humanoid passes would place it at node -1, so the rig reads as a
    // generic one, with an error naming the bone.
    for (const std::int32_t hips : {-1, 400})
    {
        const std::int32_t stored = human.m_HumanBoneIndex[0];
        human.m_HumanBoneIndex[0] = hips;
        const Bytes unmapped = WriteAvatar(avatar);
        human.m_HumanBoneIndex[0] = stored;
        LogMessageCapture errors;
        Avatar& generic = NewAvatar("NoHips");
        ReadAvatar(generic, unmapped);
        ASSERT_EQ(errors.MessagesOfType(kLogTypeError).size(), 1u) << hips;
        EXPECT_NE(errors.MessagesOfType(kLogTypeError)[0].find("required bone 'Hips'"), std::string::npos)
            << errors.MessagesOfType(kLogTypeError)[0];
        EXPECT_TRUE(generic.IsValid());
        EXPECT_FALSE(generic.IsHuman());
    }

    // m_Node stored with 3 entries and m_ID with 2: two nodes remain.
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    AvatarConstant* small = alloc.Construct<AvatarConstant>();
    skeleton::Skeleton* s = skeleton::CreateSkeleton(3, 0, alloc);
    small->m_AvatarSkeleton = s;
    Avatar& source = NewAvatar("Nodes");
    source.SetAsset(small, TOSVector());
    Bytes stored = WriteAvatar(source);
    // The skeleton follows the name and m_AvatarSize: node count 3 and 3 nodes,
    // then the ID count; store 2 IDs by cutting the third.
    const size_t ids = NameBytes("Nodes") + 4 + 4 + 3 * 8;
    std::uint32_t count;
    std::memcpy(&count, stored.data() + ids, 4);
    ASSERT_EQ(count, 3u);
    count = 2;
    std::memcpy(stored.data() + ids, &count, 4);
    stored.erase(stored.begin() + std::ptrdiff_t(ids + 4 + 8), stored.begin() + std::ptrdiff_t(ids + 4 + 12));
    Avatar& cut = NewAvatar("Nodes");
    ReadAvatar(cut, stored);
    EXPECT_EQ(cut.GetAsset()->m_AvatarSkeleton->m_Count, 2u);
}

TEST_F(AvatarStoredForm, AnOversizedReservationIsRefused)
{
    Avatar& avatar = Humanoid(false);
    Bytes bytes = WriteAvatar(avatar);
    SetAvatarSize(bytes, "Avatar", 0x7FFFFFF0u);
    LogMessageCapture log;
    Avatar& read = NewAvatar();
    ReadAvatar(read, bytes);
    ASSERT_EQ(log.MessagesOfType(kLogTypeWarning).size(), 1u);
    EXPECT_NE(log.Last().find("nothing is reserved"), std::string::npos) << log.Last();
    EXPECT_EQ(BlobOf(*read.GetAsset()), BlobOf(*avatar.GetAsset()));
    EXPECT_LT(read.GetAllocator().GetBlockCapacity(0), size_t(1) << 20);
}

// Damaged copies of stored avatars (cut short, bytes flipped, counts made
// huge) read without crashing, without unbounded allocation, and leave a
// constant the queries can use.
TEST_F(AvatarStoredForm, DamagedDataReadsSafely)
{
    std::vector<Bytes> sources = {WriteAvatar(Humanoid()), WriteAvatar(Generic("LeftFoot"))};
    std::vector<TypeTree> trees = {AvatarTypeTree(NewAvatar()), AvatarTypeTree(NewAvatar())};
    std::mt19937 random(20261216u);
    LogMessageCapture quiet;
    for (size_t s = 0; s < sources.size(); ++s)
    {
        const Bytes& source = sources[s];
        for (int round = 0; round < 120; ++round)
        {
            Bytes damaged = source;
            switch (round % 3)
            {
            case 0:
                damaged.resize(std::uniform_int_distribution<size_t>(0, source.size() - 1)(random));
                break;
            case 1:
                for (int k = 0; k < 8; ++k)
                    damaged[std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random)] ^=
                        std::uint8_t(1u << (random() % 8));
                break;
            default:
            {
                const size_t at = std::uniform_int_distribution<size_t>(0, damaged.size() / 4 - 1)(random) * 4;
                const std::uint32_t huge = 0x7FFFFFFFu - std::uint32_t(random() % 16);
                std::memcpy(damaged.data() + at, &huge, 4);
                break;
            }
            }
            for (int reader = 0; reader < 3; ++reader)
            {
                Avatar& avatar = NewAvatar();
                if (reader == 0)
                    ReadAvatar(avatar, damaged);
                else if (reader == 1)
                    ReadAvatar(avatar, damaged, true);
                else
                    SafeReadAvatar(avatar, trees[s], damaged);
                if (avatar.IsValid())
                {
                    for (int h = -1; h <= 54; ++h)
                    {
                        avatar.GetPreRotation(h);
                        avatar.GetZYPostQ(h, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 1));
                    }
                    avatar.CheckConsistency();
                    std::vector<std::uint8_t> blob;
                    WriteAvatarBlob(*avatar.GetAsset(), blob);
                }
                DestroySingleObject(&avatar);
            }
        }
    }
}
