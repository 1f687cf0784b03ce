// Our navigation core against an independent one (the comparison peer, a
// program of its own) on the same neutral poly meshes: header counts and link
// capacity per tile, poly references, link sets per polygon and the polygon
// sets of box queries must agree exactly. Tile bytes are never compared: the
// peer's format differs.
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"
#include "Tools/NavFixture/Text/NavProcess.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Queries with exactly representable numbers, so both sides read the same boxes.
std::vector<NavReportQuery> Queries(const NavPolyMeshSet& set)
{
    std::vector<NavReportQuery> queries;
    const float big = 1000.0f;
    queries.push_back({{0, 0, 0}, {big, big, big}});
    for (const NavPolyMeshTile& tile : set.tiles)
    {
        const float cx = (tile.bmin[0] + tile.bmax[0]) * 0.5f, cz = (tile.bmin[2] + tile.bmax[2]) * 0.5f;
        queries.push_back({{cx + 0.25f, 1.0f, cz + 0.25f}, {1.5f, 4.0f, 0.75f}});
        queries.push_back({{tile.bmax[0], 1.0f, cz}, {0.5f, 4.0f, 2.0f}}); // across the +x border
    }
    return queries;
}

// Our report, after checking it against the peer's.
std::string ExpectSameAsPeer(const NavPolyMeshSet& set, const std::string& name)
{
    const std::string path = NavTempPath(name + ".txt");
    if (!WriteNavPolyMeshSetFile(path, set))
    {
        ADD_FAILURE() << "cannot write " << path;
        return std::string();
    }
    const std::vector<NavReportQuery> queries = Queries(set);
    std::vector<std::string> args = {NAVPEER, "report", path};
    const std::vector<std::string> queryArgs = NavQueryArguments(queries);
    args.insert(args.end(), queryArgs.begin(), queryArgs.end());
    std::string peer;
    const int exitCode = RunNavProgram(args, &peer);
    std::remove(path.c_str());
    EXPECT_EQ(0, exitCode) << name;

    // Our side reads the same text the peer read.
    NavPolyMeshSet reread;
    std::string error;
    std::istringstream text(NavPolyMeshSetToText(set));
    std::vector<unsigned char> bytes;
    dtNavMesh mesh;
    if (!ReadNavPolyMeshSet(text, reread, error) || !BuildNavMeshSetBytes(reread, bytes, error) ||
        dtStatusFailed(mesh.initTiles(bytes.data(), int(bytes.size()))))
    {
        ADD_FAILURE() << name << ": " << error;
        return std::string();
    }
    std::vector<char*> parsed;
    std::vector<NavReportQuery> ourQueries;
    for (const std::string& arg : queryArgs)
        parsed.push_back(const_cast<char*>(arg.c_str()));
    EXPECT_TRUE(ParseNavQueryArguments(int(parsed.size()), parsed.data(), 0, ourQueries));
    const std::string ours = FormatNavMeshReport(MakeNavMeshReport(mesh, ourQueries));
    EXPECT_EQ(peer, ours) << name;
    EXPECT_NE(std::string::npos, ours.find("link ")) << name << ": the comparison covers links";
    return ours;
}

NavOffMeshRecord Link(float sx, float sz, float ex, float ez, bool bidirectional, std::uint32_t id)
{
    return MakeNavOffMeshRecord(sx, sz, ex, ez, 0.5f, bidirectional, std::uint8_t(id % 8), id);
}
} // namespace

TEST(NavPeer, NamedLayoutsAgree)
{
    for (const std::string& name : NamedNavLayouts())
    {
        NavPolyMeshSet set;
        ASSERT_TRUE(MakeNamedNavLayout(name, set));
        ExpectSameAsPeer(set, name);
    }
}

TEST(NavPeer, OffMeshConnectionsAgree)
{
    NavGridLayout layout;
    layout.tilesX = 3;
    layout.tilesZ = 2;
    layout.blocked = [](int gx, int gz) { return (gx + 2 * gz) % 7 == 3; };
    layout.offMesh = {Link(1.5f, 1.5f, 5.5f, 6.5f, true, 1),    Link(2.5f, 0.5f, 12.5f, 4.5f, false, 2),
                      Link(9.5f, 9.5f, 1.5f, 14.5f, true, 3),   Link(20.5f, 12.5f, 17.5f, 3.5f, true, 4),
                      Link(7.5f, 7.5f, 8.5f, 8.5f, false, 5),   Link(4.5f, 4.5f, 40.5f, 4.5f, true, 6)};
    const std::string report = ExpectSameAsPeer(MakeNavGridSet(layout), "offmesh");
    EXPECT_NE(std::string::npos, report.find(" offmesh 4\n")) << report;
    EXPECT_NE(std::string::npos, report.find(" edge 255 ")) << "links into off-mesh polygons";
}

TEST(NavPeer, ReferencesAgreeWithOtherBitSplits)
{
    NavGridLayout layout;
    layout.tilesX = 5;
    layout.tilesZ = 3;
    layout.cellsPerTile = 4;
    layout.maxTiles = 32;
    layout.maxPolys = 100;
    layout.buildBvTree = false;
    layout.vertexHeight = [](int vx, int vz) { return 0.05f * float((vx * 3 + vz) % 5); };
    ExpectSameAsPeer(MakeNavGridSet(layout), "bits");
}
