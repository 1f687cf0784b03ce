#include "External/Recast/Detour/DetourNavMeshData.h"

#include "External/Recast/Detour/DetourTileValidation.h"

#include <cstring>

bool dtComputeTileLayout(const dtMeshHeader& header, dtTileLayout& layout)
{
    const int counts[] = {header.vertCount,       header.polyCount,       header.maxLinkCount,
                          header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                          header.bvNodeCount,     header.offMeshConCount};
    for (int count : counts)
        if (count < 0)
            return false;
    std::int64_t offset = sizeof(dtMeshHeader);
    layout.verts = offset;
    offset += std::int64_t(header.vertCount) * 12;
    layout.polys = offset;
    offset += std::int64_t(header.polyCount) * sizeof(dtPoly);
    layout.links = offset;
    offset += std::int64_t(header.maxLinkCount) * sizeof(dtLink);
    layout.detailMeshes = offset;
    offset += std::int64_t(header.detailMeshCount) * sizeof(dtPolyDetail);
    layout.detailVerts = offset;
    offset += std::int64_t(header.detailVertCount) * 12;
    layout.detailTris = offset;
    offset += std::int64_t(header.detailTriCount) * 8;
    layout.bvTree = offset;
    offset += std::int64_t(header.bvNodeCount) * sizeof(dtBVNode);
    layout.offMeshCons = offset;
    offset += std::int64_t(header.offMeshConCount) * sizeof(dtOffMeshConnection);
    layout.total = offset;
    return true;
}

namespace
{
template<class T>
const T* At(const unsigned char* data, std::int64_t offset)
{
    return reinterpret_cast<const T*>(data + offset);
}

bool ValidPolygons(const dtMeshHeader& header, const dtPoly* polys)
{
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = polys[i];
        const bool offMesh = poly.getType() == kDtPolyTypeOffMeshConnection;
        if (poly.vertCount > kDtVertsPerPolygon || poly.vertCount < (offMesh ? 2 : 3))
            return false;
        if (!offMesh && i >= header.detailMeshCount)
            return false;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.verts[j] >= header.vertCount)
                return false;
            const unsigned short nei = poly.neis[j];
            if (nei != 0 && (nei & kDtExtLink) == 0 && nei - 1 >= header.polyCount)
                return false;
        }
    }
    return true;
}

bool ValidDetail(const dtMeshHeader& header, const dtPoly* polys, const dtPolyDetail* meshes, const unsigned short* tris)
{
    for (int i = 0; i < header.detailMeshCount; ++i)
    {
        const dtPolyDetail& mesh = meshes[i];
        if (std::int64_t(mesh.vertBase) + mesh.vertCount > header.detailVertCount ||
            std::int64_t(mesh.triBase) + mesh.triCount > header.detailTriCount)
            return false;
        const int polyVerts = i < header.polyCount ? polys[i].vertCount : 0;
        for (int t = 0; t < mesh.triCount; ++t)
        {
            const unsigned short* tri = &tris[(std::int64_t(mesh.triBase) + t) * 4];
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= polyVerts + mesh.vertCount)
                    return false;
        }
    }
    return true;
}

bool ValidBVTree(const dtMeshHeader& header, const dtBVNode* nodes)
{
    for (int n = 0; n < header.bvNodeCount; ++n)
    {
        const int i = nodes[n].i;
        if (i >= 0 ? i >= header.polyCount : std::int64_t(n) - std::int64_t(i) > header.bvNodeCount)
            return false;
    }
    return true;
}

bool ValidOffMeshConnections(const dtMeshHeader& header, const dtPoly* polys, const dtOffMeshConnection* cons)
{
    if (header.offMeshBase < 0 || header.offMeshBase > header.polyCount)
        return false;
    for (int i = 0; i < header.offMeshConCount; ++i)
    {
        const int poly = cons[i].poly;
        if (poly >= header.polyCount || polys[poly].getType() != kDtPolyTypeOffMeshConnection)
            return false;
    }
    return true;
}
} // namespace

dtTileCheck dtCheckTileHeader(const unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < int(sizeof(dtMeshHeader)))
        return kDtTileDamaged;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kDtNavMeshMagic)
        return kDtTileWrongMagic;
    if (header.version != kDtNavMeshVersion)
        return kDtTileWrongVersion;
    dtTileLayout layout;
    if (!dtComputeTileLayout(header, layout) || layout.total > dataSize)
        return kDtTileDamaged;
    return kDtTileValid;
}

dtTileCheck dtCheckTileData(const unsigned char* data, int dataSize)
{
    const dtTileCheck headerCheck = dtCheckTileHeader(data, dataSize);
    if (headerCheck != kDtTileValid)
        return headerCheck;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    dtTileLayout layout;
    dtComputeTileLayout(header, layout);
    const dtPoly* polys = At<dtPoly>(data, layout.polys);
    if (!ValidPolygons(header, polys) ||
        !ValidDetail(header, polys, At<dtPolyDetail>(data, layout.detailMeshes), At<unsigned short>(data, layout.detailTris)) ||
        !ValidBVTree(header, At<dtBVNode>(data, layout.bvTree)) ||
        !ValidOffMeshConnections(header, polys, At<dtOffMeshConnection>(data, layout.offMeshCons)))
        return kDtTileDamaged;
    return kDtTileValid;
}
