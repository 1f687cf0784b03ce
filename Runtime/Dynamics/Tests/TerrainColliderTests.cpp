// The terrain collider over real terrain data: its height field where the
// heightmap says, tree capsules, re-creation when the heights change, and
// what it ignores of its transform.
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Support/PlayBound.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace PhysicsTest;

namespace
{
// The terrain manager's height-field calls, straight to the heightmap.
class Terrains : public ITerrainManager
{
public:
    // The manager is registered as a bare pointer to this object, so the destructor has to clear
    // it or later calls would reach a dead object.
    Terrains() { SetITerrainManager(this); }
    ~Terrains() override { SetITerrainManager(nullptr); }

    NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) override { return heightmap.GetNxHeightField(); }
    // A negative materialIndex passes the heightmap's own index through. A value from 0 up
    // replaces it, which lets a test force an index the collider must refuse.
    int Heightmap_GetMaterialIndex(Heightmap& heightmap) override { return materialIndex >= 0 ? materialIndex : heightmap.GetMaterialIndex(); }
    Vector3f Heightmap_GetSize(Heightmap& heightmap) override { return heightmap.GetSize(); }
    bool GetInterpolatedHeight(const Object*, const Vector3f&, const Vector3f&, float&) override { return false; }
    void CullAllTerrains(int) override {}
    void SetLightmapIndexOnAllTerrains(int) override {}
    void AddTerrainAndSetActive(TerrainInstance*) override {}
    void RemoveTerrain(TerrainInstance*) override {}
    TerrainInstance* GetActiveTerrain() const override { return nullptr; }
    const TerrainList& GetActiveTerrains() const override { return m_None; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    void CollectTreeRenderers(std::vector<SceneNode>&, std::vector<AABB>&) const override {}

    int materialIndex = -1;

private:
    // GetActiveTerrains returns a reference, so the empty list has to live as long as the manager.
    TerrainList m_None;
};

// Each test starts with a fresh terrain asset in data and hangs colliders on it through
// MakeCollider. Heights are checked from outside, by casting rays down with HeightBelow and
// comparing the hits with what the heightmap itself reports.
class TerrainColliders : public testing::Test
{
protected:
    void SetUp() override
    {
        StartPhysics();
        // Starting the modules installs the terrain module's manager; these
        // tests answer its height-field calls themselves.
        SetITerrainManager(&terrains);
        data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
        data->Reset();
        data->AwakeFromLoad(kDefaultAwakeFromLoad);
        Heightmap& heightmap = data->GetHeightmap();
        // 33 samples a side make 32 cells, so neighbouring samples lie 1000 / 32 = 31.25 units
        // apart. The resolution comes before the heights because the 33 x 33 block written below
        // has to fit the map.
        heightmap.SetResolution(33);
        heightmap.SetSize(Vector3f(1000.0f, 600.0f, 1000.0f));
        // A ramp along x with a ripple along z, in the heightmap's 0..1 heights.
        std::vector<float> heights(33 * 33);
        // In the array x runs fastest: sample (x, z) sits at x + z * 33. The largest value is 0.02
        // * 32 + 0.01 * 2 = 0.66, inside the 0..1 range. Sample (16, 2) gets 0.34, which is about
        // 204 units at a terrain height of 600.
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heights[size_t(x) + size_t(z) * 33] = 0.02f * float(x) + 0.01f * float(z % 3);
        heightmap.SetHeights(0, 0, 33, 33, heights.data(), false);
    }
    void TearDown() override
    {
        // The pointer is null when a test has destroyed the data itself. The terrains member
        // outlives TearDown, so the manager is still registered while the heightmap goes away.
        if (data != nullptr)
            DestroySingleObject(data);
        // The play state is global. Resetting it here also covers a test that left early through a
        // failed ASSERT.
        SetIsWorldPlaying(false);
    }

    // Gives a new collider at the position the fixture's current data, so a test can swap the data
    // member to collide another asset. The tree switch is set before the data because assigning
    // the data is what builds the shapes.
    TerrainCollider& MakeCollider(const Vector3f& position, bool trees = true)
    {
        Tovix::GameObject& go = Placed("Terrain", position);
        data->AddUser(&go);
        TerrainCollider& collider = Add<TerrainCollider>(go);
        collider.SetCreateTreeColliders(trees);
        collider.SetTerrainData(PPtr<TerrainData>(data));
        return collider;
    }
    // Casts from y = 1000 down to y = -1000 on all layers, so the terrain has to stay below 1000.
    // A miss returns NAN, which fails any EXPECT_NEAR, and leaves hitCollider untouched.
    float HeightBelow(float x, float z, Collider** hitCollider = nullptr)
    {
        RaycastHit hit;
        if (!GetPhysicsManager().Raycast(Ray(Vector3f(x, 1000.0f, z), Vector3f(0, -1, 0)), 2000.0f, hit, -1))
            return NAN;
        if (hitCollider != nullptr)
            *hitCollider = hit.collider;
        return hit.point.y;
    }
    // Sample (x, z) of the heightmap in world height.
    float Sample(int x, int z) { return float(data->GetHeightmap().GetRawHeight(x, z)) * 600.0f / 32766.0f; }

    Terrains terrains;
    // A test that destroys the data has to set this to null, or TearDown would destroy it a second
    // time.
    TerrainData* data = nullptr;
};

// Hits exactly at samples do not depend on how a cell is split into triangles, so this test checks
// only scale, axis order and offset. Sample (7, 2), for example, stands at x = 100 + 31.25 * 7 =
// 318.75 and z = 162.5, with a height of about 0.16 * 600 = 96.
TEST_F(TerrainColliders, RaysAtTheSamplesHitTheirHeightsWhereTheTerrainStands)
{
    TerrainCollider& collider = MakeCollider(Vector3f(100, 0, 100));
    ASSERT_NE(nullptr, collider.GetShape());
    // Heights are stored as integers in which 32766 stands for the full height, so one step is 600
    // / 32766, about 0.0183 units.
    EXPECT_NEAR(600.0f / 32766.0f, collider.GetShape()->getHeightScale(), 1e-9f);
    const float spacing = 1000.0f / 32.0f;
    for (int x : {1, 7, 16, 31})
        for (int z : {1, 2, 3, 30})
        {
            Collider* hit = nullptr;
            EXPECT_NEAR(Sample(x, z), HeightBelow(100.0f + spacing * float(x), 100.0f + spacing * float(z), &hit), 0.01f) << x << ", " << z;
            EXPECT_EQ(&collider, hit);
        }
    // The terrain starts at x = 100, so a ray at x = 50 has nothing below it.
    EXPECT_TRUE(std::isnan(HeightBelow(50.0f, 500.0f))) << "beside the terrain";

    // The texture coordinate of a hit is its place on the terrain.
    RaycastHit hit;
    // The terrain's corner is at 100, 100, so this ray should give (350 - 100) / 1000 = 0.25 and
    // (850 - 100) / 1000 = 0.75.
    ASSERT_TRUE(GetPhysicsManager().Raycast(Ray(Vector3f(350.0f, 1000.0f, 850.0f), Vector3f(0, -1, 0)), 2000.0f, hit, -1));
    const Vector2f uv = CalculateRaycastTexcoord(hit.collider, hit.barycentricCoordinate, hit.point, hit.faceID, 0);
    EXPECT_NEAR(0.25f, uv.x, 1e-5f);
    EXPECT_NEAR(0.75f, uv.y, 1e-5f);
    DestroyHierarchy(collider.GetGameObject());
}

// On a checkerboard the two ways of splitting a cell differ by half the step,
// so a ray inside a cell shows which diagonal the collider took: it must be
// the one the heightmap samples and draws.
TEST_F(TerrainColliders, RaysInsideCellsFollowTheHeightmapsDiagonal)
{
    std::vector<float> heights(33 * 33);
    for (int x = 0; x < 33; ++x)
        for (int z = 0; z < 33; ++z)
            heights[size_t(x) + size_t(z) * 33] = ((x + z) & 1) != 0 ? 0.05f : 0.0f;
    Heightmap& heightmap = data->GetHeightmap();
    // This replaces the ramp from SetUp before any collider exists, so the shape is built from the
    // checkerboard at once.
    heightmap.SetHeights(0, 0, 33, 33, heights.data(), false);
    TerrainCollider& collider = MakeCollider(Vector3f(0, 0, 0));
    ASSERT_NE(nullptr, collider.GetShape());
    // Fractions on both sides of the diagonal, in cells of both parities.
    const float fractions[][2] = {{0.2f, 0.7f}, {0.7f, 0.2f}, {0.4f, 0.45f}, {0.9f, 0.1f}};
    // The sum of cellX and cellZ is even in some cells and odd in others, so both the low and the
    // high corner get to be the cell's first one.
    for (int cellX : {3, 4, 17})
        for (int cellZ : {5, 20})
            for (const auto& f : fractions)
            {
                // u and v run from 0 to 1 over the 32 cells, as the heightmap's sampling wants
                // them, and the ray needs world units. Cell 3 with fraction 0.2 gives u = 3.2 / 32
                // = 0.1 and a ray at x = 100.
                const float u = (float(cellX) + f[0]) / 32.0f, v = (float(cellZ) + f[1]) / 32.0f;
                // The high corners are 0.05 * 600 = 30 units up. In cell (3, 5) at fractions 0.4,
                // 0.45 one split gives 30 * 0.05 = 1.5 and the other 30 * 0.85 = 25.5, so the
                // wrong diagonal is far outside the tolerance.
                EXPECT_NEAR(heightmap.GetInterpolatedHeight(u, v), HeightBelow(u * 1000.0f, v * 1000.0f), 0.001f)
                    << "cell " << cellX << ", " << cellZ << " at " << f[0] << ", " << f[1];
            }
    DestroyHierarchy(collider.GetGameObject());
}

// The same world point is probed after each change, with no physics step in between, so a new pose
// has to show in the very next ray.
TEST_F(TerrainColliders, MovingMovesTheFieldAndScaleOrRotationChangeNothing)
{
    TerrainCollider& collider = MakeCollider(Vector3f(0, 0, 0));
    Transform& t = collider.GetGameObject().GetTransform();
    const float spacing = 1000.0f / 32.0f;
    // Sample (10, 4) is 0.2 + 0.01 = 0.21 of the full height, so about 126 units here and 176
    // after the move up by 50.
    const float before = HeightBelow(spacing * 10.0f, spacing * 4.0f);
    t.SetLocalScale(Vector3f(3, 3, 3));
    t.SetLocalEulerAngles(Vector3f(0, 45, 0));
    // If the scale or the rotation took effect, this ray would meet another part of the ramp and
    // return another height.
    EXPECT_NEAR(before, HeightBelow(spacing * 10.0f, spacing * 4.0f), 1e-3f);
    t.SetPosition(Vector3f(0, 50, 0));
    EXPECT_NEAR(before + 50.0f, HeightBelow(spacing * 10.0f, spacing * 4.0f), 1e-3f);
    DestroyHierarchy(collider.GetGameObject());
}

// Two colliders share one heightmap. Each change to it has to reach the shapes without the test
// calling Create.
TEST_F(TerrainColliders, HeightChangesRecreateEveryColliderOfTheHeightmap)
{
    TerrainCollider& a = MakeCollider(Vector3f(0, 0, 0));
    // At x = 2000 the second terrain lies clear of the first, which ends at 1000, so each ray can
    // meet only one of them.
    TerrainCollider& b = MakeCollider(Vector3f(2000, 0, 0));
    const std::vector<float> raised(4, 0.5f);
    // Raising samples 10 and 11 on both axes makes cell (10, 10) flat at 0.5 * 600 = 300. The rays
    // at 10.5 hit its middle, where the choice of diagonal does not matter.
    data->GetHeightmap().SetHeights(10, 10, 2, 2, raised.data(), false);
    const float spacing = 1000.0f / 32.0f;
    EXPECT_NEAR(300.0f, HeightBelow(spacing * 10.5f, spacing * 10.5f), 0.05f);
    EXPECT_NEAR(300.0f, HeightBelow(2000.0f + spacing * 10.5f, spacing * 10.5f), 0.05f);
    // Re-creation must leave each collider linked in the heightmap's list exactly once: a lost or
    // a doubled entry changes the count.
    EXPECT_EQ(2, [&] {
        int n = 0;
        List<TerrainCollider>& colliders = data->GetHeightmap().GetColliders();
        for (ListNode<TerrainCollider>* node = colliders.front(); node != colliders.end(); node = node->GetNext())
            ++n;
        return n;
    }());

    // A new size keeps the stored samples and only changes their scale: the raised cell is now 0.5
    // * 100 = 50 high, and its middle moves to 500 / 32 * 10.5, about 164.
    data->GetHeightmap().SetSize(Vector3f(500.0f, 100.0f, 500.0f));
    EXPECT_NEAR(50.0f, HeightBelow(500.0f / 32.0f * 10.5f, 500.0f / 32.0f * 10.5f), 0.05f);
    DestroyHierarchy(a.GetGameObject());
    DestroyHierarchy(b.GetGameObject());
}

// Checks both sides of the limit: 128 gives no shape and a logged error, while 127, the largest
// value that fits in seven bits, gives a shape whose high index bits are 0.
TEST_F(TerrainColliders, AMaterialIndexOf128IsRefused)
{
    terrains.materialIndex = 128;
    // The capture has to begin before MakeCollider, since the shape is refused and the error
    // logged in there.
    LogCapture log;
    TerrainCollider& collider = MakeCollider(Vector3f(0, 0, 0));
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_NE(std::string::npos, log.Stop().find("illegal parameters"));
    terrains.materialIndex = 127;
    collider.ReCreate();
    collider.Create(nullptr);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(0, collider.GetShape()->getMaterialIndexHighBits());
    DestroyHierarchy(collider.GetGameObject());
}

// Follows one capsule prefab through an instance's position and scales into the shape the kit
// gets. The box prefab shows that a prototype without a capsule is passed over.
TEST_F(TerrainColliders, TreesWithCapsulePrefabsStandWhereTheirInstancesAre)
{
    SetIsWorldPlaying(true);
    Tovix::GameObject& tree = Placed("Tree", Vector3f(0, -500, 0));
    tree.SetLayer(5);
    CapsuleCollider& capsule = Add<CapsuleCollider>(tree);
    capsule.SetCenter(Vector3f(0, 1, 0));
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    Tovix::GameObject& bush = Placed("Bush", Vector3f(0, -600, 0));
    Add<BoxCollider>(bush);
    std::vector<TreePrototype> prototypes(2);
    prototypes[0].prefab = PPtr<Tovix::GameObject>(&tree);
    prototypes[1].prefab = PPtr<Tovix::GameObject>(&bush);
    data->GetTreeDatabase().GetTreePrototypes() = prototypes;
    TreeInstance standing;
    // Instance positions are fractions of the terrain size, so this one stands at 500, 0, 250
    // relative to the terrain's corner.
    standing.position = Vector3f(0.5f, 0.0f, 0.25f);
    standing.widthScale = 1.0f;
    standing.heightScale = 2.0f;
    standing.index = 0;
    // The copy differs only in its prototype, so the prefab is the only reason why it yields no
    // shape.
    TreeInstance boxed = standing;
    boxed.index = 1;
    data->GetTreeDatabase().GetInstances() = {standing, boxed};

    TerrainCollider& collider = MakeCollider(Vector3f(100, 0, 100));
    ASSERT_EQ(1u, collider.GetTreeShapes().size()) << "the box prefab gives no tree";
    const NxShape& trunk = *collider.GetTreeShapes()[0];
    const NxPose pose = trunk.getGlobalPose();
    // 100 + 0.5 * 1000 = 600 along x and 100 + 0.25 * 1000 = 350 along z. The y of 2 is the
    // capsule centre 1 times the height scale 2: the instance's own y of 0 counts, not the height
    // of the ramp at that place.
    EXPECT_NEAR(600.0f, pose.p.x, 1e-3f);
    EXPECT_NEAR(2.0f, pose.p.y, 1e-3f);
    EXPECT_NEAR(350.0f, pose.p.z, 1e-3f);
    EXPECT_NEAR(0.5f, trunk.getRadius(), 1e-6f);
    // The prefab's height of 3 is doubled to 6. The kit's capsule height leaves out the two end
    // caps, so twice the radius of 0.5 is taken off and 5 remains.
    EXPECT_NEAR(6.0f - 1.0f, trunk.getHeight(), 1e-5f);
    // The group is the prefab's layer, while userData names the terrain collider, so a hit on a
    // trunk is reported as a hit on the terrain.
    EXPECT_EQ(5, trunk.getGroup());
    EXPECT_EQ(&collider, trunk.userData);

    // Trees added later wait for the next creation; without tree colliders there are none.
    data->GetTreeDatabase().GetInstances().push_back(standing);
    EXPECT_EQ(1u, collider.GetTreeShapes().size());
    // By now two instances use the capsule prefab, so the empty list comes from the switch and not
    // from a lack of trees.
    collider.SetCreateTreeColliders(false);
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    DestroyHierarchy(collider.GetGameObject());
    DestroyHierarchy(tree);
    DestroyHierarchy(bush);
}

// Covers the collider's two states without a shape: its data was destroyed under it, or it is
// disabled. In the second case the assigned data is remembered, and enabling the collider is
// enough to build the shape.
TEST_F(TerrainColliders, DestroyedTerrainDataTakesTheShapesAndADisabledColliderOnlyStoresIt)
{
    TerrainCollider& collider = MakeCollider(Vector3f(0, 0, 0));
    ASSERT_NE(nullptr, collider.GetShape());
    DestroySingleObject(data);
    data = nullptr;
    EXPECT_EQ(nullptr, collider.GetShape());

    TerrainData* other = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
    other->Reset();
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    collider.SetEnabled(false);
    collider.SetTerrainData(PPtr<TerrainData>(other));
    EXPECT_EQ(nullptr, collider.GetShape());
    collider.SetEnabled(true);
    EXPECT_NE(nullptr, collider.GetShape());
    DestroyHierarchy(collider.GetGameObject());
    DestroySingleObject(other);
}

// Mutated stored forms of the asset: whatever loads is sampled (heights,
// normals, steepness, patch vertices, detail layers) and collided (rays onto
// its field and trees), each case within its bound.
TEST_F(TerrainColliders, MutatedTerrainDataIsSampledAndCollided)
{
    Tovix::GameObject& tree = Placed("Tree", Vector3f(0, -500, 0));
    CapsuleCollider& capsule = Add<CapsuleCollider>(tree);
    capsule.SetHeight(3.0f);
    std::vector<TreePrototype> prototypes(1);
    prototypes[0].prefab = PPtr<Tovix::GameObject>(&tree);
    data->GetTreeDatabase().GetTreePrototypes() = prototypes;
    TreeInstance standing;
    standing.position = Vector3f(0.5f, 0.0f, 0.25f);
    standing.widthScale = standing.heightScale = 1.0f;
    data->GetTreeDatabase().GetInstances() = {standing, standing};
    // Trees and a detail layer are filled in so that the stored form has bytes for them too. With
    // an empty asset the mutations could hardly touch those parts.
    DetailDatabase& details = data->GetDetailDatabase();
    details.SetDetailResolution(32, 8);
    details.SetDetailPrototypes(std::vector<DetailPrototype>(1));
    std::vector<int> counts(32 * 32, 3);
    details.SetLayer(0, 0, 32, 32, 0, counts.data());
    const Bytes seed = WriteStored(*data);

    std::mt19937 random(MutationSeed(3201));
    int collided = 0;
    for (int round = 0, rounds = MutationCases(300); round < rounds; ++round)
    {
        // Round 0 reads the unchanged bytes, which shows that the seed itself loads and collides
        // before any mutant is tried.
        const Bytes bytes = round == 0 ? seed : MutateStoredBytes(seed, random);
        // The bound is opened before loading and checked after the mutant is destroyed, so it
        // covers the whole round.
        PlayBound bound(3.0, 64 << 20);
        LogCapture log;
        TerrainData* read = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
        read->Reset();
        ReadStored<false>(*read, bytes);
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        Heightmap& map = read->GetHeightmap();
        // The steps of 0.125 are exact in binary, so the loop takes 13 values from -0.25 to 1.25
        // on each axis. Those below 0 and above 1 sample beyond the edges.
        for (float u = -0.25f; u <= 1.25f; u += 0.125f)
            for (float v = -0.25f; v <= 1.25f; v += 0.125f)
            {
                map.GetInterpolatedHeight(u, v);
                map.GetInterpolatedNormal(u, v);
                map.GetSteepness(u, v);
            }
        std::vector<Vector3f> positions(Heightmap::kPatchVertices * Heightmap::kPatchVertices), normals(positions.size());
        std::vector<float> uvs(positions.size() * 2);
        // Each level halves the number of patches per side, down to a single one at the last
        // level. With two levels that is 16 + 4 + 1 = 21 patches, all written into the same
        // buffers.
        for (int level = 0; level <= map.GetLevels(); ++level)
            for (int x = 0; x < (1 << (map.GetLevels() - level)); ++x)
                for (int z = 0; z < (1 << (map.GetLevels() - level)); ++z)
                    map.FillPatchVertices(x, z, level, nullptr, positions.data(), sizeof(Vector3f), normals.data(),
                                          sizeof(Vector3f), uvs.data(), 2 * sizeof(float));
        DetailDatabase& readDetails = read->GetDetailDatabase();
        // A mutated resolution may be huge, so the part read is capped at 256 a side. The extra
        // element keeps the layer buffer non-empty when the resolution is 0.
        const int resolution = std::min(readDetails.GetResolution(), 256);
        std::vector<int> layer(size_t(resolution) * size_t(resolution) + 1);
        int layers[256];
        readDetails.GetSupportedLayers(0, 0, resolution, resolution, layers);
        readDetails.GetLayer(0, 0, resolution, resolution, 0, layer.data());

        // MakeCollider takes its asset from the data member, so the mutant is swapped in for it.
        // The swap exchanges only the pointers, and map still refers to the mutant's heightmap.
        std::swap(data, read);
        TerrainCollider& collider = MakeCollider(Vector3f(0, 0, 0));
        // A mutant may be refused a shape. That is no failure here, only the total is checked
        // after the loop.
        collided += collider.GetShape() != nullptr ? 1 : 0;
        const Vector3f size = map.GetSize();
        // The heights are ignored, because a mutant has no expected ones. The rays only have to
        // come back within the bound.
        for (float u : {0.1f, 0.5f, 0.9f})
            for (float v : {0.1f, 0.5f, 0.9f})
                HeightBelow(size.x * u, size.z * v);
        DestroyHierarchy(collider.GetGameObject());
        // Swapping back makes read the mutant again for the next line, and keeps the fixture's own
        // asset for TearDown.
        std::swap(data, read);
        DestroySingleObject(read);
        log.Stop();
        EXPECT_TRUE(bound.Check()) << "round " << round;
    }
    // The unchanged seed accounts for one of these, so more than one means that at least one
    // mutant collided as well.
    EXPECT_GT(collided, 1) << "the seed and some mutants collide";
    DestroyHierarchy(tree);
}
} // namespace

// Row and column scales are the distances between samples, 1e12 / 32 before limiting, and both end
// at the limit with their sign kept. The height is limited as a whole and then divided by 32766.
TEST_F(TerrainColliders, AHugeTerrainSizeReachesTheKitWithinTheColliderLimit)
{
    data->GetHeightmap().SetSize(Vector3f(1e12f, 1e12f, -1e12f));
    TerrainCollider& collider = MakeCollider(Vector3f(0, 0, 0));
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(kMaxColliderExtent, collider.GetShape()->getRowScale());
    EXPECT_EQ(-kMaxColliderExtent, collider.GetShape()->getColumnScale());
    EXPECT_FLOAT_EQ(kMaxColliderExtent / 32766.0f, collider.GetShape()->getHeightScale());
    // A step and a ray over it run.
    GetPhysicsManager().FixedUpdate();
    // The negative z size lays the terrain out towards negative z, hence the ray at z = -10. Its
    // result does not matter, it only has to return.
    HeightBelow(10.0f, -10.0f);
}
