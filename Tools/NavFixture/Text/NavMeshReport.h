#pragma once
// A navigation mesh as text, for comparing two navigation cores on the same
// poly meshes: per tile its slot, reference, position and counts; per polygon
// its link set (neighbour, edge, side, sub-edge range; order free); and the
// polygon sets that box queries find. Each side fills the record from its own
// mesh; the text sorts what has no fixed order.
#include <cstdint>
#include <string>
#include <vector>

struct NavReportTile
{
    int slot = 0;
    std::uint32_t ref = 0;
    int x = 0, y = 0, layer = 0;
    int polyCount = 0, vertCount = 0, maxLinkCount = 0, detailMeshCount = 0, detailVertCount = 0, detailTriCount = 0,
        bvNodeCount = 0, offMeshConCount = 0;
};

struct NavReportLink
{
    std::uint32_t poly = 0; // owner
    std::uint32_t ref = 0;  // neighbour
    int edge = 0, side = 0, bmin = 0, bmax = 0;
};

struct NavReportQuery
{
    float center[3] = {0, 0, 0};
    float halfExtents[3] = {0, 0, 0};
};

struct NavMeshReport
{
    std::vector<NavReportTile> tiles;
    std::vector<NavReportLink> links;
    std::vector<std::vector<std::uint32_t>> queryResults; // one per query
};

std::string FormatNavMeshReport(const NavMeshReport& report);

// "--query cx cy cz ex ey ez" arguments: the queries both sides run.
std::vector<std::string> NavQueryArguments(const std::vector<NavReportQuery>& queries);
bool ParseNavQueryArguments(int argc, char** argv, int first, std::vector<NavReportQuery>& queries);
