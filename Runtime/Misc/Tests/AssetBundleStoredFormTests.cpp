// The asset bundle object's stored form, its older versions read by the
// tolerant reader, and its lookups by path.

#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
// Checks what an asset bundle object writes to a stream and what it makes of streams in two older
// layouts, which small local structs write under the same type name. The fixture starts the object
// model, hands out bundles through Make or Filled and destroys them after the test. Current data
// goes through the streamed writer and reader and must come back byte for byte; older data goes
// through the tolerant reader, which has to fill in what the old layout lacks. The remaining tests
// skip the streams and query path ranges and preload slices on tables set directly.
typedef std::vector<std::uint8_t> Bytes;

// Version 1: bare references for the container and the main asset.
struct BundleV1
{
    std::string name = "old";
    std::multimap<std::string, PPtr<Object>> container;
    PPtr<Object> mainAsset;
    // The stored root carries the real object's type name, so the struct's data can be read into
    // an AssetBundle.
    static const char* GetTypeString() { return "AssetBundle"; }
    template<class T> void Transfer(T& transfer)
    {
        // The version is stored with the type; the reading side relies on it to tell bare
        // references from the later AssetInfo entries.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
    }
};

// Version 2: today's fields without the runtime compatibility.
struct BundleV2
{
    std::string name = "two";
    std::vector<PPtr<Object>> preloadTable;
    AssetBundle::Container container;
    AssetBundle::AssetInfo mainAsset;
    std::vector<AssetBundleScriptInfo> scripts;
    AssetBundle::ClassCompatibility classes;
    static const char* GetTypeString() { return "AssetBundle"; }
    template<class T> void Transfer(T& transfer)
    {
        // The names and their order match the version 3 list checked further down, except that
        // m_RuntimeCompatibility is absent at the end.
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(preloadTable, "m_PreloadTable");
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        transfer.Transfer(scripts, "m_ScriptCompatibility");
        transfer.Transfer(classes, "m_ClassCompatibility");
    }
};

class AssetBundleStoredForm : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    // Each bundle is recorded in m_Made and destroyed in TearDown, so a test must not destroy it
    // itself.
    AssetBundle& Make()
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(
            Object::Produce(ClassID(AssetBundle), 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(bundle);
        return *bundle;
    }
    // Index and size describe a slice of the preload table: Info(1, 2, -20) means entries 1 and 2
    // belong to the asset with instance ID -20.
    static AssetBundle::AssetInfo Info(int index, int size, int instanceID)
    {
        AssetBundle::AssetInfo info;
        info.preloadIndex = index;
        info.preloadSize = size;
        info.asset.SetInstanceID(instanceID);
        return info;
    }
    // Instance IDs of made objects (never file objects: nothing loads them).
    AssetBundle& Filled()
    {
        AssetBundle& bundle = Make();
        bundle.SetName("filled");
        AssetBundle::Container container;
        container.insert(std::make_pair("assets/b.png", Info(1, 2, -20)));
        container.insert(std::make_pair("assets/a.mat", Info(0, 1, -10)));
        // A second entry under the same path. The container keeps duplicates, so the round trip
        // has to deliver 3 entries, not 2.
        container.insert(std::make_pair("assets/a.mat", Info(2, 1, -30)));
        // Slot 1 is left as an empty reference on purpose; the slice test expects it to be passed
        // over.
        std::vector<PPtr<Object>> preload(3);
        preload[0].SetInstanceID(-10);
        preload[2].SetInstanceID(-30);
        bundle.SetTables(container, preload, Info(0, 1, -10));
        AssetBundleScriptInfo script;
        script.className = "Mover";
        script.nameSpace = "Game";
        script.assemblyName = "Assembly-CSharp.dll";
        script.hash = 0x12345678;
        bundle.m_ScriptCompatibility.push_back(script);
        bundle.m_ClassCompatibility.push_back(std::make_pair(21, 0xabcdef01u));
        // Differs from the 1 that construction sets, so a reader that left the field alone would
        // be noticed.
        bundle.m_RuntimeCompatibility = 7;
        return bundle;
    }
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(AssetBundleStoredForm, ConstructionHidesTheObjectAndAssumesThisRuntime)
{
    AssetBundle& bundle = Make();
    EXPECT_EQ(4, bundle.GetHideFlags());
    EXPECT_EQ(1u, bundle.m_RuntimeCompatibility);
    EXPECT_TRUE(bundle.ShouldIgnoreInGarbageDependencyTracking());
}

TEST_F(AssetBundleStoredForm, VersionThreeRoundTripsByteExact)
{
    const Bytes written = WriteStreamedObject(Filled());
    AssetBundle& copy = Make();
    ReadStreamedObject(copy, written);
    // Writing the copy again compares the whole stored form at once, including the order of the
    // two entries that share a path.
    EXPECT_EQ(written, WriteStreamedObject(copy));
    EXPECT_EQ(7u, copy.m_RuntimeCompatibility);
    EXPECT_EQ(3u, copy.m_Container.size());
    ASSERT_EQ(1u, copy.m_ScriptCompatibility.size());
    EXPECT_EQ("Game", copy.m_ScriptCompatibility[0].nameSpace);
    EXPECT_EQ(0x12345678u, copy.m_ScriptCompatibility[0].hash);

    TypeTree tree;
    // The tree lists the fields in the order they are transferred. Renaming, moving or adding one
    // changes the stored layout, and this list with it.
    GenerateTypeTree(copy, tree, 0);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_Name);
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_PreloadTable", "m_Container", "m_MainAsset", "m_ScriptCompatibility",
                                        "m_ClassCompatibility", "m_RuntimeCompatibility"}),
              fields);
    EXPECT_EQ(3, tree.m_Version);
}

TEST_F(AssetBundleStoredForm, VersionOneReadsBareReferencesWithEmptySlices)
{
    BundleV1 legacy;
    PPtr<Object> a, b;
    a.SetInstanceID(-4);
    b.SetInstanceID(-6);
    legacy.container.insert(std::make_pair("x", a));
    legacy.container.insert(std::make_pair("x", b));
    legacy.mainAsset = b;
    // Starts from a filled bundle so that stale values would show: its 3 entries, main asset slice
    // of size 1 and runtime value 7 must all be replaced.
    AssetBundle& bundle = Filled();
    ReadTolerantly(bundle, Store(legacy));
    ASSERT_EQ(2u, bundle.m_Container.size());
    for (const AssetBundle::Container::value_type& entry : bundle.m_Container)
    {
        EXPECT_EQ("x", entry.first);
        // A bare reference has no slice to offer, so conversion must yield index 0 and size 0 for
        // both entries.
        EXPECT_EQ(0, entry.second.preloadIndex);
        EXPECT_EQ(0, entry.second.preloadSize);
    }
    EXPECT_EQ(-6, bundle.m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(0, bundle.m_MainAsset.preloadSize);
    EXPECT_EQ(0u, bundle.m_RuntimeCompatibility) << "older bundles were built for another runtime";
}

TEST_F(AssetBundleStoredForm, VersionTwoReadsEverythingButTheRuntimeCompatibility)
{
    BundleV2 legacy;
    legacy.container.insert(std::make_pair("k", Info(0, 1, -8)));
    legacy.preloadTable.resize(1);
    legacy.classes.push_back(std::make_pair(43, 9u));
    // A fresh bundle has runtime compatibility 1, so the 0 expected below proves that reading an
    // older version resets it.
    AssetBundle& bundle = Make();
    ReadTolerantly(bundle, Store(legacy));
    EXPECT_EQ(0u, bundle.m_RuntimeCompatibility);
    EXPECT_EQ(1u, bundle.m_Container.size());
    EXPECT_EQ(1u, bundle.m_PreloadTable.size());
    ASSERT_EQ(1u, bundle.m_ClassCompatibility.size());
    EXPECT_EQ(43, bundle.m_ClassCompatibility[0].first);
}

TEST_F(AssetBundleStoredForm, PathLookupFoldsOnlyAsciiCapitals)
{
    AssetBundle& bundle = Make();
    AssetBundle::Container container;
    container.insert(std::make_pair("assets/hero.prefab", Info(0, 0, -1)));
    // The bytes c3 84 are a capital A with diaeresis in UTF-8. Lookup lowers A to Z and leaves
    // these bytes alone, so a query with c3 a4, the small letter, finds nothing even though the
    // rest of the path matches after folding.
    container.insert(std::make_pair("assets/\xc3\x84pfel.png", Info(0, 0, -2)));
    bundle.SetTables(container, {}, AssetBundle::AssetInfo());
    struct Case
    {
        const char* path;
        size_t found;
    } cases[] = {
        {"Assets/Hero.PREFAB", 1},
        {"assets/hero.prefab", 1},
        {"assets/\xc3\x84pfel.png", 1},
        {"ASSETS/\xc3\xa4PFEL.PNG", 0}, // the non-ASCII capital stays as it is
        {"assets/hero", 0},
    };
    for (const Case& c : cases)
    {
        const AssetBundle::Range range = bundle.GetPathRange(c.path);
        // The range's length is the number of matches; "assets/hero" gives 0 because a mere prefix
        // of a stored path does not count.
        EXPECT_EQ(c.found, size_t(std::distance(range.first, range.second))) << c.path;
    }
}

TEST_F(AssetBundleStoredForm, PreloadSlicesOutsideTheTableAreRefused)
{
    AssetBundle& bundle = Filled();
    std::vector<int> ids;
    // Index 0 with size 3 covers the table of 3 exactly, the largest slice that is still valid.
    bundle.GetPreloadInstanceIDs(Info(0, 3, 0), ids);
    EXPECT_EQ((std::vector<int>{-10, -30}), ids) << "the empty reference is skipped";

    // In turn: 2 + 2 runs past 3, a negative index, a negative size, and two values whose sum
    // overflows a 32-bit signed int, which a bounds check that simply adds them could let through.
    const AssetBundle::AssetInfo broken[] = {Info(2, 2, 0), Info(-1, 1, 0), Info(0, -1, 0), Info(0x7fffffff, 0x7fffffff, 0)};
    for (const AssetBundle::AssetInfo& info : broken)
    {
        LogMessageCapture log;
        bundle.GetPreloadInstanceIDs(info, ids);
        // On the first pass ids still holds -10 and -30 from the call above, so a refused slice
        // must also clear the output.
        EXPECT_TRUE(ids.empty()) << info.preloadIndex << " " << info.preloadSize;
        EXPECT_TRUE(log.Contains("outside its table of 3", kLogTypeError)) << info.preloadIndex;
    }
}
