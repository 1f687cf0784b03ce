// Carving in a running scene: obstacles cut their boxes out of the tiles
// under them, tiles they leave come back as baked, and agents route around
// the holes. Areas are measured with GEOS over the tile's polygons.
#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshCarveTile.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"

#include <geos_c.h>

#include <cstring>

using namespace NavigationTest;

namespace
{
// One flat tile of 8 x 8 one-metre cells, walkable radius 0.5, height 2.
NavGridLayout CarveLayout(int maxPolys = 256)
{
    NavGridLayout layout;
    layout.cellsPerTile = 8;
    // The limit also settles how many bits of a reference hold the polygon index: 64 gives 6 bits,
    // which the test with too many polygons relies on.
    layout.maxPolys = maxPolys;
    return layout;
}

// One ring of (x, z) pairs for each polygon, in vertex order and without repeating the first
// point; MeasureWithGeos closes the rings itself.
typedef std::vector<std::vector<std::pair<double, double>>> Outlines;

Outlines GroundPolygons(const dtMeshTile& tile)
{
    Outlines outlines;
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const dtPoly& poly = tile.polys[i];
        // Off-mesh connections are stored as polygons too, but with two vertices and no area, so
        // they would break the area and convexity checks.
        if (poly.getType() != kDtPolyTypeGround)
            continue;
        outlines.emplace_back();
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* v = &tile.verts[poly.verts[k] * 3];
            outlines.back().emplace_back(v[0], v[2]);
        }
    }
    return outlines;
}

// A summed area larger than the union's means that polygons overlap.
struct Measure
{
    double unionArea = 0, summedArea = 0;
};

// The union's area and the polygons' summed areas (equal when none overlap).
Measure MeasureWithGeos(const Outlines& outlines)
{
    Measure measure;
    GEOSContextHandle_t geos = GEOS_init_r();
    std::vector<GEOSGeometry*> polygons;
    for (const auto& outline : outlines)
    {
        GEOSCoordSequence* ring = GEOSCoordSeq_create_r(geos, unsigned(outline.size() + 1), 2);
        // Runs one step past the last vertex, and the modulo leads back to the first, because GEOS
        // takes only closed rings: a quad becomes five coordinates.
        for (size_t k = 0; k <= outline.size(); ++k)
            GEOSCoordSeq_setXY_r(geos, ring, unsigned(k), outline[k % outline.size()].first,
                                 outline[k % outline.size()].second);
        // The ring takes over the coordinate sequence and the polygon takes over the ring, so
        // neither is destroyed here.
        GEOSGeometry* polygon = GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, ring), nullptr, 0);
        double area = 0;
        GEOSArea_r(geos, polygon, &area);
        measure.summedArea += area;
        polygons.push_back(polygon);
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(geos, GEOS_MULTIPOLYGON, polygons.data(), unsigned(polygons.size()));
    GEOSGeometry* merged = GEOSUnaryUnion_r(geos, all);
    GEOSArea_r(geos, merged, &measure.unionArea);
    GEOSGeom_destroy_r(geos, merged);
    // The collection owns the polygons put into it, so destroying it frees them too. The union is
    // a geometry of its own and needs its own call.
    GEOSGeom_destroy_r(geos, all);
    GEOS_finish_r(geos);
    return measure;
}

bool AllConvexWithAtMostSix(const Outlines& outlines)
{
    for (const auto& p : outlines)
    {
        // Detour polygons hold at most six vertices, and fewer than three enclose nothing.
        if (p.size() < 3 || p.size() > 6)
            return false;
        for (size_t k = 0; k < p.size(); ++k)
        {
            const auto& a = p[(k + p.size() - 1) % p.size()];
            const auto& v = p[k];
            const auto& c = p[(k + 1) % p.size()];
            // The cross product of the edges from v to its two neighbours. It is positive only for
            // a convex corner in the expected winding: a = (1, 0), v = (0, 0), c = (0, 1) gives 1.
            // Zero fails as well, so a vertex in the middle of a straight edge is refused.
            if (!((a.first - v.first) * (c.second - v.second) - (a.second - v.second) * (c.first - v.first) > 0))
                return false;
        }
    }
    return true;
}

// The tile's bytes without the fields the mesh fills when it adds a tile.
std::vector<unsigned char> StoredBytes(const dtMeshTile& tile)
{
    // A copy, so the result outlives the tile when the slot is filled anew and the mesh's own data
    // is not changed by the clearing below.
    std::vector<unsigned char> bytes(tile.data, tile.data + tile.dataSize);
    dtTileLayout layout;
    EXPECT_TRUE(dtComputeTileLayout(*tile.header, layout));
    // Clears the first field of each polygon, its link index. It depends on how the tile was
    // connected, so equal tiles could differ in it.
    for (int i = 0; i < tile.header->polyCount; ++i)
        std::memset(&bytes[size_t(layout.polys) + size_t(i) * sizeof(dtPoly)], 0, sizeof(unsigned int));
    // The links block ends where the detail meshes begin, so the difference of the two offsets is
    // its size.
    std::memset(&bytes[size_t(layout.links)], 0, size_t(layout.detailMeshes - layout.links));
    return bytes;
}

class CarvingTest : public SceneTest
{
public:
    dtNavMesh& Mesh() { return *GetSceneNavMesh(); }
    // Refers to the slot and not to a fixed tile: after a cut the same reference shows the new
    // tile. Tests that compare before and after therefore copy what they need.
    const dtMeshTile& Tile(int slot = 0) { return *Mesh().getTile(slot); }
    NavMeshCarving& Carving() { return *GetNavMeshManager().GetCarvingSystem(); }

    // Only sets the obstacle up. The hole appears with the next frame, so tests call Frames(1)
    // before they look at the tile.
    NavMeshObstacle& Carver(const Vector3f& position, float radius = 0.5f, float height = 2.0f)
    {
        NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Carver", position));
        obstacle.SetRadius(radius);
        obstacle.SetHeight(height);
        obstacle.SetCarving(true);
        return obstacle;
    }
    // Disables the obstacle but leaves its game object in place. The tile stays cut until the next
    // update or a direct call of Carve.
    static void Remove(NavMeshObstacle& obstacle) { obstacle.SetEnabled(false); }
};

TEST_F(CarvingTest, DefaultObstacleCutsItsGrownBox)
{
    LoadScene(CarveLayout());
    const std::vector<unsigned char> baked = StoredBytes(Tile());
    NavMeshObstacle& obstacle = Carver(Vector3f(4, 0, 4));
    EXPECT_FALSE(obstacle.InCrowdSystem()) << "a carving obstacle leaves the crowd";
    // The first place in the list of carvers; an obstacle that is not in the list has -1.
    EXPECT_EQ(0, obstacle.GetCarveHandle());
    Frames(1);
    const Outlines outlines = GroundPolygons(Tile());
    const Measure measure = MeasureWithGeos(outlines);
    // A box of 1 x 1 grown by the walkable radius 0.5 on every side: 2 x 2.
    EXPECT_NEAR(64.0 - 4.0, measure.unionArea, 1e-4);
    EXPECT_NEAR(measure.summedArea, measure.unionArea, 1e-4) << "pieces never overlap";
    EXPECT_TRUE(AllConvexWithAtMostSix(outlines));
    // A cut tile is built without a bounding volume tree, so box queries on it go through its
    // polygons one after the other.
    EXPECT_EQ(0, Tile().header->bvNodeCount);

    // The last obstacle leaves: the baked tile comes back.
    Remove(obstacle);
    // Called directly instead of through a frame, because its result is checked: true when it had
    // work to do, false on the second call below.
    EXPECT_TRUE(Carving().Carve());
    EXPECT_EQ(baked, StoredBytes(Tile()));
    EXPECT_FALSE(Carving().Carve()) << "nothing left to do";
}

TEST_F(CarvingTest, TurnedBoxesGetPlanesFromTheirBounds)
{
    const struct
    {
        float degrees;
        size_t planes;
    } rows[] = {{0.0f, 6}, {9.0f, 6}, {45.0f, 10}};
    for (const auto& row : rows)
    {
        // A quaternion takes half the angle, in radians. For 45 degrees that is 0.3927, which
        // gives (0, 0.3827, 0, 0.9239), a turn about the y axis.
        const float half = 0.5f * row.degrees * 0.017453292f;
        Matrix4x4f transform;
        transform.SetTR(Vector3f(4, 0, 4), Quaternionf(0, std::sin(half), 0, std::cos(half)));
        AABB box;
        // The bounds of the turned box grow with the angle: at 45 degrees they reach 0.5 x (0.7071
        // + 0.7071) = 0.7071 from the centre on x and z, where the box's own half size is 0.5.
        TransformAABBSlow(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 2, 0.5f)), transform, box);
        DynamicMesh::Hull hull;
        ASSERT_TRUE(BuildCarveHull(hull, transform, Vector3f(0.5f, 2, 0.5f), MinMaxAABB(box), Vector3f(4, 0, 4), 0.5f, 2.0f));
        EXPECT_EQ(row.planes, hull.size()) << row.degrees;
    }
    Matrix4x4f flat;
    flat.SetTR(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // Leaves the y axis with length zero, so no plane direction can be derived from it.
    flat.Get(1, 1) = 0.0f;
    DynamicMesh::Hull hull;
    EXPECT_FALSE(BuildCarveHull(hull, flat, Vector3f(1, 1, 1), MinMaxAABB(), Vector3f(0, 0, 0), 0.5f, 2.0f))
        << "a zero axis cuts nothing";
}

TEST_F(CarvingTest, WhatTheBoxReaches)
{
    // Height rows: surface up to the walkable height (2) below the box is cut,
    // above its top is not. x rows: bounds that only touch the tile's region
    // (8 + 0.5) leave it alone.
    const struct
    {
        Vector3f position;
        bool cut;
    } rows[] = {{Vector3f(4, 3.9f, 4), true},  {Vector3f(4, 4.1f, 4), false}, {Vector3f(4, -1.9f, 4), true},
                {Vector3f(4, -2.1f, 4), false}, {Vector3f(9.0f, 0, 4), false}, {Vector3f(8.9f, 0, 4), true}};
    for (const auto& row : rows)
    {
        LoadScene(CarveLayout());
        const dtTileRef before = Mesh().getTileRef(&Tile());
        NavMeshObstacle& obstacle = Carver(row.position);
        Frames(1);
        // The changed reference shows that the tile was replaced, the smaller area that the new
        // one really has a hole. At x = 8.9 that hole is a strip of about 0.1 x 2 metres, well
        // above the tolerance.
        const bool cut = Mesh().getTileRef(&Tile()) != before && MeasureWithGeos(GroundPolygons(Tile())).unionArea < 64.0 - 1e-3;
        EXPECT_EQ(row.cut, cut) << row.position.x << ", " << row.position.y;
        Remove(obstacle);
        // Lets the tile be restored before the next row loads its scene.
        Frames(1);
    }
}

TEST_F(CarvingTest, BakedOffMeshConnectionsSurvive)
{
    NavGridLayout layout = CarveLayout();
    layout.offMesh.push_back(MakeNavOffMeshRecord(1, 1, 6.5f, 6.5f, 0.5f, true));
    LoadScene(layout);
    ASSERT_EQ(1, Tile().header->offMeshConCount);
    // A copy, because the cut replaces the memory this connection lives in.
    const dtOffMeshConnection baked = Tile().offMeshCons[0];
    Carver(Vector3f(4, 0, 4));
    Frames(1);
    ASSERT_EQ(1, Tile().header->offMeshConCount);
    const dtOffMeshConnection& carved = Tile().offMeshCons[0];
    EXPECT_EQ(0, std::memcmp(baked.pos, carved.pos, sizeof(baked.pos)));
    // Off-mesh polygons follow the ground polygons, and the cut changes how many of those there
    // are. The connection's polygon index has to move along with the base.
    EXPECT_EQ(Tile().header->offMeshBase, carved.poly);
    const dtPoly& poly = Tile().polys[carved.poly];
    EXPECT_EQ(kDtPolyTypeOffMeshConnection, poly.getType());
    // Twelve bytes are the three floats of the connection's first end point.
    EXPECT_EQ(0, std::memcmp(&Tile().verts[poly.verts[0] * 3], baked.pos, 12));
}

// The tile under an agent crossing a link is rebuilt mid-jump: the agent
// lands and walks on.
TEST_F(CarvingTest, AnAgentOnALinkInACarvedTileLandsAndWalksOn)
{
    NavGridLayout layout = CarveLayout();
    // The blocked column splits the tile from edge to edge, so the link is the only way to the
    // target.
    layout.blocked = [](int gx, int) { return gx == 4; };
    layout.offMesh.push_back(MakeNavOffMeshRecord(2.5f, 4.5f, 6.5f, 4.5f, 0.5f, true));
    LoadScene(layout);
    NavMeshAgent& agent = MakeAgent(Vector3f(1.5f, 0, 4.5f));
    Frames(1);
    const Vector3f target(7.5f, 0, 4.5f);
    ASSERT_TRUE(agent.SetDestination(target));
    // Shared by both loops: the first stops at frame 300 at the latest, which leaves the landing
    // and the rest of the walk at least 300 frames.
    int frame = 0;
    for (; frame < 300 && !agent.IsOnOffMeshLink(); ++frame)
        Frames(1);
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    // The grown box covers x 1 to 3 and z 0.5 to 2.5. It is in the agent's tile, so the tile is
    // rebuilt, but clear of both ends of the link at z = 4.5.
    Carver(Vector3f(2, 0, 1.5f));
    Frames(1);
    EXPECT_TRUE(agent.InCrowdSystem());
    for (; frame < 600 && HorizontalDistance(agent.GetGameObject().GetTransform().GetPosition(), target) > 0.2f; ++frame)
        Frames(1);
    EXPECT_LT(HorizontalDistance(agent.GetGameObject().GetTransform().GetPosition(), target), 0.2f);
    EXPECT_FALSE(agent.IsOnOffMeshLink());
}

TEST_F(CarvingTest, CutBorderEdgesStayPortals)
{
    NavGridLayout layout = CarveLayout();
    layout.tilesX = 2;
    LoadScene(layout);
    // The grown box spans x 6.2 to 8.2 and z 3 to 5, so it crosses the border at x = 8 and cuts
    // into the edges that lie on it.
    Carver(Vector3f(7.2f, 0, 4));
    Frames(1);
    int portals = 0, openOnBorder = 0;
    const dtMeshTile& tile = Tile(0);
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const dtPoly& poly = tile.polys[i];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* a = &tile.verts[poly.verts[k] * 3];
            const float* b = &tile.verts[poly.verts[(k + 1) % poly.vertCount] * 3];
            // Takes only edges with both ends on the border between the tiles. Such an edge must
            // be marked as a portal to side 0, the +x side; without the mark it would act as a
            // wall.
            if (std::fabs(a[0] - 8) < 0.01f && std::fabs(b[0] - 8) < 0.01f)
                (poly.neis[k] == (kDtExtLink | 0) ? portals : openOnBorder)++;
        }
    }
    EXPECT_GT(portals, 0);
    EXPECT_EQ(0, openOnBorder);
    NavMeshPath path;
    dtQueryFilter filter;
    ASSERT_GT(GetSceneNavMeshAsset()->CalculatePolygonPath(&path, Vector3f(2, 0, 4), Vector3f(13, 0, 4), filter), 0);
    EXPECT_EQ(kPathComplete, path.m_Status) << "the carved tile links to its neighbour again";
}

TEST_F(CarvingTest, ObstaclesAreCutInSorterOrder)
{
    LoadScene(CarveLayout());
    std::vector<unsigned char> results[2];
    for (int order = 0; order < 2; ++order)
    {
        // Grown to 1.2 each way, the boxes overlap: a covers x 2.0 to 4.4 and b x 2.9 to 5.3. The
        // pieces left over could therefore depend on which one is cut first.
        const Vector3f a(3.2f, 0, 3.6f), b(4.1f, 0, 4.3f);
        NavMeshObstacle& first = Carver(order == 0 ? a : b, 0.7f);
        NavMeshObstacle& second = Carver(order == 0 ? b : a, 0.7f);
        Frames(1);
        results[order] = StoredBytes(Tile());
        Remove(first);
        Remove(second);
        // The second pass must start from the baked tile again, or it would be compared with a
        // tile that was cut twice.
        Frames(1);
    }
    EXPECT_EQ(results[0], results[1]);

    std::vector<NavMeshCarving::CarveData> entries(4);
    // Entry 0 has the smallest z but the largest x and comes last, so x goes before z. Entry 1
    // differs from 2 and 3 only in its height of 5 and follows them. Entries 2 and 3 share a
    // position, and size 2 goes before size 1.
    const Vector3f positions[] = {Vector3f(2, 0, 1), Vector3f(1, 5, 3), Vector3f(1, 0, 3), Vector3f(1, 0, 3)};
    const float sizes[] = {1, 1, 1, 2};
    for (int i = 0; i < 4; ++i)
    {
        entries[size_t(i)].transform.SetTR(positions[i], Quaternionf(0, 0, 0, 1));
        entries[size_t(i)].size = Vector3f(sizes[i], 0, 0);
    }
    std::vector<int> order = {0, 1, 2, 3};
    std::sort(order.begin(), order.end(), CarveDataSorter{entries});
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), order) << "x, then z, then y, then the larger first";
}

TEST_F(CarvingTest, AgentsRouteAroundTheHole)
{
    NavGridLayout layout = CarveLayout();
    layout.cellsPerTile = 16;
    LoadScene(layout);
    // Stands right on the straight line from start to target, so an agent that ignores the hole
    // would walk through its middle.
    Carver(Vector3f(8, 0, 8), 2.0f);
    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 8));
    Frames(1);
    ASSERT_TRUE(agent.SetDestination(Vector3f(14, 0, 8)));
    float closest = 100.0f;
    for (int frame = 0; frame < 600 && HorizontalDistance(agent.GetGameObject().GetTransform().GetPosition(), Vector3f(14, 0, 8)) > 0.2f; ++frame)
    {
        Frames(1);
        const Vector3f p = agent.GetGameObject().GetTransform().GetPosition();
        // The larger of the two axis distances, since the obstacle is a square: a value of 2 or
        // less means the agent's centre reached the box. The grown hole keeps it about 2.5 away,
        // so the check below has some slack.
        closest = std::min(closest, std::max(std::fabs(p.x - 8), std::fabs(p.z - 8)));
    }
    EXPECT_LT(HorizontalDistance(agent.GetGameObject().GetTransform().GetPosition(), Vector3f(14, 0, 8)), 0.2f);
    EXPECT_GT(closest, 2.0f) << "never inside the box";
}

// A carver sliding at 1 m/s is cut again every frame. Agents whose way does
// not reach its tiles keep their paths and reach their targets.
TEST_F(CarvingTest, AgentsReachTheirTargetsWhileACarverSlides)
{
    // The ungrown box at 17.5 starts at x = 17, while the region of the agents' tile ends at 16 +
    // 0.5. Even the nearer carver therefore leaves their tile alone.
    struct Case
    {
        const char* name;
        float carverX;
    } cases[] = {{"on the other tile", 24.0f}, {"beside them on the other tile", 17.5f}};
    const int kAgents = 24;
    // Two rows of agents, each crossing the tile to the far side of the other row.
    auto start = [](int k) { return Vector3f(1.0f + float(k % 12), 0, k < 12 ? 1.0f : 2.0f); };
    // The x order is reversed: agent 0 walks from x = 1 to 12 and agent 11 from 12 to 1, so the
    // ways cross.
    auto goal = [](int k) { return Vector3f(12.0f - float(k % 12), 0, k < 12 ? 15.0f : 14.0f); };
    for (const Case& c : cases)
    {
        // The 16 x 16 cells set below already make 256 polygons in a tile, so the default limit
        // would leave no room for the pieces a cut adds.
        NavGridLayout layout = CarveLayout(1024);
        layout.tilesX = 2;
        layout.cellsPerTile = 16;
        LoadScene(layout);
        NavMeshObstacle& carver = Carver(Vector3f(c.carverX, 0, 2));
        std::vector<NavMeshAgent*> agents;
        for (int k = 0; k < kAgents; ++k)
        {
            agents.push_back(&MakeAgent(start(k)));
            agents.back()->SetRadius(0.3f);
        }
        Frames(1);
        for (int k = 0; k < kAgents; ++k)
            ASSERT_TRUE(agents[size_t(k)]->SetDestination(goal(k))) << c.name;
        const float dt = 1.0f / 30.0f;
        int arrived = 0;
        for (int frame = 0; frame < 900 && arrived < kAgents; ++frame)
        {
            // Back and forth along z between 2 and 14.
            const float t = float(frame) * dt;
            // A triangle wave with a period of 24 seconds: t = 0 gives 14 - 12 = 2, t = 12 gives
            // 14, and t = 24 is back at 2.
            const float z = 2.0f + 12.0f - std::fabs(std::fmod(t, 24.0f) - 12.0f);
            carver.GetGameObject().GetTransform().SetPosition(Vector3f(c.carverX, 0, z));
            Frames(1, dt);
            // Counted anew each frame, because an agent may be pushed away from its goal again.
            // The loop ends early only when all of them are there in the same frame.
            arrived = 0;
            for (int k = 0; k < kAgents; ++k)
                arrived += HorizontalDistance(agents[size_t(k)]->GetGameObject().GetTransform().GetPosition(), goal(k)) < 0.5f ? 1 : 0;
        }
        EXPECT_EQ(kAgents, arrived) << c.name;
        for (NavMeshAgent* agent : agents)
            DestroyObjectHighLevel(&agent->GetGameObject());
        DestroyObjectHighLevel(&carver.GetGameObject());
    }
}

// A carver on the agents' own tile re-plans every agent at every cut, each
// through its start polygon: the searches those cuts restart must still end.
TEST_F(CarvingTest, TwelveAgentsArriveWhileACarverCrossesTheirOwnTile)
{
    struct Case
    {
        int agents;
        float speed; // metres a second along z; 0: standing
    } cases[] = {{1, 1.0f}, {1, 6.0f}, {12, 1.0f}, {12, 6.0f}, {12, 0.0f}};
    auto start = [](int k) { return Vector3f(1.0f + float(k), 0, 1.0f); };
    auto goal = [](int k) { return Vector3f(12.0f - float(k), 0, 15.0f); };
    for (const Case& c : cases)
    {
        NavGridLayout layout = CarveLayout(1024);
        layout.tilesX = 2;
        layout.cellsPerTile = 16;
        LoadScene(layout);
        // The grown box covers x 13.5 to 15.5: inside the agents' tile, so the tile is rebuilt,
        // but beyond their starts and goals, which lie between x = 1 and 12.
        NavMeshObstacle& carver = Carver(Vector3f(14.5f, 0, 2));
        std::vector<NavMeshAgent*> agents;
        for (int k = 0; k < c.agents; ++k)
        {
            agents.push_back(&MakeAgent(start(k)));
            agents.back()->SetRadius(0.3f);
        }
        Frames(1);
        for (int k = 0; k < c.agents; ++k)
            ASSERT_TRUE(agents[size_t(k)]->SetDestination(goal(k)));
        const float dt = 1.0f / 30.0f;
        int arrived = 0;
        // At 30 frames a second this allows 60 seconds, twice the time of the test before.
        for (int frame = 0; frame < 1800 && arrived < c.agents; ++frame)
        {
            // Back and forth along z between 2 and 14.
            const float travelled = c.speed * float(frame) * dt;
            // The wave runs over the distance travelled, so at 6 m/s a full round takes 4 seconds.
            // At speed 0 the carver stays at z = 2.
            const float z = 2.0f + 12.0f - std::fabs(std::fmod(travelled, 24.0f) - 12.0f);
            carver.GetGameObject().GetTransform().SetPosition(Vector3f(14.5f, 0, z));
            Frames(1, dt);
            arrived = 0;
            for (int k = 0; k < c.agents; ++k)
                arrived += HorizontalDistance(agents[size_t(k)]->GetGameObject().GetTransform().GetPosition(), goal(k)) < 0.5f ? 1 : 0;
        }
        EXPECT_EQ(c.agents, arrived) << c.agents << " agents, carver at " << c.speed << " m/s";
        for (NavMeshAgent* agent : agents)
            DestroyObjectHighLevel(&agent->GetGameObject());
        DestroyObjectHighLevel(&carver.GetGameObject());
    }
}

TEST_F(CarvingTest, ObstacleRowsDecideWhenToCut)
{
    LoadScene(CarveLayout());
    auto ref = [&] { return Mesh().getTileRef(&Tile()); };
    dtTileRef last = ref();
    NavMeshObstacle& obstacle = Carver(Vector3f(3, 0, 4));
    obstacle.SetMoveThreshold(1.0f);
    Frames(1);
    EXPECT_NE(last, ref()) << "a new carving obstacle is cut at the first update";
    last = ref();
    for (int frame = 1; frame <= 3; ++frame)
    {
        // The carver was last cut at x = 3 and is now 0.4, 0.8 and 1.2 metres away from there.
        // Only the third step passes the threshold of 1, so the distance counts from the last cut
        // and not from the last frame.
        obstacle.GetGameObject().GetTransform().SetPosition(Vector3f(3 + 0.4f * float(frame), 0, 4));
        Frames(1);
        EXPECT_EQ(frame == 3, ref() != last) << frame;
        last = ref();
    }
    // The stored bounds follow the cut: 3 + 3 x 0.4 = 4.2.
    EXPECT_FLOAT_EQ(4.2f, Carving().GetCarveData()[0].bounds.GetCenter().x);

    obstacle.SetCarving(false);
    EXPECT_EQ(-1, obstacle.GetCarveHandle());
    EXPECT_TRUE(obstacle.InCrowdSystem()) << "back among the moving obstacles";
    // Switching carving off only queues the region; the tile itself changes with the next frame.
    ASSERT_EQ(1u, Carving().GetDirtyRegions().size()) << "its last bounds wait to be restored";
    Frames(1);
    EXPECT_NEAR(64.0, MeasureWithGeos(GroundPolygons(Tile())).unionArea, 1e-4);
}

// A set whose first entry is empty and whose second holds the tile of slot
// 0: the entry at the slot's index cannot be restored, yet the tile must not
// be lost.
TEST_F(CarvingTest, AFailedRestoreReloadsTheTileFromTheAsset)
{
    NavGridLayout layout = CarveLayout();
    layout.tilesX = 2;
    const Bytes baked = LayoutBytes(layout);
    std::int32_t size0 = 0;
    std::memcpy(&size0, &baked[40 + 4], 4);
    Bytes shuffled(baked.begin(), baked.begin() + 40);
    shuffled.resize(48, 0); // entry 0: no tile
    // Entry 1 becomes tile 0's complete entry, with a reference that still names slot 0. The
    // header's count of 2 fits the two entries.
    shuffled.insert(shuffled.end(), baked.begin() + 40, baked.begin() + 48 + size0);
    NavMesh* asset = Produce<NavMesh>();
    asset->SetData(shuffled.data(), shuffled.size());
    settings->SetNavMesh(asset);
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The tile lands in the slot its reference names, not in the one matching its place in the
    // set. This gap between slot and entry is what makes the restore below fail.
    ASSERT_NE(nullptr, Tile(0).header);

    LogCapture log;
    Carver(Vector3f(4, 0, 4));
    Frames(1);
    EXPECT_NE(std::string::npos, log.Stop().find("Restoring NavMesh tile 0 failed")) << log.Stop();
    ASSERT_NE(nullptr, Tile(0).header) << "the tile is back";
    // The hole takes about 4 of the 64 square metres, so a margin of 1 tells a carved tile from
    // one that was only reloaded.
    EXPECT_LT(MeasureWithGeos(GroundPolygons(Tile(0))).unionArea, 64.0 - 1.0) << "and carved";
}

TEST_F(CarvingTest, TooManyPolygonsForTheReferencesLeaveTheTileRestored)
{
    // 64 cells fill the 6 polygon bits of the references; a small box on a
    // corner of four cells leaves each an L of two pieces: 68 polygons.
    LoadScene(CarveLayout(64));
    // Six bits number 64 polygons, which is exactly what the uncut tile needs, so any net gain is
    // too much.
    ASSERT_EQ(6u, Mesh().getPolyBits());
    const std::vector<unsigned char> baked = StoredBytes(Tile());
    LogCapture log;
    // Grown to 0.6 each way, the box takes a 0.6 x 0.6 corner from each of the four cells that
    // meet at (4, 4). The other 60 cells stay whole: 60 + 4 x 2 = 68.
    Carver(Vector3f(4, 0, 4), 0.1f);
    Frames(1);
    EXPECT_NE(std::string::npos, log.Stop().find("NavMesh carving failed. Too many polygons created ("));
    EXPECT_NE(std::string::npos, log.Stop().find("where maximum is 64)"));
    // The failure must end in the complete baked tile, neither empty nor partly cut.
    EXPECT_EQ(baked, StoredBytes(Tile()));
}

TEST_F(CarvingTest, ARefusedCarvedTileIsFreedAndLogged)
{
    LoadScene(CarveLayout());
    const dtMeshTile& tile = Tile();
    const std::vector<unsigned char> baked = StoredBytes(tile);
    // The tile's own block while the tile is still in place: slot and cell are taken.
    unsigned char* block = static_cast<unsigned char*>(dtAlloc(size_t(tile.dataSize)));
    ASSERT_NE(nullptr, block);
    std::memcpy(block, tile.data, size_t(tile.dataSize));
    LogCapture log;
    // The block belongs to the callee from here on, even when the tile is refused, so the test
    // does not free it.
    EXPECT_FALSE(AddCarvedTile(Mesh(), block, tile.dataSize, false, Mesh().getTileRef(&tile)));
    EXPECT_NE(std::string::npos, log.Stop().find("Adding the carved NavMesh tile 0 failed (status: already occupied)"))
        << log.Stop();
    EXPECT_EQ(baked, StoredBytes(Tile())) << "the tile in place is untouched";
}
} // namespace
