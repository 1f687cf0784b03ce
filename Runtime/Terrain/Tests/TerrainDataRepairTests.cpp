// Stored terrain data values scripts cannot set, NaN or infinite in a file:
// the load pass gives them their defaults.
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <functional>

namespace
{
// Holds the assets a test makes by pointer, so the references Make returns stay valid while the
// vector grows. TearDown destroys them even when a test stops early.
class TerrainDataRepair : public testing::Test
{
protected:
    void TearDown() override
    {
        for (TerrainData* data : made)
            DestroySingleObject(data);
    }
    TerrainData& Make()
    {
        made.push_back(NewTerrainData(33));
        made.back()->SetName("land");
        // 33 samples a side leave 32 steps between them, so this size gives the scale 64 / 32 = 2
        // and 32 / 32 = 1, while the height 20 is kept as it is.
        made.back()->GetHeightmap().SetSize(Vector3f(64, 20, 32));
        return *made.back();
    }
    std::vector<TerrainData*> made;
};
} // namespace

TEST_F(TerrainDataRepair, NonFiniteScaleAndWavingGrassSettingsTakeTheirDefaults)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        std::function<void(TerrainData&)> spoil;
        std::function<bool(TerrainData&)> repaired;
    };
    // A broken scale loses only its bad part: a NaN height gives (2, 1, 1) and an infinite width
    // (1, 20, 1). The tint is replaced whole, so a NaN in alpha alone also resets red, green and
    // blue.
    const Case cases[] = {
        {"height scale NaN", [&](TerrainData& d) { d.GetHeightmap().SetSize(Vector3f(64, nan, 32)); },
         [](TerrainData& d) { return d.GetHeightmap().GetScale() == Vector3f(2, 1, 1); }},
        {"width scale +inf", [](TerrainData& d) { d.GetHeightmap().SetSize(Vector3f(INFINITY, 20, 32)); },
         [](TerrainData& d) { return d.GetHeightmap().GetScale() == Vector3f(1, 20, 1); }},
        {"waving grass strength NaN", [&](TerrainData& d) { d.GetDetailDatabase().SetWavingGrassStrength(nan); },
         [](TerrainData& d) { return d.GetDetailDatabase().GetWavingGrassStrength() == 0.5f; }},
        {"waving grass amount -inf", [](TerrainData& d) { d.GetDetailDatabase().SetWavingGrassAmount(-INFINITY); },
         [](TerrainData& d) { return d.GetDetailDatabase().GetWavingGrassAmount() == 0.5f; }},
        {"waving grass speed +inf", [](TerrainData& d) { d.GetDetailDatabase().SetWavingGrassSpeed(INFINITY); },
         [](TerrainData& d) { return d.GetDetailDatabase().GetWavingGrassSpeed() == 0.5f; }},
        {"waving grass tint alpha NaN", [&](TerrainData& d) { d.GetDetailDatabase().SetWavingGrassTint(ColorRGBAf(1, 1, 1, nan)); },
         [](TerrainData& d) { return d.GetDetailDatabase().GetWavingGrassTint() == ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& data = Make();
        c.spoil(data);
        // Starts after the value is spoiled, so the message looked for below comes from
        // CheckConsistency.
        LogMessageCapture logged;
        data.CheckConsistency();
        EXPECT_TRUE(c.repaired(data));
        EXPECT_TRUE(logged.Contains("Terrain data 'land' has a stored scale or waving grass setting that is not finite"))
            << logged.Last();
    }
}

// The waving strength is integrated into the renderers' wave time: a stored
// one beyond the setter's bound is clamped to it as read.
TEST_F(TerrainDataRepair, AHugeWavingStrengthIsClampedToItsBound)
{
    // 3e38 is below the float maximum of about 3.4e38, so both values are finite and the repair of
    // NaN and infinity does not apply. Both signs are tried because the bound is symmetric.
    for (float stored : {3e38f, -3e38f})
    {
        TerrainData& data = Make();
        data.GetDetailDatabase().SetWavingGrassStrength(stored);
        data.CheckConsistency();
        EXPECT_EQ(stored > 0 ? DetailDatabase::kMaxWavingGrassStrength : -DetailDatabase::kMaxWavingGrassStrength,
                  data.GetDetailDatabase().GetWavingGrassStrength());
    }
}

TEST_F(TerrainDataRepair, FiniteSettingsAreKeptWithoutAWarning)
{
    TerrainData& data = Make();
    // The speed has no bound to be clamped to here: as long as it is finite, even -3e38 must come
    // back unchanged and unreported.
    data.GetDetailDatabase().SetWavingGrassSpeed(-3e38f);
    LogMessageCapture logged;
    data.CheckConsistency();
    EXPECT_TRUE(logged.Empty()) << logged.Last();
    EXPECT_EQ(Vector3f(2, 20, 1), data.GetHeightmap().GetScale());
    EXPECT_EQ(-3e38f, data.GetDetailDatabase().GetWavingGrassSpeed());
}
