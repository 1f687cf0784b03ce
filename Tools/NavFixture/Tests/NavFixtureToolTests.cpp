// The tool as tests and later writers use it: a layout written as text, built
// into a tile set, and the set loaded by the mesh.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"
#include "Tools/NavFixture/Text/NavProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Passes null for the output string, so a test sees just the exit code.
int RunTool(const std::vector<std::string>& args)
{
    return RunNavProgram(args, nullptr);
}
} // namespace

TEST(NavFixtureTool, WritesBuildsAndTheMeshLoads)
{
    const std::string text = NavTempPath("grid.txt");
    const std::string set = NavTempPath("grid.mset");
    ASSERT_EQ(0, RunTool({NAVFIXTURE, "write", "two-tile-grid", text}));
    ASSERT_EQ(0, RunTool({NAVFIXTURE, "build", text, set}));
    // A layout name the tool does not know must end in exit code 1, not in a crash or a quiet
    // success.
    EXPECT_EQ(1, RunTool({NAVFIXTURE, "write", "no-such-layout", text + ".x"}));

    std::ifstream in(set, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dtNavMesh mesh;
    ASSERT_EQ(kDtStatusSuccess, mesh.initTiles(bytes.data(), int(bytes.size())));
    // The two tile references lie 64 apart, which leaves room for the 57 polygons of the first
    // tile.
    EXPECT_EQ(256u, mesh.getTileRefAt(0, 0, 0));
    EXPECT_EQ(320u, mesh.getTileRefAt(1, 0, 0));
    EXPECT_EQ(57, mesh.getTileAt(0, 0, 0)->header->polyCount);
    std::remove(text.c_str());
    std::remove(set.c_str());
}

TEST(NavFixtureText, RoundTripsAndReportsWhatDoesNotParse)
{
    NavGridLayout layout = TwoTileGridLayout();
    NavOffMeshRecord con;
    con.start[0] = 1.25f;
    // 3.1 has no exact binary form, so the equality check further down holds only if the text
    // carries enough digits.
    con.end[0] = 3.1f;
    con.radius = 0.3f;
    // Above 2147483647, so reading it as a signed 32-bit number would lose it; the 65535 below is
    // likewise the top of its 16-bit range.
    con.userId = 4000000000u;
    con.linkType = 65535;
    con.area = 63;
    con.direction = 1;
    layout.offMesh = {con};
    NavPolyMeshSet set = MakeNavGridSet(layout);
    set.tiles[0].detailMeshes = {0, 4, 0, 2};
    const std::string text = NavPolyMeshSetToText(set);
    NavPolyMeshSet reread;
    std::string error;
    std::istringstream in(text);
    ASSERT_TRUE(ReadNavPolyMeshSet(in, reread, error)) << error;
    // Comparing the two texts covers each field that is written, without an equality operator on
    // the set.
    EXPECT_EQ(text, NavPolyMeshSetToText(reread));
    EXPECT_EQ(3.1f, reread.tiles[1].offMesh[0].end[0]);

    struct Row
    {
        const char* what;
        std::string from, to, message;
    };
    const Row rows[] = {
        {"another format", "navpolymesh-set 1", "navpolymesh-set 2", "unknown format version"},
        {"a missing key", "max-polys", "max-polygons", "expected \"max-polys\""},
        {"a vertex past uint16", "verts 81\n0 0 0", "verts 81\n70000 0 0", "number out of range"},
    };
    // Each row damages the first match in a fresh copy. If the wanted text is not there, replace
    // throws, so an outdated row cannot pass unnoticed.
    for (const Row& row : rows)
    {
        std::string damaged = text;
        damaged.replace(damaged.find(row.from), row.from.size(), row.to);
        std::istringstream bad(damaged);
        EXPECT_FALSE(ReadNavPolyMeshSet(bad, reread, error)) << row.what;
        EXPECT_EQ(row.message, error) << row.what;
    }
    // Where the cut falls depends on the text's length, so only the refusal is checked and not the
    // message.
    std::istringstream truncated(text.substr(0, text.size() / 2));
    EXPECT_FALSE(ReadNavPolyMeshSet(truncated, reread, error));
}
