/*
 * Keeps the loaded tiles of a navigation mesh in a fixed array of slots, links their polygons to
 * each other, and answers box and nearest-polygon queries on them. A slot is either on the free
 * list or in a hash bucket for its grid cell, and both lists run through the same next field.
 * Inserting a tile points the slot into the caller's data block, builds the links inside the tile
 * and then those to and from its neighbours; removal undoes this and changes the slot's salt, so
 * old references stop matching. References pack salt, slot and polygon index, and init must
 * succeed before tiles can be added.
 */
#include "External/Recast/Detour/DetourNavMesh.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourTileValidation.h"

#include <cfloat>
#include <climits>
#include <cstring>
#include <new>

namespace
{
unsigned int HashTilePosition(int x, int y, int mask)
{
    const unsigned int h1 = 0x8da6b343u;
    const unsigned int h2 = 0xd8163841u;
    // Unsigned arithmetic wraps, so negative cell coordinates hash in a defined way. The mask is
    // the table size minus one and the size a power of two, which keeps the result inside the
    // table.
    const unsigned int n = h1 * unsigned(x) + h2 * unsigned(y);
    return n & unsigned(mask);
}

// Bits for values 0..count-1; count >= 1.
unsigned int BitsFor(int count)
{
    // Rounds up to a power of two and takes its exponent: 100 becomes 128 and gives 7 bits, 129
    // becomes 256 and gives 8, and a count of 1 needs 0 bits.
    return dtIlog2(dtNextPow2(unsigned(count)));
}

int TileCoordinate(float value, float origin, float size)
{
    // Clamping before the cast keeps far-off positions within what an int can hold. Floor rather
    // than truncation puts positions below the origin into negative cells: with size 100, 250 is
    // in cell 2 and -50 in cell -1, not 0.
    const float limit = 16777216.0f;
    return int(std::floor(dtClamp((value - origin) / size, -limit, limit)));
}

float GetSlabCoord(const float* va, int side)
{
    // Borders on the x sides have a constant x and those on the z sides a constant z; that
    // constant is what two facing edges must agree on.
    if (side == 0 || side == 4)
        return va[0];
    if (side == 2 || side == 6)
        return va[2];
    return 0.0f;
}

// End points of an edge as (run coordinate, height), ordered along the run.
void CalcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    // An edge on an x border runs along z, and the others are measured along x.
    const int run = (side == 0 || side == 4) ? 2 : 0;
    if (va[run] < vb[run])
    {
        bmin[0] = va[run];
        bmin[1] = va[1];
        bmax[0] = vb[run];
        bmax[1] = vb[1];
    }
    else
    {
        bmin[0] = vb[run];
        bmin[1] = vb[1];
        bmax[0] = va[run];
        bmax[1] = va[1];
    }
}

bool OverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float climb)
{
    // Shrinking the shared stretch by px at both ends keeps edges that merely touch from linking:
    // 0-10 against 10-20 with px 0.01 gives 10.01 to 9.99 and fails. An edge without length is
    // turned away here too, before the slopes below divide by its run.
    const float minx = dtMax(amin[0], bmin[0]) + px;
    const float maxx = dtMin(amax[0], bmax[0]) - px;
    if (minx > maxx)
        return false;

    // Each edge becomes a line of height over run, so both can be compared at the same two ends of
    // the shared stretch, whatever their own end points are.
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float dmin = (bd * minx + bk) - (ad * minx + ak);
    const float dmax = (bd * maxx + bk) - (ad * maxx + ak);
    if (dmin * dmax < 0.0f)
        return true; // the edges cross in height
    // Compares squares to avoid taking absolute values. With a climb of 0.5 the threshold is 1: a
    // height gap of 0.9 at either end passes with 0.81, while gaps of 1.2 at both ends fail with
    // 1.44.
    const float threshold = dtSqr(climb * 2.0f);
    return dmin * dmin <= threshold || dmax * dmax <= threshold;
}

bool OverlapQuantBounds(const unsigned short* amin, const unsigned short* amax, const unsigned short* bmin,
                        const unsigned short* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[1] <= bmax[1] && amax[1] >= bmin[1] &&
           amin[2] <= bmax[2] && amax[2] >= bmin[2];
}

bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[1] <= bmax[1] && amax[1] >= bmin[1] &&
           amin[2] <= bmax[2] && amax[2] >= bmin[2];
}

unsigned int AllocLink(dtMeshTile* tile)
{
    // Free links are chained by index through their own next field, so handing one out takes no
    // search and no memory beyond the tile's data block.
    if (tile->linksFreeList == kDtNullLink)
        return kDtNullLink;
    const unsigned int link = tile->linksFreeList;
    tile->linksFreeList = tile->links[link].next;
    return link;
}

void FreeLink(dtMeshTile* tile, unsigned int link)
{
    // This overwrites next, so a caller that is walking a polygon's list must have read it
    // beforehand.
    tile->links[link].next = tile->linksFreeList;
    tile->linksFreeList = link;
}

// A new link at the front of the polygon's list; silently none when the tile has no free link.
void AddLink(dtMeshTile* tile, dtPoly* poly, dtPolyRef ref, unsigned char edge, unsigned char side, unsigned char bmin,
             unsigned char bmax)
{
    const unsigned int idx = AllocLink(tile);
    if (idx == kDtNullLink)
        return;
    dtLink& link = tile->links[idx];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = poly->firstLink;
    poly->firstLink = idx;
}

// Collects the polygons of one tile query and hands them on in batches of 32.
class PolygonBatch
{
public:
    PolygonBatch(const dtMeshTile* tile, dtQueryCallback* callback) : m_tile(tile), m_callback(callback) {}
    void Add(dtPolyRef ref, const dtPoly* poly)
    {
        m_refs[m_count] = ref;
        m_polys[m_count] = poly;
        // A full batch goes out at once, which keeps the next write inside the arrays. Whoever
        // fills the batch must call Flush at the end, or the last partial batch is lost.
        if (++m_count == kBatchSize)
            Flush();
    }
    void Flush()
    {
        // An empty batch makes no call, so the callback does not see a count of zero.
        if (m_count > 0)
            m_callback->processPolygons(m_tile, m_refs, m_polys, m_count);
        m_count = 0;
    }

private:
    enum { kBatchSize = 32 };
    const dtMeshTile* m_tile;
    dtQueryCallback* m_callback;
    dtPolyRef m_refs[kBatchSize];
    const dtPoly* m_polys[kBatchSize];
    int m_count = 0;
};

class NearestPolyQuery : public dtQueryCallback
{
public:
    NearestPolyQuery(const dtNavMesh& mesh, const float* center) : m_mesh(mesh), m_center(center) {}
    void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // Its closest point lies in the box of its triangles' vertices: a box
            // no nearer than the best so far cannot replace it.
            if (m_nearestRef != 0 && BoxDistanceSqr(tile, polys[i]) >= m_nearestDistanceSqr)
                continue;
            float closest[3];
            m_mesh.closestPointOnPolyInTile(tile, polys[i], m_center, closest);
            const float d = dtVdistSqr(m_center, closest);
            // Strictly nearer, so among polygons at the same distance the first one offered stays.
            // The result carries over from batch to batch.
            if (d < m_nearestDistanceSqr)
            {
                dtVcopy(m_nearestPoint, closest);
                m_nearestDistanceSqr = d;
                m_nearestRef = refs[i];
            }
        }
    }

    float BoxDistanceSqr(const dtMeshTile* tile, const dtPoly* poly) const
    {
        float bmin[3], bmax[3];
        dtVcopy(bmin, &tile->verts[poly->verts[0] * 3]);
        dtVcopy(bmax, bmin);
        for (int j = 1; j < poly->vertCount; ++j)
        {
            dtVmin(bmin, &tile->verts[poly->verts[j] * 3]);
            dtVmax(bmax, &tile->verts[poly->verts[j] * 3]);
        }
        const int ip = int(poly - tile->polys);
        // Closest points on ground polygons come from the detail triangles, whose extra vertices
        // can lie above or below the polygon's corners. The box must include them, or the early
        // skip could pass over a nearer polygon. Fan tiles are measured on the corners alone.
        if ((tile->header->flags & kDtTileFlagFan) == 0 && poly->getType() == kDtPolyTypeGround)
        {
            const dtPolyDetail& detail = tile->detailMeshes[ip];
            for (unsigned int j = 0; j < detail.vertCount; ++j)
            {
                dtVmin(bmin, &tile->detailVerts[(detail.vertBase + j) * 3]);
                dtVmax(bmax, &tile->detailVerts[(detail.vertBase + j) * 3]);
            }
        }
        float d = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            // An axis adds to the distance only where the centre lies outside the box: with the
            // box from 0 to 4 and the centre at 7, above is 3 and adds 9. Inside the box on all
            // axes the distance is 0.
            const float below = bmin[k] - m_center[k];
            const float above = m_center[k] - bmax[k];
            if (below > 0.0f)
                d += below * below;
            else if (above > 0.0f)
                d += above * above;
        }
        return d;
    }

    const dtNavMesh& m_mesh;
    const float* m_center;
    float m_nearestDistanceSqr = FLT_MAX;
    dtPolyRef m_nearestRef = 0;
    float m_nearestPoint[3] = {0.0f, 0.0f, 0.0f};
};
} // namespace

dtNavMesh* dtAllocNavMesh()
{
    // The object is built in memory from dtAlloc, so it has to go back through dtFreeNavMesh,
    // which runs the destructor and dtFree; plain delete would not match.
    void* memory = dtAlloc(sizeof(dtNavMesh));
    return memory != nullptr ? new (memory) dtNavMesh : nullptr;
}

void dtFreeNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->~dtNavMesh();
    dtFree(mesh);
}

dtNavMesh::dtNavMesh()
    : m_dynamic(nullptr), m_tileWidth(0.0f), m_tileHeight(0.0f), m_maxTiles(0), m_tileLutSize(0), m_tileLutMask(0),
      m_tileCount(0), m_posLookup(nullptr), m_nextFree(nullptr), m_tiles(nullptr), m_saltBits(0), m_tileBits(0),
      m_polyBits(0), m_changeCounter(1), m_minTileX(INT_MAX), m_minTileY(INT_MAX), m_maxTileX(INT_MIN),
      m_maxTileY(INT_MIN)
{
    // The cell range set up above starts inverted, with minima at INT_MAX and maxima at INT_MIN,
    // so queryPolygons loops over no cell until the first tile has been inserted.
    m_orig[0] = m_orig[1] = m_orig[2] = 0.0f;
}

dtNavMesh::~dtNavMesh()
{
    if (m_dynamic != nullptr)
    {
        for (int i = 0; i < m_maxTiles; ++i)
        {
            dtFree(m_dynamic[i].polyFirstLink);
            dtFree(m_dynamic[i].links);
            dtFree(m_dynamic[i].data);
        }
    }
    if (m_tiles != nullptr)
    {
        // Tile data is freed only where the tile was added with kDtTileFreeData. Other blocks
        // still belong to whoever supplied them.
        for (int i = 0; i < m_maxTiles; ++i)
            if (m_tiles[i].header != nullptr && (m_tiles[i].flags & kDtTileFreeData) != 0)
                dtFree(m_tiles[i].data);
    }
    dtFree(m_dynamic);
    dtFree(m_posLookup);
    dtFree(m_tiles);
}

dtStatus dtNavMesh::init(const dtNavMeshParams* params, int tileCapacity)
{
    // A mesh can be set up once; a second call fails because m_tiles is already there. The negated
    // comparisons also reject NaN tile sizes.
    if (params == nullptr || m_tiles != nullptr || tileCapacity < 0 || params->maxTiles < 1 || params->maxPolys < 1 ||
        !(params->tileWidth > 0.0f) || !(params->tileHeight > 0.0f))
        return kDtStatusFailure | kDtStatusInvalidParam;
    // Both counts above 2^22 leave fewer than 10 salt bits, whatever the other.
    if (params->maxTiles > (1 << 22) || params->maxPolys > (1 << 22))
        return kDtStatusFailure | kDtStatusInvalidParam;
    const unsigned int tileBits = BitsFor(params->maxTiles);
    const unsigned int polyBits = BitsFor(params->maxPolys);
    const unsigned int saltBits = dtMin(31u, 32u - tileBits - polyBits);
    if (saltBits < 10)
        return kDtStatusFailure | kDtStatusInvalidParam;
    // Slots past the tile bits would share references with other slots.
    if (std::int64_t(tileCapacity) > (std::int64_t(1) << tileBits))
        return kDtStatusFailure | kDtStatusInvalidParam;

    dtVcopy(m_orig, params->orig);
    m_tileWidth = params->tileWidth;
    m_tileHeight = params->tileHeight;
    m_maxTiles = tileCapacity;
    // About one bucket for four slots, rounded up to a power of two so that masking works: 100
    // slots give 25 and then 32 buckets. Fewer than 4 slots give 0, which is raised to a single
    // bucket with mask 0.
    m_tileLutSize = int(dtMax(1u, dtNextPow2(unsigned(tileCapacity / 4))));
    m_tileLutMask = m_tileLutSize - 1;

    // Asking for at least one element keeps the request above zero bytes for an empty mesh, so a
    // null pointer here can be read as running out of memory.
    m_dynamic = static_cast<dtDynamicTileLinks*>(dtAlloc(sizeof(dtDynamicTileLinks) * size_t(dtMax(1, tileCapacity))));
    m_tiles = static_cast<dtMeshTile*>(dtAlloc(sizeof(dtMeshTile) * size_t(dtMax(1, tileCapacity))));
    m_posLookup = static_cast<dtMeshTile**>(dtAlloc(sizeof(dtMeshTile*) * size_t(m_tileLutSize)));
    // Either all three arrays exist or none does. The other methods take a null m_tiles or
    // m_posLookup as not set up, and after this clean-up init can be tried again.
    if (m_dynamic == nullptr || m_tiles == nullptr || m_posLookup == nullptr)
    {
        dtFree(m_dynamic);
        dtFree(m_tiles);
        dtFree(m_posLookup);
        m_dynamic = nullptr;
        m_tiles = nullptr;
        m_posLookup = nullptr;
        m_maxTiles = 0;
        return kDtStatusFailure | kDtStatusOutOfMemory;
    }
    // The records come as raw memory, and the destructor frees the pointers in them, so they must
    // be null before anything else can happen. An index of -1 stands for an empty list.
    for (int i = 0; i < tileCapacity; ++i)
    {
        dtDynamicTileLinks& record = m_dynamic[i];
        record.polyCount = 0;
        record.polyFirstLink = nullptr;
        record.linkFreeList = -1;
        record.linkCapacity = 0;
        record.links = nullptr;
        record.dataFreeList = -1;
        record.dataCapacity = 0;
        record.data = nullptr;
        record.usedHead = -1;
    }
    // Zeroed slots have a null header, which is how a slot without a tile is recognised.
    std::memset(m_tiles, 0, sizeof(dtMeshTile) * size_t(dtMax(1, tileCapacity)));
    std::memset(m_posLookup, 0, sizeof(dtMeshTile*) * size_t(m_tileLutSize));
    m_nextFree = nullptr;
    // Built from the back so that slot 0 is handed out first. Salts start at 1 because slot 0 with
    // salt 0 and polygon 0 would encode to 0, the value used for no reference.
    for (int i = tileCapacity - 1; i >= 0; --i)
    {
        m_tiles[i].salt = 1;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
    }
    m_tileBits = tileBits;
    m_polyBits = polyBits;
    m_saltBits = saltBits;
    return kDtStatusSuccess;
}

// ---- Tiles ------------------------------------------------------------------

dtStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    return insertTile(data, dataSize, flags, lastRef, result, true);
}

dtStatus dtNavMesh::addWrittenTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    return insertTile(data, dataSize, flags, lastRef, result, false);
}

// Does its checks and the allocation before it changes any list, so a failed call leaves the mesh
// as it was and the data with the caller. On success the slot points into data without copying it,
// so the block must stay in place until the tile is removed.
dtStatus dtNavMesh::insertTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result,
                               bool checkIndices)
{
    if (m_tiles == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;
    // Comes first because everything below reads the block through the header and its counts. The
    // two public entry points differ only in which of these checks they ask for.
    switch (checkIndices ? dtCheckTileData(data, dataSize) : dtCheckTileHeader(data, dataSize))
    {
    case kDtTileValid: break;
    case kDtTileWrongMagic: return kDtStatusFailure | kDtStatusWrongMagic;
    case kDtTileWrongVersion: return kDtStatusFailure | kDtStatusWrongVersion;
    case kDtTileDamaged:
    case kDtTileOutsideGrid:
    case kDtTileBadBounds:
    case kDtTileBadBVTree: return kDtStatusFailure | kDtStatusInvalidParam;
    }
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    // Polygon indices past the polygon bits would name polygons of the next slot.
    if (std::int64_t(header->polyCount) > (std::int64_t(1) << m_polyBits))
        return kDtStatusFailure | kDtStatusInvalidParam;
    // One cell can hold several tiles, but only one for each layer.
    if (getTileAt(header->x, header->y, header->layer) != nullptr)
        return kDtStatusFailure | kDtStatusAlreadyOccupied;

    dtMeshTile* tile = nullptr;
    if (lastRef == 0)
    {
        if (m_nextFree == nullptr)
            return kDtStatusFailure | kDtStatusOutOfMemory;
        tile = m_nextFree;
    }
    else
    {
        // A non-zero lastRef asks for the very slot it names, so that references handed out before
        // a removal can become valid again. It has to be found on the free list, which takes a
        // walk along it.
        const unsigned int tileIndex = decodePolyIdTile(lastRef);
        if (tileIndex >= unsigned(m_maxTiles))
            return kDtStatusFailure | kDtStatusOutOfMemory;
        dtMeshTile* target = &m_tiles[tileIndex];
        dtMeshTile* cursor = m_nextFree;
        while (cursor != nullptr && cursor != target)
            cursor = cursor->next;
        // A slot off the free list holds a tile.
        if (cursor == nullptr)
            return kDtStatusFailure | kDtStatusAlreadyOccupied;
        tile = target;
    }
    const int tileIndex = tileIndexOf(tile);
    // Done while the slot is still on the free list, so running out of memory here leaves nothing
    // to undo.
    if (!prepareDynamicTile(tileIndex, header->polyCount))
        return kDtStatusFailure | kDtStatusOutOfMemory;

    // Unlink the slot from the free list.
    if (m_nextFree == tile)
        m_nextFree = tile->next;
    else
    {
        dtMeshTile* prev = m_nextFree;
        // The loop needs no null test, since the slot is known to be on the list and is not its
        // head.
        while (prev->next != tile)
            prev = prev->next;
        prev->next = tile->next;
    }
    // Taking over the old salt makes the new tile answer to references made with lastRef's salt.
    if (lastRef != 0)
        tile->salt = decodePolyIdSalt(lastRef);

    // From here on next chains the bucket instead of the free list, which is why the slot had to
    // be unlinked first.
    const unsigned int bucket = HashTilePosition(header->x, header->y, m_tileLutMask);
    tile->next = m_posLookup[bucket];
    m_posLookup[bucket] = tile;

    dtTileLayout layout;
    dtComputeTileLayout(*header, layout);
    tile->verts = reinterpret_cast<float*>(data + layout.verts);
    tile->polys = reinterpret_cast<dtPoly*>(data + layout.polys);
    tile->links = reinterpret_cast<dtLink*>(data + layout.links);
    tile->detailMeshes = reinterpret_cast<dtPolyDetail*>(data + layout.detailMeshes);
    tile->detailVerts = reinterpret_cast<float*>(data + layout.detailVerts);
    tile->detailTris = reinterpret_cast<unsigned short*>(data + layout.detailTris);
    tile->bvTree = header->bvNodeCount > 0 ? reinterpret_cast<dtBVNode*>(data + layout.bvTree) : nullptr;
    tile->offMeshCons = reinterpret_cast<dtOffMeshConnection*>(data + layout.offMeshCons);

    // Chains all links into the free list: a maxLinkCount of 3 gives 0, 1, 2 and then the null
    // link. The connect calls below take their links from it, so it must be ready before them.
    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : kDtNullLink;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = (i + 1 < header->maxLinkCount) ? unsigned(i + 1) : kDtNullLink;

    // The connect steps and the position lookup read the header from the slot, so it has to be set
    // before they run.
    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // This call resets firstLink of each polygon in the tile, so it has to run before any other
    // step adds links; the off-mesh links would otherwise be lost.
    connectIntLinks(tile);
    connectIntOffMeshLinks(tile);

    dtMeshTile* neighbours[kDtMaxLayers];
    int count = getTilesAtMutable(header->x, header->y, neighbours, kDtMaxLayers);
    for (int j = 0; j < count; ++j)
    {
        // The new tile is already in its bucket and therefore turns up among the tiles of its own
        // cell.
        if (neighbours[j] == tile)
            continue;
        // Each tile keeps outgoing links in its own link array, so both directions are made
        // separately. Side -1 stands for another layer of the same cell.
        connectExtLinks(tile, neighbours[j], -1);
        connectExtLinks(neighbours[j], tile, -1);
        connectExtOffMeshLinks(tile, neighbours[j], -1);
        connectExtOffMeshLinks(neighbours[j], tile, -1);
    }
    for (int side = 0; side < 8; ++side)
    {
        count = getNeighbourTilesMutable(header->x, header->y, side, neighbours, kDtMaxLayers);
        for (int j = 0; j < count; ++j)
        {
            connectExtLinks(tile, neighbours[j], side);
            // Seen from the neighbour the new tile lies the other way: a neighbour on side 1
            // (+x+z) has it on side 5 (-x-z).
            connectExtLinks(neighbours[j], tile, dtOppositeTile(side));
            connectExtOffMeshLinks(tile, neighbours[j], side);
            connectExtOffMeshLinks(neighbours[j], tile, dtOppositeTile(side));
        }
    }

    if (result != nullptr)
        *result = getTileRef(tile);
    ++m_tileCount;
    // The range only grows; removeTile does not shrink it. Cells in it that have become empty cost
    // a lookup and return no tiles.
    m_minTileX = dtMin(m_minTileX, header->x);
    m_minTileY = dtMin(m_minTileY, header->y);
    m_maxTileX = dtMax(m_maxTileX, header->x);
    m_maxTileY = dtMax(m_maxTileY, header->y);
    return kDtStatusSuccess;
}

dtStatus dtNavMesh::removeTile(dtTileRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0 || m_tiles == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;
    const unsigned int tileIndex = decodePolyIdTile(ref);
    const unsigned int salt = decodePolyIdSalt(ref);
    if (tileIndex >= unsigned(m_maxTiles))
        return kDtStatusFailure | kDtStatusInvalidParam;
    dtMeshTile* tile = &m_tiles[tileIndex];
    // The salt tells a stale reference from a live one: after a removal the slot has moved on, and
    // the old reference fails here.
    if (tile->salt != salt || tile->header == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;

    ClearDynamicTile(int(tileIndex));

    // The bucket is computed from the header, which lies inside the tile's data, so the unlinking
    // must come before that data is released.
    const unsigned int bucket = HashTilePosition(tile->header->x, tile->header->y, m_tileLutMask);
    dtMeshTile* prev = nullptr;
    for (dtMeshTile* cur = m_posLookup[bucket]; cur != nullptr; prev = cur, cur = cur->next)
    {
        if (cur != tile)
            continue;
        if (prev != nullptr)
            prev->next = cur->next;
        else
            m_posLookup[bucket] = cur->next;
        break;
    }

    // Only the neighbours need cleaning, as the tile's own links go away with its data. The links
    // must be gone before the slot is reused, since they are followed without a salt check.
    dtMeshTile* neighbours[kDtMaxLayers];
    int count = getTilesAtMutable(tile->header->x, tile->header->y, neighbours, kDtMaxLayers);
    for (int j = 0; j < count; ++j)
        if (neighbours[j] != tile)
            unconnectExtLinks(neighbours[j], tile);
    for (int side = 0; side < 8; ++side)
    {
        count = getNeighbourTilesMutable(tile->header->x, tile->header->y, side, neighbours, kDtMaxLayers);
        for (int j = 0; j < count; ++j)
            unconnectExtLinks(neighbours[j], tile);
    }

    // Data owned by the mesh is freed and the caller gets null and 0. Otherwise the block is
    // handed back through data and dataSize, and releasing it is up to the caller.
    if ((tile->flags & kDtTileFreeData) != 0)
    {
        dtFree(tile->data);
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile->data;
        if (dataSize != nullptr)
            *dataSize = tile->dataSize;
    }

    tile->header = nullptr;
    tile->flags = 0;
    tile->linksFreeList = 0;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->links = nullptr;
    tile->detailMeshes = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->bvTree = nullptr;
    tile->offMeshCons = nullptr;
    tile->data = nullptr;
    tile->dataSize = 0;

    // The salt counts up within its bits and skips 0: with 10 bits, 1023 wraps to 0 and becomes 1.
    // References to the removed tile stop matching from here on.
    tile->salt = (tile->salt + 1) & ((1u << m_saltBits) - 1);
    if (tile->salt == 0)
        tile->salt = 1;
    // Put at the front, so the next insertion without a lastRef takes this slot again.
    tile->next = m_nextFree;
    m_nextFree = tile;
    --m_tileCount;
    return kDtStatusSuccess;
}

dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return encodePolyId(tile->salt, unsigned(tileIndexOf(tile)), 0);
}

dtPolyRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    // The tile reference is that of polygon 0, so its polygon bits are zero and or-ing in an index
    // gives that polygon's reference. This holds because insertTile refuses tiles with more
    // polygons than those bits can count.
    return getTileRef(tile);
}

void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    *tx = TileCoordinate(pos[0], m_orig[0], m_tileWidth);
    *ty = TileCoordinate(pos[2], m_orig[2], m_tileHeight);
}

const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    if (m_posLookup == nullptr)
        return nullptr;
    // Different cells can share a bucket, so the coordinates are compared as well as the hash.
    for (const dtMeshTile* tile = m_posLookup[HashTilePosition(x, y, m_tileLutMask)]; tile != nullptr; tile = tile->next)
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
    return nullptr;
}

dtTileRef dtNavMesh::getTileRefAt(int x, int y, int layer) const
{
    return getTileRef(getTileAt(x, y, layer));
}

int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    if (m_posLookup == nullptr)
        return 0;
    int n = 0;
    // Newer tiles come first, because insertion puts them at the head of the bucket. Tiles beyond
    // maxTiles are left out without a signal.
    for (const dtMeshTile* tile = m_posLookup[HashTilePosition(x, y, m_tileLutMask)]; tile != nullptr && n < maxTiles;
         tile = tile->next)
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y)
            tiles[n++] = tile;
    return n;
}

int dtNavMesh::getTilesAtMutable(int x, int y, dtMeshTile** tiles, int maxTiles)
{
    // The cast only lets the const lookup fill the array. The tiles themselves are this mesh's own
    // slots and not const, so writing through the returned pointers is allowed.
    return getTilesAt(x, y, const_cast<const dtMeshTile**>(tiles), maxTiles);
}

namespace
{
void NeighbourCell(int& x, int& y, int side)
{
    // Opposite sides are four apart, which dtOppositeTile depends on: side 3 takes cell (3,5) to
    // (2,6), and side 7 takes it back.
    switch (side)
    {
    case 0: x++; break;
    case 1: x++; y++; break;
    case 2: y++; break;
    case 3: x--; y++; break;
    case 4: x--; break;
    case 5: x--; y--; break;
    case 6: y--; break;
    case 7: x++; y--; break;
    default: break;
    }
}
} // namespace

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const
{
    NeighbourCell(x, y, side);
    return getTilesAt(x, y, tiles, maxTiles);
}

int dtNavMesh::getNeighbourTilesMutable(int x, int y, int side, dtMeshTile** tiles, int maxTiles)
{
    return getNeighbourTilesAt(x, y, side, const_cast<const dtMeshTile**>(tiles), maxTiles);
}

const dtMeshTile* dtNavMesh::getTileByRef(dtTileRef ref) const
{
    return resolveTile(ref);
}

// ---- References -------------------------------------------------------------

void dtNavMesh::getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    // Checks neither range nor salt, so ref must be known to be live. With 0 or a stale reference
    // this would read whatever the decoded slot holds.
    const dtMeshTile* found = &m_tiles[decodePolyIdTile(ref)];
    *tile = found;
    *poly = &found->polys[decodePolyIdPoly(ref)];
}

bool dtNavMesh::isValidPolyRef(dtPolyRef ref) const
{
    // Besides a tile that resolves, the polygon index must lie below the tile's count, since the
    // polygon bits can usually express more than the tile has.
    const dtMeshTile* tile = resolveTile(ref);
    return tile != nullptr && decodePolyIdPoly(ref) < unsigned(tile->header->polyCount);
}

// ---- Links ------------------------------------------------------------------

void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        poly->firstLink = kDtNullLink;
        if (poly->getType() == kDtPolyTypeOffMeshConnection)
            continue;
        // AddLink puts each link at the front of the list, so going backwards leaves the links in
        // rising edge order: for four edges they are added 3, 2, 1, 0 and read 0, 1, 2, 3.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            const unsigned short nei = poly->neis[j];
            // Border edges wait for connectExtLinks, because the polygons behind them belong to
            // other tiles.
            if (nei == 0 || (nei & kDtExtLink) != 0)
                continue;
            AddLink(tile, poly, base | dtPolyRef(nei - 1), (unsigned char)j, kDtSideInside, 0, 0);
        }
    }
}

void dtNavMesh::connectIntOffMeshLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &tile->offMeshCons[i];
        dtPoly* conPoly = &tile->polys[con->poly];
        for (int end = 0; end < 2; ++end)
        {
            // The start point always belongs to this tile. The far end is handled here only if it
            // is marked as inside; otherwise connectExtOffMeshLinks connects it from the tile it
            // lies in.
            if (end == 1 && con->side != kDtSideInside)
                continue;
            const float* p = &con->pos[end * 3];
            const float halfExtents[3] = {con->rad, tile->header->walkableClimb, con->rad};
            float nearest[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, p, halfExtents, nearest);
            if (ref == 0)
                continue;
            // The search box reaches farther in its corners than the radius does: with radius 1, a
            // point 0.9 off in both x and z is inside the box, but 1.62 is above 1 and it is
            // turned down.
            if (dtVdist2DSqr(p, nearest) > dtSqr(con->rad))
                continue;
            // Moves the connection's end onto the surface that was found, which changes the vertex
            // in the tile's own data.
            dtVcopy(&tile->verts[conPoly->verts[end] * 3], nearest);
            AddLink(tile, conPoly, ref, (unsigned char)end, kDtSideInside, 0, 0);
            // The connection links to the ground at both ends, but the ground links into it only
            // at the start, or at the far end too when it is two-way. Edge 0xff marks such a link
            // as belonging to no polygon edge.
            if (end == 0 || (con->flags & kDtOffMeshConBidir) != 0)
                AddLink(tile, &tile->polys[decodePolyIdPoly(ref)], base | con->poly, 0xff, kDtSideInside, 0, 0);
        }
    }
}

int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con,
                                   float* conarea, int maxcon) const
{
    if (tile == nullptr)
        return 0;
    float amin[2], amax[2];
    CalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = GetSlabCoord(va, side);
    // Only border edges that face the given side can match. The caller passes the side as seen
    // from this tile, so it is the opposite of its own edge's direction.
    const unsigned short match = kDtExtLink | (unsigned short)side;
    const dtPolyRef base = getPolyRefBase(tile);
    int n = 0;
    for (int i = 0; i < tile->header->polyCount && n < maxcon; ++i)
    {
        const dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if (poly->neis[j] != match)
                continue;
            const float* vc = &tile->verts[poly->verts[j] * 3];
            const float* vd = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            // Facing edges must lie on the same border plane, to within 0.01, before their
            // stretches are compared.
            if (dtAbs(apos - GetSlabCoord(vc, side)) > 0.01f)
                continue;
            float bmin[2], bmax[2];
            CalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!OverlapSlabs(amin, amax, bmin, bmax, 0.01f, tile->header->walkableClimb))
                continue;
            // The shared stretch is stored as two run coordinates, without the 0.01 shrink used in
            // the overlap test; the caller turns them into parameters of its own edge.
            conarea[n * 2 + 0] = dtMax(amin[0], bmin[0]);
            conarea[n * 2 + 1] = dtMin(amax[0], bmax[0]);
            con[n] = base | dtPolyRef(i);
            n++;
            // One matching edge is enough, so a polygon appears at most once among the results.
            break;
        }
    }
    return n;
}

void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr)
        return;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if ((poly->neis[j] & kDtExtLink) == 0)
                continue;
            const int dir = poly->neis[j] & 0xff;
            // For tiles of neighbouring cells only the edges facing that side are used; side -1
            // takes border edges of all directions.
            if (side != -1 && dir != side)
                continue;
            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            dtPolyRef neighbours[4];
            float areas[4 * 2];
            const int count = findConnectingPolys(va, vb, target, dtOppositeTile(dir), neighbours, areas, 4);
            for (int k = 0; k < count; ++k)
            {
                const int run = (dir == 0 || dir == 4) ? 2 : 0;
                // Turns the stretch into parameters from va to vb. If the edge runs backwards they
                // come out reversed: from 10 to 0 with a stretch of 2 to 6 they are 0.8 and 0.4,
                // which are swapped and stored as the bytes 102 and 204.
                float tmin = (areas[k * 2 + 0] - va[run]) / (vb[run] - va[run]);
                float tmax = (areas[k * 2 + 1] - va[run]) / (vb[run] - va[run]);
                if (tmin > tmax)
                    dtSwap(tmin, tmax);
                AddLink(tile, poly, neighbours[k], (unsigned char)j, (unsigned char)dir,
                        (unsigned char)(dtClamp(tmin, 0.0f, 1.0f) * 255.0f),
                        (unsigned char)(dtClamp(tmax, 0.0f, 1.0f) * 255.0f));
            }
        }
    }
}

void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr)
        return;
    // Handles connections that start in target and end in tile. Their side is recorded as seen
    // from target: if target lies at +x of tile (0), the connections wanted are those marked -x
    // (4).
    const unsigned char matchSide = side == -1 ? kDtSideInside : (unsigned char)dtOppositeTile(side);
    const dtPolyRef targetBase = getPolyRefBase(target);
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &target->offMeshCons[i];
        if (con->side != matchSide)
            continue;
        dtPoly* conPoly = &target->polys[con->poly];
        // The far end is the second point in pos. It is looked up in tile, but with the climb
        // height of the tile that owns the connection.
        const float* p = &con->pos[3];
        const float halfExtents[3] = {con->rad, target->header->walkableClimb, con->rad};
        float nearest[3];
        const dtPolyRef ref = findNearestPolyInTile(tile, p, halfExtents, nearest);
        if (ref == 0 || dtVdist2DSqr(p, nearest) > dtSqr(con->rad))
            continue;
        dtVcopy(&target->verts[conPoly->verts[1] * 3], nearest);
        AddLink(target, conPoly, ref, 1, matchSide, 0, 0);
        // The way back is linked only for two-way connections, and that link is taken from the
        // other tile's free list.
        if ((con->flags & kDtOffMeshConBidir) != 0)
            AddLink(tile, &tile->polys[decodePolyIdPoly(ref)], targetBase | con->poly, 0xff,
                    side == -1 ? kDtSideInside : (unsigned char)side, 0, 0);
    }
}

void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target)
{
    if (tile == nullptr || target == nullptr)
        return;
    const unsigned int targetIndex = unsigned(tileIndexOf(target));
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        unsigned int j = poly->firstLink;
        unsigned int pj = kDtNullLink;
        while (j != kDtNullLink)
        {
            // Read before the link is freed, because FreeLink reuses the field for the free list.
            const unsigned int next = tile->links[j].next;
            // Whatever the side: off-mesh links between layers of one cell carry
            // no border side, and a tile's own links never name another slot.
            if (decodePolyIdTile(tile->links[j].ref) == targetIndex)
            {
                if (pj == kDtNullLink)
                    poly->firstLink = next;
                else
                    tile->links[pj].next = next;
                FreeLink(tile, j);
            }
            else
                pj = j;
            j = next;
        }
    }
}

// ---- Spatial queries --------------------------------------------------------

void dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* halfExtents,
                                    dtQueryCallback* callback) const
{
    if (tile == nullptr || tile->header == nullptr || callback == nullptr)
        return;
    float qmin[3], qmax[3];
    dtVsub(qmin, center, halfExtents);
    dtVadd(qmax, center, halfExtents);
    const dtPolyRef base = getPolyRefBase(tile);
    PolygonBatch batch(tile, callback);

    if (tile->bvTree != nullptr)
    {
        const float* tbmin = tile->header->bmin;
        const float* tbmax = tile->header->bmax;
        const float qfac = tile->header->bvQuantFactor;
        unsigned short bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            // Clamping to the tile's bounds first keeps the offsets from going negative and lets
            // large query boxes fit the quantised range.
            const float lo = dtClamp(qmin[k], tbmin[k], tbmax[k]) - tbmin[k];
            const float hi = dtClamp(qmax[k], tbmin[k], tbmax[k]) - tbmin[k];
            // Rounds the box outwards, the minimum down to an even number and the maximum up to an
            // odd one, so quantising does not lose a polygon at its rim. With a factor of 10,
            // offsets of 1.27 and 2.35 become 12 and 25.
            bmin[k] = (unsigned short)(int(dtClamp(qfac * lo, 0.0f, 65535.0f)) & 0xfffe);
            bmax[k] = (unsigned short)(int(dtClamp(qfac * hi + 1.0f, 0.0f, 65535.0f)) | 1);
        }
        // The header counts two nodes per polygon; the tree itself ends where
        // the root's subtree does (the last stored node stays zero).
        const dtBVNode* node = tile->bvTree;
        // In an inner node i is negative and its size is the number of nodes in the subtree, so
        // the root tells the length of the whole tree. A root that is a leaf means a tree of one
        // node.
        const int used = node->i < 0 ? dtMin(-node->i, tile->header->bvNodeCount) : 1;
        const dtBVNode* end = tile->bvTree + used;
        while (node < end)
        {
            const bool overlap = OverlapQuantBounds(bmin, bmax, node->bmin, node->bmax);
            const bool isLeaf = node->i >= 0;
            if (isLeaf && overlap)
                batch.Add(base | dtPolyRef(node->i), &tile->polys[node->i]);
            // The nodes lie in depth-first order, so stepping by one enters the children or passes
            // a leaf. An inner node that misses the box is jumped over with all below it: i of -5
            // moves on by 5 nodes.
            if (overlap || isLeaf)
                node++;
            else
                node += -node->i;
        }
    }
    else
    {
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const dtPoly* poly = &tile->polys[i];
            if (poly->getType() == kDtPolyTypeOffMeshConnection)
                continue;
            float bmin[3], bmax[3];
            dtVcopy(bmin, &tile->verts[poly->verts[0] * 3]);
            dtVcopy(bmax, bmin);
            for (int j = 1; j < poly->vertCount; ++j)
            {
                dtVmin(bmin, &tile->verts[poly->verts[j] * 3]);
                dtVmax(bmax, &tile->verts[poly->verts[j] * 3]);
            }
            if (OverlapBounds(qmin, qmax, bmin, bmax))
                batch.Add(base | dtPolyRef(i), poly);
        }
    }
    batch.Flush();
}

void dtNavMesh::queryPolygons(const float* center, const float* halfExtents, dtQueryCallback* callback) const
{
    if (m_tiles == nullptr || callback == nullptr)
        return;
    float qmin[3], qmax[3];
    dtVsub(qmin, center, halfExtents);
    dtVadd(qmax, center, halfExtents);
    int minx, miny, maxx, maxy;
    calcTileLoc(qmin, &minx, &miny);
    calcTileLoc(qmax, &maxx, &maxy);
    // Limits the loop to the range where tiles have been inserted, so a huge query box does not
    // walk millions of empty cells.
    minx = dtMax(minx, m_minTileX);
    miny = dtMax(miny, m_minTileY);
    maxx = dtMin(maxx, m_maxTileX);
    maxy = dtMin(maxy, m_maxTileY);
    const dtMeshTile* tiles[kDtMaxLayers];
    for (int y = miny; y <= maxy; ++y)
    {
        for (int x = minx; x <= maxx; ++x)
        {
            const int count = getTilesAt(x, y, tiles, kDtMaxLayers);
            for (int j = 0; j < count; ++j)
                queryPolygonsInTile(tiles[j], center, halfExtents, callback);
        }
    }
}

dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* halfExtents,
                                           float* nearestPt) const
{
    // With no polygon in the box the result is 0 and the point is the origin, so callers have to
    // look at the reference before they use the point.
    NearestPolyQuery query(*this, center);
    queryPolygonsInTile(tile, center, halfExtents, &query);
    if (nearestPt != nullptr)
        dtVcopy(nearestPt, query.m_nearestPoint);
    return query.m_nearestRef;
}

void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                         float* closest) const
{
    // The index comes from the pointer's distance to the start of the array, so poly must be one
    // of this tile's own polygons.
    const int ip = int(poly - tile->polys);
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    // The first vertex is the answer if no triangle below improves on it, so closest is always
    // written.
    dtVcopy(closest, v0);
    if (poly->getType() == kDtPolyTypeOffMeshConnection)
    {
        float t;
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        // A connection has no surface, only a segment: the parameter is found in the plane and the
        // height follows from it.
        dtDistancePtSegSqr2D(pos, v0, v1, t);
        for (int k = 0; k < 3; ++k)
            closest[k] = v0[k] + (v1[k] - v0[k]) * t;
        return;
    }
    float best = FLT_MAX;
    float point[3];
    if ((tile->header->flags & kDtTileFlagFan) != 0)
    {
        // The polygon is split into triangles that share vertex 0; five vertices give the three
        // triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int j = 1; j + 1 < poly->vertCount; ++j)
        {
            dtClosestPtPointTriangle(point, pos, v0, &tile->verts[poly->verts[j] * 3],
                                     &tile->verts[poly->verts[j + 1] * 3]);
            const float d = dtVdistSqr(pos, point);
            if (d < best)
            {
                dtVcopy(closest, point);
                best = d;
            }
        }
        return;
    }
    const dtPolyDetail* detail = &tile->detailMeshes[ip];
    for (int j = 0; j < detail->triCount; ++j)
    {
        // Each detail triangle takes four entries, of which the first three are its vertex
        // indices.
        const unsigned short* tri = &tile->detailTris[(detail->triBase + unsigned(j)) * 4];
        dtClosestPtPointTriangle(point, pos, dtDetailTriVertex(tile, poly, detail, tri[0]),
                                 dtDetailTriVertex(tile, poly, detail, tri[1]), dtDetailTriVertex(tile, poly, detail, tri[2]));
        const float d = dtVdistSqr(pos, point);
        if (d < best)
        {
            dtVcopy(closest, point);
            best = d;
        }
    }
}
