/*
 * Works out where the sections of a tile block lie from the counts in its header, and checks a
 * block before its indices are followed. dtCheckTileData first runs dtCheckTileHeader, then goes
 * through polygons, detail meshes, off-mesh connections and last the bounding-volume tree. That
 * order matters, since later checks follow polygon fields that earlier ones have bounded. The
 * result names the first kind of failure met, and dtTileCheckText puts it into words. The block
 * itself is only read.
 */
#include "External/Recast/Detour/DetourNavMeshData.h"

#include "External/Recast/Detour/DetourTileValidation.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// Sections follow one another without padding, in the order written here. Offsets are 64-bit
// because a count may be large: 200 million vertices already take 2.4 billion bytes, more than an
// int holds. A negative count returns false before layout is touched.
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

bool Finite(float value) { return std::isfinite(value); }

// The query boxes are clamped to the bounds and quantised with the factor; the
// walkable sizes become query extents.
bool UsableBounds(const dtMeshHeader& header)
{
    // The finite tests are needed beside the comparison: a NaN bound makes the comparison false
    // and would otherwise pass as ordered.
    for (int k = 0; k < 3; ++k)
        if (!Finite(header.bmin[k]) || !Finite(header.bmax[k]) || header.bmin[k] > header.bmax[k])
            return false;
    for (float size : {header.walkableHeight, header.walkableRadius, header.walkableClimb})
        if (!Finite(size) || size < 0.0f)
            return false;
    // The factor matters only with a tree, so a tile without nodes may carry any value.
    return header.bvNodeCount == 0 || (Finite(header.bvQuantFactor) && header.bvQuantFactor > 0.0f);
}

bool ValidPolygons(const dtMeshHeader& header, const dtPoly* polys)
{
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = polys[i];
        const bool offMesh = poly.getType() == kDtPolyTypeOffMeshConnection;
        // The upper limit also keeps the loop below inside the polygon's fixed arrays.
        if (poly.vertCount > kDtVertsPerPolygon || poly.vertCount < (offMesh ? 2 : 3))
            return false;
        // Ground polygon i uses detail mesh i. Off-mesh polygons need none, so there may be fewer
        // detail meshes than polygons.
        if (!offMesh && i >= header.detailMeshCount)
            return false;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.verts[j] >= header.vertCount)
                return false;
            const unsigned short nei = poly.neis[j];
            // Neighbours are stored one higher than their index: with 10 polygons, 10 names
            // polygon 9 and passes, while 11 fails. Entries with kDtExtLink hold a side code
            // instead of an index.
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
            // Indices below polyVerts mean the polygon's corners, the rest its detail vertices: a
            // quad with 2 detail vertices allows 0 to 5. The fourth value holds edge flags and is
            // not checked as an index.
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= polyVerts + mesh.vertCount)
                    return false;
        }
    }
    return true;
}

// Also refuses an inner box whose own bounds are out of order.
bool Contains(const dtBVNode& outer, const dtBVNode& inner)
{
    for (int k = 0; k < 3; ++k)
        if (inner.bmin[k] < outer.bmin[k] || inner.bmax[k] > outer.bmax[k] || inner.bmin[k] > inner.bmax[k])
            return false;
    return true;
}

// The leaf's plane bounds hold its polygon's vertices, quantised as the
// builder quantised them (one unit of slack for the float round trip).
bool LeafHoldsPolygon(const dtMeshHeader& header, const dtBVNode& leaf, const dtPoly& poly, const float* verts)
{
    for (int j = 0; j < poly.vertCount; ++j)
    {
        const float* v = &verts[poly.verts[j] * 3];
        for (int k = 0; k < 3; k += 2)
        {
            const float q = (v[k] - header.bmin[k]) * header.bvQuantFactor;
            // Phrased as a negated condition so that a NaN coordinate fails too. Against a lower
            // bound of 10, q = 9.2 passes and q = 8.8 does not.
            if (!(q + 1.0f >= float(leaf.bmin[k]) && q - 1.0f <= float(leaf.bmax[k])))
                return false;
        }
    }
    return true;
}

// The polygon query walks the nodes in order, stepping into a box it overlaps
// and over one it misses by the box's escape index, and stops where the root's
// subtree ends. So every subtree must nest inside its parent's range and box,
// leaves must name ground polygons, and every ground polygon must have a leaf:
// a polygon without one is never found, and a path to it ends short.
bool ValidBVTree(const dtMeshHeader& header, const dtBVNode* nodes, const dtPoly* polys, const float* verts)
{
    if (header.bvNodeCount == 0)
        return true;
    // Widened before negating, because the smallest int has no positive counterpart. The root's
    // range may end before bvNodeCount, as it does with the builder's spare node.
    const std::int64_t rootEnd = nodes[0].i < 0 ? -std::int64_t(nodes[0].i) : 1;
    if (rootEnd > header.bvNodeCount)
        return false;
    const int used = int(rootEnd);
    std::vector<bool> covered(size_t(header.polyCount), false);
    // Ancestors of the current node: their indices and the ends of their ranges.
    std::vector<std::pair<int, int>> open;
    for (int n = 0; n < used; ++n)
    {
        // Drops ancestors whose range has ended, so the last entry left is the current node's
        // parent.
        while (!open.empty() && open.back().second <= n)
            open.pop_back();
        const dtBVNode& node = nodes[n];
        // An inner node 2 with i = -3 ends at 5; a leaf ends at the next node.
        const std::int64_t end = node.i >= 0 ? std::int64_t(n) + 1 : std::int64_t(n) - std::int64_t(node.i);
        const int limit = open.empty() ? used : open.back().second;
        if (end > limit || (!open.empty() && !Contains(nodes[open.back().first], node)))
            return false;
        if (node.i < 0)
        {
            open.emplace_back(n, int(end));
            continue;
        }
        if (node.i >= header.polyCount || polys[node.i].getType() != kDtPolyTypeGround ||
            !LeafHoldsPolygon(header, node, polys[node.i], verts))
            return false;
        covered[size_t(node.i)] = true;
    }
    for (int p = 0; p < header.polyCount; ++p)
        if (polys[p].getType() == kDtPolyTypeGround && !covered[size_t(p)])
            return false;
    return true;
}

bool ValidOffMeshConnections(const dtMeshHeader& header, const dtPoly* polys, const dtOffMeshConnection* cons)
{
    // A base equal to polyCount is valid: the builder writes it for a tile without connections.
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
    // Copied out, so reading the header fields needs no particular alignment of data.
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    // Magic and version come before the counts, which would mean nothing in a block of another
    // format or byte order.
    if (header.magic != kDtNavMeshMagic)
        return kDtTileWrongMagic;
    if (header.version != kDtNavMeshVersion)
        return kDtTileWrongVersion;
    dtTileLayout layout;
    // The sections may end before dataSize; extra bytes at the end are accepted.
    if (!dtComputeTileLayout(header, layout) || layout.total > dataSize)
        return kDtTileDamaged;
    if (header.x < -kDtMaxTileCoordinate || header.x > kDtMaxTileCoordinate || header.y < -kDtMaxTileCoordinate ||
        header.y > kDtMaxTileCoordinate)
        return kDtTileOutsideGrid;
    if (!UsableBounds(header))
        return kDtTileBadBounds;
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
    // The result needs no test, as the header check has already computed this layout successfully.
    dtComputeTileLayout(header, layout);
    const dtPoly* polys = At<dtPoly>(data, layout.polys);
    if (!ValidPolygons(header, polys) ||
        !ValidDetail(header, polys, At<dtPolyDetail>(data, layout.detailMeshes), At<unsigned short>(data, layout.detailTris)) ||
        !ValidOffMeshConnections(header, polys, At<dtOffMeshConnection>(data, layout.offMeshCons)))
        return kDtTileDamaged;
    // Runs after ValidPolygons, because the leaf test looks up vertices through the polygons'
    // indices.
    if (!ValidBVTree(header, At<dtBVNode>(data, layout.bvTree), polys, At<float>(data, layout.verts)))
        return kDtTileBadBVTree;
    return kDtTileValid;
}

const char* dtTileCheckText(dtTileCheck check)
{
    switch (check)
    {
    case kDtTileValid: return "valid";
    case kDtTileWrongMagic: return "not navigation tile data";
    case kDtTileWrongVersion: return "tile data of another version";
    case kDtTileDamaged: return "a count or an index runs past its data";
    // The range is spelled out in the text, so it has to be kept in step with
    // kDtMaxTileCoordinate.
    case kDtTileOutsideGrid: return "its grid position lies outside -16777216 .. 16777216";
    case kDtTileBadBounds: return "its bounds or sizes are not finite and ordered";
    case kDtTileBadBVTree: return "its bounding-volume tree does not nest or does not cover its polygons";
    }
    // Reached only by a value that matches none of the cases above.
    return "refused";
}
