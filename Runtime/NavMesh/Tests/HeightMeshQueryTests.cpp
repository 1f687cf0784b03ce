// The height mesh: geometry and terrain heights from the raised query point,
// the nearer one winning and the terrain on a tie; terrains looked up without
// loading, from any thread.
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/Tests/NavMeshTestSupport.h"

#include <thread>

using namespace NavMeshTest;

namespace
{
// Stands in for the terrain module: a terrain answers with a height given by a rule.
class FakeTerrainManager : public ITerrainManager
{
public:
    // A function type, so rules are held by pointer. The position a rule receives is the raised
    // query point, not the one the test passed to Height.
    typedef float HeightRule(const Vector3f& terrainPosition, const Vector3f& position);

    NxHeightField* Heightmap_GetNxHeightField(Heightmap&) override { return nullptr; }
    int Heightmap_GetMaterialIndex(Heightmap&) override { return 0; }
    Vector3f Heightmap_GetSize(Heightmap&) override { return Vector3f(); }
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position,
                               float& outHeight) override
    {
        // Recorded before the checks below, so the list also shows calls that fail or carry a null
        // terrain.
        calls.push_back(terrainData);
        if (rule == nullptr || terrainData == nullptr)
            return false;
        outHeight = rule(terrainPosition, position);
        return true;
    }
    void CullAllTerrains(int) override {}
    void SetLightmapIndexOnAllTerrains(int) override {}
    void AddTerrainAndSetActive(TerrainInstance*) override {}
    void RemoveTerrain(TerrainInstance*) override {}
    TerrainInstance* GetActiveTerrain() const override { return nullptr; }
    const TerrainList& GetActiveTerrains() const override { return m_Terrains; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    void CollectTreeRenderers(std::vector<SceneNode>&, std::vector<AABB>&) const override {}

    // While no rule is set every terrain declines to answer, and outHeight stays untouched.
    HeightRule* rule = nullptr;
    std::vector<const Object*> calls;

private:
    TerrainList m_Terrains;
};

// Holds a grid asset together with the tile and polygon of cell (2,2), because getHeight takes
// those pointers rather than a polygon reference. The fake terrains are reached through the global
// manager.
class HeightMesh : public AssetTest
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        SetITerrainManager(&terrains);
        NavGridLayout layout;
        // The climb decides how far the query point is raised: 0.4 * 1.05 = 0.42. The expected
        // heights below rest on it.
        layout.walkableClimb = 0.4f;
        NavPolyMeshSet set = MakeNavGridSet(layout);
        set.tiles[0].flagsValue = 1; // the detail triangles are the height mesh
        asset = MakeAsset(SetBytes(set));
        ASSERT_NE(nullptr, asset->GetHeightMeshQuery());
        // This lookup does not validate the reference, so it relies on CellRef having found a
        // polygon.
        asset->GetNavMesh()->getTileAndPolyByRefUnsafe(CellRef(2, 2), &tile, &poly);
    }
    void TearDown() override
    {
        // The fake is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        SetITerrainManager(nullptr);
        AssetTest::TearDown();
    }
    // Searches around the centre of a one-unit cell. The 0.1 reach in x and z stays inside that
    // cell, so a neighbour cannot be returned; 0 means nothing was found.
    dtPolyRef CellRef(int x, int z) const
    {
        const float pos[3] = {x + 0.5f, 0.0f, z + 0.5f}, ext[3] = {0.1f, 1.0f, 0.1f};
        dtQueryFilter filter;
        dtPolyRef ref = 0;
        asset->GetNavMeshQuery()->findNearestPoly(pos, ext, &filter, &ref, nullptr);
        return ref;
    }
    Object* Terrain()
    {
        Object* terrain = Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault);
        return terrain;
    }
    // Terrain i is placed at x = i, which lets a rule tell the terrains apart by position. A null
    // entry becomes instance ID 0, a reference to nothing.
    void UseTerrains(const std::vector<Object*>& objects)
    {
        NavMesh::Heightmaps heightmaps;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            HeightmapData heightmap;
            heightmap.position = Vector3f(float(i), 0.0f, 0.0f);
            heightmap.terrainData = PPtr<Object>(objects[i] != nullptr ? objects[i]->GetInstanceID() : 0);
            heightmaps.push_back(heightmap);
        }
        asset->SetHeightmaps(heightmaps);
        asset->Create();
        // Looked up again after Create, since pointers taken earlier need not belong to the mesh
        // it has built.
        asset->GetNavMesh()->getTileAndPolyByRefUnsafe(CellRef(2, 2), &tile, &poly);
    }
    dtStatus Height(const Vector3f& pos, float* h) const
    {
        return asset->GetHeightMeshQuery()->getHeight(tile, poly, pos.GetPtr(), h);
    }

    FakeTerrainManager terrains;
    NavMesh* asset = nullptr;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
};

// For a query at height 0 the raised point is at 0.42 and this answers 0.84, exactly as far above
// it as the geometry at 0 is below. Doubling a float is exact, so the tie is too.
float TwiceTheQueryHeight(const Vector3f&, const Vector3f& position) { return 2.0f * position.y; }
// Answers 0.32 for a query at 0, which is 0.1 from the raised point against 0.42 for the geometry.
float JustBelowTheQuery(const Vector3f&, const Vector3f& position) { return position.y - 0.1f; }
float FarAbove(const Vector3f&, const Vector3f& position) { return position.y + 5.0f; }
float TerrainX(const Vector3f& terrainPosition, const Vector3f&) { return 0.4f + terrainPosition.x; }
} // namespace

TEST_F(HeightMesh, GeometryAloneGivesTheDetailHeight)
{
    // Starting from -1, a height no case expects, shows whether the call wrote a result.
    float h = -1.0f;
    EXPECT_EQ(kDtStatusSuccess, Height(Vector3f(2.5f, 0.0f, 2.5f), &h));
    EXPECT_EQ(0.0f, h);
    EXPECT_TRUE(terrains.calls.empty()) << "no terrains under the mesh";

    h = -1.0f;
    // The tile and polygon are still those of cell (2,2), while x = 5.5 lies beyond it. The status
    // is failure, yet the height is written.
    EXPECT_EQ(kDtStatusFailure, Height(Vector3f(5.5f, 0.25f, 2.5f), &h)) << "outside the polygon, no terrain";
    EXPECT_EQ(0.25f, h) << "the point's own height";

    // Through the query: closest points take the height mesh's height.
    float closest[3];
    const float above[3] = {2.5f, 0.3f, 2.5f};
    // The point starts 0.3 above the ground, so a result of 0 shows that the height was replaced
    // and not just copied.
    EXPECT_EQ(kDtStatusSuccess, asset->GetNavMeshQuery()->closestPointOnPoly(CellRef(2, 2), above, closest));
    EXPECT_EQ(0.0f, closest[1]);
}

TEST_F(HeightMesh, TheNearerHeightWinsAndTheTerrainOnATie)
{
    Object* terrain = Terrain();
    UseTerrains({terrain});
    struct Row
    {
        const char* name;
        FakeTerrainManager::HeightRule* rule;
        float expected; // for a query at height 0, raised by 0.42
    };
    const float raised = 0.4f * 1.05f;
    const Row rows[] = {{"equally far: terrain", TwiceTheQueryHeight, 2.0f * raised},
                        {"terrain nearer", JustBelowTheQuery, raised - 0.1f},
                        {"geometry nearer", FarAbove, 0.0f}};
    for (const Row& row : rows)
    {
        terrains.rule = row.rule;
        // Cleared for each row, so the count below covers a single query.
        terrains.calls.clear();
        float h = -1.0f;
        EXPECT_EQ(kDtStatusSuccess, Height(Vector3f(2.5f, 0.0f, 2.5f), &h)) << row.name;
        EXPECT_FLOAT_EQ(row.expected, h) << row.name;
        ASSERT_EQ(1u, terrains.calls.size());
        EXPECT_EQ(terrain, terrains.calls[0]) << "the loaded terrain data is handed over";
    }

    // Off the height mesh the terrain alone answers.
    terrains.rule = JustBelowTheQuery;
    // At x = 9 the point is off the polygon and there is no geometry height to compare: 1 + 0.42 -
    // 0.1 = 1.32.
    float h = -1.0f;
    EXPECT_EQ(kDtStatusSuccess, Height(Vector3f(9.0f, 1.0f, 2.5f), &h));
    EXPECT_FLOAT_EQ(1.0f + raised - 0.1f, h);
}

TEST_F(HeightMesh, AmongTerrainsTheNearestToTheRaisedPointWins)
{
    UseTerrains({Terrain(), Terrain(), Terrain()});
    terrains.rule = TerrainX; // terrain i answers 0.4 + i
    terrains.calls.clear();
    float h = -1.0f;
    // Called directly, this measures from the point as given, without raising it. The answers 0.4,
    // 1.4 and 2.4 are 1.1, 0.1 and 0.9 away from 1.5, so the middle one wins. With 0.42 added, 2.4
    // would be the nearest.
    EXPECT_TRUE(asset->GetHeightMeshQuery()->GetTerrainHeight(Vector3f(9.0f, 1.5f, 0.0f), &h));
    EXPECT_FLOAT_EQ(1.4f, h);
    EXPECT_EQ(3u, terrains.calls.size());

    SetITerrainManager(nullptr);
    EXPECT_FALSE(asset->GetHeightMeshQuery()->GetTerrainHeight(Vector3f(9.0f, 1.5f, 0.0f), &h))
        << "no terrain module";
    SetITerrainManager(&terrains);
}

TEST_F(HeightMesh, TerrainsAreLookedUpWithoutLoadingFromAnyThread)
{
    FakePersistentManager files;
    // The object exists in a file but not in memory, so resolving its ID the loading way would
    // raise readCount.
    const int unloaded = files.AddStoredObject("terrain.asset", ClassID(TerrainData));
    Object* loaded = Terrain();
    UseTerrains({nullptr, loaded});
    // UseTerrains takes objects in memory, so the stored ID is put into the empty first slot by
    // hand. The mesh must then be created again and the pointers refreshed.
    NavMesh::Heightmaps heightmaps = asset->GetHeightmaps();
    heightmaps[0].terrainData = PPtr<Object>(unloaded);
    asset->SetHeightmaps(heightmaps);
    asset->Create();
    asset->GetNavMesh()->getTileAndPolyByRefUnsafe(CellRef(2, 2), &tile, &poly);
    terrains.rule = JustBelowTheQuery;
    terrains.calls.clear();

    float h = -1.0f;
    EXPECT_EQ(kDtStatusSuccess, Height(Vector3f(9.0f, 0.0f, 2.5f), &h));
    EXPECT_EQ(0, files.readCount) << "an unloaded terrain is not read";
    EXPECT_EQ(std::vector<const Object*>({loaded}), terrains.calls) << "and counts as no terrain";

    terrains.calls.clear();
    float fromJob = -1.0f;
    dtStatus status = 0;
    std::thread job([&] { status = Height(Vector3f(9.0f, 0.0f, 2.5f), &fromJob); });
    // The fake records calls without a lock, so the results are read after the thread has
    // finished.
    job.join();
    EXPECT_EQ(kDtStatusSuccess, status);
    // Both queries take the same point and rule, so the heights must match exactly, without a
    // tolerance.
    EXPECT_EQ(h, fromJob);
    EXPECT_EQ(0, files.readCount);
    EXPECT_EQ(std::vector<const Object*>({loaded}), terrains.calls);
}
