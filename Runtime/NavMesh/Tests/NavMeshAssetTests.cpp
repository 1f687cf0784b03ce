// The NavMesh asset: its run-time objects and what it answers: polygon paths
// and their verdicts, corners, raycasts, sampling, edges, triangulation, and
// the absence of a mesh after bad data.
#include "External/Recast/Detour/DetourNode.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/Tests/NavMeshTestSupport.h"

#include <cstring>
#include <limits>

using namespace NavMeshTest;

namespace
{
// Turns small grid layouts into serialized tile sets, gives them to an asset and compares its
// answers with positions and counts that follow from the grid. WithoutEntry and the bad-data rows
// edit the bytes directly, so they depend on the set's form: a 40-byte header, then entries of
// reference, size and tile data. Many tests share the two points below, which lie on opposite
// sides of a wall that a straight line hits. Two things live outside the asset: the layer costs,
// and the cleanup hook, which its test takes out again at the end.
const Vector3f kStart(1.5f, 0.0f, 1.5f);
const Vector3f kEnd(12.5f, 0.0f, 1.5f);
// Lower bound for the way from kStart to kEnd. It is well above the straight 11 metres between
// them because the wall forces a detour.
const float kGeodesic = 15.8843f;

// Cells x >= 5, z >= 5 of one tile walled off by blocked cells at x = 4 or z = 4.
NavGridLayout PocketLayout()
{
    // Both conditions cover cell (4, 4), so the two walls meet without a gap and the nine cells
    // behind them are cut off. The walls' outer faces lie at x = 4 and z = 4, where a partial path
    // has to stop.
    NavGridLayout layout;
    layout.blocked = [](int gx, int gz) { return (gx == 4 && gz >= 4) || (gz == 4 && gx >= 4); };
    return layout;
}

// One row of cells, tiles x 8 long.
NavGridLayout CorridorLayout(int tiles)
{
    NavGridLayout layout;
    layout.tilesX = tiles;
    layout.maxPolys = 64;
    // With only row 0 open the cells form a single file, so polygon i of a path that starts in
    // cell 0 is the cell at x = i.
    layout.blocked = [](int, int gz) { return gz != 0; };
    return layout;
}

// Global because the hook is a plain function and carries no state of its own. The pointers are
// only compared, never followed, since a recorded mesh may be gone by the time the list is read.
std::vector<const dtNavMesh*> gCleanedMeshes;
void RecordCleanup(const dtNavMesh* mesh) { gCleanedMeshes.push_back(mesh); }

// The set's bytes with tile entry `skip` emptied (reference 0, no data).
Bytes WithoutEntry(const Bytes& set, int skip)
{
    // The count at byte 8 is kept, so the result still announces as many entries as before. An
    // emptied entry is eight zero bytes whose size reads as 0, which lets a second call walk the
    // result and empty another one.
    const int headerSize = 40;
    int count;
    std::memcpy(&count, &set[8], 4);
    Bytes out(set.begin(), set.begin() + headerSize);
    size_t offset = headerSize;
    for (int i = 0; i < count; ++i)
    {
        int size;
        std::memcpy(&size, &set[offset + 4], 4);
        if (i == skip)
            out.insert(out.end(), 8, 0);
        else
            out.insert(out.end(), set.begin() + std::ptrdiff_t(offset), set.begin() + std::ptrdiff_t(offset + 8 + size_t(size)));
        // Steps through the input, so the original size counts even for the entry that was emptied
        // in the output.
        offset += 8 + size_t(size);
    }
    return out;
}
} // namespace

class Asset : public AssetTest
{
};

TEST_F(Asset, RegistersAsANamedObject)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(194);
    ASSERT_NE(nullptr, rtti);
    EXPECT_EQ("NavMesh", rtti->className);
    EXPECT_EQ(130, rtti->base->classID);
    EXPECT_FALSE(rtti->isAbstract);
    NavMesh* asset = MakeAsset();
    EXPECT_EQ(194, asset->GetClassID());
    EXPECT_EQ(nullptr, asset->GetNavMesh()) << "no data, no mesh";
}

TEST_F(Asset, CreatesTheMeshTheQueryAndTheHeightQueryWhenNeeded)
{
    NavGridLayout layout = TwoTileGridLayout();
    layout.walkableRadius = 0.3f;
    layout.walkableHeight = 1.8f;
    layout.walkableClimb = 0.4f;
    NavMesh* asset = MakeAsset(LayoutBytes(layout));
    ASSERT_NE(nullptr, asset->GetNavMesh());
    ASSERT_NE(nullptr, asset->GetNavMeshQuery());
    EXPECT_EQ(2048, asset->GetNavMeshQuery()->getNodePool()->getMaxNodes());
    // The extents come from the layout's agent size: the radius 0.3 on x and z, the height 1.8 on
    // y.
    EXPECT_EQ(Vector3f(0.3f, 1.8f, 0.3f), asset->GetQueryExtents());
    EXPECT_EQ(nullptr, asset->GetHeightMeshQuery()) << "no fan flag, no terrains";
    EXPECT_EQ(nullptr, asset->GetNavMeshQuery()->getHeightQuery());

    // One default entry without terrain data already counts as having terrains. Create then runs
    // on an asset that holds a mesh already, and both queries are looked up afresh afterwards.
    NavMesh::Heightmaps heightmaps(1);
    asset->SetHeightmaps(heightmaps);
    asset->Create();
    ASSERT_NE(nullptr, asset->GetHeightMeshQuery()) << "terrains need one without the fan flag";
    EXPECT_EQ(asset->GetHeightMeshQuery(), asset->GetNavMeshQuery()->getHeightQuery());
    EXPECT_FLOAT_EQ(0.42f, asset->GetHeightMeshQuery()->GetHeightOffset());

    NavPolyMeshSet fan = MakeNavGridSet(layout);
    // Both tiles get the flag, so the sparse asset further down still holds a flagged tile after
    // entry 0 is emptied.
    for (NavPolyMeshTile& tile : fan.tiles)
        tile.flagsValue = 1;
    NavMesh* fanAsset = MakeAsset(SetBytes(fan));
    EXPECT_NE(nullptr, fanAsset->GetHeightMeshQuery()) << "the fan flag alone";

    // Slot 0 empty: extents fall back to 1, and no height query is made.
    NavMesh* sparse = MakeAsset(WithoutEntry(SetBytes(fan), 0));
    // The tile that is left carries both the fan flag and the agent size. That neither has an
    // effect shows that they are taken from slot 0 and not from the first loaded tile.
    ASSERT_NE(nullptr, sparse->GetNavMesh());
    EXPECT_EQ(1, sparse->GetNavMesh()->getLoadedTileCount());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), sparse->GetQueryExtents());
    EXPECT_EQ(nullptr, sparse->GetHeightMeshQuery());
}

TEST_F(Asset, BadDataLeavesAnAssetWithoutAMesh)
{
    struct Row
    {
        const char* name;
        Bytes bytes;
        // False for sets that are well formed but hold no tile: these must leave the log
        // completely empty.
        bool logs;
        const char* detail = "";
    };
    // The last tile's data now ends before the size its entry states, while the header and the
    // first entry stay intact.
    Bytes damaged = LayoutBytes(TwoTileGridLayout());
    damaged.resize(damaged.size() - 100);
    // The inner call leaves entry 0 as eight zero bytes, which the outer call copies as an entry
    // without data. The result is 40 + 2 x 8 = 56 bytes with a count of 2.
    Bytes emptyEntries = WithoutEntry(WithoutEntry(LayoutBytes(TwoTileGridLayout()), 0), 1);
    // Only the header is kept. Its count still says 2, so it is cleared as well; otherwise the row
    // would test a truncated set instead of an empty one.
    Bytes zeroTiles(emptyEntries.begin(), emptyEntries.begin() + 40);
    std::memset(&zeroTiles[8], 0, 4);
    // Tile 1 moved to the far edge of the int range: its neighbour cells would overflow.
    Bytes farTile = LayoutBytes(TwoTileGridLayout());
    int tile0Size;
    std::memcpy(&tile0Size, &farTile[40 + 4], 4);
    const int farX = 0x7fffffff;
    // The offset adds up the set header (40), entry 0's reference and size (8) and its data, entry
    // 1's reference and size (8), then 8 bytes into the tile's own header, where its x cell is
    // stored.
    std::memcpy(&farTile[40 + 8 + size_t(tile0Size) + 8 + 8], &farX, 4);
    // Entry 1 holds tile 0 again, saved for slot 1: its cell is taken.
    const Bytes baked = LayoutBytes(TwoTileGridLayout());
    Bytes cellTwice(baked.begin(), baked.begin() + 48 + tile0Size);
    // Appends bytes 40 up to 48 + tile0Size, which is entry 0 as a whole with reference, size and
    // data. The header's count of 2 is right again.
    cellTwice.insert(cellTwice.end(), baked.begin() + 40, baked.begin() + 48 + tile0Size);
    const int slot1 = 320;
    // Only the reference of the copy changes; the tile header inside still names tile 0's cell.
    // The refusal therefore comes from the cell and not from the slot.
    std::memcpy(&cellTwice[48 + size_t(tile0Size)], &slot1, 4);
    const Row rows[] = {{"hostile bytes", Bytes(64, 0xab), true, "Creating NavMesh failed (status: wrong magic)"},
                        {"truncated", damaged, true, "Creating NavMesh failed (status: invalid parameter)"},
                        {"empty entries", emptyEntries, false},
                        {"zero tiles", zeroTiles, false},
                        {"a tile outside the grid", farTile, true,
                         "tile 1 at (2147483647, 0): its grid position lies outside -16777216 .. 16777216 (status: "
                         "invalid parameter)"},
                        {"one cell twice", cellTwice, true, "Creating NavMesh failed (status: already occupied)"}};
    for (const Row& row : rows)
    {
        // The capture covers nothing but the making of this row's asset, so messages of other rows
        // cannot satisfy or break the checks.
        LogCapture log;
        NavMesh* asset = MakeAsset(row.bytes);
        const std::string text = log.Stop();
        EXPECT_EQ(row.logs, text.find("Creating NavMesh failed") != std::string::npos) << row.name << ": " << text;
        EXPECT_NE(std::string::npos, text.find(row.detail)) << row.name << ": " << text;
        if (!row.logs)
        {
            EXPECT_EQ("", text) << row.name;
        }
        EXPECT_EQ(nullptr, asset->GetNavMesh()) << row.name;
        EXPECT_EQ(nullptr, asset->GetNavMeshQuery()) << row.name;

        dtQueryFilter filter;
        NavMeshPath path;
        // A marker: a failed search must not write to the path. The corner call below then
        // receives a path that claims seven polygons and must still answer 0.
        path.m_PolygonCount = 7;
        EXPECT_EQ(0, asset->CalculatePolygonPath(&path, kStart, kEnd, filter));
        EXPECT_EQ(7, path.m_PolygonCount) << "untouched";
        Vector3f corners[4];
        EXPECT_EQ(0, asset->CalculatePathCorners(corners, 4, path));
        NavMeshHit hit;
        EXPECT_FALSE(asset->Raycast(&hit, kStart, kEnd, filter));
        EXPECT_EQ(Vector3f::infinityVec, hit.position);
        EXPECT_FALSE(asset->SamplePosition(&hit, kStart, filter, 1.0f));
        EXPECT_FALSE(asset->DistanceToEdge(&hit, kStart, filter));
        EXPECT_EQ(std::numeric_limits<float>::infinity(), hit.distance);
        std::uint32_t ref = 5;
        Vector3f mapped;
        EXPECT_FALSE(asset->MapPosition(&ref, &mapped, kStart, Vector3f(1, 1, 1), filter));
        NavMesh::Triangulation triangulation;
        asset->Triangulate(triangulation);
        EXPECT_TRUE(triangulation.vertices.empty());
    }
}

TEST_F(Asset, CleanupTellsTheManagerFirst)
{
    gCleanedMeshes.clear();
    SetCleanupMeshDependenciesHook(&RecordCleanup);
    NavMesh* asset = MakeAsset(LayoutBytes(TwoTileGridLayout()));
    // Fetched before Cleanup, because afterwards the asset returns null and there would be nothing
    // to compare the record with.
    const dtNavMesh* mesh = asset->GetNavMesh();
    ASSERT_NE(nullptr, mesh);
    asset->Cleanup();
    ASSERT_FALSE(gCleanedMeshes.empty());
    // The hook is already installed while the asset is made, so earlier entries are allowed; only
    // the last one must be this mesh.
    EXPECT_EQ(mesh, gCleanedMeshes.back());
    EXPECT_EQ(nullptr, asset->GetNavMesh());
    // The hook is global and would otherwise go on recording the cleanups of later tests.
    SetCleanupMeshDependenciesHook(nullptr);
}

TEST_F(Asset, PathsThroughTheGapAreCompleteWithTheirCorners)
{
    NavMesh* asset = MakeAsset(LayoutBytes(TwoTileGridLayout()));
    dtQueryFilter filter;
    NavMeshPath path;
    // Raised 0.4 above the surface but within the query extents, so the path's source must come
    // out as the point on the mesh and not as the point asked for.
    const Vector3f above(1.5f, 0.4f, 1.5f);
    const int count = asset->CalculatePolygonPath(&path, above, kEnd, filter);
    ASSERT_GT(count, 1);
    EXPECT_EQ(kPathComplete, path.m_Status);
    EXPECT_EQ(count, path.m_PolygonCount);
    // The stamp ties the path to the state of the mesh it was computed on.
    EXPECT_EQ(asset->GetNavMesh()->getChangeCounter(), path.m_TimeStamp);
    EXPECT_EQ(kStart, path.m_SourcePosition) << "snapped onto the mesh";
    EXPECT_EQ(kEnd, path.m_TargetPosition);

    std::vector<Vector3f> corners(16);
    const int n = asset->CalculatePathCorners(corners.data(), 16, path);
    ASSERT_GE(n, 3);
    corners.resize(size_t(n));
    EXPECT_EQ(kStart, corners.front());
    EXPECT_EQ(kEnd, corners.back());
    // No way on the mesh is shorter than the geodesic; the 1e-3 allows for rounding. The upper
    // bound, 1.15 x 15.8843 = 18.27, leaves room because the search picks polygons first and pulls
    // the line straight only within those.
    EXPECT_GE(PathLength(corners), kGeodesic - 1e-3f);
    EXPECT_LE(PathLength(corners), 1.15f * kGeodesic);
    // At least three corners were found above, so two places cannot hold them, and the call
    // answers 0 instead of a shortened list.
    EXPECT_EQ(0, asset->CalculatePathCorners(corners.data(), 2, path)) << "cut corners are no answer";

    // Ends off the mesh but within the query extents are snapped.
    const Vector3f beside(16.3f, 0.0f, 1.5f);
    EXPECT_GT(asset->CalculatePolygonPath(&path, kStart, beside, filter), 0);
    EXPECT_EQ(kPathComplete, path.m_Status);
    // Two tiles of eight one-metre cells end at x = 16, so the target 0.3 beyond is moved back to
    // that edge.
    EXPECT_EQ(Vector3f(16.0f, 0.0f, 1.5f), path.m_TargetPosition);

    // No polygon near the target, or a non-finite end: 0, the path as it was.
    const NavMeshPath before = path;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vector3f& target : {Vector3f(30.0f, 0.0f, 1.5f), Vector3f(nan, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, -Vector3f::infinity)})
    {
        EXPECT_EQ(0, asset->CalculatePolygonPath(&path, kStart, target, filter));
        EXPECT_EQ(before.m_PolygonCount, path.m_PolygonCount);
        EXPECT_EQ(before.m_TargetPosition, path.m_TargetPosition);
        // Compares the whole array, including the places beyond the polygon count, so a failed
        // search may not even use them as scratch space.
        EXPECT_EQ(0, std::memcmp(before.m_Polygons, path.m_Polygons, sizeof(path.m_Polygons)));
    }
    EXPECT_EQ(0, asset->CalculatePolygonPath(&path, Vector3f(nan, 0, 0), kEnd, filter));
}

TEST_F(Asset, AnUnreachableTargetGivesAPartialPathEndingOnTheLastPolygon)
{
    NavMesh* asset = MakeAsset(LayoutBytes(PocketLayout()));
    dtQueryFilter filter;
    NavMeshPath path;
    // Inside the pocket, which no polygon outside it connects to.
    const Vector3f target(6.5f, 0.0f, 6.5f);
    const int count = asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0.0f, 0.5f), target, filter);
    ASSERT_GT(count, 0);
    EXPECT_EQ(kPathPartial, path.m_Status);
    float onLast[3];
    // Works out the expected end independently: the point of the last polygon that lies closest to
    // the requested target.
    ASSERT_EQ(kDtStatusSuccess, asset->GetNavMeshQuery()->closestPointOnPoly(path.m_Polygons[count - 1], target.GetPtr(), onLast));
    EXPECT_EQ(Vector3f(onLast), path.m_TargetPosition);
    // Layout, start and target are symmetric in x and z, so the path may end at either wall; both
    // outcomes are accepted.
    EXPECT_TRUE(path.m_TargetPosition.x == 4.0f || path.m_TargetPosition.z == 4.0f);

    std::vector<Vector3f> corners(16);
    const int n = asset->CalculatePathCorners(corners.data(), 16, path);
    ASSERT_GE(n, 2);
    EXPECT_EQ(path.m_TargetPosition, corners[size_t(n) - 1]);
}

TEST_F(Asset, APathCutAtTheCapacityIsPartial)
{
    // 320 cells in a row: the whole way needs more than the 256 polygons of a path.
    NavMesh* asset = MakeAsset(LayoutBytes(CorridorLayout(40)));
    dtQueryFilter filter;
    NavMeshPath path;
    const int count = asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0, 0.5f), Vector3f(319.5f, 0, 0.5f), filter);
    // The path holds cells 0 to 255. The last one ends at x = 256, which is where the target at x
    // = 319.5 is pulled back to.
    EXPECT_EQ(256, count);
    EXPECT_EQ(kPathPartial, path.m_Status) << "the last polygon is not the target's";
    EXPECT_EQ(Vector3f(256.0f, 0.0f, 0.5f), path.m_TargetPosition) << "moved onto the last polygon";
    std::vector<Vector3f> corners(8);
    const int n = asset->CalculatePathCorners(corners.data(), 8, path);
    // A straight corridor has no turns, so only the two ends are left. With an unmoved target the
    // second corner would lie at x = 319.5, far past the path's last polygon.
    ASSERT_EQ(2, n);
    EXPECT_EQ(Vector3f(256.0f, 0.0f, 0.5f), corners[1]) << "the last leg stays on the mesh";

    // Exactly 256 polygons reaching the target: whole.
    EXPECT_EQ(256, asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0, 0.5f), Vector3f(255.5f, 0, 0.5f), filter));
    // The polygon count is 256 as in the cut path above, so a full array alone does not make a
    // path partial; what counts is whether the last polygon is the target's.
    EXPECT_EQ(kPathComplete, path.m_Status);
    EXPECT_EQ(Vector3f(255.5f, 0.0f, 0.5f), path.m_TargetPosition);
}

TEST_F(Asset, LayerCostsReplaceTheFiltersCosts)
{
    // A straight row of area 3 cells between start and end, open ground round it.
    NavGridLayout layout;
    // The start cell (0, 3) and the end cell (7, 3) keep area 0, so a way that avoids area 3
    // entirely exists.
    layout.area = [](int gx, int gz) { return std::uint8_t(gz == 3 && gx >= 1 && gx <= 6 ? 3 : 0); };
    NavMesh* asset = MakeAsset(LayoutBytes(layout));
    dtQueryFilter filter;
    filter.areaCosts[3] = 100.0f; // the caller's cost is not used
    NavMeshPath path;
    const Vector3f from(0.5f, 0, 3.5f), to(7.5f, 0, 3.5f);
    ASSERT_GT(asset->CalculatePolygonPath(&path, from, to, filter), 0);
    EXPECT_EQ(8, path.m_PolygonCount) << "straight along the row at the layer's cost 1";

    // Neither the mesh nor the filter is made anew, so the layer's cost has to be looked up at the
    // time of the search.
    layers->SetLayerCost(3, 100.0f);
    ASSERT_GT(asset->CalculatePolygonPath(&path, from, to, filter), 0);
    EXPECT_GT(path.m_PolygonCount, 8) << "round the expensive row";
    for (int i = 0; i < path.m_PolygonCount; ++i)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // The unchecked look-up needs valid references; these come straight from a search on the
        // same, unchanged mesh.
        asset->GetNavMesh()->getTileAndPolyByRefUnsafe(path.m_Polygons[i], &tile, &poly);
        // A longer path could still cross the expensive row, so the areas are checked one by one.
        EXPECT_NE(3, poly->getArea());
    }
}

TEST_F(Asset, RaycastsReportWallsAndReachedTargets)
{
    NavMesh* asset = MakeAsset(LayoutBytes(TwoTileGridLayout()));
    dtQueryFilter filter;
    NavMeshHit hit;
    const Vector3f raised(1.5f, 0.3f, 1.5f);
    EXPECT_TRUE(asset->Raycast(&hit, raised, kEnd, filter));
    EXPECT_EQ(1, hit.hit);
    // The wall begins at x = 6, which is 4.5 metres along x from the start.
    EXPECT_NEAR(6.0f, hit.position.x, 1e-5f);
    EXPECT_EQ(0.0f, hit.position.y);
    EXPECT_EQ(1.5f, hit.position.z);
    EXPECT_EQ(Vector3f(-1.0f, 0.0f, 0.0f), hit.normal);
    // The start was raised by 0.3, and that height counts: sqrt(20.25 + 0.09) = 4.51, where the
    // snapped start would give 4.5.
    EXPECT_NEAR(std::sqrt(4.5f * 4.5f + 0.09f), hit.distance, 1e-5f) << "from the unsnapped source";
    EXPECT_EQ(0u, hit.mask) << "a wall";

    // Two metres above the mesh: the ray runs in the plane, so the target's height does not stop
    // it from being reached.
    const Vector3f reached(4.5f, 2.0f, 1.7f);
    EXPECT_FALSE(asset->Raycast(&hit, kStart, reached, filter));
    EXPECT_EQ(0, hit.hit);
    EXPECT_EQ(Vector3f(4.5f, 0.0f, 1.7f), hit.position) << "the target in the plane at the mesh height";
    EXPECT_EQ(1u, hit.mask);
    EXPECT_EQ(Vector3f::zero, hit.normal);

    // False stands for a reached target as well as for a missing start polygon. The infinite
    // position tells the second case from the first.
    EXPECT_FALSE(asset->Raycast(&hit, Vector3f(40, 0, 40), kEnd, filter));
    EXPECT_EQ(Vector3f::infinityVec, hit.position) << "no start polygon";
}

// The limit is a true distance and not a box. The last point, (6.5, 0.45, 1.5), lies in the middle
// of the wall: 0.5 sideways and 0.45 up make sqrt(0.4525) = 0.67, so a limit of 0.6 refuses it
// although neither offset is larger than 0.6.
TEST_F(Asset, SamplingFindsPointsWithinTheDistance)
{
    NavMesh* asset = MakeAsset(LayoutBytes(TwoTileGridLayout()));
    dtQueryFilter filter;
    NavMeshHit hit;
    EXPECT_TRUE(asset->SamplePosition(&hit, Vector3f(1.5f, 0.3f, 1.5f), filter, 0.5f));
    EXPECT_EQ(kStart, hit.position);
    EXPECT_NEAR(0.3f, hit.distance, 1e-6f);
    EXPECT_EQ(1u, hit.mask);
    EXPECT_EQ(1, hit.hit);
    EXPECT_EQ(Vector3f::zero, hit.normal);

    // The limit is inclusive: a point at distance 0 passes a limit of 0.
    EXPECT_TRUE(asset->SamplePosition(&hit, kStart, filter, 0.0f)) << "exactly on the mesh";
    EXPECT_FALSE(asset->SamplePosition(&hit, Vector3f(1.5f, 0.3f, 1.5f), filter, 0.0f));
    EXPECT_EQ(0, hit.hit);
    EXPECT_EQ(Vector3f::infinityVec, hit.position);
    // Within the box but farther than the distance.
    EXPECT_FALSE(asset->SamplePosition(&hit, Vector3f(6.5f, 0.45f, 1.5f), filter, 0.6f));
}

TEST_F(Asset, TheDistanceToTheNearestEdge)
{
    NavMesh* asset = MakeAsset(LayoutBytes(TwoTileGridLayout()));
    dtQueryFilter filter;
    NavMeshHit hit;
    // The nearest edge is unambiguous here: x = 0 is 1.2 away, while z = 8 is 3.5, z = 0 is 4.5
    // and the wall at x = 6 is 4.8 away. The normal points from the edge into the mesh.
    EXPECT_TRUE(asset->DistanceToEdge(&hit, Vector3f(1.2f, 0.0f, 4.5f), filter));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 4.5f), hit.position);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), hit.normal);
    EXPECT_NEAR(1.2f, hit.distance, 1e-6f);
    EXPECT_EQ(1, hit.hit);
    EXPECT_EQ(0u, hit.mask);

    std::uint32_t ref = 0;
    Vector3f mapped;
    EXPECT_TRUE(asset->MapPosition(&ref, &mapped, Vector3f(1.5f, 0.2f, 1.5f), Vector3f(0.5f, 0.5f, 0.5f), filter));
    EXPECT_NE(0u, ref);
    EXPECT_EQ(kStart, mapped);
    // The extents reach 0.5 to either side, so this box spans heights 1.5 to 2.5 and misses the
    // surface at 0. The reference found before must be cleared.
    EXPECT_FALSE(asset->MapPosition(&ref, &mapped, Vector3f(1.5f, 2.0f, 1.5f), Vector3f(0.5f, 0.5f, 0.5f), filter));
    EXPECT_EQ(0u, ref);
}

TEST_F(Asset, TriangulationEmitsEachPolygonsFan)
{
    NavGridLayout layout = TwoTileGridLayout();
    layout.area = [](int gx, int) { return std::uint8_t(gx % 3); };
    // The height rises evenly with x and ignores z, so each quad is flat and y = 0.1 x holds
    // however it is split into triangles.
    layout.vertexHeight = [](int vx, int) { return 0.1f * float(vx); };
    NavMesh* asset = MakeAsset(LayoutBytes(layout));
    NavMesh::Triangulation triangulation;
    asset->Triangulate(triangulation);
    // 57 + 64 quads.
    EXPECT_EQ(121u * 4, triangulation.vertices.size());
    // Each quad gives two triangles: 121 x 6 = 726 indices and 242 areas.
    EXPECT_EQ(121u * 2 * 3, triangulation.indices.size());
    EXPECT_EQ(121u * 2, triangulation.areas.size());
    EXPECT_EQ(std::vector<int>({0, 1, 2, 0, 2, 3}), std::vector<int>(triangulation.indices.begin(), triangulation.indices.begin() + 6));
    // The second quad starts at vertex 4, so neighbouring polygons do not share vertices even
    // where their corners coincide.
    EXPECT_EQ(std::vector<int>({4, 5, 6, 4, 6, 7}), std::vector<int>(triangulation.indices.begin() + 6, triangulation.indices.begin() + 12));
    for (const Vector3f& v : triangulation.vertices)
        EXPECT_NEAR(0.1f * v.x, v.y, 1e-4f) << "on the surface";
    // Cell (0, 0) of area 0, then cell (1, 0) of area 1: one entry per triangle.
    EXPECT_EQ(std::vector<int>({0, 0, 1, 1}), std::vector<int>(triangulation.areas.begin(), triangulation.areas.begin() + 4));

    // One tile, loaded into slot 1: it is triangulated all the same.
    NavMesh* sparse = MakeAsset(WithoutEntry(LayoutBytes(layout), 0));
    ASSERT_EQ(1, sparse->GetNavMesh()->getLoadedTileCount());
    NavMesh::Triangulation second;
    sparse->Triangulate(second);
    // The wall stands in tile 0 alone, so the tile that is left has all of its 64 cells.
    EXPECT_EQ(64u * 4, second.vertices.size());
    EXPECT_EQ(64u * 2, second.areas.size());
}
