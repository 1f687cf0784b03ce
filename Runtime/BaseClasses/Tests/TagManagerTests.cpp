/*
 * Checks how a stored tag manager fills the tables behind the tag, layer and sorting layer
 * lookups, and what is written back. StoredForm builds input bytes by hand, so the expected layout
 * does not depend on the writer under test. The fixture makes a fresh manager for each test, Read
 * and Write pass it through the streamed transfer, and the free lookup functions are then asked
 * for the results. Those functions take no manager, so a test has to read a stored form before it
 * can expect names from them.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// The stored form by hand: little-endian int32 counts, strings padded to 4.
struct StoredForm
{
    Bytes bytes;
    // Emits the low byte first whatever the host's byte order: 20 becomes 14 00 00 00 in hex.
    void Int(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
    void String(const std::string& text)
    {
        Int(std::uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        // Pads by the size of the whole buffer, which works because every earlier item also ended
        // on a multiple of 4. "A" takes 8 bytes: the count 1, the letter and three zeros. An empty
        // string is its zero count alone.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    struct Layer { std::string name; std::uint32_t userID, uniqueID; };
    // layerNames: index to name; the others are empty.
    StoredForm(const std::vector<std::string>& tags, const std::map<int, std::string>& layerNames,
               const std::vector<Layer>& sortingLayers)
    {
        Int(std::uint32_t(tags.size()));
        for (const std::string& tag : tags)
            String(tag);
        // The 32 layer names have no count in front of them, so every slot must be written, even
        // when it is empty.
        for (int layer = 0; layer < 32; ++layer)
            String(layerNames.count(layer) ? layerNames.at(layer) : std::string());
        Int(std::uint32_t(sortingLayers.size()));
        for (const Layer& entry : sortingLayers)
        {
            String(entry.name);
            Int(entry.userID);
            Int(entry.uniqueID);
        }
    }
};

class Tags : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        manager = static_cast<TagManager*>(Object::Produce(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault));
        // The manager is also registered in the context, where code that is not handed a pointer
        // can look it up.
        SetManagerPtrInContext(ManagerContext::kTagManager, manager);
    }
    void TearDown() override { DestroyAllObjectsForTests(); }

    void Read(const Bytes& bytes)
    {
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        manager->VirtualRedirectTransfer(reader);
        // A read that stops short or runs past the end fails here, so each test that uses Read
        // also checks the length of the layout.
        EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    }
    Bytes Write()
    {
        Bytes bytes;
        MemoryCacheWriter sink(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        manager->VirtualRedirectTransfer(writer);
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
        return bytes;
    }

    TagManager* manager = nullptr;
};
} // namespace

TEST_F(Tags, TablesAreEmptyUntilATagManagerIsRead)
{
    // The tables are static and may still hold names from an earlier test, so they are torn down
    // and set up again first.
    LayerTagManager::StaticDestroy();
    LayerTagManager::StaticInitialize();
    EXPECT_EQ(-1, StringToTag("Untagged"));
    EXPECT_EQ("", LayerToString(0));
}

TEST_F(Tags, StoredUserTagsAndLayersJoinTheBuiltIns)
{
    Read(StoredForm({"A", "B"}, {{4, "Lake"}, {8, "Ground"}}, {}).bytes);
    EXPECT_EQ(0, StringToTag("Untagged"));
    // User tags are numbered from 20000 in stored order, well apart from the built-in numbers.
    EXPECT_EQ(20000, StringToTag("A"));
    EXPECT_EQ(20001, StringToTag("B"));
    EXPECT_EQ("B", TagToString(20001));
    // No tag has the number 4, and an unknown number gives an empty name.
    EXPECT_EQ("", TagToString(4));
    EXPECT_EQ("Water", LayerToString(4)) << "stored names of built-in layers are ignored";
    EXPECT_EQ(-1, StringToLayer("Lake"));
    EXPECT_EQ(8, StringToLayer("Ground"));
    EXPECT_EQ(1u << 8, StringToLayerMask("Ground"));
    EXPECT_EQ(0u, StringToLayerMask("Nowhere"));
    // Layer 8 is taken by "Ground", so the search ends at 9. Built-in layers without a name, such
    // as 7, are not returned.
    EXPECT_EQ(9, StringToLayer("")) << "the first unnamed user layer";
    EXPECT_EQ(9u, GetTags().size()) << "seven built-ins and two user tags";
}

TEST_F(Tags, WritingBackAddsOneTrailingEmptyTagOnlyOnce)
{
    Read(StoredForm({"A", "B"}, {{8, "Ground"}}, {}).bytes);
    const Bytes first = Write();
    // The output differs from the input in three ways: an empty tag at the end, the built-in layer
    // names in their slots, and a "Default" sorting layer although none was stored.
    EXPECT_EQ(StoredForm({"A", "B", ""}, {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}, {8, "Ground"}},
                         {{"Default", 0, 0}}).bytes,
              first);
    // The second round starts from a list that already ends in an empty tag, so equal bytes show
    // that the tag is not added again.
    Read(first);
    EXPECT_EQ(first, Write());
}

TEST_F(Tags, ARepeatedNameKeepsItsFirstNumberAndIsReported)
{
    LogCapture log;
    Read(StoredForm({"Player"}, {}, {}).bytes);
    const std::string text = log.Stop();
    EXPECT_EQ(6, StringToTag("Player"));
    // The lookup is one-sided: the name leads to the built-in 6, while the stored number 20000
    // still leads back to the name.
    EXPECT_EQ("Player", TagToString(20000));
    EXPECT_NE(std::string::npos, text.find("Default GameObject Tag: Player already registered"));
}

TEST_F(Tags, SortingLayerValuesCountFromTheDefaultLayer)
{
    Read(StoredForm({}, {}, {{"Back", 3, 30}, {"Default", 0, 0}, {"Front", 4, 40}}).bytes);
    EXPECT_EQ(3, GetSortingLayerCount());
    EXPECT_EQ(1, manager->GetDefaultLayerIndex());
    // A value is the index less the index of the default layer: "Back" is 0 - 1 = -1 and "Front"
    // is 2 - 1 = 1.
    EXPECT_EQ(-1, GetSortingLayerValueFromName("Back"));
    EXPECT_EQ(0, GetSortingLayerValueFromName("Default"));
    EXPECT_EQ(1, GetSortingLayerValueFromUniqueID(40));
    EXPECT_EQ(-1, GetSortingLayerValueFromUserID(3));
    EXPECT_EQ("Front", GetSortingLayerNameFromValue(1));
    // Value 2 would be index 3 in a list of three, so the name is empty.
    EXPECT_EQ("", GetSortingLayerNameFromValue(2));
    EXPECT_EQ(30, GetSortingLayerUniqueIDFromValue(-1));
    // Out of range as well (5 + 1 = 6), but an index lookup falls back to 0.
    EXPECT_EQ(0, GetSortingLayerIndexFromValue(5));
    EXPECT_EQ(40, GetSortingLayerUniqueIDFromName("Front"));
    // Names are matched by case, and an unknown name gives 0, the same number as the default
    // layer's unique ID.
    EXPECT_EQ(0, GetSortingLayerUniqueIDFromName("front"));
    EXPECT_EQ(0, GetSortingLayerUniqueIDFromName(""));
    EXPECT_EQ("<unknown layer>", GetSortingLayerNameFromUniqueID(99));
    EXPECT_TRUE(IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(IsSortingLayerUniqueIDValid(30));
    EXPECT_FALSE(IsSortingLayerUniqueIDValid(31));
    EXPECT_EQ(0, GetSortingLayerUserID(7));
}

TEST_F(Tags, AListWithoutADefaultLayerGetsOneInFront)
{
    Read(StoredForm({}, {}, {{"Sky", 5, 50}}).bytes);
    ASSERT_EQ(2, GetSortingLayerCount());
    EXPECT_EQ("Default", GetSortingLayerName(0));
    EXPECT_EQ(0, GetSortingLayerUniqueID(0));
    EXPECT_EQ(0, manager->GetDefaultLayerIndex());
    EXPECT_EQ(1, GetSortingLayerValueFromName("Sky"));
    // Changes the name in the live list, yet the lookup by unique ID 0 must still answer
    // "Default".
    manager->GetSortingLayers()[0].name = "Renamed";
    EXPECT_EQ("Default", GetSortingLayerNameFromUniqueID(0));
}

TEST_F(Tags, LayerMaskNamesTheHighestSetBit)
{
    Read(StoredForm({}, {{7, "ignored"}, {31, "Top"}, {12, "Mid"}}, {}).bytes);
    // 0x90 has bits 7 and 4 set. Only the highest counts, so the result is empty and not "Water"
    // from bit 4.
    EXPECT_EQ("", LayerMaskToString(0x90)) << "layer 7 has no built-in name";
    EXPECT_EQ("Top", LayerMaskToString(0x80000000u));
    EXPECT_EQ("Mid", LayerMaskToString(0x1001));
    EXPECT_EQ("Water", LayerMaskToString(0x11));
    EXPECT_EQ("", LayerMaskToString(0));
    LogCapture log;
    EXPECT_EQ("", LayerToString(32));
    EXPECT_NE(std::string::npos, log.Stop().find("Layer index out of bounds"));
}

TEST_F(Tags, TruncatedStoredFormFailsCleanly)
{
    Bytes bytes = StoredForm({"A"}, {}, {{"Sky", 5, 50}}).bytes;
    // The last entry ends in two 4-byte IDs, so cutting 6 bytes removes the unique ID and half of
    // the user ID. Tags and layer names lie before the cut.
    bytes.resize(bytes.size() - 6);
    LogCapture log;
    // The read is spelled out here because the fixture's Read expects the end position to match
    // the size.
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    manager->VirtualRedirectTransfer(reader);
    log.Stop();
    EXPECT_EQ(20000, StringToTag("A"));
    EXPECT_GE(GetSortingLayerCount(), 1);
}

TEST_F(Tags, TypeTreeDeclaresTheStoredFields)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, manager, int(sizeof(TagManager)));
    manager->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("Base", tree.m_Name.c_str());
    EXPECT_STREQ("TagManager", tree.m_Type.c_str());
    // One node for the tags, 32 for the layers and one for the sorting layers.
    ASSERT_EQ(34u, tree.m_Children.size());
    auto child = tree.m_Children.begin();
    EXPECT_STREQ("tags", child->m_Name.c_str());
    EXPECT_STREQ("vector", child->m_Type.c_str());
    EXPECT_EQ(0x800, int(child->m_MetaFlag & 0x800));
    ++child;
    EXPECT_STREQ("Builtin Layer 0", child->m_Name.c_str());
    EXPECT_EQ(0x10, int(child->m_MetaFlag & 0x10));
    // Moves from child 1, layer 0, to child 9, layer 8, the first user layer.
    std::advance(child, 8);
    EXPECT_STREQ("User Layer 8", child->m_Name.c_str());
    EXPECT_EQ(0, int(child->m_MetaFlag & 0x10));
    EXPECT_STREQ("m_SortingLayers", tree.m_Children.back().m_Name.c_str());
}
