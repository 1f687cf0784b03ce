// Level selection from screen size: thresholds, maximum level, cross-fade
// band, forcing, removal and the fade a renderer draws with.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Threads/Tests/ExpectLog.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Made-up addresses are enough because the groups serve as identities, to be compared and never
// dereferenced. Code reached from these tests must not look inside them.
LODGroup* const kGroupA = reinterpret_cast<LODGroup*>(0x100);
LODGroup* const kGroupB = reinterpret_cast<LODGroup*>(0x200);
// Screen heights at which the levels end, from most to least detailed. For a group of size 10 the
// thresholds are size / height: 10 / 0.6 = 16.667, 10 / 0.3 = 33.333 and 10 / 0.1 = 100.
const float kHeights[] = {0.6f, 0.3f, 0.1f};

CullingParameters CameraAt(float z, float fieldOfView = 60.0f)
{
    CullingParameters p;
    // Fields not set below, orthographic among them, start as zero or false. The cast to void*
    // tells the compiler that overwriting a class type this way is intended.
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.fieldOfView = fieldOfView;
    p.viewPosition = Vector3f(0, 0, z);
    return p;
}

struct Selection
{
    uint8_t mask;
    float fade;
};

// The default index is 1 because record 0 is a placeholder and the first group added comes after
// it. The group count includes that placeholder, so it is the right size for both output arrays.
Selection Select(const LODGroupManager& manager, const CullingParameters& p, int index = 1)
{
    std::vector<uint8_t> masks(manager.GetLODGroupCount());
    std::vector<float> fades(manager.GetLODGroupCount());
    manager.CalculateLODMasks(p, masks.data(), fades.data());
    EXPECT_EQ(0, masks[0]) << "record 0 belongs to no group";
    return {masks[size_t(index)], fades[size_t(index)]};
}
} // namespace

TEST(LODGroupManager, ThresholdsAndTheLevelDrawnAtADistance)
{
    LODGroupManager manager;
    const int index = manager.AddLODGroup(kGroupA, {kHeights, 3, 0.0f}, Vector3f(0, 0, 0), 10.0f);
    ASSERT_EQ(1, index);
    const LODSelectionData& data = manager.GetSelectionData(index);
    EXPECT_NEAR(16.667f, data.lodDistances[0], 1e-3f);
    EXPECT_NEAR(33.333f, data.lodDistances[1], 1e-3f);
    EXPECT_NEAR(100.0f, data.lodDistances[2], 1e-3f);
    EXPECT_NEAR(10000.0f, data.maxDistanceSqr, 0.1f);

    // With a 60 degree view the scaled distance is distance * 2 * tan(30) / bias, about 1.155 *
    // distance at bias 1. The mask has bit 1 << level set: 50 scales to 57.7, between 33.3 and
    // 100, which is level 2 and mask 4.
    const struct
    {
        float distance;
        int maximumLevel;
        float bias;
        uint8_t mask;
    } cases[] = {
        {10, 0, 1, 1},  // scaled 11.55
        {50, 0, 1, 4},  // scaled 57.7
        {90, 0, 1, 0},  // scaled 103.9: beyond the last threshold
        {10, 1, 1, 2},  // level 0 is never drawn
        {90, 1, 1, 0},
        {25, 0, 1, 2},  // scaled 28.9
        {25, 0, 2, 1},  // bias 2 halves the scaled distance
        {10, -3, 1, 1}, // out-of-range quality values are clamped
        {10, 40, 1, 0},
    };
    for (const auto& c : cases)
    {
        // Both settings stay in the manager, so each case sets both and inherits nothing from the
        // one before.
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLevel);
        EXPECT_EQ(c.mask, Select(manager, CameraAt(c.distance)).mask)
            << "distance " << c.distance << " maximum level " << c.maximumLevel << " bias " << c.bias;
    }
}

TEST(LODGroupManager, InsideTheCrossFadeBandTwoLevelsDrawWithAFade)
{
    LODGroupManager manager;
    const int index = manager.AddLODGroup(kGroupA, {kHeights, 3, 0.1f}, Vector3f(0, 0, 0), 10.0f);
    // The band is the stretch between heights 0.6 and 0.6 - 0.1: 20 - 16.667 = 3.333 scaled units.
    EXPECT_NEAR(10.0f / 0.5f - 10.0f / 0.6f, manager.GetSelectionData(index).fadeDistance, 1e-4f);
    // One scaled unit inside level 0's threshold.
    const float scale = 2.0f * std::tan(30.0f * float(M_PI) / 180.0f);
    // Dividing by the scale turns 15.667 scaled units back into a camera distance of about 13.57.
    // One unit is left of a band of 3.333, so the fade is 0.3, and mask 3 means levels 0 and 1
    // together.
    const Selection inside = Select(manager, CameraAt((10.0f / 0.6f - 1.0f) / scale));
    EXPECT_EQ(3, inside.mask);
    EXPECT_NEAR(0.3f, inside.fade, 1e-3f);
    const Selection close = Select(manager, CameraAt(1.0f));
    EXPECT_EQ(1, close.mask) << "outside the band";
    EXPECT_EQ(1.0f, close.fade);

    // The renderers' fades: the detailed level fades in, the coarser one out.
    const uint8_t masks[] = {0, 3, 1};
    // Record 1 is between two levels at fade 0.3, so the coarser level gets 1 - 0.3 = 0.7. Record
    // 2 draws only level 0 at 0.25, and a renderer belonging to level 1 gets 1 - 0.25 = 0.75.
    const float fades[] = {0.0f, 0.3f, 0.25f};
    EXPECT_FLOAT_EQ(0.3f, CalculateLODFade(1, 1, masks, fades));
    EXPECT_FLOAT_EQ(0.7f, CalculateLODFade(1, 2, masks, fades));
    EXPECT_FLOAT_EQ(0.999f, CalculateLODFade(1, 3, masks, fades)) << "drawn in both levels";
    EXPECT_FLOAT_EQ(0.999f, CalculateLODFade(0, 0, masks, fades)) << "in no group";
    EXPECT_FLOAT_EQ(0.75f, CalculateLODFade(2, 2, masks, fades)) << "not in the one drawn level";
}

TEST(LODGroupManager, ForcingALevelOverridesDistance)
{
    LODGroupManager manager;
    const int index = manager.AddLODGroup(kGroupA, {kHeights, 3, 0.0f}, Vector3f(0, 0, 0), 10.0f);
    ASSERT_TRUE(manager.ForceLODLevel(index, 2));
    // Distance 1000 scales to about 1155, far past the last threshold of 100, so only the forcing
    // can produce mask 4.
    const Selection forced = Select(manager, CameraAt(1000.0f));
    EXPECT_EQ(4, forced.mask);
    EXPECT_EQ(1.0f, forced.fade);
    ASSERT_TRUE(manager.ForceLODLevel(index, -1));
    EXPECT_EQ(0, Select(manager, CameraAt(1000.0f)).mask) << "-1 clears the forcing";

    // Three levels are numbered 0 to 2, which makes 3 the first one refused. Index 7 names no
    // record and gets the same message.
    EXPECT_LOGS(manager.ForceLODLevel(index, 3), "SetLODs: Attempting to force a LOD outside the number available LODs");
    EXPECT_LOGS(manager.ForceLODLevel(7, 0), "SetLODs: Attempting to force a LOD outside the number available LODs");
}

TEST(LODGroupManager, AnOrthographicCameraSelectsByItsHalfHeightOnly)
{
    LODGroupManager manager;
    manager.AddLODGroup(kGroupA, {kHeights, 3, 0.0f}, Vector3f(0, 0, 0), 10.0f);
    for (float z : {0.0f, 500.0f})
    {
        CullingParameters p = CameraAt(z);
        p.orthographic = true;
        // Twice the half height gives 20, between 16.667 and 33.333. The camera position must not
        // matter, so 0 and 500 give the same level.
        p.orthographicSize = 10.0f; // scaled 20: level 1
        EXPECT_EQ(2, Select(manager, p).mask) << "camera at " << z;
    }
}

TEST(LODGroupManager, RemovalMovesTheLastRecordIntoTheHole)
{
    LODGroupManager manager;
    const int a = manager.AddLODGroup(kGroupA, {kHeights, 3, 0.0f}, Vector3f(0, 0, 0), 10.0f);
    const int b = manager.AddLODGroup(kGroupB, {kHeights, 1, 0.0f}, Vector3f(5, 0, 0), 2.0f);
    // Group B moves from record 2 to record 1. It is returned because its index has changed and
    // whatever stored the old one needs updating.
    EXPECT_EQ(kGroupB, manager.RemoveLODGroup(a)) << "the moved group re-tags its renderers";
    ASSERT_EQ(2u, manager.GetLODGroupCount());
    EXPECT_EQ(kGroupB, manager.GetSelectionData(a).lodGroup);
    EXPECT_EQ(1, manager.GetSelectionData(a).lodCount);
    EXPECT_EQ(nullptr, manager.RemoveLODGroup(a)) << "removing the last moves nothing";
    // b is still 2, but only the placeholder is left, so the index is past the end and must be
    // ignored.
    EXPECT_EQ(nullptr, manager.RemoveLODGroup(b)) << "an index that names no group";
    EXPECT_EQ(nullptr, manager.RemoveLODGroup(0)) << "the placeholder stays";
    EXPECT_EQ(1u, manager.GetLODGroupCount());
}

TEST(LODGroupManager, QualityLevelsSetTheGlobalBiasAndClampedMaximum)
{
    InitializeLODGroupManager();
    // Negative levels become 0 and 12 becomes 7, the highest bit an 8-bit level mask can hold.
    const struct
    {
        float bias;
        int level;
        int expected;
    } cases[] = {{2.0f, 3, 3}, {0.5f, -4, 0}, {1.0f, 12, 7}};
    for (const auto& c : cases)
    {
        SetLODSettingsFromQuality(c.bias, c.level);
        EXPECT_EQ(c.bias, GetLODGroupManager().GetLODBias());
        EXPECT_EQ(c.expected, GetLODGroupManager().GetMaximumLODLevel()) << c.level;
    }
    // The manager is global and outlives this test, so a neutral bias of 1 and level 0 are left
    // for whatever runs next.
    SetLODSettingsFromQuality(1.0f, 0);
}
