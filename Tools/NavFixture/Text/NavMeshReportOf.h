#pragma once
// Fills the tiles and links of a report from a navigation mesh. A template so
// that each core (ours and the peer, whose types share names but nothing
// else) instantiates it with its own mesh type.
#include "Tools/NavFixture/Text/NavMeshReport.h"

template<class Mesh>
void AppendTilesAndLinks(const Mesh& mesh, unsigned int nullLink, NavMeshReport& report)
{
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
    {
        const auto* tile = mesh.getTile(i);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const auto& h = *tile->header;
        NavReportTile t;
        t.slot = i;
        t.ref = mesh.getTileRef(tile);
        t.x = h.x;
        t.y = h.y;
        t.layer = h.layer;
        t.polyCount = h.polyCount;
        t.vertCount = h.vertCount;
        t.maxLinkCount = h.maxLinkCount;
        t.detailMeshCount = h.detailMeshCount;
        t.detailVertCount = h.detailVertCount;
        t.detailTriCount = h.detailTriCount;
        t.bvNodeCount = h.bvNodeCount;
        t.offMeshConCount = h.offMeshConCount;
        report.tiles.push_back(t);
        const std::uint32_t base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < h.polyCount; ++p)
            for (unsigned int l = tile->polys[p].firstLink; l != nullLink; l = tile->links[l].next)
            {
                const auto& link = tile->links[l];
                report.links.push_back({base | std::uint32_t(p), link.ref, link.edge, link.side, link.bmin, link.bmax});
            }
    }
}
