// Our queries against the independent peer's on the same meshes: straight
// paths, raycasts, surface moves, neighbourhoods, wall segments and heights
// exactly (to 1e-5); nearest polygons and whole path requests loosely (the
// corridors may differ: our nodes enter at clamped projections, not edge
// midpoints).
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Builder/NavQueryAnswers.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"
#include "Tools/NavFixture/Text/NavProcess.h"
#include "Tools/NavFixture/Text/NavQueryText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace
{
struct MeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// Our side of one mesh and the peer's answers to requests on it.
class Compared
{
public:
    // Uses EXPECT because the ASSERT macros return from the function and cannot be used in a
    // constructor. A failed build is therefore reported, but construction goes on.
    Compared(const NavGridLayout& layout, const std::string& name) : m_Layout(layout), m_Name(name)
    {
        m_Set = MakeNavGridSet(layout);
        std::vector<unsigned char> bytes;
        std::string error;
        EXPECT_TRUE(BuildNavMeshSetBytes(m_Set, bytes, error)) << error;
        m_Mesh.reset(new dtNavMesh);
        EXPECT_EQ(kDtStatusSuccess, m_Mesh->initTiles(bytes.data(), int(bytes.size())));
        m_Query.reset(dtAllocNavMeshQuery(m_Mesh.get(), 2048));
    }

    dtNavMeshQuery& Query() { return *m_Query; }

    // Sends the mesh and the requests through temporary files to the peer program and parses what
    // it prints. Answers are matched to requests by position alone, so the count is checked as
    // well.
    std::vector<NavQueryLine> Peer(const std::vector<NavQueryLine>& requests) const
    {
        const std::string meshPath = NavTempPath(m_Name + ".txt");
        const std::string requestPath = NavTempPath(m_Name + ".requests");
        std::string out;
        // Stays -1 when either file cannot be written, so that case fails the same check as a peer
        // that exits with an error.
        int exitCode = -1;
        if (WriteNavPolyMeshSetFile(meshPath, m_Set) && WriteNavQueryFile(requestPath, requests))
            exitCode = RunNavProgram({NAVPEER, "queries", meshPath, requestPath}, &out);
        std::remove(meshPath.c_str());
        std::remove(requestPath.c_str());
        EXPECT_EQ(0, exitCode) << m_Name;
        std::vector<NavQueryLine> answers = ParseNavQueryLines(out);
        EXPECT_EQ(requests.size(), answers.size()) << m_Name;
        return answers;
    }

    // Keeps the order of the requests, so that answer i here belongs with the peer's answer i.
    std::vector<NavQueryLine> Ours(const std::vector<NavQueryLine>& requests)
    {
        std::vector<NavQueryLine> answers;
        for (const NavQueryLine& request : requests)
            answers.push_back(AnswerNavQuery(*m_Query, request));
        return answers;
    }

    // A point on the surface of an open cell, kept the margin (in cells) from its edges.
    std::array<float, 3> RandomPoint(std::mt19937& random, dtPolyRef* ref = nullptr, float margin = 0.02f)
    {
        const int cellsX = m_Layout.tilesX * m_Layout.cellsPerTile, cellsZ = m_Layout.tilesZ * m_Layout.cellsPerTile;
        std::uniform_int_distribution<int> cx(0, cellsX - 1), cz(0, cellsZ - 1);
        std::uniform_real_distribution<float> frac(margin, 1.0f - margin);
        // Draws again until a cell is open and the mesh gives a polygon and a height there. There
        // is no limit on the tries, so the layout needs at least one open cell with ground.
        for (;;)
        {
            const int gx = cx(random), gz = cz(random);
            if (m_Layout.blocked && m_Layout.blocked(gx, gz))
                continue;
            const float x = m_Layout.origin[0] + (gx + frac(random)) * m_Layout.cellMetres;
            const float z = m_Layout.origin[2] + (gz + frac(random)) * m_Layout.cellMetres;
            // The polygon of the lowest floor under the point, and the surface height there.
            const float below[3] = {x, -50.0f, z}, ext[3] = {0.01f, 100.0f, 0.01f};
            // The search box spans y from -150 to 50, and its centre lies under the ground, so a
            // lower floor is nearer: with floors at 0 and 4 the distances are 50 and 54. The 0.01
            // sideways keeps neighbouring cells out unless the point is almost on an edge.
            dtQueryFilter filter;
            dtPolyRef found = 0;
            m_Query->findNearestPoly(below, ext, &filter, &found, nullptr);
            std::array<float, 3> p = {x, 0.0f, z};
            // The height replaces the 0 in p[1]. A point without a polygon or a height is dropped,
            // so callers get points on the surface only.
            if (found == 0 || dtStatusFailed(m_Query->getPolyHeight(found, p.data(), &p[1])))
                continue;
            if (ref != nullptr)
                *ref = found;
            return p;
        }
    }

    const NavGridLayout& Layout() const { return m_Layout; }

private:
    NavGridLayout m_Layout;
    std::string m_Name;
    NavPolyMeshSet m_Set;
    // Declared before the query, which works on this mesh, so that the query is destroyed first.
    std::unique_ptr<dtNavMesh, MeshDeleter> m_Mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> m_Query;
};

// Polygon references travel as doubles like the other numbers; a double holds whole numbers
// exactly up to 2^53.
NavQueryLine Request(const std::string& kind, std::initializer_list<double> numbers)
{
    return NavQueryLine{kind, std::vector<double>(numbers)};
}

void Add(NavQueryLine& line, const std::array<float, 3>& p)
{
    line.numbers.insert(line.numbers.end(), {p[0], p[1], p[2]});
}

// Wall segments as a set: each segment's seven numbers, sorted.
std::vector<std::vector<double>> Segments(const NavQueryLine& answer)
{
    std::vector<std::vector<double>> segments;
    // The first number is not part of a segment, so the groups of seven begin at index 1. Fifteen
    // numbers give two segments, 1 to 7 and 8 to 14, and an incomplete group at the end is left
    // out.
    for (size_t i = 1; i + 7 <= answer.numbers.size(); i += 7)
        segments.emplace_back(answer.numbers.begin() + std::ptrdiff_t(i), answer.numbers.begin() + std::ptrdiff_t(i + 7));
    // The two sides may list the same segments in a different order. Numbers within 1e-4 count as
    // equal and the next one decides, so rounding noise does not set the order.
    std::sort(segments.begin(), segments.end(), [](const std::vector<double>& a, const std::vector<double>& b) {
        for (size_t k = 0; k < a.size(); ++k)
            if (std::fabs(a[k] - b[k]) > 1e-4)
                return a[k] < b[k];
        return false;
    });
    return segments;
}

// A difference in length ends this helper before the loop can read past the shorter list. It
// returns from the helper alone, and the caller carries on with its next answer.
void ExpectNear(const std::vector<double>& ours, const std::vector<double>& peer, double tolerance, const std::string& what)
{
    ASSERT_EQ(peer.size(), ours.size()) << what;
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(peer[i], ours[i], tolerance) << what << " number " << i;
}

// The end of a surface move was reached: the position is the requested end.
bool ReachedEnd(const NavQueryLine& request, const NavQueryLine& answer)
{
    // A move request holds the start polygon at 0, the start at 1 to 3 and the end at 4 to 6,
    // while its answer begins with the position reached. Hence k is compared with 4 + k.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(answer.numbers[size_t(k)] - request.numbers[size_t(4 + k)]) > 1e-5)
            return false;
    return true;
}

// Surface moves compared: where the peer reached the end. Short of it, we take
// the nearest point over every edge of the visited polygons, the peer over
// their walls only, so the two part there by design.
int ExpectSameAnswers(const std::vector<NavQueryLine>& requests, const std::vector<NavQueryLine>& ours,
                      const std::vector<NavQueryLine>& peer, const std::string& name)
{
    // Counts the moves that were really compared. The caller needs it, since a run in which every
    // move was skipped would otherwise look like agreement.
    int comparedMoves = 0;
    EXPECT_EQ(ours.size(), peer.size());
    // The size check above does not stop the test, so the loop is bounded by the shorter of the
    // two lists.
    for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
    {
        const std::string what = name + ": " + FormatNavQueryLine(requests[i]);
        EXPECT_EQ(peer[i].kind, ours[i].kind) << what;
        if (ours[i].kind == "move")
        {
            // The skip leaves out all numbers of the answer. When the peer did arrive, our move
            // must arrive too, and the whole answer is then compared below like any other.
            if (!ReachedEnd(requests[i], peer[i]))
                continue;
            EXPECT_TRUE(ReachedEnd(requests[i], ours[i])) << what;
            ++comparedMoves;
        }
        if (ours[i].kind == "walls" || ours[i].kind == "portals")
        {
            // Both sides are sorted before they are paired. One missing segment would shift the
            // pairs after it, so the count is checked first to make such a failure readable.
            const auto a = Segments(ours[i]), b = Segments(peer[i]);
            EXPECT_EQ(b.size(), a.size()) << what;
            for (size_t s = 0; s < a.size() && s < b.size(); ++s)
                ExpectNear(a[s], b[s], 1e-5, what);
        }
        else
            ExpectNear(ours[i].numbers, peer[i].numbers, 1e-5, what);
    }
    return comparedMoves;
}

// The nearest polygon test picks entries 0 and 2 by index as its flat layouts, so a new layout
// belongs at the end.
std::vector<std::pair<NavGridLayout, std::string>> ExactLayouts()
{
    std::vector<std::pair<NavGridLayout, std::string>> layouts;
    layouts.push_back({TwoTileGridLayout(), "two-tile-grid"});
    NavGridLayout ramp;
    ramp.tilesX = ramp.tilesZ = 3;
    // Rises steadily along x and repeats every three vertices along z: vertex (4, 5) lies at 0.4 +
    // 0.05 * 2 = 0.5.
    ramp.vertexHeight = [](int vx, int vz) { return 0.1f * float(vx) + 0.05f * float(vz % 3); };
    layouts.push_back({ramp, "ramp"});
    NavGridLayout blocked;
    blocked.tilesX = 3;
    blocked.tilesZ = 2;
    // Blocks one cell in seven along each row, shifted from row to row: (3, 0) and (1, 1) both
    // give 3.
    blocked.blocked = [](int gx, int gz) { return (gx + 2 * gz) % 7 == 3; };
    blocked.offMesh = {MakeNavOffMeshRecord(2.5f, 0.5f, 12.5f, 4.5f, 0.5f, true), MakeNavOffMeshRecord(9.5f, 9.5f, 1.5f, 14.5f, 0.5f, false)};
    layouts.push_back({blocked, "blocked"});
    return layouts;
}
} // namespace

TEST(NavPeerQueries, LocalQueriesAgreeExactly)
{
    for (const auto& entry : ExactLayouts())
    {
        Compared mesh(entry.first, entry.second);
        // A fixed seed repeats the same requests in every run, so a failure can be reproduced.
        std::mt19937 random(11);
        std::vector<NavQueryLine> requests;
        const float spanX = entry.first.tilesX * entry.first.cellsPerTile * entry.first.cellMetres;
        const float spanZ = entry.first.tilesZ * entry.first.cellsPerTile * entry.first.cellMetres;
        // Targets may lie up to 2 beyond the layout's span, so that some rays and moves run into
        // the outer border.
        std::uniform_real_distribution<float> anyX(-2.0f, spanX + 2.0f), anyZ(-2.0f, spanZ + 2.0f), radius(0.3f, 3.0f);
        std::uniform_real_distribution<float> shortStep(-1.5f, 1.5f);
        for (int i = 0; i < 60; ++i)
        {
            dtPolyRef startRef = 0, endRef = 0;
            const std::array<float, 3> a = mesh.RandomPoint(random, &startRef);
            const std::array<float, 3> b = mesh.RandomPoint(random, &endRef);
            const std::array<float, 3> anywhere = {anyX(random), a[1], anyZ(random)};

            // Straight paths through our corridor between points inside its end polygons.
            dtQueryFilter filter;
            // The three calls belong together in this order: begin the search, let it run, then
            // read the corridor into at most 256 entries.
            mesh.Query().initSlicedFindPath(startRef, endRef, a.data(), b.data(), &filter);
            mesh.Query().updateSlicedFindPath(65535, nullptr);
            dtPolyRef path[256];
            int count = 0;
            mesh.Query().finalizeSlicedFindPath(path, &count, 256);
            // A corridor that stops short of the end polygon would leave b outside its last
            // polygon, so no straight path is asked for. The peer gets our corridor in the
            // request, which keeps differences between the two path searches out of this
            // comparison.
            if (count > 0 && path[count - 1] == endRef)
            {
                NavQueryLine straight{"straight", {}};
                Add(straight, a);
                Add(straight, b);
                // The count goes before the references because the list has no fixed length: six
                // coordinates, the count, then that many references.
                straight.numbers.push_back(count);
                straight.numbers.insert(straight.numbers.end(), path, path + count);
                requests.push_back(straight);
            }
            for (const char* kind : {"raycast", "move"})
            {
                NavQueryLine line = Request(kind, {double(startRef)});
                Add(line, a);
                // Even rounds aim at a place that may be blocked or off the mesh, odd rounds at a
                // point known to lie on the surface.
                Add(line, i % 2 == 0 ? anywhere : b);
                requests.push_back(line);
            }
            // A short move, mostly reaching its end.
            NavQueryLine step = Request("move", {double(startRef)});
            Add(step, a);
            Add(step, {a[0] + shortStep(random), a[1], a[2] + shortStep(random)});
            requests.push_back(step);
            NavQueryLine around = Request("neighbourhood", {double(startRef)});
            Add(around, a);
            around.numbers.push_back(radius(random));
            requests.push_back(around);
            requests.push_back(Request("walls", {double(startRef)}));
            requests.push_back(Request("portals", {double(endRef)}));
            NavQueryLine height = Request("height", {double(startRef)});
            Add(height, a);
            requests.push_back(height);
        }
        const std::vector<NavQueryLine> peer = mesh.Peer(requests);
        // Each layout asks for 120 moves, two in each of the 60 rounds. More than 20 must have
        // been compared, or the agreement would say little about moves.
        EXPECT_GT(ExpectSameAnswers(requests, mesh.Ours(requests), peer, entry.second), 20) << entry.second;
    }
}

TEST(NavPeerQueries, NearestPolygonsAgreeOnASingleLayer)
{
    // Points within half the climb of the surface: 0.01 from the cell edges on flat
    // ground; on a slope the nearest point leans downhill, so 0.1.
    NavGridLayout slope;
    slope.tilesX = 2;
    slope.vertexHeight = [](int vx, int vz) { return 0.1f * float(vx) + 0.05f * float(vz); };
    const std::vector<std::pair<NavGridLayout, std::string>> flat = ExactLayouts();
    struct Row
    {
        NavGridLayout layout;
        std::string name;
        float margin;
    };
    // Entry 1, the ramp, is left out; the slope with its wider margin stands in for uneven ground.
    const Row rows[] = {{flat[0].first, flat[0].second, 0.01f}, {flat[2].first, flat[2].second, 0.01f}, {slope, "slope", 0.1f}};
    for (const Row& row : rows)
    {
        Compared mesh(row.layout, row.name);
        const float climb = row.layout.walkableClimb;
        std::mt19937 random(5);
        // Lifts the point above or below the surface by at most half the climb: with a climb of
        // 0.9 that is 0.45 either way.
        std::uniform_real_distribution<float> lift(-0.5f * climb, 0.5f * climb);
        std::vector<NavQueryLine> requests;
        for (int i = 0; i < 200; ++i)
        {
            std::array<float, 3> p = mesh.RandomPoint(random, nullptr, row.margin);
            p[1] += lift(random);
            NavQueryLine line{"nearest", {}};
            Add(line, p);
            Add(line, {0.5f, 2.0f, 0.5f});
            requests.push_back(line);
        }
        const std::vector<NavQueryLine> peer = mesh.Peer(requests);
        const std::vector<NavQueryLine> ours = mesh.Ours(requests);
        ASSERT_EQ(peer.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i)
        {
            const std::string what = row.name + ": " + FormatNavQueryLine(requests[i]);
            ASSERT_EQ(4u, ours[i].numbers.size()) << what;
            // The first number must match exactly; the tolerance of the next check is meant for
            // the coordinates.
            EXPECT_EQ(peer[i].numbers[0], ours[i].numbers[0]) << what;
            ExpectNear(ours[i].numbers, peer[i].numbers, 1e-5, what);
        }
    }
}

TEST(NavPeerQueries, PathRequestsReachTheSameVerdicts)
{
    // Walled pockets among the tiles, so that some pairs cannot meet.
    NavGridLayout layout;
    layout.tilesX = 3;
    layout.tilesZ = 2;
    // In each block of 8 by 8 cells two walls shut off cells 6 to 7 by 5 to 7 on their low x and
    // low z sides. The other two sides open to the next block or end at the mesh's border, where
    // the pocket can be closed. The last term scatters further blocked cells, such as (0, 0) and
    // (2, 1).
    layout.blocked = [](int gx, int gz) {
        const int x = gx % 8, z = gz % 8;
        return (x == 5 && z >= 4) || (z == 4 && x >= 5) || (gx * 5 + gz * 3) % 13 == 0;
    };
    Compared mesh(layout, "pockets");
    std::mt19937 random(23);
    std::vector<NavQueryLine> requests;
    // Runs parallel to the requests: entry i is the direct distance between the two points of
    // request i.
    std::vector<float> straightLine;
    for (int i = 0; i < 300; ++i)
    {
        const std::array<float, 3> a = mesh.RandomPoint(random), b = mesh.RandomPoint(random);
        NavQueryLine line{"path", {}};
        Add(line, a);
        Add(line, b);
        Add(line, {0.5f, 2.0f, 0.5f});
        requests.push_back(line);
        straightLine.push_back(std::sqrt(dtSqr(a[0] - b[0]) + dtSqr(a[1] - b[1]) + dtSqr(a[2] - b[2])));
    }
    const std::vector<NavQueryLine> peer = mesh.Peer(requests);
    const std::vector<NavQueryLine> ours = mesh.Ours(requests);
    ASSERT_EQ(peer.size(), ours.size());
    int complete = 0, partial = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const std::string what = FormatNavQueryLine(requests[i]);
        ASSERT_EQ(3u, ours[i].numbers.size()) << what;
        EXPECT_EQ(peer[i].numbers[0], ours[i].numbers[0]) << "verdict of " << what;
        // Lengths are compared only where both sides report 0, the verdict counted as complete. A
        // disagreement has already been reported by the check above, so skipping here hides
        // nothing.
        if (ours[i].numbers[0] != 0 || peer[i].numbers[0] != 0)
        {
            partial += ours[i].numbers[0] == 1;
            continue;
        }
        ++complete;
        const double length = ours[i].numbers[2], peerLength = peer[i].numbers[2];
        // No path can be shorter than the direct line between its ends; the 1e-4 allows for
        // rounding.
        EXPECT_GE(length, straightLine[i] - 1e-4) << what;
        // The corridors may differ, so a tenth of the peer's length is allowed: if the peer has
        // 20, ours may be from 18 to 22.
        EXPECT_NEAR(peerLength, length, 0.1 * peerLength + 1e-4) << what;
    }
    // Out of 300 requests enough must fall into each group, or the length checks and the partial
    // verdicts would go nearly untested.
    EXPECT_GT(complete, 100);
    EXPECT_GT(partial, 5);
}

TEST(NavPeerQueries, TheGridPathIsAsLongAsThePeers)
{
    Compared mesh(TwoTileGridLayout(), "grid-path");
    // The nine numbers are the start, the end and the half extents of the search box. The ends are
    // 11 apart in a direct line, so a length above 17 means the path goes round something.
    const std::vector<NavQueryLine> requests = {Request("path", {1.5, 0, 1.5, 12.5, 0, 1.5, 0.5, 2, 0.5})};
    const NavQueryLine ours = mesh.Ours(requests)[0], peer = mesh.Peer(requests)[0];
    ASSERT_EQ(3u, peer.numbers.size());
    EXPECT_EQ(0, peer.numbers[0]);
    EXPECT_EQ(0, ours.numbers[0]);
    // Pins the peer's own length, so a change on that side shows up here and does not just shift
    // the range allowed for ours.
    EXPECT_NEAR(17.41, peer.numbers[2], 0.01);
    EXPECT_NEAR(peer.numbers[2], ours.numbers[2], 0.1 * peer.numbers[2]);
    // Tighter than the tenth allowed above, which alone would let our path go down to about 15.67.
    EXPECT_GE(ours.numbers[2], 15.88);
}
