// The local queries and point primitives: raycasts, surface moves,
// neighbourhoods, wall segments, the edge search, heights and closest points,
// and the box searches' refusal of non-finite boxes.
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

#include <cfloat>
#include <limits>
#include <random>
#include <set>

using namespace DetourTest;

namespace
{
// Polygons of one tile's grid in row order, with their flags set by a rule.
NavPolyMeshSet WithFlags(const NavGridLayout& layout, std::uint32_t (*flagsOf)(int gx, int gz))
{
    // Changes the first tile alone, so it suits layouts of one tile. The rule is a plain function
    // pointer, which lambdas without captures convert to.
    NavPolyMeshSet set = MakeNavGridSet(layout);
    NavPolyMeshTile& tile = set.tiles[0];
    int p = 0;
    for (int gz = 0; gz < layout.cellsPerTile; ++gz)
        for (int gx = 0; gx < layout.cellsPerTile; ++gx)
            if (!(layout.blocked && layout.blocked(gx, gz)))
                tile.flags[size_t(p++)] = flagsOf(gx, gz);
    return set;
}

} // namespace

TEST(DetourRaycast, StopsAtTheWallOfTheGrid)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh, 0);
    const float start[3] = {1.5f, 0.0f, 1.5f}, end[3] = {12.5f, 0.0f, 1.5f};
    dtQueryFilter filter;
    float t = -1.0f, hitPos[3] = {-1, -1, -1}, normal[3];
    dtPolyRef path[16];
    int count = 0;
    EXPECT_EQ(kDtStatusSuccess, query->raycast(PolyAt(*mesh, 1.5f, 0.0f, 1.5f), start, end, &filter, &t, hitPos,
                                               normal, path, &count, 16));
    // The hit is a fraction of the ray, not a distance. The wall starts at x 6, so 6 - 1.5 = 4.5
    // of the 11 units are walked, about 0.409.
    EXPECT_NEAR(4.5f / 11.0f, t, 1e-6f);
    // The wall normal points back at the caster, against the +x ray.
    EXPECT_EQ(std::vector<float>({-1.0f, 0.0f, 0.0f}), std::vector<float>(normal, normal + 3));
    // The path includes the start cell and ends with the last cell before the wall.
    EXPECT_EQ(CellRefs(*mesh, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}), std::vector<dtPolyRef>(path, path + count));
    EXPECT_NEAR(6.0f, hitPos[0], 1e-5f);
    EXPECT_FLOAT_EQ(0.0f, hitPos[1]);
    EXPECT_FLOAT_EQ(1.5f, hitPos[2]);

    // The path's first entry still holds the start cell from the call above, so it can serve as
    // the start here. Room for three of five cells adds the buffer flag but remains a success.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall,
              query->raycast(path[0], start, end, &filter, &t, hitPos, normal, path, &count, 3));
    EXPECT_EQ(3, count);
    EXPECT_NEAR(4.5f / 11.0f, t, 1e-6f) << "the walk goes on past a full buffer";
}

TEST(DetourRaycast, ARayEndingOnTheMeshCrossesTileBorders)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh, 0);
    // Row 7 is the one the wall leaves open, so this ray gets past x 6 and crosses the tile border
    // at x 8.
    const float start[3] = {1.5f, 0.0f, 7.5f}, end[3] = {12.5f, 0.0f, 7.5f};
    dtQueryFilter filter;
    // The odd starting values reveal which outputs a ray without a hit writes: the normal is
    // zeroed, the hit position stays as it was.
    float t = -1.0f, hitPos[3] = {-7, -7, -7}, normal[3] = {5, 5, 5};
    dtPolyRef path[16];
    int count = 0;
    EXPECT_EQ(kDtStatusSuccess,
              query->raycast(PolyAt(*mesh, 1.5f, 0.0f, 7.5f), start, end, &filter, &t, hitPos, normal, path, &count, 16));
    // FLT_MAX means nothing was hit, so a caller must test for it before using the value as a
    // fraction.
    EXPECT_EQ(FLT_MAX, t);
    EXPECT_EQ(12, count) << "cells 1 to 12 of the top row";
    EXPECT_EQ(PolyAt(*mesh, 12.5f, 0.0f, 7.5f), path[count - 1]);
    EXPECT_EQ(std::vector<float>({-7, -7, -7}), std::vector<float>(hitPos, hitPos + 3)) << "no hit position";
    EXPECT_EQ(std::vector<float>({0, 0, 0}), std::vector<float>(normal, normal + 3));

    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam,
              query->raycast(0, start, end, &filter, &t, hitPos, normal, path, &count, 16));
    // A refused call still resets the fraction and the count, which held FLT_MAX and 12 from the
    // ray before.
    EXPECT_EQ(0.0f, t);
    EXPECT_EQ(0, count);
}

TEST(DetourRaycast, TheCostRayWeighsEachPolygonsShare)
{
    NavGridLayout layout;
    layout.area = [](int gx, int) { return std::uint8_t(gx >= 1 ? 1 : 0); };
    // Column 0 gets flag 1, columns 1 and 2 get flag 2, and the rest flag 4, so the flags returned
    // tell where a ray ended.
    NavPolyMeshSet set = WithFlags(layout, [](int gx, int) { return gx >= 3 ? 4u : gx >= 1 ? 2u : 1u; });
    MeshPtr mesh = LoadSet(set);
    QueryPtr query = MakeQuery(*mesh, 0);
    dtQueryFilter filter;
    filter.areaCosts[1] = 3.0f;
    const dtPolyRef first = PolyAt(*mesh, 0.5f, 0.0f, 0.5f);

    // From x 0.25 to 1.5: 0.75 in the first cell at cost 1, 0.5 in the second at cost 3.
    const float start[3] = {0.25f, 0.0f, 0.5f}, end[3] = {1.5f, 0.0f, 0.5f};
    float t = -1.0f, normal[3] = {9, 9, 9}, cost = -1.0f, height = -1.0f;
    unsigned int flags = 0;
    EXPECT_EQ(kDtStatusSuccess, query->simpleRaycast(first, start, end, &filter, &t, normal, &flags, &cost, &height));
    // This ray reports 1 when it reaches its end, where the other raycast reports FLT_MAX.
    EXPECT_EQ(1.0f, t);
    // Each stretch is weighted by the area cost of its polygon: 0.75 x 1 + 0.5 x 3 = 2.25.
    EXPECT_NEAR(0.75f + 3.0f * 0.5f, cost, 1e-5f);
    EXPECT_EQ(2u, flags) << "the flags of the polygon where the ray ended";
    EXPECT_EQ(std::vector<float>({0, 0, 0}), std::vector<float>(normal, normal + 3));
    EXPECT_FLOAT_EQ(0.0f, height);

    // Into a polygon the filter excludes: blocked where it begins.
    filter.includeMask = 3;
    const float far[3] = {5.25f, 0.0f, 0.5f};
    // Column 3 has flag 4, which mask 3 leaves out. The ray is 5 long and meets that column at x
    // 3, after 2.75, so the fraction is 0.55. The height output may be null.
    EXPECT_EQ(kDtStatusSuccess, query->simpleRaycast(first, start, far, &filter, &t, normal, &flags, &cost, nullptr));
    EXPECT_NEAR(2.75f / 5.0f, t, 1e-5f);
    // Blocking by the filter makes the cost FLT_MAX, not the cost of the part walked.
    EXPECT_EQ(FLT_MAX, cost);
    // These are the flags of the polygon that blocked the ray, not of the last one entered. A
    // caller can use them to tell an excluded polygon from a real wall, which gives 0.
    EXPECT_EQ(4u, flags);
    EXPECT_NEAR(-1.0f, normal[0], 1e-6f) << "the normal of the edge crossed into it";

    // Out over the mesh border: a wall, flags 0.
    filter.includeMask = 0xffffffffu;
    const float out[3] = {0.25f, 0.0f, -2.0f};
    EXPECT_EQ(kDtStatusSuccess, query->simpleRaycast(first, start, out, &filter, &t, normal, &flags, &cost, &height));
    // The ray runs 2.5 along -z and leaves the mesh after 0.5, giving 0.2.
    EXPECT_NEAR(0.5f / 2.5f, t, 1e-5f);
    EXPECT_EQ(0u, flags);
    // At a real wall the cost of the stretch walked is kept: 0.5 at cost 1. This differs from the
    // filter's block above.
    EXPECT_NEAR(0.5f, cost, 1e-5f);
    // The normal points back into the mesh, +z here.
    EXPECT_NEAR(1.0f, normal[2], 1e-6f);

    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam,
              query->simpleRaycast(0, start, end, &filter, &t, normal, &flags, &cost, &height));
}

TEST(DetourSurfaceMove, SlidesToTheNearestEdgePointAndListsTheWay)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh, 0);
    dtQueryFilter filter;
    struct Row
    {
        float from[3], to[3], expected[3];
        std::vector<std::pair<int, int>> cells;
    };
    // A target that can't be reached is pulled to the closest point on the walkable surface. For
    // the wall row, (6.5, 1.2) moves to x 6 and keeps z 1.2. The cells run from the start cell to
    // the one holding the result.
    const Row rows[] = {
        {{1.5f, 0, 1.5f}, {4.25f, 0, 1.75f}, {4.25f, 0, 1.75f}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5.5f, 0, 1.5f}, {6.5f, 0, 1.2f}, {6.0f, 0, 1.2f}, {{5, 1}}}, // into the wall
        {{1.5f, 0, 1.5f}, {-1.0f, 0, 1.5f}, {0.0f, 0, 1.5f}, {{1, 1}, {0, 1}}}, // off the mesh
        {{7.5f, 0, 2.5f}, {8.5f, 0, 2.5f}, {8.5f, 0, 2.5f}, {{7, 2}, {8, 2}}}, // across the tile border
    };
    for (const Row& row : rows)
    {
        float result[3];
        dtPolyRef visited[16];
        int count = 0;
        EXPECT_EQ(kDtStatusSuccess, query->moveAlongSurface(PolyAt(*mesh, row.from[0], 0, row.from[2]), row.from,
                                                            row.to, &filter, result, visited, &count, 16));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(row.expected[k], result[k], 1e-5f) << row.to[0];
        // Compares order as well as content, so the visited list must be a connected way beginning
        // at the start polygon.
        EXPECT_EQ(CellRefs(*mesh, row.cells), std::vector<dtPolyRef>(visited, visited + count))
            << row.to[0];
    }

    float result[3];
    dtPolyRef visited[2];
    int count = 0;
    const float from[3] = {1.5f, 0, 1.5f}, to[3] = {4.5f, 0, 1.5f};
    // The way has four cells and the buffer two: the list keeps the cells nearest the start and
    // drops the end of the way.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall,
              query->moveAlongSurface(PolyAt(*mesh, 1.5f, 0, 1.5f), from, to, &filter, result, visited, &count, 2));
    EXPECT_EQ(2, count);
    EXPECT_EQ(CellRefs(*mesh, {{1, 1}, {2, 1}}), std::vector<dtPolyRef>(visited, visited + count));

    dtQueryFilter none;
    none.includeMask = 0;
    // A start polygon the filter excludes gives a plain failure; a zero reference below adds the
    // invalid parameter flag.
    EXPECT_EQ(kDtStatusFailure,
              query->moveAlongSurface(PolyAt(*mesh, 1.5f, 0, 1.5f), from, to, &none, result, visited, &count, 2));
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam,
              query->moveAlongSurface(0, from, to, &filter, result, visited, &count, 2));
}

TEST(DetourNeighbourhood, ReachesThePolygonsWhosePortalsLieWithinTheRadius)
{
    NavGridLayout layout;
    MeshPtr mesh = LoadLayout(layout);
    QueryPtr query = MakeQuery(*mesh, 0);
    dtQueryFilter filter;
    // From the centre of cell (4, 4) the side portals are 0.5 away. A corner cell's portal,
    // reached through a side cell, is about 0.71 away. The next ring begins at 1.5, outside the
    // radius of 1.
    const float center[3] = {4.5f, 0.0f, 4.5f};
    const dtPolyRef start = PolyAt(*mesh, 4.5f, 0.0f, 4.5f);
    dtPolyRef refs[32], parents[32];
    int count = 0;
    EXPECT_EQ(kDtStatusSuccess, query->findLocalNeighbourhood(start, center, 1.0f, &filter, refs, parents, &count, 32));
    ASSERT_EQ(9, count) << "the cell, its four sides and the four corners through them";
    // The start comes first, and parent 0 marks it as having none.
    EXPECT_EQ(start, refs[0]);
    EXPECT_EQ(0u, parents[0]);
    // Nine entries and nine different cells found among them mean that no polygon is listed twice.
    std::set<dtPolyRef> found(refs, refs + count);
    for (int x = 3; x <= 5; ++x)
        for (int z = 3; z <= 5; ++z)
            EXPECT_EQ(1u, found.count(PolyAt(*mesh, x + 0.5f, 0.0f, z + 0.5f))) << x << "," << z;
    // Starts at 1 because the first entry has no parent to look up. For the others, the parent
    // must hold a direct link to the polygon.
    for (int i = 1; i < count; ++i)
    {
        bool linked = false;
        for (const dtLink& link : LinksOf(*mesh, parents[i]))
            linked = linked || link.ref == refs[i];
        EXPECT_TRUE(linked) << "the parent leads to the polygon";
    }

    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall,
              query->findLocalNeighbourhood(start, center, 1.0f, &filter, refs, parents, &count, 4));
    EXPECT_EQ(4, count);
    // A capacity of zero isn't an invalid parameter: even the start polygon finds no room, and the
    // result is a success marked as cut short.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall,
              query->findLocalNeighbourhood(start, center, 1.0f, &filter, refs, parents, &count, 0));
    EXPECT_EQ(0, count);
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam,
              query->findLocalNeighbourhood(0, center, 1.0f, &filter, refs, parents, &count, 32));
}

TEST(DetourWallSegments, WallsPortalsAndExcludedNeighbours)
{
    // Two tiles; the cell (2, 1) is excluded by the filter below.
    NavGridLayout layout;
    layout.tilesX = 2;
    NavPolyMeshSet set = MakeNavGridSet(layout);
    // Row 1, column 2 is index 1 * 8 + 2 = 10. That works because no cell is blocked, so polygon
    // order equals grid order.
    set.tiles[0].flags[size_t(1 * 8 + 2)] = 2;
    MeshPtr mesh = LoadSet(set);
    QueryPtr query = MakeQuery(*mesh, 0);
    dtQueryFilter filter;
    filter.includeMask = 1;

    // Each segment takes six floats, its two end points, so the array matches the capacity of 16.
    float segs[16 * 6];
    dtPolyRef segRefs[16];
    int count = 0;
    const dtPolyRef nextToExcluded = PolyAt(*mesh, 1.5f, 0, 1.5f);
    // Passing null for the references asks for walls alone. An excluded neighbour counts as a
    // wall, while edges to passable neighbours are left out.
    EXPECT_EQ(kDtStatusSuccess, query->getPolyWallSegments(nextToExcluded, &filter, segs, nullptr, &count, 16));
    ASSERT_EQ(1, count) << "only the edge to the excluded cell is a wall";
    // The edge at x 2 runs from z 2 to z 1, in the order of the polygon's own vertices.
    EXPECT_EQ(std::vector<float>({2, 0, 2, 2, 0, 1}), std::vector<float>(segs, segs + 6));

    EXPECT_EQ(kDtStatusSuccess, query->getPolyWallSegments(nextToExcluded, &filter, segs, segRefs, &count, 16));
    // The reference array changes what is returned, not just what is described: the count goes
    // from one to four for the same polygon.
    ASSERT_EQ(4, count) << "with references every inner edge is listed";
    bool excludedListed = false;
    for (int i = 0; i < count; ++i)
        excludedListed = excludedListed || segRefs[i] == PolyAt(*mesh, 2.5f, 0, 1.5f);
    EXPECT_TRUE(excludedListed) << "the excluded neighbour keeps its reference";

    // A cell on the tile border of the mesh's -z edge: the portal into the next tile and a wall.
    const dtPolyRef border = PolyAt(*mesh, 7.5f, 0, 0.5f);
    EXPECT_EQ(kDtStatusSuccess, query->getPolyWallSegments(border, &filter, segs, nullptr, &count, 16));
    // Cell (7, 0) touches the tile border at x 8 and the mesh border at z 0. The neighbour across
    // the tile border is passable, so just the z 0 edge is a wall.
    ASSERT_EQ(1, count);
    EXPECT_EQ(std::vector<float>({8, 0, 0, 7, 0, 0}), std::vector<float>(segs, segs + 6));
    EXPECT_EQ(kDtStatusSuccess, query->getPolyWallSegments(border, &filter, segs, segRefs, &count, 16));
    // Two inner edges, the portal into the next tile and the outer wall make four.
    ASSERT_EQ(4, count);
    int portals = 0;
    for (int i = 0; i < count; ++i)
        if (segRefs[i] == PolyAt(*mesh, 8.5f, 0, 0.5f))
        {
            ++portals;
            // The portal covers the whole shared edge at x 8, from z 1 to z 0, since the cells on
            // both sides line up.
            EXPECT_EQ(std::vector<float>({8, 0, 1, 8, 0, 0}), std::vector<float>(&segs[i * 6], &segs[i * 6 + 6]));
        }
    EXPECT_EQ(1, portals);

    // Too small a buffer keeps the first two segments and says so in the status.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall,
              query->getPolyWallSegments(border, &filter, segs, segRefs, &count, 2));
    EXPECT_EQ(2, count);
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->getPolyWallSegments(0, &filter, segs, segRefs, &count, 16));
}

TEST(DetourEdgeSearch, FindsTheNearestWallOrExcludedPolygon)
{
    NavGridLayout layout;
    NavPolyMeshSet set = WithFlags(layout, [](int gx, int gz) { return gx == 3 && gz == 4 ? 2u : 1u; });
    MeshPtr mesh = LoadSet(set);
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    filter.includeMask = 1;
    // A starting value of 99 makes sure that the 0 checked below was written by the search.
    unsigned int flags = 99;
    float normal[3], hit[3];

    // 1.2 from the mesh's -x border, 1.8 from the excluded cell.
    const float nearWall[3] = {1.2f, 0.0f, 4.5f};
    // The start is cell (1, 4) but the edge found belongs to cell (0, 4), so the search has to
    // spread through neighbours and not stop at the start polygon's own edges.
    EXPECT_EQ(kDtStatusSuccess, query->findEdge(PolyAt(*mesh, 1.5f, 0, 4.5f), nearWall, &filter, &flags, normal, hit));
    // Flags 0 stand for a real border; an excluded polygon reports its own flags instead, 2 in the
    // next search.
    EXPECT_EQ(0u, flags);
    EXPECT_EQ(std::vector<float>({0.0f, 0.0f, 4.5f}), std::vector<float>(hit, hit + 3));
    // The normal points from the edge towards the position, here away from the border at x 0.
    EXPECT_EQ(std::vector<float>({1.0f, 0.0f, 0.0f}), std::vector<float>(normal, normal + 3));

    const float nearExcluded[3] = {2.6f, 0.0f, 4.4f};
    // The excluded cell begins at x 3, just 0.4 from x 2.6, so it wins over the mesh border. The
    // hit keeps the position's z of 4.4.
    EXPECT_EQ(kDtStatusSuccess, query->findEdge(PolyAt(*mesh, 2.5f, 0, 4.5f), nearExcluded, &filter, &flags, normal, hit));
    EXPECT_EQ(2u, flags);
    EXPECT_NEAR(3.0f, hit[0], 1e-6f);
    EXPECT_NEAR(4.4f, hit[2], 1e-6f);
    EXPECT_EQ(std::vector<float>({-1.0f, 0.0f, 0.0f}), std::vector<float>(normal, normal + 3));

    EXPECT_EQ(kDtStatusFailure, query->findEdge(PolyAt(*mesh, 3.5f, 0, 4.5f), nearExcluded, &filter, &flags, normal, hit))
        << "the start itself is excluded";
    // A zero reference gives a plain failure here, without the invalid parameter flag that other
    // queries add.
    EXPECT_EQ(kDtStatusFailure, query->findEdge(0, nearExcluded, &filter, &flags, normal, hit));
}

TEST(DetourQueryAccessors, FlagsPortalsAndTheClosedList)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    // An unknown reference yields 0xffff, not 0. A caller that tests single bits would see them
    // set, so the reference has to be checked first.
    EXPECT_EQ(0xffffu, query->getPolygonFlags(0));
    const dtPolyRef cell = PolyAt(*mesh, 1.5f, 0, 1.5f);
    EXPECT_EQ(1u, query->getPolygonFlags(cell));
    float a[3], b[3];
    // Edge 2 runs from vertex 2 to vertex 3. The cell's vertices go (1, 1), (1, 2), (2, 2), (2, 1)
    // in x and z.
    ASSERT_TRUE(query->getPortalPoints(cell, 2, a, b));
    EXPECT_EQ(std::vector<float>({2, 0, 2, 2, 0, 1}), std::vector<float>({a[0], a[1], a[2], b[0], b[1], b[2]}));
    ASSERT_TRUE(query->getPortalPoints(cell, 3, a, b));
    EXPECT_EQ(std::vector<float>({2, 0, 1, 1, 0, 1}), std::vector<float>({a[0], a[1], a[2], b[0], b[1], b[2]}))
        << "the last edge wraps to vertex 0";
    // A cell has four vertices, so 3 is its last edge and 4 is refused.
    EXPECT_FALSE(query->getPortalPoints(cell, 4, a, b));
    EXPECT_FALSE(query->getPortalPoints(0, 0, a, b));

    const float start[3] = {1.5f, 0, 1.5f}, end[3] = {3.5f, 0, 1.5f};
    // Nothing has been searched yet, so the list is empty even for a valid polygon.
    EXPECT_FALSE(query->isInClosedList(cell));
    FindPath(*query, start, end);
    EXPECT_TRUE(query->isInClosedList(cell)) << "the pool outlives the finish";
    // The short path from x 1.5 to x 3.5 never gets as far as this cell in the other tile.
    EXPECT_FALSE(query->isInClosedList(PolyAt(*mesh, 12.5f, 0, 6.5f)));
    QueryPtr idle = MakeQuery(*mesh, 0);
    EXPECT_FALSE(idle->isInClosedList(cell));
}

TEST(DetourBoxSearch, NearestAndCollectedPolygons)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh, 0);
    dtQueryFilter filter;
    const float ext[3] = {0.6f, 1.0f, 0.6f};
    const float center[3] = {1.9f, 0.5f, 1.5f};
    dtPolyRef ref = 0;
    float nearest[3];
    EXPECT_EQ(kDtStatusSuccess, query->findNearestPoly(center, ext, &filter, &ref, nearest));
    EXPECT_EQ(PolyAt(*mesh, 1.5f, 0, 1.5f), ref);
    // The position lies above the cell, so the nearest point keeps x and z and drops from height
    // 0.5 to the surface.
    EXPECT_EQ(std::vector<float>({1.9f, 0.0f, 1.5f}), std::vector<float>(nearest, nearest + 3));

    const float away[3] = {1.5f, 5.0f, 1.5f};
    // At height 5 with a half extent of 1 the box covers 4 to 6 and misses the surface. Finding
    // nothing is a success with reference 0 and a zeroed point, so callers must check the
    // reference, not just the status.
    EXPECT_EQ(kDtStatusSuccess, query->findNearestPoly(away, ext, &filter, &ref, nearest));
    EXPECT_EQ(0u, ref);
    EXPECT_EQ(std::vector<float>({0, 0, 0}), std::vector<float>(nearest, nearest + 3));

    dtQueryFilter none;
    none.includeMask = 0;
    EXPECT_EQ(kDtStatusSuccess, query->findNearestPoly(center, ext, &none, &ref, nearest));
    EXPECT_EQ(0u, ref);

    dtPolyRef refs[4];
    int count = 0;
    // The box spans x 1.3 to 2.5 and z 0.9 to 2.1, touching six cells. Unlike the queries above,
    // this one reports plain success when the buffer cuts the result short.
    EXPECT_EQ(kDtStatusSuccess, query->queryPolygons(center, ext, &filter, refs, &count, 4));
    EXPECT_EQ(4, count) << "(1, 0) (2, 0) (1, 1) (2, 1) and more, cut at four";
    EXPECT_EQ(kDtStatusSuccess, query->queryPolygons(center, ext, &none, refs, &count, 4));
    EXPECT_EQ(0, count);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad component at a time, on a different axis in each vector; every vector is tried as
    // the centre and as the extents.
    for (const auto& bad : {std::vector<float>{nan, 0, 1}, std::vector<float>{1, inf, 1}, std::vector<float>{1, 0, -inf}})
    {
        // The leftover 7 must be replaced by 0, so a refused search can't hand back an old
        // reference.
        ref = 7;
        EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->findNearestPoly(bad.data(), ext, &filter, &ref, nearest));
        EXPECT_EQ(0u, ref);
        EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->findNearestPoly(center, bad.data(), &filter, &ref, nearest));
        EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->queryPolygons(bad.data(), ext, &filter, refs, &count, 4));
        EXPECT_EQ(0, count);
    }
}

TEST(DetourHeights, DetailFanAndOffMeshHeights)
{
    // A ramp rising 0.1 per metre along x.
    NavGridLayout ramp;
    ramp.vertexHeight = [](int vx, int) { return 0.1f * float(vx); };
    ramp.offMesh = {OffMesh(1.5f, 1.5f, 5.5f, 1.5f, 0.5f, true)};
    NavPolyMeshSet set = MakeNavGridSet(ramp);
    MeshPtr mesh = LoadSet(set);
    QueryPtr query = MakeQuery(*mesh, 0);
    const dtPolyRef cell = PolyAt(*mesh, 2.5f, 0.25f, 3.5f);
    // Height 5 is far above the ramp on purpose: the lookup uses x and z alone and returns 0.1 x
    // 2.25 = 0.225.
    const float pos[3] = {2.25f, 5.0f, 3.5f};
    float h = -1.0f;
    EXPECT_EQ(kDtStatusSuccess, query->getPolyHeight(cell, pos, &h));
    EXPECT_NEAR(0.225f, h, 1e-5f);
    EXPECT_EQ(kDtStatusSuccess, query->getDetailMeshPolyHeight(cell, pos, &h));
    const float outside[3] = {4.5f, 0.0f, 3.5f};
    // Cell (2, 3) spans x 2 to 3, so a position at x 4.5 has no height on it, while the closest
    // point query below accepts it and clamps to the edge.
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->getPolyHeight(cell, outside, &h));
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->getPolyHeight(0, pos, &h));

    float closest[3];
    EXPECT_EQ(kDtStatusSuccess, query->closestPointOnPoly(cell, outside, closest));
    EXPECT_NEAR(3.0f, closest[0], 1e-6f);
    EXPECT_NEAR(0.3f, closest[1], 1e-5f) << "on the edge, at the surface height";
    // For a position inside the outline this returns the input unchanged, height 5 included, so
    // the result need not lie on the surface.
    EXPECT_EQ(kDtStatusSuccess, query->closestPointOnPolyBoundary(cell, pos, closest));
    EXPECT_EQ(std::vector<float>({2.25f, 5.0f, 3.5f}), std::vector<float>(closest, closest + 3))
        << "inside: the point itself, no height";

    // The off-mesh connection: its height runs between its ends; its closest point is the nearer end.
    const dtMeshTile* tile = TileAt(*mesh, 0, 0);
    // Off-mesh polygons follow the ground polygons in the tile, and the header holds the index of
    // the first.
    const dtPolyRef con = mesh->getPolyRefBase(tile) | dtPolyRef(tile->header->offMeshBase);
    const float mid[3] = {2.5f, 0.0f, 1.5f};
    EXPECT_EQ(kDtStatusSuccess, query->getPolyHeight(con, mid, &h));
    // The ends are at heights 0.15 and 0.55. At x 2.5 a quarter of the 4 units is covered, giving
    // 0.15 + 0.1 = 0.25.
    EXPECT_NEAR(0.15f + 0.4f * (1.0f / 4.0f), h, 1e-3f);
    EXPECT_EQ(kDtStatusSuccess, query->closestPointOnPoly(con, mid, closest));
    // The position is 1 from the start and 3 from the end, so the start is returned, not a point
    // between them.
    EXPECT_NEAR(1.5f, closest[0], 0.02f) << "the start end, snapped onto the ramp";

    // With the fan flag, detail heights are refused and closest points take the fan's height.
    set.tiles[0].flagsValue = 1;
    MeshPtr fan = LoadSet(set);
    QueryPtr fanQuery = MakeQuery(*fan, 0);
    const dtPolyRef fanCell = PolyAt(*fan, 2.5f, 0.25f, 3.5f);
    // The flag makes this a plain failure for a position inside the polygon, so a caller can't
    // take failure to mean that the position is outside.
    EXPECT_EQ(kDtStatusFailure, fanQuery->getPolyHeight(fanCell, pos, &h));
    EXPECT_EQ(kDtStatusSuccess, fanQuery->closestPointOnPoly(fanCell, pos, closest));
    EXPECT_NEAR(0.225f, closest[1], 1e-5f);
    const dtMeshTile* fanTile = TileAt(*fan, 0, 0);
    const dtPoly* fanPoly = nullptr;
    // The next query takes the tile and polygon themselves, so the reference is resolved first.
    fan->getTileAndPolyByRefUnsafe(fanCell, &fanTile, &fanPoly);
    // This lookup works with the flag set, where the one by reference fails.
    EXPECT_EQ(kDtStatusSuccess, fanQuery->getNavMeshPolyHeight(fanTile, fanPoly, pos, &h));
    EXPECT_NEAR(0.225f, h, 1e-5f);
    EXPECT_EQ(kDtStatusFailure, fanQuery->getNavMeshPolyHeight(fanTile, fanPoly, outside, &h));
    // A null output is an invalid parameter, while a position outside the polygon is a plain
    // failure.
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, fanQuery->getNavMeshPolyHeight(fanTile, fanPoly, pos, nullptr));
}

TEST(DetourQueryReferences, StaleAndRandomReferencesAreRefused)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    // Taken while tile 1 is loaded; removing the tile on the next line turns it into a stale
    // reference.
    const dtPolyRef live = PolyAt(*mesh, 9.5f, 0, 1.5f);
    ASSERT_EQ(kDtStatusSuccess, mesh->removeTile(mesh->getTileRef(TileAt(*mesh, 1, 0)), nullptr, nullptr));
    std::vector<dtPolyRef> refs = {live, 0xffffffffu, 0x7fffffffu};
    // A fixed seed gives the same references in every run, so a failure can be repeated.
    std::mt19937 random(9);
    for (int i = 0; i < 200; ++i)
        refs.push_back(dtPolyRef(random()));
    dtQueryFilter filter;
    const float a[3] = {1.5f, 0, 1.5f}, b[3] = {9.5f, 0, 1.5f};
    for (dtPolyRef ref : refs)
    {
        // A random number may happen to name a live polygon, for which the refusals below wouldn't
        // hold.
        if (mesh->isValidPolyRef(ref))
            continue;
        // Sized for eight segments of six floats, matching the capacity of 8 passed to the
        // queries.
        float t, normal[3], pos[3], segs[6 * 8];
        unsigned int flags;
        dtPolyRef out[8];
        int count = 0;
        const dtStatus refused = kDtStatusFailure | kDtStatusInvalidParam;
        EXPECT_EQ(refused, query->raycast(ref, a, b, &filter, &t, pos, normal, out, &count, 8)) << ref;
        EXPECT_EQ(refused, query->simpleRaycast(ref, a, b, &filter, &t, normal, &flags, nullptr, nullptr)) << ref;
        EXPECT_EQ(refused, query->moveAlongSurface(ref, a, b, &filter, pos, out, &count, 8)) << ref;
        EXPECT_EQ(refused, query->findLocalNeighbourhood(ref, a, 2.0f, &filter, out, nullptr, &count, 8)) << ref;
        EXPECT_EQ(refused, query->getPolyWallSegments(ref, &filter, segs, out, &count, 8)) << ref;
        // The edge search again refuses with a plain failure, so it can't share the status used
        // above.
        EXPECT_EQ(kDtStatusFailure, query->findEdge(ref, a, &filter, &flags, normal, pos)) << ref;
        EXPECT_TRUE(dtStatusFailed(query->closestPointOnPoly(ref, a, pos))) << ref;
        EXPECT_TRUE(dtStatusFailed(query->getPolyHeight(ref, a, &t))) << ref;
        EXPECT_EQ(0xffffu, query->getPolygonFlags(ref));
        // A valid first polygon followed by the bad one: the straight path must follow what it can
        // and report a partial result, not fail outright.
        const std::vector<dtPolyRef> corridor = {PolyAt(*mesh, 1.5f, 0, 1.5f), ref};
        const Corners corners = StraightPath(*query, a, b, corridor);
        EXPECT_EQ(kDtStatusSuccess | kDtStatusPartialResult, corners.status) << "stops before the stale polygon";
        // The start is valid here, so it is the end reference that has to be refused.
        EXPECT_TRUE(dtStatusFailed(query->initSlicedFindPath(corridor[0], ref, a, b, &filter)));
    }
}
