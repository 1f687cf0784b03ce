// Straight paths: corners and their flags, off-mesh corners, broken corridors
// and the corner capacity.
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

using namespace DetourTest;

namespace
{
// The lane joins the centres of cells (1, 1) and (12, 1). The straight line between them is
// blocked at x = 6, so a path must bend through the gap or use a connection.
const float kLaneStart[3] = {1.5f, 0.0f, 1.5f};
const float kLaneEnd[3] = {12.5f, 0.0f, 1.5f};
} // namespace

TEST(DetourStraightPath, OnePolygonGivesItsEndsOrOneEndCorner)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    // Straight paths need no search nodes, so a query with an empty pool is enough here.
    QueryPtr query = MakeQuery(*mesh, 0);
    const float a[3] = {1.2f, 0.0f, 1.3f}, b[3] = {1.7f, 0.0f, 1.8f};
    const std::vector<dtPolyRef> path = {PolyAt(*mesh, 1.5f, 0.0f, 1.5f)};

    const Corners two = StraightPath(*query, a, b, path);
    EXPECT_EQ(kDtStatusSuccess, two.status);
    ASSERT_EQ(2, two.Count());
    EXPECT_EQ(kDtStraightPathStart, two.flags[0]);
    EXPECT_EQ(path[0], two.refs[0]);
    EXPECT_EQ(kDtStraightPathEnd, two.flags[1]);
    // No polygon is entered after the last corner, so its reference is 0, unlike the start corner,
    // which names the first polygon.
    EXPECT_EQ(0u, two.refs[1]);
    EXPECT_EQ(std::vector<float>({a[0], a[1], a[2], b[0], b[1], b[2]}), two.points);

    // Equal points would give two corners in one place. They are merged into a single one that
    // carries the end flag, so a caller cannot count on a corner flagged as start.
    const Corners one = StraightPath(*query, a, a, path);
    ASSERT_EQ(1, one.Count());
    EXPECT_EQ(kDtStraightPathEnd, one.flags[0]) << "the start is replaced by the end";

    // With one slot the start takes it and the end is dropped, so a cut result may have no corner
    // flagged as end.
    const Corners capped = StraightPath(*query, a, b, path, 1);
    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall, capped.status);
    ASSERT_EQ(1, capped.Count());
    EXPECT_EQ(kDtStraightPathStart, capped.flags[0]);
}

TEST(DetourStraightPath, TheCapacityCutsTheCorners)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    const FoundPath found = FindPath(*query, kLaneStart, kLaneEnd);
    const Corners all = StraightPath(*query, kLaneStart, kLaneEnd, found.polys);
    ASSERT_EQ(kDtStatusSuccess, all.status);
    const int n = all.Count();
    // The start, the two corners of the gap and the end make at least four.
    ASSERT_GE(n, 4);
    EXPECT_EQ(kDtStraightPathStart, all.flags.front());
    EXPECT_EQ(kDtStraightPathEnd, all.flags.back());
    for (int i = 1; i + 1 < n; ++i)
    {
        EXPECT_EQ(0, all.flags[size_t(i)]);
        EXPECT_NE(found.polys.end(), std::find(found.polys.begin(), found.polys.end(), all.refs[size_t(i)]))
            << "a corner names the polygon entered after it";
    }

    struct Row
    {
        int maxCorners;
        dtStatus status;
        int count;
    };
    // The middle row shows that n corners in exactly n slots are complete and still reported as
    // too many for the buffer. One spare slot is needed for a plain success.
    for (const Row& row : {Row{n + 1, kDtStatusSuccess, n}, Row{n, kDtStatusSuccess | kDtStatusBufferTooSmall, n},
                           Row{2, kDtStatusSuccess | kDtStatusBufferTooSmall, 2}})
    {
        const Corners cut = StraightPath(*query, kLaneStart, kLaneEnd, found.polys, row.maxCorners);
        EXPECT_EQ(row.status, cut.status) << row.maxCorners;
        ASSERT_EQ(row.count, cut.Count()) << row.maxCorners;
        // Cutting does not move corners: the result is the beginning of the full list, three
        // floats to a corner.
        EXPECT_EQ(std::vector<float>(all.points.begin(), all.points.begin() + row.count * 3), cut.points);
    }
}

TEST(DetourStraightPath, AnOffMeshConnectionIsACornerOfItsOwn)
{
    NavGridLayout layout = TwoTileGridLayout();
    // The connection crosses the wall cell (6, 1) and is baked into the tile, unlike a dynamic
    // link added later.
    layout.offMesh = {OffMesh(5.5f, 1.5f, 7.5f, 1.5f, 0.5f, true)};
    MeshPtr mesh = LoadLayout(layout);
    QueryPtr query = MakeQuery(*mesh);
    const FoundPath found = FindPath(*query, kLaneStart, kLaneEnd);
    ASSERT_EQ(kDtStatusSuccess, found.status);
    const Corners corners = StraightPath(*query, kLaneStart, kLaneEnd, found.polys);
    ASSERT_EQ(4, corners.Count());
    // Just the corner where the connection is entered carries its flag. The landing point at x =
    // 7.5 is an ordinary corner with flag 0, so a follower must act on the entry.
    const std::vector<unsigned char> flags = {kDtStraightPathStart, kDtStraightPathOffMeshConnection, 0,
                                              kDtStraightPathEnd};
    EXPECT_EQ(flags, corners.flags);
    EXPECT_FLOAT_EQ(5.5f, corners.points[3]);
    EXPECT_FLOAT_EQ(7.5f, corners.points[6]);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The reference is resolved to its polygon because its number alone does not tell a connection
    // from ground.
    ASSERT_EQ(kDtStatusSuccess, mesh->getTileAndPolyByRef(corners.refs[1], &tile, &poly));
    EXPECT_EQ(kDtPolyTypeOffMeshConnection, poly->getType()) << "the corner names the connection";
}

TEST(DetourStraightPath, ABrokenCorridorEndsAtTheLastReachablePolygon)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh, 0);
    const float start[3] = {1.5f, 0.0f, 1.5f}, end[3] = {3.5f, 0.0f, 1.7f};
    // Cells (1, 1) and (3, 1) share no edge.
    const std::vector<dtPolyRef> path = {PolyAt(*mesh, 1.5f, 0.0f, 1.5f), PolyAt(*mesh, 3.5f, 0.0f, 1.5f)};
    const Corners corners = StraightPath(*query, start, end, path);
    EXPECT_EQ(kDtStatusSuccess | kDtStatusPartialResult, corners.status);
    ASSERT_EQ(2, corners.Count());
    // The end flag is missing because the last corner is not the requested end, so the flag can be
    // used to tell whether the path arrives.
    EXPECT_EQ(0, corners.flags[1]);
    EXPECT_EQ(path[0], corners.refs[1]);
    // The first cell spans x from 1 to 2 and z from 1 to 2. The end (3.5, 1.7) is pulled to its
    // closest point there: x is held at 2, and z is already in range.
    EXPECT_FLOAT_EQ(2.0f, corners.points[3]) << "on the boundary of the first cell";
    EXPECT_FLOAT_EQ(1.7f, corners.points[5]);

    // A corridor whose first polygon does not resolve is refused outright, whereas a break further
    // along gives a partial result.
    const std::vector<dtPolyRef> none = {0};
    const Corners refused = StraightPath(*query, start, end, none);
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, refused.status);
    EXPECT_EQ(0, refused.Count());
}
