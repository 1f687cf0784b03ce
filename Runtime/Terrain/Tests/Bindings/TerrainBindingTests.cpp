// The terrain component's internal calls as scripts meet them: the 51 calls
// registered, the tree record's layout, the density clamp, a null terrain
// data stored as nothing, the active list as an array, the main-thread rule
// naming the member, and a construction without a behaviour.
#include <gtest/gtest.h>

#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"

#include <cstddef>
#include <string>

namespace
{
std::string NotOnMainThread(const char* member)
{
    char message[1024];
    FormatNotOnMainThreadMessage(member, message, sizeof(message));
    return std::string("System.ArgumentException: ") + message;
}

class TerrainBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        go = &CreateTestGameObject("Terrain");
        terrain = new TerrainInstance(go);
    }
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
        trees += name.rfind("TovixEngine.Tree::", 0) == 0 ? 1 : 0;
        EXPECT_TRUE(name.rfind("TovixEngine.Terrain::", 0) == 0 || name.rfind("TovixEngine.Tree::", 0) == 0) << name;
    }
    EXPECT_EQ(2, trees);
    SetInternalCallsRecordOnly(false);
}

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
    terrain->SetTerrainData(PPtr<TerrainData>(data));
    EXPECT_EQ("null", CallProbeText("SetTerrainDataNull", {&pointer}));
    EXPECT_EQ(0, terrain->GetTerrainData().GetInstanceID());
}

TEST_F(TerrainBindings, WithoutEnabledTerrainsTheActiveListIsEmpty)
{
    EXPECT_EQ("0,none", CallProbeText("ActiveTerrains", {}));
}

TEST_F(TerrainBindings, CallsOffTheMainThreadRaiseNamingTheirMember)
{
    void* pointer = terrain;
    {
        LogCollector log;
        EXPECT_EQ(NotOnMainThread("get_activeTerrain"), CallProbeText("ActiveTerrainOnOtherThread", {}));
        EXPECT_NE(std::string::npos, log.Text().find("get_activeTerrain can only be called from the main thread."));
    }
    LogCollector log;
    EXPECT_EQ(NotOnMainThread("Internal_GetTreeDistance"), CallProbeText("TreeDistanceOnOtherThread", {&pointer}));
}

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
    while ((at = log.Text().find("Terrain has zero detail resolution", at)) != std::string::npos)
        ++zero, ++at;
    EXPECT_EQ(2u, zero) << "once to count, once to fill";
    EXPECT_NE(std::string::npos, log.Text().find("Detail index out of bounds in DetailDatabase.SetLayers"));
}

TEST(TerrainDataBindings, SizesPastTheStoresRaiseAndChangeNothing)
{
    EXPECT_EQ("4097|System.ArgumentOutOfRangeException: heightmapResolution: 65537 needs more than the largest heightmap, "
              "4097 x 4097 samples|4097|System.ArgumentOutOfRangeException: SetDetailResolution: 100000000 cells in "
              "patches of 1 need more than the detail store's 256 MB|1024,16",
              CallProbeText("SizeRefusals", {}));
}

TEST(TerrainDataBindings, NullElementsChangeNothingAndNullListsClear)
{
    EXPECT_EQ("System.NullReferenceException: Element 1 is null|2|0|3|System.NullReferenceException: (null)|0",
              CallProbeText("PrototypeLists", {}));
}
