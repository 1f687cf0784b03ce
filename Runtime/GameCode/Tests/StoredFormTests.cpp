// Stored forms of game objects and behaviours: golden bytes in both byte
// orders, type trees, copies (0x4000) without hierarchy links, reference
// remapping and hostile counts.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/Tests/BareBehaviour.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

using Tovix::GameObject;

namespace
{
GameObject* NewBareGameObject()
{
    StartSceneForTests();
    return static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
}

Behaviour* NewBehaviour()
{
    StartSceneForTests();
    return static_cast<Behaviour*>(ProduceObjectOfType<BareBehaviour>(kMemBaseObject, kCreateObjectDefault));
}

// Three components (class ID, file ID, path ID), layer 5, "Robot", tag 7, active.
Bytes GameObjectGolden(bool bigEndian, bool copy)
{
    auto put = bigEndian ? PutBE : PutLE;
    Bytes b;
    if (!copy)
    {
        // The count and three entries of three ints take 4 + 3 * 12 = 40 bytes. That is a multiple
        // of 4, so the padding after the name is the same with and without the list.
        put(b, 3);
        const std::uint32_t entries[3][2] = {{4, 2000}, {114, 2002}, {23, 2004}};
        for (const auto& entry : entries)
        {
            put(b, entry[0]);
            put(b, entry[1]);
            put(b, 0);
        }
    }
    put(b, 5);
    // This 5 is the length of "Robot", stored ahead of its characters; the 5 before it is the
    // layer.
    put(b, 5);
    for (char c : std::string("Robot"))
        b.push_back(std::uint8_t(c));
    // The name aligns to 4 from the start of the stream.
    while (b.size() % 4 != 0)
        b.push_back(0);
    // put writes four bytes, so the two-byte tag is spelled out per byte order. In a copy the name
    // ends at 4 + 4 + 5 = 13 and is padded to 16; tag and active flag bring the total to 19, or 59
    // with the list. Nothing pads the end.
    if (bigEndian)
        b.insert(b.end(), {0, 7});
    else
        b.insert(b.end(), {7, 0});
    b.push_back(1);
    return b;
}

void ExpectGoldenGameObject(const GameObject& go, bool copy)
{
    EXPECT_EQ(5, go.GetLayer());
    EXPECT_STREQ("Robot", go.GetName());
    EXPECT_EQ(7u, go.GetTag());
    EXPECT_TRUE(go.IsSelfActive());
    if (copy)
        return;
    // ASSERT rather than EXPECT: with a short list the loop would index past its end. It leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(3, go.GetComponentCount());
    const int ids[3] = {2000, 2002, 2004};
    const int classes[3] = {4, 114, 23};
    for (int i = 0; i < 3; ++i)
    {
        const GameObject::ComponentPair& entry = go.GetComponentContainerInternal()[size_t(i)];
        EXPECT_EQ(classes[i], entry.classID);
        EXPECT_FALSE(entry.component.IsResolved()) << "links resolve on first use";
        EXPECT_EQ(ids[i], entry.component.GetInstanceID());
    }
}
} // namespace

TEST(GameObjectStoredForm, GoldenBytesInBothByteOrdersWithAndWithoutLinks)
{
    for (bool copy : {false, true})
    {
        SCOPED_TRACE(copy ? "copy (0x4000)" : "plain");
        const int flags = copy ? kCopySerialized : 0;
        const Bytes little = GameObjectGolden(false, copy);
        GameObject* go = NewBareGameObject();
        // The reader returns how far it got, so equality with the size shows that the whole stream
        // was consumed.
        EXPECT_EQ(little.size(), ReadStored<false>(*go, little, flags));
        ExpectGoldenGameObject(*go, copy);
        EXPECT_EQ(little, WriteStored(*go, flags)) << "writing gives back the bytes read";

        const Bytes big = GameObjectGolden(true, copy);
        GameObject* swapped = NewBareGameObject();
        EXPECT_EQ(big.size(), ReadStored<true>(*swapped, big, flags));
        ExpectGoldenGameObject(*swapped, copy);
        DestroySingleObject(go);
        DestroySingleObject(swapped);
    }
}

TEST(GameObjectStoredForm, CopiesKeepTheirComponentList)
{
    // A copy's list comes from the cloning code: reading 0x4000 data leaves it alone.
    GameObject* go = NewBareGameObject();
    ReadStored<false>(*go, GameObjectGolden(false, false));
    // The order matters: the first read fills in three links, the second carries the 19-byte form
    // without a list. Had that read reset the list, the count would be 0.
    ReadStored<false>(*go, GameObjectGolden(false, true), kCopySerialized);
    EXPECT_EQ(3, go->GetComponentCount());
    DestroySingleObject(go);
}

TEST(GameObjectStoredForm, TypeTree)
{
    GameObject* go = NewBareGameObject();
    TypeTree tree;
    BuildTypeTree(*go, tree);
    EXPECT_EQ(4, tree.m_Version);
    // Children carry their parents' meta flags (the type-tree builder's rule).
    EXPECT_EQ("Base GameObject -1 8000\n"
              "  m_Component vector -1 10041\n"
              "    Array Array -1 10041\n"
              "      size int 4 10041\n"
              "      data pair 12 10041\n"
              "        first int 4 10041\n"
              "        second PPtr<Component> 8 10041\n"
              "          m_FileID int 4 10041\n"
              "          m_PathID int 4 10041\n"
              "  m_Layer unsigned int 4 0\n"
              "  m_Name string -1 8000\n"
              "    Array Array -1 4001\n"
              "      size int 4 1\n"
              "      data char 1 1\n"
              "  m_Tag UInt16 2 0\n"
              "  m_IsActive bool 1 0\n",
              DescribeTree(tree));

    // The same tree is built into again. The plain form has five children, so exactly 4 shows both
    // that m_Component is gone and that the earlier children were replaced, not added to.
    BuildTypeTree(*go, tree, kCopySerialized);
    ASSERT_EQ(4u, tree.m_Children.size());
    EXPECT_STREQ("m_Layer", tree.m_Children.front().m_Name.c_str());
    DestroySingleObject(go);
}

TEST(GameObjectStoredForm, OldAssetsLoadActive)
{
    // Stored with type version 3 and the flag off: an asset reads as active,
    // a scene object keeps the stored flag.
    GameObject* source = NewBareGameObject();
    source->SetName("Old");
    TypeTree stored;
    BuildTypeTree(*source, stored);
    // Only the version label changes; the layout and the bytes stay those of the current form.
    stored.m_Version = 3;
    const Bytes bytes = WriteStored(*source);
    // A new object has to start inactive here, or the asset's active result below would prove
    // nothing.
    ASSERT_FALSE(source->IsSelfActive());
    for (bool persistent : {true, false})
    {
        GameObject* go = NewBareGameObject();
        go->SetIsPersistent(persistent);
        ReadSafe(*go, stored, bytes);
        EXPECT_STREQ("Old", go->GetName());
        EXPECT_EQ(persistent, go->IsSelfActive()) << (persistent ? "asset" : "scene object");
        go->SetIsPersistent(false);
        DestroySingleObject(go);
    }
    // The current version keeps the stored flag for assets too.
    stored.m_Version = 4;
    GameObject* asset = NewBareGameObject();
    asset->SetIsPersistent(true);
    // Same bytes and same persistent mark as in the first asset pass, with only the version raised
    // from 3 to 4, so the stored false now stands.
    ReadSafe(*asset, stored, bytes);
    EXPECT_FALSE(asset->IsSelfActive());
    asset->SetIsPersistent(false);
    DestroySingleObject(asset);
    DestroySingleObject(source);
}

TEST(GameObjectStoredForm, HostileComponentCountsFailWithoutGrowing)
{
    Bytes bytes;
    // A count of 2147483647 with 12 bytes per entry would need about 24 GiB, yet the data holds
    // one entry. The reader has to give up on the count before making room for it.
    PutLE(bytes, 0x7fffffff);
    PutLE(bytes, 4);
    PutLE(bytes, 2000);
    PutLE(bytes, 0);
    GameObject* go = NewBareGameObject();
    {
        LogCapture capture;
        ReadStored<false>(*go, bytes);
        EXPECT_FALSE(capture.Stop().empty()) << "the corruption is logged";
    }
    EXPECT_EQ(0, go->GetComponentCount());

    // The tolerant reader checks the stored count as well.
    GameObject* source = NewBareGameObject();
    TypeTree stored;
    BuildTypeTree(*source, stored);
    Bytes safeBytes = WriteStored(*source);
    // The list comes first in the stored form, so bytes 0 to 3 are its count: ff ff ff 7f is
    // 0x7fffffff in little-endian.
    safeBytes[0] = 0xff;
    safeBytes[1] = 0xff;
    safeBytes[2] = 0xff;
    safeBytes[3] = 0x7f;
    {
        LogCapture capture;
        ReadSafe(*go, stored, safeBytes);
    }
    EXPECT_EQ(0, go->GetComponentCount());
    DestroySingleObject(go);
    DestroySingleObject(source);
}

TEST(GameObjectStoredForm, RemappingVisitsTheLinksWithTheirFlags)
{
    GameObject* go = NewBareGameObject();
    ReadStored<false>(*go, GameObjectGolden(false, false));
    RecordingRemap remap;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    go->VirtualRedirectTransfer(transfer);
    // The links arrive in list order, each with 0x10041, the same meta flags that the type tree
    // shows for m_Component and the PPtr inside it.
    const std::vector<std::pair<int, int>> expected = {{2000, 0x10041}, {2002, 0x10041}, {2004, 0x10041}};
    EXPECT_EQ(expected, remap.seen);
    // The functor's answer is written back into the link: 2000 has become 1000. Remapping works on
    // the ID and leaves the link unresolved.
    EXPECT_EQ(1000, go->GetComponentContainerInternal()[0].component.GetInstanceID());
    EXPECT_FALSE(go->GetComponentContainerInternal()[0].component.IsResolved());

    RecordingRemap none;
    RemapPPtrTransfer copy(kCopySerialized, true);
    copy.SetGenerateIDFunctor(&none);
    // With 0x4000 the component list is left out of the transfer, so the functor is never asked.
    go->VirtualRedirectTransfer(copy);
    EXPECT_TRUE(none.seen.empty());
    DestroySingleObject(go);
}

TEST(BehaviourStoredForm, GoldenBytesTypeTreeAndRemapping)
{
    struct Case
    {
        const char* name;
        bool copy;
        bool bigEndian;
    };
    const Case cases[] = {{"plain", false, false}, {"swapped", false, true}, {"copy", true, false}, {"copy swapped", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int flags = c.copy ? kCopySerialized : 0;
        Bytes bytes;
        if (!c.copy)
        {
            (c.bigEndian ? PutBE : PutLE)(bytes, 2010);
            (c.bigEndian ? PutBE : PutLE)(bytes, 0);
        }
        // Non-zero padding tells skipping apart from keeping: a write after the read has to give
        // zeros in these three places. The data is 12 bytes with the link and 4 without.
        bytes.insert(bytes.end(), {0, 0xee, 0xee, 0xee}); // disabled, then padding
        Behaviour* behaviour = NewBehaviour();
        // New behaviours start enabled, so the false expected after the read can only come from
        // the stored 0.
        ASSERT_TRUE(behaviour->GetEnabled());
        const size_t used = c.bigEndian ? ReadStored<true>(*behaviour, bytes, flags) : ReadStored<false>(*behaviour, bytes, flags);
        EXPECT_EQ(bytes.size(), used) << "the padding is skipped";
        EXPECT_FALSE(behaviour->GetEnabled());
        if (!c.bigEndian)
        {
            Bytes expected = bytes;
            expected[expected.size() - 3] = expected[expected.size() - 2] = expected[expected.size() - 1] = 0;
            EXPECT_EQ(expected, WriteStored(*behaviour, flags));
        }
        DestroySingleObject(behaviour);
    }

    Behaviour* behaviour = NewBehaviour();
    TypeTree tree;
    BuildTypeTree(*behaviour, tree);
    // The size 9 is the 8-byte link plus the one-byte flag; the padding that follows in the stream
    // is not counted.
    EXPECT_EQ("Base Behaviour 9 8000\n"
              "  m_GameObject PPtr<GameObject> 8 10041\n"
              "    m_FileID int 4 10041\n"
              "    m_PathID int 4 10041\n"
              "  m_Enabled UInt8 1 4101\n",
              DescribeTree(tree));
    BuildTypeTree(*behaviour, tree, kCopySerialized);
    EXPECT_EQ("Base Behaviour 1 8000\n"
              "  m_Enabled UInt8 1 4101\n",
              DescribeTree(tree));
    DestroySingleObject(behaviour);
}

TEST(BehaviourStoredForm, TolerantReadWithoutTheFlagStaysEnabled)
{
    // Stored data of a plain component (no "m_Enabled").
    Behaviour* behaviour = NewBehaviour();
    TypeTree stored;
    BuildTypeTree(*behaviour, stored, 0);
    // m_Enabled is the last child, so dropping it leaves a tree of just the link, matching the 8
    // bytes built below.
    stored.m_Children.pop_back();
    Bytes bytes;
    PutLE(bytes, 2010);
    PutLE(bytes, 0);
    ReadSafe(*behaviour, stored, bytes);
    EXPECT_TRUE(behaviour->GetEnabled());
    DestroySingleObject(behaviour);
}
