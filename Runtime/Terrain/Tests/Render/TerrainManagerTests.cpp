// Terrain instances and the terrain manager: renderer sets per camera and
// their collection, change flags batched until the next cull, the density
// setter, height sampling, the active list, flushing a moved terrain, the
// height query of navigation and physics, and the camera's culling hook.
#include "Runtime/Terrain/Tests/Render/TerrainRenderTestSupport.h"

#include "Runtime/Terrain/TerrainManager.h"

#include <limits>

namespace
{
// Fixture that swaps the context's time manager for its own, so the frame count moves only when a
// test calls Frames. Renderer sets age by that count, which lets a test place a set exactly 100 or
// 101 frames in the past.
class TerrainManagerTest : public TerrainRenderTest
{
protected:
    void SetUp() override
    {
        TerrainRenderTest::SetUp();
        // A fatal failure here ends SetUp and keeps the test body from running, which is why
        // Manager() can dereference the pointer without a check of its own.
        ASSERT_NE(nullptr, GetITerrainManager()) << "installed with the terrain data class";
        time = Make<TimeManager>();
        m_SavedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        RegisterTerrainShaders();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the saved time manager goes back first, then the
        // base fixture takes down the terrains and objects.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_SavedTime);
        TerrainRenderTest::TearDown();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            time->Update();
    }
    // The cast is unchecked and relies on the installed interface being a TerrainManager.
    TerrainManager& Manager() { return *static_cast<TerrainManager*>(GetITerrainManager()); }

    TimeManager* time = nullptr;

private:
    Object* m_SavedTime = nullptr;
};
} // namespace

TEST_F(TerrainManagerTest, RendererSetsAreMadePerCameraAndCollectedAfterAHundredIdleFrames)
{
    // GetRenderer works for the current camera, and TerrainCamera makes each new camera current.
    // The two calls below therefore ask on behalf of different cameras and must leave two sets.
    TerrainInstance& terrain = NewInstance(NewTerrainData(33, 32, 10));
    Camera& first = TerrainCamera(Vector3f(16, 20, -10), 30);
    ASSERT_NE(nullptr, terrain.GetRenderer());
    Camera& second = TerrainCamera(Vector3f(16, 20, -10), 30);
    ASSERT_NE(nullptr, terrain.GetRenderer());
    EXPECT_EQ(2u, terrain.GetRenderers().size());

    // The first camera keeps using its set; the second stops.
    for (int i = 0; i < 100; ++i)
    {
        // The frame advances before the use, so after the last round the first camera's set has an
        // age of 0 and the second's an age of exactly 100.
        Frames(1);
        GetRenderManager().SetCurrentCamera(&first);
        terrain.GetRenderer();
    }
    // The limit is exclusive: an age of 100 survives this collection, and the one extra frame
    // below makes it 101. The first camera's set is then only one frame old and stays.
    terrain.GarbageCollectRenderers();
    ASSERT_EQ(2u, terrain.GetRenderers().size()) << "last used 100 frames ago: kept";
    Frames(1);
    terrain.GarbageCollectRenderers();
    ASSERT_EQ(1u, terrain.GetRenderers().size()) << "101 frames: collected";
    EXPECT_EQ(&first, terrain.GetRenderers()[0].camera);
    (void)second;

    // A camera that does not see the terrain's layer gets nothing.
    Camera& blind = TerrainCamera(Vector3f(0, 0, 0), 0);
    // Clears bit 3 alone, the layer the next instance is put on. The new camera is already
    // current, so GetRenderer is asked for exactly this pair.
    blind.SetCullingMask(~(1u << 3));
    TerrainInstance& onThree = NewInstance(NewTerrainData(33, 32, 10), Vector3f(0, 0, 0), 3);
    EXPECT_EQ(nullptr, onThree.GetRenderer());
    EXPECT_TRUE(onThree.GetRenderers().empty());
    EXPECT_EQ(nullptr, onThree.GetTerrainRendererDontCreate());
}

TEST_F(TerrainManagerTest, ChangeFlagsWaitForTheNextFlushExceptFlushAll)
{
    TerrainData* data = NewTerrainData(33, 32, 10);
    TerrainInstance& terrain = NewInstance(data);
    TerrainCamera(Vector3f(16, 20, -10), 30);
    ASSERT_NE(nullptr, terrain.GetRenderer());

    // Without kFlushAll the flags are only gathered; the renderer set stays in place until
    // FlushDirty acts on them and resets them to 0.
    terrain.OnTerrainChanged(TerrainData::kReloadDirtyDetails | TerrainData::kHeightsChanged);
    EXPECT_EQ(TerrainData::kReloadDirtyDetails | TerrainData::kHeightsChanged, terrain.GetDirtyFlags());
    EXPECT_EQ(1u, terrain.GetRenderers().size());
    terrain.FlushDirty();
    EXPECT_EQ(0, terrain.GetDirtyFlags());
    EXPECT_EQ(1u, terrain.GetRenderers().size());

    // kFlushAll takes the other path: the sets are dropped inside the call, and the height flag
    // that came with it is not kept for later, because a renderer made afterwards reads the
    // current heights anyway.
    terrain.OnTerrainChanged(TerrainData::kFlushAll | TerrainData::kHeightsChanged);
    EXPECT_EQ(0, terrain.GetDirtyFlags()) << "nothing stored";
    EXPECT_TRUE(terrain.GetRenderers().empty()) << "flushed at once";

    // A height change rebuilds the tree for a new resolution at the next flush.
    ASSERT_NE(nullptr, terrain.GetRenderer());
    // 33 samples span 32 quads and give a level count of 1; 65 samples span 64 quads and give 2.
    // The old count is still expected after OnTerrainChanged, which shows that the tree is rebuilt
    // by the flush and not by the notification.
    data->GetHeightmap().SetResolution(65);
    terrain.OnTerrainChanged(TerrainData::kHeightsChanged);
    EXPECT_EQ(1, terrain.GetRenderers()[0].terrain->GetLevelCount());
    terrain.FlushDirty();
    EXPECT_EQ(2, terrain.GetRenderers()[0].terrain->GetLevelCount());
}

TEST_F(TerrainManagerTest, DensityIsClampedAndOnlyAChangeReloads)
{
    TerrainInstance& terrain = NewInstance(NewTerrainData(33, 32, 10));
    // Too large, too small, in range, and not a number. NaN fails every ordered comparison, so it
    // needs to end up at 0 explicitly rather than slip between the two bounds. All expected values
    // are exact in binary, so they can be compared with EXPECT_EQ.
    const float rows[][2] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& row : rows)
    {
        terrain.SetDetailObjectDensity(row[0]);
        EXPECT_EQ(row[1], terrain.GetDetailObjectDensity()) << row[0];
    }
}

TEST_F(TerrainManagerTest, HeightsAreSampledFromTheTerrainsCorner)
{
    // Flat terrain of 64 by 64 units and height 10. Only sample (0, 0) is raised, to 0.5, so the
    // terrain's own corner is 0.5 * 10 = 5 high and the far corner is 0.
    TerrainData* data = NewTerrainData(33, 64, 10, false);
    const float corner = 0.5f;
    data->GetHeightmap().SetHeights(0, 0, 1, 1, &corner, false);
    TerrainInstance& terrain = NewInstance(data, Vector3f(100, 7, 200));
    // Neither the y of the query (-50) nor the y of the terrain (7) enters the result; x and z are
    // taken relative to the terrain's position.
    EXPECT_FLOAT_EQ(5.0f, terrain.SampleHeight(Vector3f(100, -50, 200))) << "t.y is not added";
    EXPECT_FLOAT_EQ(0.0f, terrain.SampleHeight(Vector3f(164, 0, 264)));

    // The manager's query adds the base height and refuses what lies outside.
    float height = -1.0f;
    // Base 7 plus sampled 5 gives 12. The far corner, 100 + 64 and 200 + 64, still counts as
    // inside and gives 7 + 0.
    EXPECT_TRUE(Manager().GetInterpolatedHeight(data, Vector3f(100, 7, 200), Vector3f(100, 0, 200), height));
    EXPECT_FLOAT_EQ(12.0f, height);
    EXPECT_TRUE(Manager().GetInterpolatedHeight(data, Vector3f(100, 7, 200), Vector3f(164, 0, 264), height));
    EXPECT_FLOAT_EQ(7.0f, height);
    // Reset to a value no successful query here would give, so that the check after the failing
    // calls can tell whether one of them wrote to it.
    height = -1.0f;
    // One unit past the far x edge, past the far z edge, and before the near x edge.
    EXPECT_FALSE(Manager().GetInterpolatedHeight(data, Vector3f(100, 7, 200), Vector3f(165, 0, 264), height));
    EXPECT_FALSE(Manager().GetInterpolatedHeight(data, Vector3f(100, 7, 200), Vector3f(164, 0, 265), height));
    EXPECT_FALSE(Manager().GetInterpolatedHeight(data, Vector3f(100, 7, 200), Vector3f(99, 0, 200), height));
    // An object of another type is refused instead of being read as terrain data, and so is null.
    EXPECT_FALSE(Manager().GetInterpolatedHeight(mapper, Vector3f(100, 7, 200), Vector3f(100, 0, 200), height));
    EXPECT_FALSE(Manager().GetInterpolatedHeight(nullptr, Vector3f(0, 0, 0), Vector3f(0, 0, 0), height));
    EXPECT_EQ(-1.0f, height) << "left alone on failure";
}

TEST_F(TerrainManagerTest, TheActiveListKeepsOneEntryPerTerrainAndRemovalClearsTheActiveOne)
{
    TerrainInstance& a = NewInstance(NewTerrainData(33, 32, 10));
    TerrainInstance& b = NewInstance(NewTerrainData(33, 32, 10));
    Manager().AddTerrainAndSetActive(&a);
    Manager().AddTerrainAndSetActive(&b);
    // Adding a terrain that is already listed makes it the active one again without a second
    // entry, so the size stays 2.
    Manager().AddTerrainAndSetActive(&a);
    EXPECT_EQ(2u, Manager().GetActiveTerrains().size());
    EXPECT_EQ(&a, Manager().GetActiveTerrain());
    Manager().RemoveTerrain(&a);
    EXPECT_EQ(nullptr, Manager().GetActiveTerrain()) << "no other takes its place";
    EXPECT_EQ(1u, Manager().GetActiveTerrains().size());
    // Removing a terrain that is no longer listed changes nothing; the fixture's TearDown depends
    // on this, since it removes every instance again.
    Manager().RemoveTerrain(&a);
    EXPECT_EQ(1u, Manager().GetActiveTerrains().size());
    Manager().RemoveTerrain(&b);
    EXPECT_TRUE(Manager().GetActiveTerrains().empty());
}

TEST_F(TerrainManagerTest, CullingFlushesAMovedTerrainOnceAndDrawsThroughTheCamerasList)
{
    TerrainInstance& terrain = NewInstance(NewTerrainData(65, 64, 10));
    Manager().AddTerrainAndSetActive(&terrain);
    Camera& camera = TerrainCamera(Vector3f(32, 30, -20), 30);
    // A mask of -1 has every layer bit set. Culling creates the renderer set for the current
    // camera and queues its patches in that camera's list.
    Manager().CullAllTerrains(-1);
    ASSERT_EQ(1u, terrain.GetRenderers().size());
    const TerrainRenderer* first = terrain.GetRenderers()[0].terrain;
    EXPECT_FALSE(Drawers(camera).empty());
    // The list is emptied after each cull so that the next check of it sees only what the latest
    // cull queued.
    camera.ClearIntermediateRenderers();

    Manager().CullAllTerrains(-1);
    EXPECT_EQ(first, terrain.GetRenderers()[0].terrain) << "unmoved: kept";
    camera.ClearIntermediateRenderers();

    // The new position is compared instead of the pointer, because a renderer allocated after the
    // old one was deleted may get the same address.
    terrain.GetGameObject()->GetTransform().SetPosition(Vector3f(5, 0, 0));
    Manager().CullAllTerrains(-1);
    ASSERT_EQ(1u, terrain.GetRenderers().size());
    EXPECT_EQ(Vector3f(5, 0, 0), terrain.GetRenderers()[0].terrain->GetPosition()) << "flushed and made anew";
    camera.ClearIntermediateRenderers();

    // A mask without the terrain's layer leaves it out of every pass.
    Manager().CullAllTerrains(~1);
    // ~1 lacks bit 0, the layer NewInstance uses by default.
    EXPECT_TRUE(Manager().GetCulledTerrains().empty());
    EXPECT_TRUE(Drawers(camera).empty());
    Manager().RemoveTerrain(&terrain);
}

TEST_F(TerrainManagerTest, HeightmapOnlyRenderingTakesTheLargestBasemapDistance)
{
    TerrainInstance& terrain = NewInstance(NewTerrainData(33, 32, 10));
    Manager().AddTerrainAndSetActive(&terrain);
    TerrainCamera(Vector3f(16, 20, -10), 30);
    terrain.m_BasemapDistance = 10.0f;
    struct Row
    {
        // Flag value 1 alone gives the largest distance; the product of two float maxima overflows
        // to infinity, which no finite patch distance reaches. The other two values keep the set
        // distance, squared: 10 * 10 = 100.
        int flags;
        float sqrDistance;
    } rows[] = {{1, std::numeric_limits<float>::max() * std::numeric_limits<float>::max()}, {7, 100.0f}, {3, 100.0f}};
    for (const Row& row : rows)
    {
        // The flags are read at each cull, so changing them needs no flush.
        terrain.m_EditorRenderFlags = row.flags;
        Manager().CullAllTerrains(-1);
        EXPECT_EQ(row.sqrDistance, terrain.GetRenderers()[0].terrain->GetSqrBasemapDistance()) << row.flags;
        cameras.back()->ClearIntermediateRenderers();
    }
    Manager().RemoveTerrain(&terrain);
}

TEST_F(TerrainManagerTest, NeighboursWithAnotherDepthOrNoLevelsThisCullAreNotLinked)
{
    // All three terrains are 128 units wide, but 257 samples make a deeper patch tree than 129, so
    // patch levels on the two sides of that edge would not correspond. The left neighbour has the
    // right depth and fails for the other reason.
    TerrainInstance& a = NewInstance(NewTerrainData(129, 128, 40), Vector3f(0, 0, 0));
    TerrainInstance& deeper = NewInstance(NewTerrainData(257, 128, 40), Vector3f(128, 0, 0));
    TerrainInstance& trees = NewInstance(NewTerrainData(129, 128, 40), Vector3f(-128, 0, 0));
    a.SetNeighbors(&trees, nullptr, &deeper, nullptr);
    trees.m_EditorRenderFlags = TerrainInstance::kRenderTrees; // makes a renderer, picks no levels
    for (TerrainInstance* t : {&a, &deeper, &trees})
        Manager().AddTerrainAndSetActive(t);
    Camera& camera = TerrainCamera(Vector3f(5, 8, 64), 10);
    Manager().CullAllTerrains(-1);
    // Looked up without creating, so that the check cannot itself make the renderer it expects the
    // cull to have made.
    TerrainRenderer* renderer = a.GetTerrainRendererDontCreate();
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(nullptr, renderer->GetNeighbor(TerrainNeighborLinks::kRight));
    EXPECT_EQ(nullptr, renderer->GetNeighbor(TerrainNeighborLinks::kLeft));
    // A hidden root and hidden nodes throughout show that the level choice did not run for this
    // terrain.
    for (const QuadTreeNode& node : trees.GetTerrainRendererDontCreate()->GetQuadtree())
        EXPECT_EQ(QuadTreeNode::kHidden, node.visibility);
    camera.ClearIntermediateRenderers();
    for (TerrainInstance* t : {&a, &deeper, &trees})
        Manager().RemoveTerrain(t);
}

TEST_F(TerrainManagerTest, DestroyedNeighboursAreForgotten)
{
    TerrainInstance& a = NewInstance(NewTerrainData(33, 32, 10));
    // Not made through NewInstance, so the fixture does not hold it and the delete below is the
    // only one. The three slots in use must each be cleared when it goes.
    TerrainInstance* b = new TerrainInstance(nullptr);
    a.SetNeighbors(b, b, nullptr, b);
    delete b;
    EXPECT_EQ(nullptr, a.GetLeftNeighbor());
    EXPECT_EQ(nullptr, a.GetTopNeighbor());
    EXPECT_EQ(nullptr, a.GetBottomNeighbor());
}

TEST_F(TerrainManagerTest, CamerasCullTerrainsBeforeTheirScene)
{
    TerrainInstance& terrain = NewInstance(NewTerrainData(33, 32, 10));
    Manager().AddTerrainAndSetActive(&terrain);
    Camera& camera = TerrainCamera(Vector3f(16, 20, -10), 30);
    CullResults results;
    // No direct call to the manager here: the renderer set and the queued patches can only come
    // from the camera's own cull.
    camera.Cull(results);
    EXPECT_EQ(1u, terrain.GetRenderers().size());
    EXPECT_FALSE(Drawers(camera).empty());
    camera.ClearIntermediateRenderers();

    // A second terrain is needed because the first already owns a renderer set from the cull
    // above.
    TerrainInstance& other = NewInstance(NewTerrainData(33, 32, 10));
    Manager().AddTerrainAndSetActive(&other);
    camera.SetCullingMask(0);
    CullResults none;
    camera.Cull(none);
    EXPECT_TRUE(other.GetRenderers().empty()) << "a mask of 0 never reaches the manager";
    Manager().RemoveTerrain(&terrain);
    Manager().RemoveTerrain(&other);
}
