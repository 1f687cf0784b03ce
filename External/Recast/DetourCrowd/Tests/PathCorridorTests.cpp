// Path corridors: the three merges, corners seen from the agent, shortcuts by
// visibility and by a short search, off-mesh crossings, moving ends and
// staleness.
#include "External/Recast/DetourCrowd/DetourPathCorridor.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

using namespace DetourTest;

namespace
{
// Checks path corridors by comparing lists of polygon references before and after an operation.
// The merge functions are tested alone, on made-up numbers in a table. The other tests share a
// fixture that builds a fresh two-tile mesh, query and corridor for each test, so links added to
// the mesh in one do not reach the next. They lay a chosen path into the corridor with Set, often
// a deliberate detour or a broken one, run one operation, and read the result back through Path. A
// wall starting at x 6 serves as the obstacle for rays, searches and moves.
typedef std::vector<dtPolyRef> Refs;

struct MergeRow
{
    const char* name;
    // Takes the path buffer, its used length, its capacity, and the visited polygons with their
    // count. It rewrites the path in place and returns the new length.
    int (*merge)(dtPolyRef*, int, int, const dtPolyRef*, int);
    Refs path;
    int capacity;
    Refs visited;
    Refs expected;
};


class Corridor : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh = LoadLayout(TwoTileGridLayout());
        query = MakeQuery(*mesh);
        // A failure here is fatal, so the test body is skipped and never works on a corridor
        // without a buffer.
        ASSERT_TRUE(corridor.init(mesh.get(), 256));
    }
    // The path must not be empty, since its first entry becomes the corridor's start. The reset
    // comes first to place the agent; setCorridor then supplies the target and the full path,
    // marked as not partial.
    void Set(const float* pos, const float* target, const std::vector<dtPolyRef>& path)
    {
        corridor.reset(path.front(), pos);
        corridor.setCorridor(target, query.get(), path.data(), int(path.size()), false);
    }
    // A copy, so a list taken earlier still holds the old path after the corridor changes.
    Refs Path() const { return Refs(corridor.getPath(), corridor.getPath() + corridor.getPathCount()); }

    MeshPtr mesh;
    QueryPtr query;
    dtQueryFilter filter;
    dtPathCorridor corridor;
};
} // namespace

TEST(PathCorridorMerge, EachMergeSplicesTheVisitedPolygons)
{
    // A start move finds the last path entry that was visited and puts what was visited after it
    // in front, reversed: {1, 2, 3, 4} with {1, 2, 9} meets at 2 and gives {9, 2, 3, 4}. If that
    // entry was visited twice the first visit counts, so {2, 7, 2, 8} puts 8, 2, 7 before 2, 3. An
    // end move appends instead, or cuts the path back. A shortcut keeps the visited order up to
    // the meeting point: {1, 6, 4} replaces 1, 2, 3, 4 and keeps 5. Whatever exceeds the capacity
    // is lost from the tail.
    const MergeRow rows[] = {
        {"start moved along the path", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 2}, {2, 3, 4}},
        {"start moved off the path", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 2, 9}, {9, 2, 3, 4}},
        {"start moved, lowest visited index", dtMergeCorridorStartMoved, {1, 2, 3}, 8, {2, 7, 2, 8}, {8, 2, 7, 2, 3}},
        {"start moved past the capacity", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 4, {1, 8, 9}, {9, 8, 1, 2}},
        {"start moved, nothing in common", dtMergeCorridorStartMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"start moved, nothing visited", dtMergeCorridorStartMoved, {1, 2, 3}, 8, {}, {1, 2, 3}},
        {"end moved", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {3, 8, 9}, {1, 2, 3, 8, 9}},
        {"end moved back", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {3, 2}, {1, 2}},
        {"end moved past the capacity", dtMergeCorridorEndMoved, {1, 2, 3}, 4, {3, 8, 9}, {1, 2, 3, 8}},
        {"shortcut", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 8, {1, 6, 4}, {1, 6, 4, 5}},
        {"shortcut from the first entry", dtMergeCorridorStartShortcut, {1, 2, 3}, 8, {1, 2}, {1, 2, 3}},
        {"shortcut at the start keeps the path", dtMergeCorridorStartShortcut, {1, 2, 3}, 8, {3, 9}, {1, 2, 3}},
        {"shortcut past the capacity", dtMergeCorridorStartShortcut, {1, 2, 3, 4}, 4, {1, 7, 8, 9, 4}, {1, 7, 8, 9}},
    };
    for (const MergeRow& row : rows)
    {
        Refs path = row.path;
        // The merge may write up to the capacity, so the buffer is enlarged first; the real length
        // is passed separately from row.path.
        path.resize(size_t(row.capacity));
        const int n = row.merge(path.data(), int(row.path.size()), row.capacity, row.visited.data(), int(row.visited.size()));
        // Entries beyond the returned length are leftovers and are not compared.
        EXPECT_EQ(row.expected, Refs(path.begin(), path.begin() + n)) << row.name;
    }
}

TEST_F(Corridor, CornersDropWhatTheAgentStandsOnAndStopAtOffMeshLinks)
{
    const float pos[3] = {1.5f, 0, 1.5f}, target[3] = {12.5f, 0, 1.5f};
    const FoundPath found = FindPath(*query, pos, target);
    Set(pos, target, found.polys);
    float verts[8 * 3];
    unsigned char flags[8];
    dtPolyRef polys[8];
    int count = 0;
    EXPECT_EQ(kDtStatusSuccess, corridor.findCorners(verts, flags, polys, &count, 8, query.get()));
    ASSERT_EQ(4, count) << "the start corner is where the agent stands";
    // The path begins at the agent's own position, and a corner there would give it no direction
    // to walk in.
    EXPECT_NE(kDtStraightPathStart, flags[0]);
    EXPECT_EQ(kDtStraightPathEnd, flags[count - 1]);

    // An off-mesh link's start within 0.01 of the agent stays, and ends the list.
    const float from[3] = {1.5f, 0, 1.5f}, to[3] = {1.5f, 0, 5.5f};
    const dtPolyRef link = mesh->AddDynamicOffMeshLink(from, to, 1, true, 0);
    ASSERT_NE(0u, link);
    const Refs viaLink = {PolyAt(*mesh, 1.5f, 0, 1.5f), link, PolyAt(*mesh, 1.5f, 0, 5.5f)};
    const float beyond[3] = {1.5f, 0, 6.5f};
    // 0.005 from the link's start, near enough for an ordinary corner to be dropped. Losing this
    // one would hide from the agent that a link is to be entered.
    const float nearLink[3] = {1.505f, 0, 1.5f};
    corridor.reset(viaLink[0], nearLink);
    corridor.setCorridor(beyond, query.get(), viaLink.data(), 3, false);
    EXPECT_EQ(kDtStatusSuccess, corridor.findCorners(verts, flags, polys, &count, 8, query.get()));
    ASSERT_EQ(1, count);
    EXPECT_EQ(kDtStraightPathOffMeshConnection, flags[0]);
    EXPECT_EQ(link, polys[0]);

    // The link's start as the second corner: two corners, whatever the capacity.
    const float from2[3] = {2.5f, 0, 3.5f}, to2[3] = {2.5f, 0, 5.5f};
    const dtPolyRef link2 = mesh->AddDynamicOffMeshLink(from2, to2, 2, false, 0);
    ASSERT_NE(0u, link2);
    // The path climbs the column at x 1 and enters cell (2, 3) through its edge at x 2, z 3 to 4.
    // A straight line from (1.5, 1.5) to the link's start at (2.5, 3.5) would cross x 2 at z 2.5,
    // below that edge, so a bend at the cell's corner comes before the link.
    Refs round = CellRefs(*mesh, {{1, 1}, {1, 2}, {1, 3}, {2, 3}});
    round.push_back(link2);
    round.push_back(PolyAt(*mesh, 2.5f, 0, 5.5f));
    const float end2[3] = {2.5f, 0, 6.5f};
    corridor.reset(round[0], pos);
    corridor.setCorridor(end2, query.get(), round.data(), int(round.size()), false);
    EXPECT_EQ(kDtStatusSuccess, corridor.findCorners(verts, flags, polys, &count, 8, query.get()));
    ASSERT_EQ(2, count);
    // No flags: an ordinary bend, neither an end of the path nor a link.
    EXPECT_EQ(0, flags[0]);
    EXPECT_EQ(kDtStraightPathOffMeshConnection, flags[1]);
    EXPECT_EQ(link2, polys[1]);

    // At the target: no corner left, plain success.
    corridor.reset(viaLink[0], pos);
    EXPECT_EQ(kDtStatusSuccess, corridor.findCorners(verts, flags, polys, &count, 8, query.get()));
    EXPECT_EQ(0, count);
}

TEST_F(Corridor, APartialStraightPathIsReported)
{
    const float pos[3] = {1.5f, 0, 1.5f}, target[3] = {3.5f, 0, 1.5f};
    // Cells (1, 1) and (3, 1) do not touch, so the straight path cannot be carried through to the
    // target.
    const Refs broken = CellRefs(*mesh, {{1, 1}, {3, 1}});
    Set(pos, target, broken);
    float verts[8 * 3];
    unsigned char flags[8];
    int count = 0;
    // The partial bit is added to success, so callers comparing with plain success would miss it.
    // The polygon output is optional and left null here.
    EXPECT_EQ(kDtStatusSuccess | kDtStatusPartialResult, corridor.findCorners(verts, flags, nullptr, &count, 8, query.get()));
    EXPECT_EQ(1, count);
}

TEST_F(Corridor, VisibilityShortcutsReplaceADetour)
{
    const float pos[3] = {1.5f, 0, 1.5f}, target[3] = {4.5f, 0, 1.5f};
    // Both lists join the same two cells; the detour runs through row 2 although row 1 is open.
    const Refs detour = CellRefs(*mesh, {{1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {4, 1}});
    const Refs straight = CellRefs(*mesh, {{1, 1}, {2, 1}, {3, 1}, {4, 1}});

    Set(pos, target, detour);
    // The target lies exactly 3 units ahead, so the ray gets there and the cells it crossed
    // replace the detour.
    corridor.optimizePathVisibility(target, 3.0f, query.get(), &filter);
    EXPECT_EQ(straight, Path());

    Set(pos, target, detour);
    // The range stretches the ray along the same direction to about 30 units, far beyond the wall
    // at x 6, even though the target itself is in plain view.
    corridor.optimizePathVisibility(target, 30.0f, query.get(), &filter);
    EXPECT_EQ(detour, Path()) << "a goal past the wall is not reached: nothing changes";

    Set(pos, target, detour);
    corridor.optimizePathVisibilitySimple(target, query.get(), &filter);
    EXPECT_EQ(straight, Path());

    Set(pos, target, detour);
    // With the next corner at the agent's own position the ray has no direction to be stretched
    // along.
    corridor.optimizePathVisibility(pos, 3.0f, query.get(), &filter);
    EXPECT_EQ(detour, Path()) << "a next corner under the agent does nothing";
}

TEST_F(Corridor, TopologyShortcutsUseAShortSearch)
{
    const float pos[3] = {1.5f, 0, 1.5f}, target[3] = {2.5f, 0, 1.5f};
    Set(pos, target, CellRefs(*mesh, {{1, 1}, {2, 1}}));
    EXPECT_FALSE(corridor.optimizePathTopology(query.get(), &filter)) << "two polygons: nothing to search";

    // The first and last cells are neighbours, so a short search finds the direct step and the two
    // cells between them go.
    const Refs detour = CellRefs(*mesh, {{1, 1}, {1, 2}, {2, 2}, {2, 1}});
    Set(pos, target, detour);
    EXPECT_TRUE(corridor.optimizePathTopology(query.get(), &filter));
    EXPECT_EQ(CellRefs(*mesh, {{1, 1}, {2, 1}}), Path());

    // Round the wall: more than 8 iterations, abandoned.
    const float far[3] = {12.5f, 0, 1.5f};
    const FoundPath found = FindPath(*query, pos, far);
    Set(pos, far, found.polys);
    // A search that runs out of iterations must leave the path whole; a half-finished result would
    // cut the way to the target.
    EXPECT_FALSE(corridor.optimizePathTopology(query.get(), &filter));
    EXPECT_EQ(found.polys, Path());
}

TEST_F(Corridor, CrossingAnOffMeshLinkMovesTheAgentToItsFarEnd)
{
    // The link spans the wall, from the cell before it to the cell behind it.
    const float from[3] = {5.5f, 0, 1.5f}, to[3] = {7.5f, 0, 1.5f};
    const dtPolyRef link = mesh->AddDynamicOffMeshLink(from, to, 1, true, 0);
    ASSERT_NE(0u, link);
    const float pos[3] = {4.5f, 0, 1.5f}, target[3] = {8.5f, 0, 1.5f};
    const Refs path = {PolyAt(*mesh, 4.5f, 0, 1.5f), PolyAt(*mesh, 5.5f, 0, 1.5f), link, PolyAt(*mesh, 7.5f, 0, 1.5f),
                       PolyAt(*mesh, 8.5f, 0, 1.5f)};
    Set(pos, target, path);
    float start[3], end[3];
    // Nothing would remain of the path after its last polygon, so the call is refused. A reference
    // that is not in the path is refused too, and neither call changes it.
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(path.back(), start, end, query.get())) << "the last polygon";
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(12345, start, end, query.get()));
    EXPECT_EQ(path, Path());

    EXPECT_TRUE(corridor.moveOverOffmeshConnection(link, start, end, query.get()));
    // The link and all before it are dropped, so the path begins on the polygon where the link
    // lands.
    EXPECT_EQ(Refs(path.begin() + 3, path.end()), Path());
    EXPECT_FLOAT_EQ(5.5f, start[0]);
    EXPECT_FLOAT_EQ(7.5f, end[0]);
    EXPECT_EQ(std::vector<float>(end, end + 3), std::vector<float>(corridor.getPos(), corridor.getPos() + 3));
}

TEST_F(Corridor, MovingEndsFollowTheSurface)
{
    const float pos[3] = {1.5f, 0, 1.5f}, target[3] = {4.5f, 0, 1.5f};
    Set(pos, target, CellRefs(*mesh, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}));

    // Held 3 units above the ground to show that height is taken from the surface and not from the
    // request.
    const float ahead[3] = {2.5f, 3.0f, 1.25f};
    corridor.movePosition(ahead, query.get(), &filter);
    // The agent has left cell (1, 1), which falls off the front; the rest of the path is kept.
    EXPECT_EQ(CellRefs(*mesh, {{2, 1}, {3, 1}, {4, 1}}), Path());
    EXPECT_EQ(std::vector<float>({2.5f, 0.0f, 1.25f}), std::vector<float>(corridor.getPos(), corridor.getPos() + 3))
        << "at the surface height";

    const float further[3] = {5.75f, 0, 1.5f};
    corridor.moveTargetPosition(further, query.get(), &filter);
    // The target moved on by one cell, which is added at the back.
    EXPECT_EQ(CellRefs(*mesh, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}), Path());
    EXPECT_FLOAT_EQ(5.75f, corridor.getTarget()[0]);

    // Inside the blocked cell: the target slides up to the edge at x 6 and no further.
    const float intoWall[3] = {6.5f, 0, 1.5f};
    corridor.moveTargetPosition(intoWall, query.get(), &filter);
    EXPECT_FLOAT_EQ(6.0f, corridor.getTarget()[0]) << "held at the wall";

    dtQueryFilter none;
    // No polygon passes an empty mask, not even the one under the agent, so the move cannot start.
    // Path and position must stay as they were, with just the validity flag reporting the failure.
    none.includeMask = 0;
    const Refs before = Path();
    const float elsewhere[3] = {3.0f, 0, 1.5f};
    corridor.movePosition(elsewhere, query.get(), &none);
    EXPECT_FALSE(corridor.isPathValid());
    EXPECT_EQ(before, Path());
    EXPECT_FLOAT_EQ(2.5f, corridor.getPos()[0]);
}

TEST_F(Corridor, EndsFlagsAndStaleness)
{
    // The target floats 2 units above the mesh, so a height of 0 below shows that it was brought
    // down to the last polygon.
    const float pos[3] = {1.5f, 0, 1.5f}, target[3] = {4.5f, 2, 1.5f};
    const Refs path = CellRefs(*mesh, {{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    corridor.reset(path[0], pos);
    EXPECT_EQ(1, corridor.getPathCount());
    corridor.setCorridor(target, query.get(), path.data(), int(path.size()), true);
    EXPECT_EQ(dtPathCorridor::kPathValid | dtPathCorridor::kPathPartial, corridor.getStateFlags());
    EXPECT_FLOAT_EQ(0.0f, corridor.getTarget()[1]) << "the target sits on its polygon";
    EXPECT_TRUE(corridor.containsPolyByRef(path[2]));
    EXPECT_FALSE(corridor.containsPolyByRef(PolyAt(*mesh, 9.5f, 0, 1.5f)));

    // Shrinks the path to its last polygon and puts the agent on the target.
    corridor.setToEnd();
    EXPECT_EQ(Refs({path.back()}), Path());
    EXPECT_FLOAT_EQ(4.5f, corridor.getPos()[0]);
    EXPECT_TRUE(corridor.isPathPartial()) << "flags stay";

    EXPECT_FALSE(corridor.isPathStale());
    const float a[3] = {1.5f, 0, 1.5f}, b[3] = {1.5f, 0, 3.5f};
    // Adding a link alters the mesh after the corridor took its stamp, which is enough to make the
    // path stale.
    mesh->AddDynamicOffMeshLink(a, b, 1, false, 0);
    EXPECT_TRUE(corridor.isPathStale()) << "the mesh changed";
    // Clearing staleness accepts the mesh as it is now; setting it zeroes the stamp, so that it no
    // longer matches the mesh.
    corridor.SetPathStale(false);
    EXPECT_FALSE(corridor.isPathStale());
    corridor.SetPathStale(true);
    EXPECT_EQ(0u, corridor.getStamp());
    EXPECT_TRUE(corridor.isPathStale());
    // A reset takes a fresh stamp and also clears the partial flag, which setToEnd had kept.
    corridor.reset(path[0], pos);
    EXPECT_FALSE(corridor.isPathStale());
    EXPECT_EQ(dtPathCorridor::kPathValid, corridor.getStateFlags());

    // Gives up the buffer as well as the path, so the capacity drops to 0 too.
    corridor.freePath();
    EXPECT_EQ(0, corridor.getPathCount());
    EXPECT_EQ(0, corridor.getMaxPath());
    dtPathCorridor empty;
    EXPECT_FALSE(empty.init(mesh.get(), 0));
}
