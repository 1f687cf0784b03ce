// Settings stored by older players: older class versions of the quality
// levels, and a player-settings field stored under its former name.

#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;
typedef QualitySettings::QualitySetting Level;

// A version-1 level: vertical sync was a flag after the ray budget, and the
// level-of-detail bias did not exist yet.
struct LevelV1
{
    // These values differ from what the tests expect of a default level, so finding them after a
    // read shows that they came from the stored record.
    int pixelLightCount = 7;
    int particleRaycastBudget = 99;
    bool syncToVBL = false;
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class T> void Transfer(T& transfer)
    {
        // The version is written with the record, which lets the reader tell this layout from the
        // current one.
        transfer.SetVersion(1);
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
        transfer.Transfer(syncToVBL, "syncToVBL");
        // The flag takes one byte; aligning pads the record so that the next one starts on a
        // boundary.
        transfer.Align();
    }
};

// Versions 2 and 3: the six levels as named records.
struct NamedLevelsSettings
{
    // A test sets this to 2 or 3; the stored fields are the same for both.
    int version = 3;
    LevelV1 good;
    // Uses the current level layout, so "Good" is the only record that needs the version-1
    // conversion.
    Level fastest;
    int standalone = 4;
    int editor = 1;
    int stripped = 2;
    static const char* GetTypeString() { return "QualitySettings"; }
    // Stores only two of the six levels, which lets a test see what happens to the levels the data
    // doesn't mention.
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(fastest, "Fastest");
        transfer.Transfer(good, "Good");
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
};

// Version 4: a list, and a default level per platform after it.
struct ListedLevelsSettings
{
    std::vector<Level> levels;
    // Each platform has a different index, so the resulting current level tells which of them was
    // used.
    int standalone = 5;
    int webPlayer = 1;
    int mobile = 0;
    int editor = 2;
    int stripped = 1;
    static const char* GetTypeString() { return "QualitySettings"; }
    // Fields are written in call order, and the names given here are what a tolerant read has to
    // match them by.
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
};

class OlderSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // The name conversion table is global and may already exist. It is created only when
        // absent, and the flag makes TearDown remove only a table that this fixture created.
        if (GetGlobalAllowNameConversions() == nullptr)
        {
            InitializeGlobalNameConversion();
            m_OwnsNameConversion = true;
        }
    }
    void TearDown() override
    {
        // Objects go first, while the conversion table is still there.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        if (m_OwnsNameConversion)
            CleanupGlobalNameConversion();
    }
    // Produces an object with its class defaults and hands it to the fixture, which destroys it in
    // TearDown. Callers must not destroy it themselves.
    template<class T> T& Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(object);
        return *object;
    }
    static std::vector<std::string> Names(QualitySettings& settings)
    {
        std::vector<std::string> names;
        for (const Level& level : settings.GetLevels())
            names.push_back(level.name);
        return names;
    }

    // Position matters: the tests below use index 0 for "Fastest" and 3 for "Good".
    const std::vector<std::string> kDefaultNames{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

private:
    std::vector<Object*> m_Made;
    bool m_OwnsNameConversion = false;
};
} // namespace

TEST_F(OlderSettings, VersionFourListTakesTheDefaultNamesAndTheStandaloneLevel)
{
    ListedLevelsSettings legacy;
    legacy.levels.resize(6);
    for (size_t i = 0; i < 6; ++i)
    {
        legacy.levels[i].name = "Level" + std::to_string(i);
        // Gives the levels the light counts 10 to 15, so a value identifies its level: index 2
        // must come back as 12 even though its name is replaced.
        legacy.levels[i].pixelLightCount = int(i) + 10;
    }
    QualitySettings& settings = Make<QualitySettings>();
    ReadTolerantly(settings, Store(legacy));
    // Six stored levels match the number of default names, so "Level0" to "Level5" give way to
    // them.
    EXPECT_EQ(Names(settings), kDefaultNames);
    EXPECT_EQ(settings.GetLevels()[2].pixelLightCount, 12);
    EXPECT_EQ(settings.GetCurrentIndex(), 5) << "the stand-alone default wins over the editor's";
    EXPECT_EQ(settings.GetStrippedMaximumLODLevel(), 1);

    // Any other count keeps the stored names.
    legacy.levels.resize(2);
    QualitySettings& two = Make<QualitySettings>();
    ReadTolerantly(two, Store(legacy));
    EXPECT_EQ(Names(two), (std::vector<std::string>{"Level0", "Level1"}));
}

TEST_F(OlderSettings, NamedRecordsAreReadOverTheDefaultLevels)
{
    struct Case
    {
        int version;
        int expectedProjection;
    } cases[] = {{3, 1}, {2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("version " + std::to_string(c.version));
        NamedLevelsSettings legacy;
        legacy.version = c.version;
        legacy.fastest.name = "stored name is ignored";
        legacy.fastest.pixelLightCount = 9;
        QualitySettings& settings = Make<QualitySettings>();
        // The target already holds the six default levels, and the read overwrites only what the
        // stored records contain.
        ReadTolerantly(settings, Store(legacy));

        ASSERT_EQ(Names(settings), kDefaultNames);
        const Level& fastest = settings.GetLevels()[0];
        const Level& good = settings.GetLevels()[3];
        EXPECT_EQ(fastest.pixelLightCount, 9);
        // "Good" went through the version-1 layout, and its light count of 7 shows that the older
        // record was matched by field name.
        EXPECT_EQ(good.pixelLightCount, 7);
        EXPECT_EQ(good.particleRaycastBudget, 99);
        EXPECT_EQ(good.vSyncCount, 0) << "the old flag replaces the default of 1";
        EXPECT_FLOAT_EQ(good.lodBias, 1.0f) << "a field the record lacks keeps the default";
        EXPECT_EQ(settings.GetLevels()[5].particleRaycastBudget, 4096) << "levels not stored keep their defaults";
        // Includes the levels absent from the data, so the projection depends on the version of
        // the whole object and not on a stored record.
        for (const Level& level : settings.GetLevels())
            EXPECT_EQ(level.shadowProjection, c.expectedProjection) << level.name;
        // The stand-alone value 4 is taken here too, not the editor's 1.
        EXPECT_EQ(settings.GetCurrentIndex(), 4);
        EXPECT_EQ(settings.GetStrippedMaximumLODLevel(), 2);
    }
}

TEST_F(OlderSettings, VersionOneLevelWithoutTheSyncFlagKeepsItsSync)
{
    NamedLevelsSettings legacy;
    QualitySettings& settings = Make<QualitySettings>();
    StoredObject stored = Store(legacy);
    // Drop "syncToVBL" from the stored "Good" record: its bytes sit in the
    // padding the record aligns to anyway, so the data stays readable.
    for (TypeTree& record : stored.tree.m_Children)
        if (record.m_Name == "Good")
            record.m_Children.remove_if([](const TypeTree& field) { return field.m_Name == "syncToVBL"; });
    ReadTolerantly(settings, stored);
    // The stored flag was false and would have given 0. With the field gone from the tree nothing
    // is converted, and the default of 1 stays.
    EXPECT_EQ(settings.GetLevels()[3].vSyncCount, 1);
    // The rest of the record is still read, so the missing flag affects only the sync value.
    EXPECT_EQ(settings.GetLevels()[3].pixelLightCount, 7);
}

TEST_F(OlderSettings, PlayerSettingsFieldStoredUnderItsFormerName)
{
    PlayerSettings& source = Make<PlayerSettings>();
    // Both values are chosen to be recognisable after the round trip.
    source.defaultScreenWidthWeb = 1234;
    source.defaultScreenHeightWeb = 777;
    StoredObject stored;
    // Builds the type tree that describes the stored fields; the bytes are written separately
    // below. Keeping the two apart allows the names to be changed without touching the data.
    ProxyTransfer proxy(stored.tree, 0, &source, int(sizeof(PlayerSettings)));
    source.VirtualRedirectTransfer(proxy);
    stored.bytes = WriteStreamedObject(source);
    int renamed = 0;
    // Only names in the tree change. The bytes still hold 1234 and 777 at the same places, so the
    // loaded object can receive them only if the former names are recognised.
    for (TypeTree& field : stored.tree.m_Children)
    {
        if (field.m_Name == "defaultScreenWidthWeb")
            field.m_Name = "defaultWebScreenWidth", ++renamed;
        else if (field.m_Name == "defaultScreenHeightWeb")
            field.m_Name = "defaultWebScreenHeight", ++renamed;
    }
    // Without this check, a field name missing from the tree would let the test pass with no
    // conversion tried.
    ASSERT_EQ(renamed, 2);

    PlayerSettings& loaded = Make<PlayerSettings>();
    // Reads into a fresh object, so the values can't be left over from the source.
    ReadTolerantly(loaded, stored);
    EXPECT_EQ(loaded.defaultScreenWidthWeb, 1234);
    EXPECT_EQ(loaded.defaultScreenHeightWeb, 777);
}
