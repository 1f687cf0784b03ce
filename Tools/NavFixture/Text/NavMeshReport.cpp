/*
 * Turns a mesh report into text that can be compared line by line, and carries box queries through
 * command line arguments. Links and query results are sorted as copies before printing, so meshes
 * that only list them in another order give the same text; tiles keep their given order.
 * NavQueryArguments and ParseNavQueryArguments share a layout of seven arguments per query and
 * must change together.
 */
#include "Tools/NavFixture/Text/NavMeshReport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <tuple>

std::string FormatNavMeshReport(const NavMeshReport& report)
{
    std::ostringstream out;
    for (const NavReportTile& t : report.tiles)
        out << "tile slot " << t.slot << " ref " << t.ref << " at " << t.x << ' ' << t.y << ' ' << t.layer
            << " polys " << t.polyCount << " verts " << t.vertCount << " links " << t.maxLinkCount << " detail "
            << t.detailMeshCount << ' ' << t.detailVertCount << ' ' << t.detailTriCount << " bv " << t.bvNodeCount
            << " offmesh " << t.offMeshConCount << '\n';
    std::vector<NavReportLink> links = report.links;
    // Comparing all six fields leaves ties only between identical links, so the input order cannot
    // show.
    std::sort(links.begin(), links.end(), [](const NavReportLink& a, const NavReportLink& b) {
        return std::tie(a.poly, a.ref, a.edge, a.side, a.bmin, a.bmax) <
               std::tie(b.poly, b.ref, b.edge, b.side, b.bmin, b.bmax);
    });
    for (const NavReportLink& l : links)
        out << "link " << l.poly << " -> " << l.ref << " edge " << l.edge << " side " << l.side << " range " << l.bmin
            << ' ' << l.bmax << '\n';
    for (size_t i = 0; i < report.queryResults.size(); ++i)
    {
        // A reference found twice counts once: 7 3 7 prints as 3 7. A query without hits still
        // prints its number.
        std::vector<std::uint32_t> refs = report.queryResults[i];
        std::sort(refs.begin(), refs.end());
        refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
        out << "query " << i << ':';
        for (std::uint32_t ref : refs)
            out << ' ' << ref;
        out << '\n';
    }
    return out.str();
}

std::vector<std::string> NavQueryArguments(const std::vector<NavReportQuery>& queries)
{
    std::vector<std::string> args;
    for (const NavReportQuery& q : queries)
    {
        args.push_back("--query");
        for (float v : q.center)
            args.push_back(std::to_string(v));
        for (float v : q.halfExtents)
            args.push_back(std::to_string(v));
    }
    return args;
}

bool ParseNavQueryArguments(int argc, char** argv, int first, std::vector<NavReportQuery>& queries)
{
    for (int i = first; i < argc;)
    {
        // The last of the six values sits at i + 6, so one query starting at argument 1 needs an
        // argc of at least 8. Queries parsed before a bad one stay in the list.
        if (std::strcmp(argv[i], "--query") != 0 || i + 6 >= argc)
            return false;
        NavReportQuery q;
        for (int k = 0; k < 3; ++k)
            q.center[k] = std::strtof(argv[i + 1 + k], nullptr);
        for (int k = 0; k < 3; ++k)
            q.halfExtents[k] = std::strtof(argv[i + 4 + k], nullptr);
        queries.push_back(q);
        i += 7;
    }
    return true;
}
