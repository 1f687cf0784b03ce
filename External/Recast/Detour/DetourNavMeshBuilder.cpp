/*
 * Turns a polygon mesh in cell units, with optional detail meshes and off-mesh connections, into
 * one contiguous tile block. dtCreateNavMeshTileData checks the input, counts what each section
 * will hold, asks dtComputeTileLayout for the offsets and fills a single zeroed allocation section
 * by section. The helpers in the anonymous namespace check array indices and build the
 * bounding-volume tree by recursive median split. The tree reads the detail records and world
 * vertices already written into the block, so it has to come after them. The outputs are set only
 * at the very end, and each failure path first releases what was allocated before it.
 */
#include "External/Recast/Detour/DetourNavMeshBuilder.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Marks an unused vertex slot in a polygon. As 0xffff can therefore never be an index, a mesh may
// hold at most 65534 vertices.
const unsigned short kMeshNullIndex = 0xffff;

// One polygon's box while the tree is being built. Sorting moves these records about, so i keeps
// the polygon index that the array position no longer gives.
struct BVItem
{
    unsigned short bmin[3];
    unsigned short bmax[3];
    int i;
};

// Orders boxes by their lower bound on one axis. Upper bounds play no part, so two boxes that
// start at the same value count as equal and may end up in either order.
int CompareItem(const BVItem& a, const BVItem& b, int axis)
{
    if (a.bmin[axis] < b.bmin[axis])
        return -1;
    if (a.bmin[axis] > b.bmin[axis])
        return 1;
    return 0;
}
int compareItemX(const BVItem& a, const BVItem& b) { return CompareItem(a, b, 0); }
int compareItemY(const BVItem& a, const BVItem& b) { return CompareItem(a, b, 1); }
int compareItemZ(const BVItem& a, const BVItem& b) { return CompareItem(a, b, 2); }

// Union of the boxes in the half-open range [imin, imax). It starts from items[imin], so the range
// must hold at least one item.
void CalcExtends(const BVItem* items, int imin, int imax, unsigned short* bmin, unsigned short* bmax)
{
    for (int k = 0; k < 3; ++k)
    {
        bmin[k] = items[imin].bmin[k];
        bmax[k] = items[imin].bmax[k];
    }
    for (int i = imin + 1; i < imax; ++i)
        for (int k = 0; k < 3; ++k)
        {
            bmin[k] = dtMin(bmin[k], items[i].bmin[k]);
            bmax[k] = dtMax(bmax[k], items[i].bmax[k]);
        }
}

// Ties go to the earlier axis: sizes 5, 5, 3 give 0, and 2, 4, 4 give 1.
int LongestAxis(unsigned short x, unsigned short y, unsigned short z)
{
    if (x >= y && x >= z)
        return 0;
    return y >= z ? 1 : 2;
}

// Writes the subtree for [imin, imax) depth first, each parent directly before its left half, and
// leaves curNode just past it. n items take 2n - 1 nodes. The range must not be empty, because
// with zero items the recursion would never reach a leaf; a positive polyCount guarantees that.
void subdivide(BVItem* items, int imin, int imax, int& curNode, dtBVNode* nodes)
{
    const int inum = imax - imin;
    const int icur = curNode;
    dtBVNode& node = nodes[curNode++];
    if (inum == 1)
    {
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = items[imin].bmin[k];
            node.bmax[k] = items[imin].bmax[k];
        }
        // A leaf holds a polygon index, zero or above; the sign of i is what tells it from an
        // inner node.
        node.i = items[imin].i;
        return;
    }
    CalcExtends(items, imin, imax, node.bmin, node.bmax);
    const int axis = LongestAxis((unsigned short)(node.bmax[0] - node.bmin[0]),
                                 (unsigned short)(node.bmax[1] - node.bmin[1]),
                                 (unsigned short)(node.bmax[2] - node.bmin[2]));
    int (*compare)(const BVItem&, const BVItem&) = axis == 0 ? compareItemX : axis == 1 ? compareItemY : compareItemZ;
    std::sort(items + imin, items + imax, [compare](const BVItem& a, const BVItem& b) { return compare(a, b) < 0; });
    // Halving by count rather than by position leaves neither half empty, even when all boxes
    // coincide: 5 items split into 2 and 3.
    const int isplit = imin + inum / 2;
    subdivide(items, imin, isplit, curNode, nodes);
    subdivide(items, isplit, imax, curNode, nodes);
    // Known only once both halves are written. With three polygons the root is node 0, its left
    // leaf 1, an inner node 2 and leaves 3 and 4: node 2 gets -(5 - 2) = -3 and the root -5.
    // Subtracting i from a node's own index thus gives the first node after its subtree.
    node.i = -(curNode - icur);
}

// The clamp comes before the casts because converting a float outside the integer's range is
// undefined: -2 becomes 0 and 70000 becomes 65535. Any fraction is cut off.
unsigned short QuantiseHeight(float value)
{
    return (unsigned short)int(dtClamp(value, 0.0f, 65535.0f));
}

// Vertices of a polygon: up to nvp entries before the first 0xffff.
int PolyVertCount(const unsigned short* p, int nvp)
{
    for (int j = 0; j < nvp; ++j)
        if (p[j] == kMeshNullIndex)
            return j;
    return nvp;
}

// Makes one item per polygon and hands them to subdivide. The detail and vertex arguments are the
// tile's own finished sections, not the input arrays, so vertBase counts in the compacted detail
// vertices. It fails only when the items cannot be allocated.
bool CreateBVTree(const dtNavMeshCreateParams& params, const dtPolyDetail* detailMeshes, const float* detailVerts,
                  const float* verts, dtBVNode* nodes)
{
    BVItem* items = static_cast<BVItem*>(dtAllocTemp(sizeof(BVItem) * size_t(params.polyCount)));
    if (items == nullptr)
        return false;
    // World heights per polygon (min, max); without them the quantised heights serve.
    float* heights = static_cast<float*>(dtAllocTemp(sizeof(float) * 2 * size_t(params.polyCount)));
    const int nvp = params.nvp;
    for (int i = 0; i < params.polyCount; ++i)
    {
        BVItem& it = items[i];
        it.i = i;
        const unsigned short* p = &params.polys[i * nvp * 2];
        const int nv = PolyVertCount(p, nvp);
        // x and z can stay in cells: vertices lie at bmin + cell * cs and the header's factor is 1
        // / cs, so the cell number already is the quantised value. The y bounds are provisional
        // and are replaced in the second loop.
        it.bmin[0] = it.bmax[0] = params.verts[p[0] * 3 + 0];
        it.bmin[1] = it.bmax[1] = params.verts[p[0] * 3 + 1];
        it.bmin[2] = it.bmax[2] = params.verts[p[0] * 3 + 2];
        for (int j = 1; j < nv; ++j)
            for (int k = 0; k < 3; ++k)
            {
                it.bmin[k] = dtMin(it.bmin[k], params.verts[p[j] * 3 + k]);
                it.bmax[k] = dtMax(it.bmax[k], params.verts[p[j] * 3 + k]);
            }
        if (heights != nullptr)
        {
            float ymin = verts[p[0] * 3 + 1];
            float ymax = ymin;
            for (int j = 1; j < nv; ++j)
            {
                ymin = dtMin(ymin, verts[p[j] * 3 + 1]);
                ymax = dtMax(ymax, verts[p[j] * 3 + 1]);
            }
            // Detail vertices may lie above or below the corners, so a box made from the corners
            // alone could leave part of the surface outside.
            const dtPolyDetail& detail = detailMeshes[i];
            for (unsigned int j = 0; j < detail.vertCount; ++j)
            {
                ymin = dtMin(ymin, detailVerts[(detail.vertBase + j) * 3 + 1]);
                ymax = dtMax(ymax, detailVerts[(detail.vertBase + j) * 3 + 1]);
            }
            heights[i * 2 + 0] = ymin;
            heights[i * 2 + 1] = ymax;
        }
    }
    for (int i = 0; i < params.polyCount; ++i)
    {
        BVItem& it = items[i];
        if (heights != nullptr)
        {
            it.bmin[1] = QuantiseHeight(std::floor(heights[i * 2 + 0] - params.bmin[1]) / params.cs);
            it.bmax[1] = QuantiseHeight(std::ceil(heights[i * 2 + 1] - params.bmin[1]) / params.cs);
        }
        else
        {
            // Input heights count in ch, but one factor serves all axes, so they are rescaled to
            // units of cs. For y = 10, ch = 0.2 and cs = 0.3 the value 6.67 becomes 6 as the lower
            // bound and 7 as the upper.
            it.bmin[1] = QuantiseHeight(std::floor(it.bmin[1] * params.ch / params.cs));
            it.bmax[1] = QuantiseHeight(std::ceil(it.bmax[1] * params.ch / params.cs));
        }
    }
    if (heights != nullptr)
        dtFreeTemp(heights);
    int curNode = 0;
    subdivide(items, 0, params.polyCount, curNode, nodes);
    dtFreeTemp(items);
    return true;
}

// Input that would make the builder read outside the given arrays.
bool ValidInput(const dtNavMeshCreateParams& params)
{
    const int nvp = params.nvp;
    for (int i = 0; i < params.polyCount; ++i)
    {
        const unsigned short* p = &params.polys[i * nvp * 2];
        const int nv = PolyVertCount(p, nvp);
        // The triangle fan built without detail meshes has nv - 2 triangles, so it needs at least
        // three corners.
        if (nv < 3)
            return false;
        for (int j = 0; j < nv; ++j)
            if (p[j] >= params.vertCount)
                return false;
        if (params.detailMeshes != nullptr)
        {
            const unsigned int* m = &params.detailMeshes[i * 4];
            // A polygon's first nv detail vertices stand for its own corners, so a smaller count
            // would wrap the unsigned ndv - nv later on. The sums are 64-bit so that a huge base
            // cannot wrap round to a small value and pass.
            if (m[1] < unsigned(nv) || std::int64_t(m[0]) + m[1] > params.detailVertsCount ||
                std::int64_t(m[2]) + m[3] > params.detailTriCount)
                return false;
        }
    }
    if (params.detailMeshes != nullptr && params.detailTriCount > 0 && params.detailTris == nullptr)
        return false;
    if (params.detailMeshes != nullptr && params.detailVertsCount > 0 && params.detailVerts == nullptr)
        return false;
    if (params.offMeshConCount > 0 && params.offMeshCons == nullptr)
        return false;
    return true;
}
} // namespace

bool dtCreateNavMeshTileData(const dtNavMeshCreateParams* params, unsigned char** outData, int* outDataSize)
{
    if (params == nullptr || outData == nullptr || outDataSize == nullptr)
        return false;
    // These tests must come before ValidInput, which steps through polys by nvp. An nvp of 1 or 2
    // gets through here but fails there, since no polygon can then have three corners.
    if (params->nvp >= 7 || params->nvp < 1 || params->vertCount <= 0 || params->vertCount >= 0xffff ||
        params->verts == nullptr || params->polys == nullptr || params->polyCount <= 0 ||
        params->polyFlags == nullptr || params->polyAreas == nullptr || params->offMeshConCount < 0 ||
        params->detailVertsCount < 0 || params->detailTriCount < 0)
        return false;
    if (!ValidInput(*params))
        return false;
    const int nvp = params->nvp;

    // Off-mesh connections are stored in the tile of their start point; every
    // end inside the tile reserves two links.
    unsigned char* endSides = nullptr;
    int storedOffMeshConCount = 0;
    int offMeshConLinkCount = 0;
    if (params->offMeshConCount > 0)
    {
        endSides = static_cast<unsigned char*>(dtAllocTemp(size_t(params->offMeshConCount) * 2));
        if (endSides == nullptr)
            return false;
        for (int i = 0; i < params->offMeshConCount; ++i)
        {
            const dtOffMeshLinkCreateParams& con = params->offMeshCons[i];
            // Each end is classified once and the result kept, because the counting here and the
            // two filling loops below must pick the same connections; otherwise they would write
            // past the space reserved.
            endSides[i * 2 + 0] = classifyPoint(con.start, params->bmin, params->bmax);
            endSides[i * 2 + 1] = classifyPoint(con.end, params->bmin, params->bmax);
            if (endSides[i * 2 + 0] == kDtSideInside)
            {
                offMeshConLinkCount++;
                storedOffMeshConCount++;
            }
            // An end inside counts even when its start lies elsewhere: this tile then stores no
            // connection but still reserves links for it.
            if (endSides[i * 2 + 1] == kDtSideInside)
                offMeshConLinkCount++;
        }
    }
    // Off-mesh end vertices get 16-bit indices too.
    if (params->vertCount + 2 * std::int64_t(storedOffMeshConCount) > 0xffff)
    {
        dtFreeTemp(endSides);
        return false;
    }

    int edgeCount = 0;
    int portalCount = 0;
    for (int i = 0; i < params->polyCount; ++i)
    {
        const unsigned short* p = &params->polys[i * 2 * nvp];
        for (int j = 0; j < nvp; ++j)
        {
            if (p[j] == kMeshNullIndex)
                break;
            edgeCount++;
            const unsigned short nei = p[nvp + j];
            // Low bits of 15 mark a border, which reserves no extra links.
            if ((nei & 0x8000) != 0 && (nei & 0xf) != 0xf)
                portalCount++;
        }
    }
    // A lone triangle with one portal edge, plus one connection with both ends inside, gives 3 + 2
    // + 4 = 9.
    const int maxLinkCount = edgeCount + portalCount * 2 + offMeshConLinkCount * 2;

    int uniqueDetailVertCount = 0;
    int detailTriCount = 0;
    if (params->detailMeshes != nullptr)
    {
        detailTriCount = params->detailTriCount;
        for (int i = 0; i < params->polyCount; ++i)
        {
            const unsigned short* p = &params->polys[i * nvp * 2];
            // Only vertices beyond the corners are stored: a quad with 6 detail vertices adds 2.
            // ValidInput has ruled out a negative difference.
            uniqueDetailVertCount += int(params->detailMeshes[i * 4 + 1]) - PolyVertCount(p, nvp);
        }
    }
    else
    {
        for (int i = 0; i < params->polyCount; ++i)
            detailTriCount += PolyVertCount(&params->polys[i * nvp * 2], nvp) - 2;
    }

    // The counts go into a header first so that the block is laid out by the same function that
    // the tile check uses to find the sections.
    dtMeshHeader counts;
    std::memset(&counts, 0, sizeof(counts));
    counts.vertCount = params->vertCount + storedOffMeshConCount * 2;
    counts.polyCount = params->polyCount + storedOffMeshConCount;
    counts.maxLinkCount = maxLinkCount;
    counts.detailMeshCount = params->polyCount;
    counts.detailVertCount = uniqueDetailVertCount;
    counts.detailTriCount = detailTriCount;
    // The tree fills 2 * polyCount - 1 of these nodes. The last one stays zero and lies beyond the
    // root's range.
    counts.bvNodeCount = params->buildBvTree ? params->polyCount * 2 : 0;
    counts.offMeshConCount = storedOffMeshConCount;
    dtTileLayout layout;
    // The size is handed out as an int, hence the upper limit.
    if (!dtComputeTileLayout(counts, layout) || layout.total > 0x7fffffff)
    {
        dtFreeTemp(endSides);
        return false;
    }
    const int dataSize = int(layout.total);
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(size_t(dataSize)));
    if (data == nullptr)
    {
        dtFreeTemp(endSides);
        return false;
    }
    // Several parts are not written below and rely on these zeros: the links section, the
    // neighbours of off-mesh polygons, vertex slots past a polygon's count and the spare tree
    // node.
    std::memset(data, 0, size_t(dataSize));

    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    float* navVerts = reinterpret_cast<float*>(data + layout.verts);
    dtPoly* navPolys = reinterpret_cast<dtPoly*>(data + layout.polys);
    dtPolyDetail* navDMeshes = reinterpret_cast<dtPolyDetail*>(data + layout.detailMeshes);
    float* navDVerts = reinterpret_cast<float*>(data + layout.detailVerts);
    unsigned short* navDTris = reinterpret_cast<unsigned short*>(data + layout.detailTris);
    dtBVNode* navBvtree = reinterpret_cast<dtBVNode*>(data + layout.bvTree);
    dtOffMeshConnection* offMeshCons = reinterpret_cast<dtOffMeshConnection*>(data + layout.offMeshCons);

    *header = counts;
    header->magic = kDtNavMeshMagic;
    header->version = kDtNavMeshVersion;
    header->x = params->tileX;
    header->y = params->tileY;
    header->layer = params->tileLayer;
    header->userId = params->userId;
    header->offMeshBase = params->polyCount;
    header->flags = int(params->tileFlags);
    header->walkableHeight = params->walkableHeight;
    header->walkableRadius = params->walkableRadius;
    header->walkableClimb = params->walkableClimb;
    dtVcopy(header->bmin, params->bmin);
    dtVcopy(header->bmax, params->bmax);
    header->bvQuantFactor = 1.0f / params->cs;

    const int offMeshVertsBase = params->vertCount;
    const int offMeshPolyBase = params->polyCount;

    for (int i = 0; i < params->vertCount; ++i)
    {
        const unsigned short* iv = &params->verts[i * 3];
        float* v = &navVerts[i * 3];
        v[0] = params->bmin[0] + iv[0] * params->cs;
        v[1] = params->bmin[1] + iv[1] * params->ch;
        v[2] = params->bmin[2] + iv[2] * params->cs;
    }
    // n counts stored connections only, so connection n owns vertices vertCount + 2n and vertCount
    // + 2n + 1. The polygon loop further down skips the same entries and relies on that numbering.
    for (int i = 0, n = 0; i < params->offMeshConCount; ++i)
    {
        if (endSides[i * 2 + 0] != kDtSideInside)
            continue;
        dtVcopy(&navVerts[(offMeshVertsBase + n * 2 + 0) * 3], params->offMeshCons[i].start);
        dtVcopy(&navVerts[(offMeshVertsBase + n * 2 + 1) * 3], params->offMeshCons[i].end);
        n++;
    }

    for (int i = 0; i < params->polyCount; ++i)
    {
        const unsigned short* src = &params->polys[i * 2 * nvp];
        dtPoly* p = &navPolys[i];
        p->vertCount = 0;
        p->flags = params->polyFlags[i];
        p->setArea(params->polyAreas[i] & 0x3f);
        p->setType(kDtPolyTypeGround);
        for (int j = 0; j < nvp; ++j)
        {
            if (src[j] == kMeshNullIndex)
                break;
            p->verts[j] = src[j];
            const unsigned short nei = src[nvp + j];
            // Zero means no neighbour in the stored form, so polygon indices move up by one:
            // neighbour 0 is stored as 1.
            if ((nei & 0x8000) == 0)
                p->neis[j] = (unsigned short)(nei + 1);
            else
            {
                // Side codes run from +x as 0 through +z as 2 and -x as 4 to -z as 6, so direction
                // 0, which is -x, becomes 4. A border falls to the default and ends up with no
                // neighbour.
                switch (nei & 0xf)
                {
                case 0: p->neis[j] = kDtExtLink | 4; break;
                case 1: p->neis[j] = kDtExtLink | 2; break;
                case 2: p->neis[j] = kDtExtLink | 0; break;
                case 3: p->neis[j] = kDtExtLink | 6; break;
                default: p->neis[j] = 0; break;
                }
            }
            p->vertCount++;
        }
    }

    if (params->detailMeshes != nullptr)
    {
        unsigned short vbase = 0;
        for (int i = 0; i < params->polyCount; ++i)
        {
            dtPolyDetail& dtl = navDMeshes[i];
            const unsigned int vb = params->detailMeshes[i * 4 + 0];
            const unsigned int ndv = params->detailMeshes[i * 4 + 1];
            const int nv = navPolys[i].vertCount;
            dtl.vertBase = vbase;
            dtl.vertCount = (unsigned short)(ndv - unsigned(nv));
            dtl.triBase = params->detailMeshes[i * 4 + 2];
            dtl.triCount = (unsigned short)params->detailMeshes[i * 4 + 3];
            // Skips the copies of the corners: with vb = 20, nv = 4 and ndv = 6, input vertices 24
            // and 25 are copied and vbase moves on by 2. Triangle indices need no change, as those
            // below nv mean corners and the rest count on from there.
            if (ndv > unsigned(nv))
                std::memcpy(&navDVerts[vbase * 3], &params->detailVerts[(vb + unsigned(nv)) * 3],
                            sizeof(float) * 3 * (ndv - unsigned(nv)));
            vbase = (unsigned short)(vbase + (ndv - unsigned(nv)));
        }
        if (params->detailTriCount > 0)
            std::memcpy(navDTris, params->detailTris, sizeof(unsigned short) * 4 * size_t(params->detailTriCount));
    }
    else
    {
        int tbase = 0;
        for (int i = 0; i < params->polyCount; ++i)
        {
            dtPolyDetail& dtl = navDMeshes[i];
            const int nv = navPolys[i].vertCount;
            dtl.vertBase = 0;
            dtl.vertCount = 0;
            dtl.triBase = unsigned(tbase);
            dtl.triCount = (unsigned short)(nv - 2);
            for (int j = 2; j < nv; ++j)
            {
                // A fan around corner 0. A quad gives 0, 1, 2 with flags 5 and 0, 2, 3 with flags
                // 20; the shared diagonal 0-2 is flagged in neither.
                unsigned short* t = &navDTris[tbase * 4];
                t[0] = 0;
                t[1] = (unsigned short)(j - 1);
                t[2] = (unsigned short)j;
                // Edge flags: 1-2 is always on the boundary; 0-1 and 2-0 at the fan's ends.
                t[3] = (1 << 2);
                if (j == 2)
                    t[3] |= (1 << 0);
                if (j == nv - 1)
                    t[3] |= (1 << 4);
                tbase++;
            }
        }
    }

    if (params->buildBvTree && !CreateBVTree(*params, navDMeshes, navDVerts, navVerts, navBvtree))
    {
        dtFree(data);
        dtFreeTemp(endSides);
        return false;
    }

    for (int i = 0, n = 0; i < params->offMeshConCount; ++i)
    {
        if (endSides[i * 2 + 0] != kDtSideInside)
            continue;
        const dtOffMeshLinkCreateParams& src = params->offMeshCons[i];
        const int polyIndex = offMeshPolyBase + n;
        dtPoly* p = &navPolys[polyIndex];
        p->vertCount = 2;
        p->verts[0] = (unsigned short)(offMeshVertsBase + n * 2 + 0);
        p->verts[1] = (unsigned short)(offMeshVertsBase + n * 2 + 1);
        p->verts[4] = 0;
        // Slots 4 and 5 lie past the vertex count of 2, so they are free to carry data that is not
        // a vertex index; this one holds the link type.
        p->verts[5] = src.linkType;
        // One flag bit per area, wrapping at 32: areas 5 and 37 both give bit 5, while setArea
        // still keeps them apart.
        p->flags = 1u << (src.area % 32);
        p->setArea(src.area & 0x3f);
        p->setType(kDtPolyTypeOffMeshConnection);

        dtOffMeshConnection& con = offMeshCons[n];
        con.poly = (unsigned short)polyIndex;
        dtVcopy(&con.pos[0], src.start);
        dtVcopy(&con.pos[3], src.end);
        con.rad = src.radius;
        con.flags = src.direction;
        con.side = endSides[i * 2 + 1];
        con.userId = src.userId;
        con.costOverride = -1.0f; // none: the connection costs its area's cost until one is set
        n++;
    }

    dtFreeTemp(endSides);
    *outData = data;
    *outDataSize = dataSize;
    return true;
}
