// The terrain component's internal calls as scripts meet them: the 51 calls
// registered, the tree record's layout, the density clamp, a null terrain
// data stored as nothing, the active list as an array, the main-thread rule
// naming the member, a construction without a behaviour, and the lightmap
// index a terrain component moves by when an additive load brings lightmaps.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds the expected text with the engine's own formatter, so the tests pin the exception type
// and the member name without repeating the wording.
std::string NotOnMainThread(const char* member)
{
    char message[1024];
    FormatNotOnMainThreadMessage(member, message, sizeof(message));
    return std::string("System.ArgumentException: ") + message;
}

// Holds a terrain component constructed directly on a test game object, with no script behaviour
// behind it. Probes that need the component receive its address as an argument.
class TerrainBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        go = &CreateTestGameObject("Terrain");
        terrain = new TerrainInstance(go);
    }
    // The terrain goes before the data it may refer to. The data pointer stays null unless a test
    // makes one.
    void TearDown() override
    {
        delete terrain;
        DestroySingleObject(data);
    }

    Tovix::GameObject* go = nullptr;
    TerrainInstance* terrain = nullptr;
    TerrainData* data = nullptr;
};
} // namespace

// In record-only mode the registrations can be read back as a list. Only entries from the old size
// onwards are examined, so calls recorded earlier do not count. Two of the 51 must carry the Tree
// prefix, which leaves 49 for Terrain.
TEST(TerrainBindingTable, FiftyOneCallsOfTerrainAndTree)
{
    SetInternalCallsRecordOnly(true);
    const size_t before = GetRegisteredInternalCalls().size();
    ExportTerrains();
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    ASSERT_EQ(before + 51, calls.size());
    int trees = 0;
    for (size_t i = before; i < calls.size(); ++i)
    {
        const std::string name = calls[i].name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        trees += name.rfind("TovixEngine.Tree::", 0) == 0 ? 1 : 0;
        EXPECT_TRUE(name.rfind("TovixEngine.Terrain::", 0) == 0 || name.rfind("TovixEngine.Tree::", 0) == 0) << name;
    }
    EXPECT_EQ(2, trees);
    SetInternalCallsRecordOnly(false);
}

// The script side reports its record as size, offset of color, offset of index, and the text must
// equal what the C++ struct gives. The separate check for 36 bytes also catches both sides
// changing together.
TEST_F(TerrainBindings, TheTreeRecordHasTheEnginesLayout)
{
    EXPECT_EQ(std::to_string(sizeof(TreeInstance)) + "," + std::to_string(offsetof(TreeInstance, color)) + "," +
                  std::to_string(offsetof(TreeInstance, index)),
              CallProbeText("TreeInstanceLayout", {}));
    EXPECT_EQ(36u, sizeof(TreeInstance));
}

TEST_F(TerrainBindings, DensityIsClampedAndANullDataIsStoredAsNothing)
{
    void* pointer = terrain;
    EXPECT_EQ("0,1,0.25", CallProbeText("DensitiesAfter", {&pointer}));
    data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
    // Real data is set first, so that the 0 at the end shows the null replacing it, not a terrain
    // that never had any.
    terrain->SetTerrainData(PPtr<TerrainData>(data));
    EXPECT_EQ("null", CallProbeText("SetTerrainDataNull", {&pointer}));
    EXPECT_EQ(0, terrain->GetTerrainData().GetInstanceID());
}

// The fixture constructs its terrain but never enables it, so the component exists and still must
// not be listed.
TEST_F(TerrainBindings, WithoutEnabledTerrainsTheActiveListIsEmpty)
{
    EXPECT_EQ("0,none", CallProbeText("ActiveTerrains", {}));
}

TEST_F(TerrainBindings, CallsOffTheMainThreadRaiseNamingTheirMember)
{
    void* pointer = terrain;
    {
        // The first collector lives in its own block and is gone before the second one starts. The
        // log is checked for the first call only; for the second the exception text is enough.
        LogCollector log;
        EXPECT_EQ(NotOnMainThread("get_activeTerrain"), CallProbeText("ActiveTerrainOnOtherThread", {}));
        EXPECT_NE(std::string::npos, log.Text().find("get_activeTerrain can only be called from the main thread."));
    }
    LogCollector log;
    EXPECT_EQ(NotOnMainThread("Internal_GetTreeDistance"), CallProbeText("TreeDistanceOnOtherThread", {&pointer}));
}

// Nothing follows the colon: the exception must arrive with an empty message.
TEST_F(TerrainBindings, ConstructionWithoutABehaviourRaisesNullReference)
{
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("ConstructWithoutBehaviour", {}));
}

TEST(TerrainDataBindingTable, SixtySixCalls)
{
    SetInternalCallsRecordOnly(true);
    const size_t before = GetRegisteredInternalCalls().size();
    ExportTerrainDataBindings();
    ASSERT_EQ(before + 66, GetRegisteredInternalCalls().size());
    SetInternalCallsRecordOnly(false);
}

// The second probe joins four outcomes with bars: one accepted rectangle, two refused with the
// height message and one refused with the detail message. A refusal becomes part of the text, so
// the probe goes on to the next case.
TEST(TerrainDataBindings, HeightsRoundTripAndRectanglesAreChecked)
{
    EXPECT_EQ("33x33:3,4|sample", CallProbeText("HeightsRoundTrip", {}));
    const std::string outside = "System.ArgumentException: Trying to access out-of-bounds terrain height information.";
    EXPECT_EQ("ok|" + outside + "|" + outside + "|System.ArgumentException: Trying to access out-of-bounds terrain detail information.",
              CallProbeText("HeightRectangles", {}));
}

TEST(TerrainDataBindings, AlphamapsHaveTheirShapeAndNegativeArgumentsRaise)
{
    EXPECT_EQ("3,0,2|1,0|System.ArgumentException: Invalid argument for GetAlphaMaps", CallProbeText("AlphamapShapes", {}));
}

TEST(TerrainDataBindings, DetailLayersAndTheirErrors)
{
    LogCollector log;
    EXPECT_EQ("0|992,16|2,255|1|0.5", CallProbeText("DetailLayers", {}));
    size_t zero = 0, at = 0;
    // Counts the occurrences of the message. Moving one character past each match keeps find from
    // returning the same one again, and the loop ends at npos.
    while ((at = log.Text().find("Terrain has zero detail resolution", at)) != std::string::npos)
        ++zero, ++at;
    EXPECT_EQ(2u, zero) << "once to count, once to fill";
    EXPECT_NE(std::string::npos, log.Text().find("Detail index out of bounds in DetailDatabase.SetLayers"));
}

// The sizes around each refusal show that the old state survives: 4097 stands before and after the
// attempt at 65537, and 1024,16 is reported after the refused detail resolution.
TEST(TerrainDataBindings, SizesPastTheStoresRaiseAndChangeNothing)
{
    EXPECT_EQ("4097|System.ArgumentOutOfRangeException: heightmapResolution: 65537 needs more than the largest heightmap, "
              "4097 x 4097 samples|4097|System.ArgumentOutOfRangeException: SetDetailResolution: 100000000 cells in "
              "patches of 1 need more than the detail store's 256 MB|1024,16",
              CallProbeText("SizeRefusals", {}));
}

// Each message names the property and its own range: the radius may reach 1e9 either way, while
// windMain, windPulseFrequency and wavingGrassStrength stop at 1e6.
TEST(TerrainDataBindings, WindAndWavingSettingsBeyondTheirBoundsRaise)
{
    EXPECT_EQ("System.ArgumentOutOfRangeException: WindZone.windMain: every component must lie within -1e+06..1e+06|"
              "System.ArgumentOutOfRangeException: WindZone.windPulseFrequency: every component must lie within -1e+06..1e+06|"
              "System.ArgumentOutOfRangeException: WindZone.radius: every component must lie within -1e+09..1e+09|"
              "100000,1E+08,0.01|"
              "System.ArgumentOutOfRangeException: TerrainData.wavingGrassStrength: every component must lie within -1e+06..1e+06|0.5",
              CallProbeText("WindZoneBounds", {}));
}

TEST(TerrainDataBindings, NullElementsChangeNothingAndNullListsClear)
{
    EXPECT_EQ("System.NullReferenceException: Element 1 is null|2|0|3|System.NullReferenceException: (null)|0",
              CallProbeText("PrototypeLists", {}));
}

namespace
{
// Terrain components made as a level's built-in terrain script makes them,
// beside the lightmap settings of the scene already loaded.
class TerrainLightmapShift : public testing::Test
{
protected:
    // Sets up what the merge works with: a terrain script under its built-in ID and a current
    // LightmapSettings with two lightmaps. The previous settings pointer is kept for TearDown to
    // put back.
    void SetUp() override
    {
        // An existing manager is reused. The flag makes TearDown clean up only one that was made
        // here.
        if (GetPersistentManagerPtr() == nullptr)
        {
            InitPathNamePersistentManager();
            m_MadeManager = true;
        }
        GetBuiltinResourceManager().InitializeAllResources();
        int scriptID = 0;
        // Looks the ID up by class and name, since other resource classes could share the name. It
        // stays 0 when no row matches, and the assertion then stops the set-up before a script is
        // produced.
        for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
            if (row.classID == ClassID(MonoScript) && std::strcmp(row.name, "Terrain") == 0)
                scriptID = row.instanceID;
        ASSERT_NE(0, scriptID);
        m_Script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), scriptID, kMemBaseObject, kCreateObjectDefault));
        m_Script->Reset();
        m_Script->Init(GetMonoManager().GetCommonClasses().terrain);
        m_Script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

        m_Saved = GetLightmapSettingsPtr();
        m_Current = NewLightmapSettings(2);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Current);
    }
    // Runs in order of dependence: the terrains go before the script their behaviours point to,
    // and the saved settings return to the context before the current ones are destroyed, so the
    // context never points at a destroyed object.
    void TearDown() override
    {
        // Objects are kept by ID and looked up again, so one that has already gone is skipped.
        for (int id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Saved);
        DestroySingleObject(m_Current);
        DestroySingleObject(m_Script);
        CleanupBuiltinResourceManager();
        if (m_MadeManager)
            CleanupPersistentManager();
    }

    static LightmapSettings* NewLightmapSettings(int count)
    {
        LightmapSettings* settings =
            static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        std::vector<LightmapData> lightmaps(static_cast<size_t>(count));
        // Gives each lightmap a distinct nonzero ID without making a texture: a count of 2 yields
        // 3000 and 3002.
        for (int i = 0; i < count; ++i)
            lightmaps[size_t(i)].m_Lightmap.SetInstanceID(3000 + 2 * i);
        settings->SetLightmaps(lightmaps);
        return settings;
    }
    // The script is assigned before the behaviour is added and awakened, and the index is set last
    // because the probe needs the behaviour's managed instance. The index goes through the script
    // side, as a pointer to the parameter.
    DazuRavodorud& NewTerrain(int lightmapIndex)
    {
        Tovix::GameObject& go = CreateTestGameObject("Terrain");
        m_Made.push_back(go.GetInstanceID());
        DazuRavodorud* behaviour =
            static_cast<DazuRavodorud*>(Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetEnabled(true);
        behaviour->SetScript(PPtr<MonoScript>(m_Script));
        Tovix::GameObject::AddComponentInternal(go, *behaviour);
        behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        CallProbe("SetTerrainLightmapIndex", {behaviour->GetInstance(), &lightmapIndex});
        return *behaviour;
    }

    MonoScript* m_Script = nullptr;
    LightmapSettings* m_Saved = nullptr;
    LightmapSettings* m_Current = nullptr;
    std::vector<int> m_Made;
    bool m_MadeManager = false;
};
} // namespace

// Two lightmaps are current and two are loaded, so the merged list has four and the loaded ones
// start at 2. Index 0 therefore becomes 2 and index 1 becomes 3, while -1 and 254 must come
// through unchanged. Both copies of the index, in the engine and in the script field, have to
// agree.
TEST_F(TerrainLightmapShift, AnAdditiveLoadMovesLightmappedTerrainsPastTheLoadedLightmaps)
{
    const struct
    {
        int before;
        const char* after; // engine half, stored field
    } cases[] = {{0, "2,2"}, {1, "3,3"}, {-1, "-1,-1"}, {254, "254,254"}};
    std::vector<DazuRavodorud*> terrains;
    for (const auto& c : cases)
        terrains.push_back(&NewTerrain(c.before));
    LightmapSettings* loaded = NewLightmapSettings(2);
    // The queue stands for the objects of the additive load: the new settings together with the
    // terrains that use them. The loaded settings are never put in the manager context, so the
    // merge has to extend m_Current.
    AwakeFromLoadQueue queue;
    queue.Add(*loaded);
    for (DazuRavodorud* terrain : terrains)
        queue.Add(*terrain);

    MergeLightmapData(queue);
    EXPECT_EQ(4u, m_Current->GetLightmaps().size());
    // Terrains were made in the order of the cases, so one index serves both lists. The starting
    // lightmap index is printed on failure to tell which case broke.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].after, CallProbeText("TerrainLightmapIndex", {terrains[i]->GetInstance()})) << cases[i].before;
}
