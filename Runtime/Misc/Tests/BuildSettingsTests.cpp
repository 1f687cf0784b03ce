/*
 * Loads BuildSettings from bytes composed by hand and checks the level lookups, version, flags and
 * class hashes that result. Because the bytes do not come from the serializer, reading and writing
 * are tested against a fixed layout and not merely against each other. The fixture creates the
 * settings object and registers it as the build settings manager; Load then fills it and wakes it,
 * and Write stores it again for the round trip.
 */
#include "Runtime/Misc/MiscCore/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Word.h"
#include <cstdint>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// The stored form by hand: little-endian int32 counts, strings padded to 4.
struct StoredForm
{
    Bytes bytes;
    // Emits the lowest byte first: 258 becomes 2, 1, 0, 0. Negative values arrive already
    // converted to unsigned and keep their two's complement bits.
    void Int(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(value >> shift));
    }
    void String(const std::string& text)
    {
        Int(std::uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        // Pads by the size of the whole buffer, which is right because each string starts on a
        // multiple of 4. "Two" takes 4 count bytes, 3 letters and 1 zero, 8 in all; an empty
        // string takes just its count.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    // The order of these steps is the stored field order, so it has to change together with the
    // fields that BuildSettings transfers.
    StoredForm(const std::vector<std::string>& levels, const std::string& version,
               const std::vector<std::pair<int, std::uint32_t>>& hashes)
    {
        Int(std::uint32_t(levels.size()));
        for (const std::string& level : levels)
            String(level);
        // Four one-byte flags fill one aligned unit, so the version string can follow without
        // padding. The values alternate so that swapping two neighbours would fail a test.
        const std::uint8_t flags[4] = {0, 1, 0, 1}; // batching, debug, mouse events, plug-in
        bytes.insert(bytes.end(), flags, flags + 4);
        String(version);
        Int(std::uint32_t(hashes.size()));
        for (const auto& entry : hashes)
        {
            Int(std::uint32_t(entry.first));
            Int(entry.second);
        }
    }
};

class Build : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
        // Makes GetBuildSettingsPtr return this object. The fixture keeps a plain pointer, and
        // TearDown destroys the object with all the others.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    }
    void TearDown() override { DestroyAllObjectsForTests(); }

    void Load(const StoredForm& form)
    {
        MemoryCacheReader source(form.bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, form.bytes.size());
        settings->VirtualRedirectTransfer(reader);
        // The reader must finish exactly at the end of the bytes; a field skipped or read twice
        // would show up here, before the object is woken.
        EXPECT_EQ(form.bytes.size(), reader.GetCachedReader().End());
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    Bytes Write()
    {
        Bytes bytes;
        MemoryCacheWriter sink(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        settings->VirtualRedirectTransfer(writer);
        // Writing has to be completed before the bytes are handed back.
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
        return bytes;
    }

    BuildSettings* settings = nullptr;
};
} // namespace

TEST_F(Build, ABuildWithoutLevelsHasTheMainDataLevel)
{
    EXPECT_EQ(settings, GetBuildSettingsPtr());
    // With an empty level list one level is still reported, with a file but no scene name, and an
    // empty version string gives the number 0.
    Load(StoredForm({}, "", {}));
    EXPECT_EQ(1, settings->GetLevelCount());
    EXPECT_EQ("mainData", settings->GetLevelPathName(0));
    EXPECT_EQ("", settings->GetLevelName(0));
    EXPECT_EQ(0u, settings->m_NumericVersion);
    EXPECT_FALSE(settings->enableDynamicBatching);
    EXPECT_TRUE(settings->isDebugBuild);
    EXPECT_FALSE(settings->usesOnMouseEvents);
    EXPECT_TRUE(settings->hasOculusPlugin);
}

TEST_F(Build, LevelsAreFoundByIndexAndSceneName)
{
    Load(StoredForm({"Scenes/Menu.Final.scene", "Dir.x/Level", "Other/menu.final.scene"}, "1.6.0", {}));
    EXPECT_EQ(GetNumericVersion("1.6.0"), settings->m_NumericVersion);

    // Index 0 is stored in mainData and index n in level n-1, so 2 gives level1. The scene name
    // drops the folders and then the last extension: "Menu.Final.scene" keeps its first dot, and
    // the dot in "Dir.x" does not count. Indices outside the list give empty strings.
    const struct { int index; const char* file; const char* scene; } byIndex[] = {
        {0, "mainData", "Menu.Final"}, {1, "level0", "Level"}, {2, "level1", "menu.final"}, {3, "", ""}, {-1, "", ""}};
    for (const auto& c : byIndex)
    {
        EXPECT_EQ(c.file, settings->GetLevelPathName(c.index)) << c.index;
        EXPECT_EQ(c.scene, settings->GetLevelName(c.index)) << c.index;
    }

    // Names match as a whole and without regard to case. Levels 0 and 2 differ only in case, and
    // the first one wins. A part of a name, a folder or an empty name gives -1.
    const struct { const char* name; int index; } byName[] = {
        {"menu.final", 0}, {"MENU.FINAL", 0}, {"Menu", -1}, {"level", 1}, {"Dir", -1}, {"", -1}};
    for (const auto& c : byName)
        EXPECT_EQ(c.index, settings->GetLevelIndex(c.name)) << c.name;
    EXPECT_EQ("level0", settings->GetLevelPathName(std::string("Level")));

    LogCapture log;
    EXPECT_EQ(-1, settings->GetLevelIndexChecked("Missing"));
    EXPECT_NE(std::string::npos, log.Stop().find("Level Missing couldn't be found because it has not been added to the build settings."));
}

// A table stored out of class-ID order (damaged, or written by another
// program) is put in order when it loads: every class finds its hash.
TEST_F(Build, ClassHashesAreFoundWhateverTheStoredOrder)
{
    // Both lists hold the same three pairs. ID 2 falls between stored IDs and 9 lies beyond the
    // largest, and an absent class gives 0.
    for (const auto& stored : {std::vector<std::pair<int, unsigned>>{{1, 100}, {4, 200}, {7, 300}},
                               std::vector<std::pair<int, unsigned>>{{7, 300}, {1, 100}, {4, 200}}})
    {
        Load(StoredForm({"A"}, "1.6.0", stored));
        EXPECT_EQ(200u, settings->GetHashOfClass(4));
        EXPECT_EQ(100u, settings->GetHashOfClass(1));
        EXPECT_EQ(300u, settings->GetHashOfClass(7));
        EXPECT_EQ(0u, settings->GetHashOfClass(2));
        EXPECT_EQ(0u, settings->GetHashOfClass(9));
    }
}

TEST_F(Build, StoredFormRoundTripsAndDeclaresItsFields)
{
    // The hashes are listed by ascending class ID because loading sorts them; in another order the
    // written bytes would differ from these.
    const StoredForm form({"Scenes/One.scene", "Two"}, "1.6.0", {{1, 100}, {4, 200}});
    Load(form);
    EXPECT_EQ(form.bytes, Write());

    TypeTree tree;
    // Running the same transfer function with a proxy collects the field declarations in a type
    // tree instead of moving data.
    ProxyTransfer proxy(tree, 0, settings, int(sizeof(BuildSettings)));
    settings->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("BuildSettings", tree.m_Type.c_str());
    EXPECT_EQ(2, tree.m_Version);
    const char* expected[][2] = {{"levels", "vector"}, {"enableDynamicBatching", "bool"}, {"isDebugBuild", "bool"},
                                 {"usesOnMouseEvents", "bool"}, {"hasOculusPlugin", "bool"}, {"m_Version", "string"},
                                 {"runtimeClassHashes", "map"}};
    // Must stop the test on a mismatch, since the loop below indexes a table of seven rows.
    ASSERT_EQ(7u, tree.m_Children.size());
    int index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_STREQ(expected[index][0], child.m_Name.c_str());
        EXPECT_STREQ(expected[index][1], child.m_Type.c_str());
        ++index;
    }
    // The last field is the map; its first child's last child describes one element, a pair with
    // the key type first and the value type last.
    const TypeTree& pair = tree.m_Children.back().m_Children.front().m_Children.back();
    EXPECT_STREQ("pair", pair.m_Type.c_str());
    EXPECT_STREQ("int", pair.m_Children.front().m_Type.c_str());
    EXPECT_STREQ("unsigned int", pair.m_Children.back().m_Type.c_str());
}
