/*
 * Checks the default quality levels, their stored form, the clamping of values and the calls made
 * to the rest of the engine. Each test gets a fresh, unfilled settings manager in its context
 * slot, preferences in a temporary folder, and targets whose plain function pointers record into
 * globals. Tests that need the default levels call Reset first; the others rely on the list being
 * empty.
 */
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;
int gResolutionRequests = 0;
float gLODBias = -1.0f;
int gMaximumLOD = -1;
void CountRequest() { ++gResolutionRequests; }
void RecordLOD(float bias, int maximum) { gLODBias = bias; gMaximumLOD = maximum; }

class Quality : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qualityprefsXXXXXX";
        folder = mkdtemp(pattern);
        // Set before the first PlayerPrefs call, so that the preferences touched here are those of
        // the fresh folder.
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        PlayerPrefs::DeleteAll();
        StartObjectModelForTests();
        settings = Make();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, settings);
        QualitySettings::Targets targets;
        targets.requestCurrentResolution = &CountRequest;
        targets.setLODSettings = &RecordLOD;
        QualitySettings::SetTargets(targets);
        // Cleared last, so a test counts only the requests it causes itself. The two LOD globals
        // are not cleared between tests.
        gResolutionRequests = 0;
    }
    void TearDown() override
    {
        QualitySettings::SetTargets(QualitySettings::Targets());
        DestroyAllObjectsForTests();
        // Done while XDG_CONFIG_HOME still points at the temporary folder; after unsetenv it would
        // reach other preferences.
        PlayerPrefs::DeleteAll();
        unsetenv("XDG_CONFIG_HOME");
        (void)std::system(("rm -rf '" + folder + "'").c_str());
    }
    // The object is produced without Reset, so its level list is still empty.
    static QualitySettings* Make()
    {
        return static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
    }
    static Bytes Write(QualitySettings& from) { return WriteStreamedObject(from); }
    // Follows a load from disk step by step: the values are read, made consistent, and then the
    // object is awakened with the disk flag.
    static void Load(QualitySettings& into, const Bytes& bytes)
    {
        ReadStreamedObject(into, bytes);
        into.CheckConsistency();
        into.AwakeFromLoad(kDidLoadFromDisk);
    }

    std::string folder;
    QualitySettings* settings = nullptr;
};
} // namespace

TEST_F(Quality, ResetGivesTheSixDefaultLevelsAtGood)
{
    settings->Reset();
    const std::vector<std::string> expected = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    EXPECT_EQ(expected, settings->GetQualitySettingsNames());
    EXPECT_EQ(3, settings->GetCurrentIndex());
    const QualitySettings::QualitySetting& good = settings->GetCurrent();
    EXPECT_EQ(2, good.pixelLightCount);
    EXPECT_EQ(40.0f, good.shadowDistance);
    EXPECT_TRUE(good.softVegetation);
    EXPECT_EQ(1, good.vSyncCount);
    EXPECT_EQ(256, good.particleRaycastBudget);
    const QualitySettings::QualitySetting& fastest = settings->GetLevels()[0];
    EXPECT_EQ(1, fastest.textureQuality);
    EXPECT_EQ(0.3f, fastest.lodBias);
    EXPECT_EQ(4096, settings->GetLevels()[5].particleRaycastBudget);
}

TEST_F(Quality, AnEmptyStoredListLoadsAsGood)
{
    const Bytes stored = Write(*settings); // nothing but the index, an empty list and the stripped level
    QualitySettings* loaded = Make();
    Load(*loaded, stored);
    ASSERT_EQ(1u, loaded->GetLevels().size());
    EXPECT_EQ("Good", loaded->GetCurrent().name);
    EXPECT_EQ(2, loaded->GetCurrent().pixelLightCount);
    // The substituted level is the only one and sits at index 0, whereas in the default list Good
    // has index 3.
    EXPECT_EQ(0, loaded->GetCurrentIndex());
}

TEST_F(Quality, StoredLevelsRoundTripAndAreClamped)
{
    settings->Reset();
    QualitySettings::QualitySetting& odd = settings->GetLevels()[0];
    // The values are written straight into the level, past the clamping setters. After loading,
    // cascades and anti-aliasing drop to the next lower power of two (3 to 2, 5 to 4), and the
    // others go to the end of their range: 11 to 10, 9 to 7, -2 to 0.
    odd.shadowCascades = 3;
    odd.antiAliasing = 5;
    odd.textureQuality = 11;
    odd.maximumLODLevel = 9;
    odd.shadowDistance = -2.0f;
    odd.particleRaycastBudget = -7;
    const Bytes stored = Write(*settings);
    QualitySettings* loaded = Make();
    Load(*loaded, stored);
    ASSERT_EQ(6u, loaded->GetLevels().size());
    const QualitySettings::QualitySetting& level = loaded->GetLevels()[0];
    EXPECT_EQ(2, level.shadowCascades);
    EXPECT_EQ(4, level.antiAliasing);
    EXPECT_EQ(10, level.textureQuality);
    EXPECT_EQ(7, level.maximumLODLevel);
    EXPECT_EQ(0.0f, level.shadowDistance);
    // The raycast budget is the exception: a negative value comes back as it was stored.
    EXPECT_EQ(-7, level.particleRaycastBudget);
    EXPECT_EQ("Fantastic", loaded->GetLevels()[5].name);

    TypeTree tree;
    // The proxy collects the stored layout as a type tree. Its version, the number of fields and
    // the first and last names are checked, so a change to the stored format shows up here.
    ProxyTransfer proxy(tree, 0, settings, int(sizeof(QualitySettings)));
    settings->VirtualRedirectTransfer(proxy);
    EXPECT_EQ(5, tree.m_Version);
    ASSERT_EQ(3u, tree.m_Children.size());
    EXPECT_STREQ("m_CurrentQuality", tree.m_Children.front().m_Name.c_str());
    EXPECT_STREQ("m_StrippedMaximumLODLevel", tree.m_Children.back().m_Name.c_str());
}

TEST_F(Quality, TheStoredPreferenceChoosesTheLevel)
{
    settings->Reset();
    // A preference outside the six levels goes to the nearest end: 9 gives 5 and -2 gives 0, while
    // 1 is taken as it is.
    const struct { int preference; int expected; } cases[] = {{9, 5}, {-2, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        PlayerPrefs::SetInt("TovixGraphicsQuality", c.preference);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(c.expected, settings->GetCurrentIndex()) << c.preference;
    }
    settings->SetCurrentIndex(-1, false);
    EXPECT_EQ(0, settings->GetCurrentIndex());
    // The fallback of -5 would show a missing entry; 0 shows that the clamped index was stored and
    // not the -1 passed in.
    EXPECT_EQ(0, PlayerPrefs::GetInt("TovixGraphicsQuality", -5));
}

TEST_F(Quality, SurfaceIsRebuiltOnlyWhenSamplingOrSyncChange)
{
    settings->Reset();
    settings->SetCurrentIndex(4, true); // Good to Beautiful: anti-aliasing 0 to 2
    EXPECT_EQ(1, gResolutionRequests);
    settings->SetCurrentIndex(5, true); // Beautiful to Fantastic: same sampling and sync
    EXPECT_EQ(1, gResolutionRequests);
    // Leaving Fantastic lowers the anti-aliasing, yet with false as the second argument no new
    // surface is requested.
    settings->SetCurrentIndex(0, false);
    EXPECT_EQ(1, gResolutionRequests);

    // 3 is clamped to 2, a change from the current level, so one request follows. Setting 2 again
    // changes nothing and adds none.
    settings->SetAntiAliasing(3);
    EXPECT_EQ(2, settings->GetCurrent().antiAliasing);
    EXPECT_EQ(2, gResolutionRequests);
    settings->SetAntiAliasing(2);
    EXPECT_EQ(2, gResolutionRequests);
    settings->SetVSyncCount(2);
    EXPECT_EQ(3, gResolutionRequests);
}

TEST_F(Quality, SettersClampTheCurrentLevel)
{
    settings->Reset();
    settings->SetShadowCascades(3);
    EXPECT_EQ(2, settings->GetCurrent().shadowCascades);
    settings->SetShadowCascades(0);
    EXPECT_EQ(1, settings->GetCurrent().shadowCascades);
    settings->SetShadowDistance(-5.0f);
    EXPECT_EQ(0.0f, settings->GetShadowDistanceForRendering());
    settings->SetShadowProjection(4);
    EXPECT_EQ(1, settings->GetCurrent().shadowProjection);

    settings->SetStrippedMaximumLODLevel(2);
    settings->SetLODBias(1.25f);
    EXPECT_EQ(1.25f, gLODBias);
    // SetLODBias reports both values at once, so the target also receives the stripped maximum of
    // 2 set just before.
    EXPECT_EQ(2, gMaximumLOD);
}

TEST_F(Quality, SettersOnAnUnfilledManagerDoNotCrash)
{
    // Without Reset there is no level to change, so the setter first has to provide one; the list
    // holds exactly one afterwards.
    settings->SetPixelLightCount(3);
    EXPECT_EQ(3, settings->GetCurrent().pixelLightCount);
    EXPECT_EQ(1u, settings->GetLevels().size());
}
