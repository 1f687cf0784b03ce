// The sliced path search: corridors through the grid's gap, partial paths to
// the polygon nearest an unreachable end, the budget, the node pool running
// full, node positions on portals, dynamic links, and a mesh changing between
// steps.
#include "External/Recast/Detour/DetourNode.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

#include <cfloat>

using namespace DetourTest;

namespace
{
// Start and end are the centres of cell (1, 1) in tile 0 and cell (12, 1) in tile 1, on opposite
// sides of the wall. The shortest length below is the sum of three straight pieces: about 7.106 up
// to (6, 7), 1 across the gap to (7, 7) and 7.778 down to the end.
const float kStart[3] = {1.5f, 0.0f, 1.5f};
const float kEnd[3] = {12.5f, 0.0f, 1.5f};
// Shortest way round the wall at x = 6: through the corners (6, 7) and (7, 7).
const float kGeodesic = 15.8843f;

// One 8 x 8 tile; cells x >= 5, z >= 5 walled off by blocked cells at x = 4 or z = 4.
NavGridLayout PocketLayout()
{
    NavGridLayout layout;
    // Both arms include cell (4, 4), so the 3 x 3 cells of the pocket share no edge with an open
    // cell outside it.
    layout.blocked = [](int gx, int gz) { return (gx == 4 && gz >= 4) || (gz == 4 && gx >= 4); };
    return layout;
}

// Each link between neighbouring polygons of the path exists.
void ExpectConnected(const dtNavMesh& mesh, const std::vector<dtPolyRef>& path)
{
    // Comparing i + 1 with the size, instead of i with size - 1, keeps the unsigned size of an
    // empty path from wrapping. Paths of zero or one polygon pass with nothing to check.
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        bool linked = false;
        // Links have a direction, so the list of path[i] is searched for path[i + 1] and not the
        // other way round. A reference that does not resolve gives an empty list and fails its
        // step.
        for (const dtLink& link : LinksOf(mesh, path[i]))
            linked = linked || link.ref == path[i + 1];
        EXPECT_TRUE(linked) << "step " << i;
    }
}
} // namespace

TEST(DetourPathSearch, GoesThroughTheGapOfTheGrid)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    const FoundPath found = FindPath(*query, kStart, kEnd);
    // The whole status word is compared, so a detail bit such as a partial result or a full buffer
    // fails here even though the success bit is set.
    EXPECT_EQ(kDtStatusSuccess, found.status) << std::hex << found.status;
    ASSERT_GE(found.polys.size(), 2u);
    EXPECT_EQ(NearestRef(*query, kStart), found.polys.front());
    EXPECT_EQ(NearestRef(*query, kEnd), found.polys.back());
    ExpectConnected(*mesh, found.polys);

    const Corners corners = StraightPath(*query, kStart, kEnd, found.polys);
    EXPECT_EQ(kDtStatusSuccess, corners.status);
    // No way round the wall is shorter than the geodesic, so the lower bound leaves room just for
    // float rounding. The search measures through one position per polygon, so its corridor need
    // not hold the true shortest way; up to 1.15 x 15.8843, about 18.27, is accepted.
    EXPECT_GE(corners.Length(), kGeodesic - 1e-3f);
    EXPECT_LE(corners.Length(), 1.15f * kGeodesic);
    // The way bends round both corners of the gap.
    int gapCorners = 0;
    // The first and last corners are the start and the end themselves, so the count covers the
    // bends between them.
    for (int i = 1; i + 1 < corners.Count(); ++i)
    {
        const float* c = &corners.points[size_t(i) * 3];
        // Cell corners have whole-number coordinates, so the comparison is exact: a bend must sit
        // on the mesh vertex (6, 7) or (7, 7), not merely near it.
        gapCorners += c[2] == 7.0f && (c[0] == 6.0f || c[0] == 7.0f);
    }
    EXPECT_EQ(2, gapCorners);
}

TEST(DetourPathSearch, StartEqualsEndGivesOnePolygon)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    const float a[3] = {1.2f, 0.0f, 1.2f}, b[3] = {1.8f, 0.0f, 1.7f};
    dtQueryFilter filter;
    const dtPolyRef ref = NearestRef(*query, a);
    // Both points lie in cell (1, 1). With equal references the search is complete when the init
    // call returns, so it can be finished without an update step.
    EXPECT_EQ(kDtStatusSuccess, query->initSlicedFindPath(ref, ref, a, b, &filter));
    dtPolyRef path[4];
    int count = 0;
    EXPECT_EQ(kDtStatusSuccess, query->finalizeSlicedFindPath(path, &count, 4));
    ASSERT_EQ(1, count);
    EXPECT_EQ(ref, path[0]);
    // A finish hands out the result once and ends the search. The second call fails and also sets
    // the count to 0, so the 1 from the first call does not linger.
    EXPECT_EQ(kDtStatusFailure, query->finalizeSlicedFindPath(path, &count, 4)) << "nothing left to finish";
    EXPECT_EQ(0, count);
}

TEST(DetourPathSearch, AnUnreachableEndGivesAPartialPathToTheNearestPolygon)
{
    MeshPtr mesh = LoadLayout(PocketLayout());
    QueryPtr query = MakeQuery(*mesh);
    const float start[3] = {0.5f, 0.0f, 0.5f}, target[3] = {6.5f, 0.0f, 6.5f};
    dtQueryFilter filter;
    const dtPolyRef startRef = NearestRef(*query, start);
    const dtPolyRef endRef = NearestRef(*query, target);
    // The pocket has polygons of its own, so the end is a valid reference. The search has to
    // discover by flooding that it cannot be reached.
    ASSERT_NE(0u, endRef);
    EXPECT_EQ(kDtStatusInProgress, query->initSlicedFindPath(startRef, endRef, start, target, &filter));
    // Running out of open nodes counts as a finished search here, with plain success. That the end
    // was missed shows up as the partial bit when the path is finished.
    EXPECT_EQ(kDtStatusSuccess, query->updateSlicedFindPath(65535, nullptr)) << "the open list ran empty";
    dtPolyRef path[64];
    int count = 0;
    const dtStatus status = query->finalizeSlicedFindPath(path, &count, 64);
    EXPECT_EQ(kDtStatusSuccess | kDtStatusPartialResult, status) << std::hex << status;
    ASSERT_GT(count, 0);
    // The last polygon is the cell (3, 6) or (6, 3): nearest the target outside the pocket
    // by the closest point of each cell (both 2.5 away).
    float closest[3];
    ASSERT_EQ(kDtStatusSuccess, query->closestPointOnPoly(path[count - 1], target, closest));
    // Cell (3, 6) spans x from 3 to 4 and z from 6 to 7, so its closest point to (6.5, 6.5) is (4,
    // 6.5), 2.5 away. Cell (6, 3) gives (6.5, 4) by symmetry, and the search may settle on either.
    EXPECT_NEAR(2.5f, std::sqrt(dtVdistSqr(closest, target)), 1e-4f);
    EXPECT_TRUE(closest[0] == 4.0f || closest[2] == 4.0f);
    std::vector<dtPolyRef> corridor(path, path + count);
    ExpectConnected(*mesh, corridor);
}

TEST(DetourPathSearch, APathOfExactlyTheCapacityIsWholeButMarkedCut)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    const float start[3] = {0.5f, 0.0f, 0.5f}, end[3] = {5.5f, 0.0f, 0.5f};
    const FoundPath whole = FindPath(*query, start, end);
    ASSERT_EQ(kDtStatusSuccess, whole.status);
    const int n = int(whole.polys.size());
    // The start is in cell (0, 0) and the end in cell (5, 0), with x from 0 to 5 open between
    // them, which makes six polygons.
    ASSERT_EQ(6, n) << "a straight row of cells";

    const FoundPath exact = FindPath(*query, start, end, n);
    // A buffer filled to the last slot reports the same bit as one that overflowed. A caller who
    // needs to tell a whole path from a cut one must offer at least one slot more than the path
    // uses.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall, exact.status);
    EXPECT_EQ(whole.polys, exact.polys);

    const FoundPath cut = FindPath(*query, start, end, n - 2);
    EXPECT_EQ(kDtStatusSuccess | kDtStatusBufferTooSmall, cut.status);
    // A short buffer loses polygons at the end of the path. With room for 4 of the 6, the result
    // is the first four, still beginning at the start polygon.
    EXPECT_EQ(std::vector<dtPolyRef>(whole.polys.begin(), whole.polys.end() - 2), cut.polys);
}

TEST(DetourPathSearch, TheBudgetSlicesTheSearch)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    const dtPolyRef a = NearestRef(*query, kStart), b = NearestRef(*query, kEnd);
    ASSERT_EQ(kDtStatusInProgress, query->initSlicedFindPath(a, b, kStart, kEnd, &filter));
    int done = -1;
    // A budget of 0 expands nothing but is still a valid step: the count is written as 0 and the
    // search stays in progress.
    EXPECT_EQ(kDtStatusInProgress, query->updateSlicedFindPath(0, &done));
    EXPECT_EQ(0, done);
    int total = 0;
    dtStatus status = kDtStatusInProgress;
    // The step limit keeps a search that fails to advance from hanging the test.
    for (int step = 0; step < 1000 && dtStatusInProgress(status); ++step)
    {
        status = query->updateSlicedFindPath(3, &done);
        EXPECT_LE(done, 3);
        total += done;
    }
    EXPECT_EQ(kDtStatusSuccess, status);
    // More than 3 expansions in total proves that the search really spanned several steps and did
    // not end within the first slice.
    EXPECT_GT(total, 3);
    int afterwards = -1;
    EXPECT_EQ(kDtStatusSuccess, query->updateSlicedFindPath(10, &afterwards)) << "a finished search stays finished";
    // Once the search is finished, an update returns its status without writing the count, so the
    // -1 put there beforehand survives.
    EXPECT_EQ(-1, afterwards);
    // This starts a new search on the same query while the finished one was not collected.
    // Starting over discards the old search state.
    const FoundPath oneShot = FindPath(*query, kStart, kEnd);
    dtPolyRef path[256];
    int count = 0;
    // The sliced run found the same corridor as the one-shot run.
    query->initSlicedFindPath(a, b, kStart, kEnd, &filter);
    // The loop body is empty because the update call in the condition does the work, two
    // expansions at a time, until the status leaves in progress.
    while (dtStatusInProgress(query->updateSlicedFindPath(2, nullptr)))
    {
    }
    query->finalizeSlicedFindPath(path, &count, 256);
    EXPECT_EQ(oneShot.polys, std::vector<dtPolyRef>(path, path + count));
}

TEST(DetourPathSearch, FinishingEarlyGivesThePathToTheBestNodeSoFar)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    const dtPolyRef a = NearestRef(*query, kStart), b = NearestRef(*query, kEnd);
    query->initSlicedFindPath(a, b, kStart, kEnd, &filter);
    // By shared edges the end is 23 cells away (5 + 6 to the gap, 6 + 6 beyond it), so five
    // expansions cannot reach it.
    query->updateSlicedFindPath(5, nullptr);
    dtPolyRef path[256];
    int count = 0;
    EXPECT_EQ(kDtStatusSuccess | kDtStatusPartialResult, query->finalizeSlicedFindPath(path, &count, 256));
    ASSERT_GE(count, 1);
    EXPECT_EQ(a, path[0]);
    // The path leads to the most promising node found so far, so it starts at the right polygon
    // but must stop short of the end.
    EXPECT_NE(b, path[count - 1]);
}

TEST(DetourPathSearch, AFullNodePoolIsReportedAndTheSearchStillFinishes)
{
    // 64 x 64 cells; the end sits in a sealed pocket, so the search floods the rest.
    NavGridLayout layout;
    // Eight tiles of 8 cells each way make 4096 cells. Less 7 wall cells and 9 in the pocket, 4080
    // are reachable, about twice what the pool of 2048 nodes can hold.
    layout.tilesX = layout.tilesZ = 8;
    layout.blocked = [](int gx, int gz) { return (gx == 60 && gz >= 60) || (gz == 60 && gx >= 60); };
    MeshPtr mesh = LoadLayout(layout);
    QueryPtr query = MakeQuery(*mesh, 2048);
    dtQueryFilter filter;
    const float start[3] = {0.5f, 0.0f, 0.5f}, target[3] = {62.5f, 0.0f, 62.5f};
    const dtPolyRef a = NearestRef(*query, start), b = NearestRef(*query, target);
    query->initSlicedFindPath(a, b, start, target, &filter);
    const dtStatus status = query->updateSlicedFindPath(65535, nullptr);
    // A full pool does not stop the search. It goes on with the nodes it has, and the status
    // carries the shortage next to success.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusOutOfNodes, status) << std::hex << status;
    EXPECT_EQ(2048, query->getNodePool()->getNodeCount());
    dtPolyRef path[256];
    int count = 0;
    const dtStatus final = query->finalizeSlicedFindPath(path, &count, 256);
    // The shortage bit survives into the finish, which adds the partial bit because the end was
    // not reached. No buffer bit appears, so the path fitted into 256 entries.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusOutOfNodes | kDtStatusPartialResult, final) << std::hex << final;
    EXPECT_EQ(a, path[0]);
}

TEST(DetourPathSearch, NewNodesEnterAtTheProjectionKeptFromTheEdgeEnds)
{
    // One row of cells along x; the start sits far to the side of the first cell's +x edge.
    NavGridLayout layout;
    layout.blocked = [](int, int gz) { return gz != 3; };
    MeshPtr mesh = LoadLayout(layout);
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    struct Row
    {
        float startZ, expectedZ;
    };
    // The shared edge runs from z = 3 to z = 4 at x = 1. The start's z is projected onto it and
    // held 5 percent away from both ends, so 3.02 becomes 3.05 and 3.98 becomes 3.95, while 3.3 is
    // far enough inside to stay.
    for (const Row& row : {Row{3.02f, 3.05f}, Row{3.98f, 3.95f}, Row{3.3f, 3.3f}})
    {
        const float start[3] = {0.5f, 0.0f, row.startZ}, end[3] = {2.5f, 0.0f, 3.5f};
        const dtPolyRef a = NearestRef(*query, start), b = NearestRef(*query, end);
        query->initSlicedFindPath(a, b, start, end, &filter);
        query->updateSlicedFindPath(65535, nullptr);
        const float next[3] = {1.5f, 0.0f, 3.5f};
        // The pool still holds the nodes of the search just run. Cell (1, 3) is the one way from
        // the first cell to the third, so it must have a node.
        const dtNode* node = query->getNodePool()->findNode(NearestRef(*query, next));
        ASSERT_NE(nullptr, node);
        EXPECT_FLOAT_EQ(1.0f, node->pos[0]) << "on the shared edge";
        EXPECT_NEAR(row.expectedZ, node->pos[2], 1e-5f) << row.startZ;
        dtPolyRef path[8];
        int count = 0;
        query->finalizeSlicedFindPath(path, &count, 8);
    }
}

TEST(DetourPathSearch, RefusesBadStartsAndFailsWhenTheMeshChanges)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    const dtPolyRef a = NearestRef(*query, kStart), b = NearestRef(*query, kEnd);
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->initSlicedFindPath(0, b, kStart, kEnd, &filter));
    // The top bit belongs to the salt, so the flipped reference names the same tile slot and
    // polygon with a salt that does not match.
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, query->initSlicedFindPath(a, b ^ 0x80000000u, kStart, kEnd, &filter));
    dtQueryFilter none;
    // With an empty mask no polygon passes. The references themselves are good, so the refusal
    // comes without the invalid parameter bit.
    none.includeMask = 0;
    EXPECT_EQ(kDtStatusFailure, query->initSlicedFindPath(a, b, kStart, kEnd, &none)) << "the start is excluded";
    dtPolyRef path[8];
    int count = 5;
    // A refused start leaves no search to finish. The 5 in count is there to show that the failing
    // call still resets it.
    EXPECT_EQ(kDtStatusFailure, query->finalizeSlicedFindPath(path, &count, 8));
    EXPECT_EQ(0, count);

    QueryPtr idle = MakeQuery(*mesh, 0);
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, idle->initSlicedFindPath(a, b, kStart, kEnd, &filter))
        << "a query without search nodes never searches";

    // The end's tile leaves between two steps.
    ASSERT_EQ(kDtStatusInProgress, query->initSlicedFindPath(a, b, kStart, kEnd, &filter));
    query->updateSlicedFindPath(2, nullptr);
    // Tile (1, 0) holds the end polygon. Two expansions are too few to have reached it, so the
    // search is still running when its reference goes stale.
    ASSERT_EQ(kDtStatusSuccess, mesh->removeTile(mesh->getTileRef(TileAt(*mesh, 1, 0)), nullptr, nullptr));
    EXPECT_EQ(kDtStatusFailure, query->updateSlicedFindPath(100, nullptr));
    // The failure stays with the search: finishing does not fall back to a partial path.
    EXPECT_EQ(kDtStatusFailure, query->finalizeSlicedFindPath(path, &count, 8));
}

TEST(DetourPathSearch, ADynamicLinkIsSearchedLikeAPolygon)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    // The link runs from cell (5, 1) to cell (7, 1), over the wall cell (6, 1) between them.
    const float from[3] = {5.5f, 0.0f, 1.5f}, to[3] = {7.5f, 0.0f, 1.5f};
    const dtPolyRef link = mesh->AddDynamicOffMeshLink(from, to, 42, false, 0);
    ASSERT_NE(0u, link);
    const FoundPath found = FindPath(*query, kStart, kEnd);
    EXPECT_EQ(kDtStatusSuccess, found.status);
    const auto at = std::find(found.polys.begin(), found.polys.end(), link);
    ASSERT_NE(found.polys.end(), at) << "the link across the wall is the short way";
    // The neighbours of the link exist because the corridor begins and ends with ground polygons,
    // so the iterator can step one back and one on.
    EXPECT_EQ(PolyAt(*mesh, 5.5f, 0.0f, 1.5f), *(at - 1));
    EXPECT_EQ(PolyAt(*mesh, 7.5f, 0.0f, 1.5f), *(at + 1));

    // One way only: the way back goes round through the gap.
    const FoundPath back = FindPath(*query, kEnd, kStart);
    EXPECT_EQ(kDtStatusSuccess, back.status);
    EXPECT_EQ(back.polys.end(), std::find(back.polys.begin(), back.polys.end(), link));

    // The link's portals are its end points.
    float left[3], right[3];
    // The 9 matches neither expected type, so a value the call left unwritten would fail the
    // checks below.
    unsigned char fromType = 9, toType = 9;
    ASSERT_EQ(kDtStatusSuccess, query->getPortalPoints(*(at - 1), link, left, right, fromType, toType));
    EXPECT_EQ(kDtPolyTypeGround, fromType);
    EXPECT_EQ(kDtPolyTypeOffMeshConnection, toType);
    EXPECT_FLOAT_EQ(5.5f, left[0]);
    // Left and right coincide, so the portal is a single point and the straight path has no
    // freedom to cut past it.
    EXPECT_FLOAT_EQ(5.5f, right[0]);
    ASSERT_EQ(kDtStatusSuccess, query->getPortalPoints(link, *(at + 1), left, right, fromType, toType));
    EXPECT_FLOAT_EQ(7.5f, left[0]);

    const Corners corners = StraightPath(*query, kStart, kEnd, found.polys);
    // The four corners are the start, the link's entry, its exit and the end. With the link taken,
    // the corners of the gap play no part.
    ASSERT_EQ(4, corners.Count());
    EXPECT_EQ(kDtStraightPathOffMeshConnection, corners.flags[1]);
    EXPECT_EQ(link, corners.refs[1]);
    // Points are stored three floats to a corner, so index 3 is the x of corner 1 and index 6 the
    // x of corner 2.
    EXPECT_FLOAT_EQ(5.5f, corners.points[3]);
    EXPECT_FLOAT_EQ(7.5f, corners.points[6]);
}

TEST(DetourPathSearch, APartialFinishFollowsTheExistingPath)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    dtQueryFilter filter;
    const FoundPath whole = FindPath(*query, kStart, kEnd);
    // Ten polygons or more ensure that the four expansions below stop well before the end.
    ASSERT_GE(whole.polys.size(), 10u);
    const dtPolyRef a = whole.polys.front(), b = whole.polys.back();

    query->initSlicedFindPath(a, b, kStart, kEnd, &filter);
    query->updateSlicedFindPath(4, nullptr);
    dtPolyRef path[256];
    int count = 0;
    // The existing path is matched against what the unfinished search has visited, and the result
    // leads to a polygon the two have in common.
    const dtStatus status = query->finalizeSlicedFindPathPartial(whole.polys.data(), int(whole.polys.size()), path, &count, 256);
    EXPECT_EQ(kDtStatusSuccess, status) << "no partial bit from this step";
    ASSERT_GE(count, 1);
    EXPECT_EQ(a, path[0]);
    const dtPolyRef reached = path[count - 1];
    EXPECT_NE(whole.polys.end(), std::find(whole.polys.begin(), whole.polys.end(), reached));

    // An existing path of length 0 is refused. The search is started again afterwards so that the
    // next case has one in progress.
    EXPECT_EQ(kDtStatusFailure, query->finalizeSlicedFindPathPartial(whole.polys.data(), 0, path, &count, 256));
    query->initSlicedFindPath(a, b, kStart, kEnd, &filter);
    query->updateSlicedFindPath(1, nullptr);
    const dtPolyRef stranger = 12345;
    // The single entry is a polygon the search did not visit, so there is nothing to lead the path
    // to. Unlike a finish that succeeds, this failure leaves the search to be finished the
    // ordinary way.
    EXPECT_EQ(kDtStatusFailure, query->finalizeSlicedFindPathPartial(&stranger, 1, path, &count, 256));
    EXPECT_EQ(kDtStatusSuccess | kDtStatusPartialResult, query->finalizeSlicedFindPath(path, &count, 256))
        << "a failed partial finish keeps the search";
}
