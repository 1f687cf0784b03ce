#pragma once
// The run-time navigation mesh: tile slots over a grid of cells, the poly
// references by which everything else names a polygon, the links joining
// polygons inside a tile, across tile borders, between the layers of a cell
// and along off-mesh connections, and the dynamic off-mesh links made at run
// time. Tile data is used in place (the layout is in DetourNavMeshData.h).
//
// Main thread only for changes; queries read it from any thread while nothing
// changes it.
//
// Ownership: a tile block added with kDtTileFreeData is the mesh's, freed
// when the tile is removed or the mesh is freed; without the flag the caller
// keeps it and it must stay valid, unmoved, until removeTile hands it back.
// A refused block stays the caller's whatever the flags. Positions are world
// meters; a NaN coordinate in a query position or box finds nothing.
#include "External/Recast/Detour/DetourNavMeshData.h"
#include "External/Recast/Detour/DetourStatus.h"

// Polygons gathered by a query, handed over in batches of at most 32. Used
// only during the query call; the pointers are valid while the mesh does not
// change.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() {}
    virtual void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys, int count) = 0;
};

// Parameters of a mesh; also the stored form inside a tile set (28 bytes).
struct dtNavMeshParams
{
    float orig[3];    // origin of the tile grid, world meters; not checked (a NaN: queries find nothing)
    float tileWidth;  // along x, meters; above zero
    float tileHeight; // along z, meters; above zero
    int maxTiles;     // 1 to 2^22; sets the tile bits of poly references
    int maxPolys;     // polygons per tile, 1 to 2^22; sets the polygon bits
};
static_assert(sizeof(dtNavMeshParams) == 28, "stored form of the mesh parameters");

// A dynamic off-mesh link. Its first eight fields have the order and widths of
// dtOffMeshConnection.
struct dtDynamicOffMeshLinkData
{
    float pos[6];         // start and end as requested
    float rad;            // the start tile's walkable radius
    float costOverride;   // -1: none
    unsigned short poly;  // 0
    unsigned char flags;  // kDtOffMeshConBidir
    unsigned char side;   // side of the end from the start tile; 0xff inside it
    int instanceID;       // the owning object
    int firstLink;        // first link leaving the link, -1 none
    float snappedStart[3];
    float snappedEnd[3];
    unsigned short linkType; // 0
    unsigned int polyFlags;  // 1 << (area % 32)
    unsigned char area;
    int next; // free list or used chain
};

// The dynamic link storage of one tile slot. Arrays only grow; removing the
// slot's tile keeps them for the next tile.
struct dtDynamicTileLinks
{
    int polyCount;      // of the tile in the slot, 0 while empty
    int* polyFirstLink; // per polygon: first dynamic link leaving it, -1 none
    int linkFreeList;
    int linkCapacity;
    dtLink* links;
    int dataFreeList;
    int dataCapacity;
    dtDynamicOffMeshLinkData* data;
    int usedHead; // chain of records in use
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    // ---- Tiles ---------------------------------------------------------------
    // tileCapacity slots. The parameters are copied. Refused (invalid param)
    // on a second init, a tile size that is not above zero (NaN included),
    // counts out of range, fewer than 10 salt bits left (a stale reference
    // must not match the slot's next tile for at least 1024 reuses) or more
    // slots than the tile bits name; out of memory when allocation fails.
    dtStatus init(const dtNavMeshParams* params, int tileCapacity);

    // A whole tile set (the stored "MSET" form) into an empty mesh. Two
    // entries for one slot or one cell and layer: the second fails as
    // addTile does, already occupied.
    dtStatus initTiles(const unsigned char* set, int setSize);
    // The saved copy of one slot's tile back into that slot, with a new salt.
    // Already occupied when another slot holds a tile at the saved tile's
    // cell and layer.
    dtStatus restoreTile(const unsigned char* set, int setSize, int tileIndex);

    // flags: kDtTileFreeData hands the block to the mesh. lastRef: the tile
    // reference to restore (0: the next free slot); result may be null.
    // Refused with a detail: wrong magic or version; invalid param for a
    // damaged block (sizes against counts, indices, bounds, tree, the grid,
    // more polygons than the polygon bits); already occupied when the cell and
    // layer hold a tile or lastRef's slot is taken; out of memory when no slot
    // is free (or lastRef's slot lies past the capacity) or link storage fails.
    dtStatus addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    // addTile for a block the caller has just written from a mesh it holds
    // (carving), its indices right by construction: the header and the size
    // are checked, the indices are not walked again.
    dtStatus addWrittenTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    // Without kDtTileFreeData the block comes back through data and dataSize
    // (either may be null); with it the block is freed and they read null, 0.
    // References into the tile fail from now on (the slot's salt advances).
    dtStatus removeTile(dtTileRef ref, unsigned char** data, int* dataSize);

    dtTileRef getTileRef(const dtMeshTile* tile) const;
    dtPolyRef getPolyRefBase(const dtMeshTile* tile) const;
    const dtMeshTile* getTile(int i) const { return &m_tiles[i]; }
    int getMaxTiles() const { return m_maxTiles; }
    int getLoadedTileCount() const { return m_tileCount; }
    int getTileLookupSize() const { return m_tileLutSize; }
    bool isInitialised() const { return m_tiles != nullptr; }

    void calcTileLoc(const float* pos, int* tx, int* ty) const;
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    dtTileRef getTileRefAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const;
    const dtMeshTile* getTileByRef(dtTileRef ref) const;

    // ---- References ----------------------------------------------------------
    dtPolyRef encodePolyId(unsigned int salt, unsigned int it, unsigned int ip) const
    {
        return (salt << (m_polyBits + m_tileBits)) | (it << m_polyBits) | ip;
    }
    unsigned int decodePolyIdSalt(dtPolyRef ref) const
    {
        return (ref >> (m_polyBits + m_tileBits)) & ((1u << m_saltBits) - 1);
    }
    unsigned int decodePolyIdTile(dtPolyRef ref) const { return (ref >> m_polyBits) & ((1u << m_tileBits) - 1); }
    unsigned int decodePolyIdPoly(dtPolyRef ref) const { return ref & ((1u << m_polyBits) - 1); }
    unsigned int getSaltBits() const { return m_saltBits; }
    unsigned int getTileBits() const { return m_tileBits; }
    unsigned int getPolyBits() const { return m_polyBits; }

    // Ground and baked off-mesh polygons only (dynamic links are refused).
    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    // No checks: for references already known to be valid.
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(dtPolyRef ref) const;

    // Never 0; advanced by off-mesh overrides and dynamic links.
    int getChangeCounter() const { return m_changeCounter; }

    // ---- Spatial queries -----------------------------------------------------
    void queryPolygons(const float* center, const float* halfExtents, dtQueryCallback* callback) const;
    void queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* halfExtents,
                             dtQueryCallback* callback) const;
    // 0 when no polygon is in the box (nearest then stays 0, 0, 0).
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* halfExtents,
                                    float* nearestPt) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest) const;

    // ---- Dynamic off-mesh links ----------------------------------------------
    // 0 when the link cannot be made (no tile under an end, ends off the mesh,
    // storage full or its index past the polygon bits).
    dtPolyRef AddDynamicOffMeshLink(const float* startPos, const float* endPos, int instanceID, bool bidirectional,
                                    unsigned char area);
    void RemoveDynamicOffMeshLink(dtPolyRef ref);
    void ClearDynamicOffMeshLinks();
    void ClearDynamicTile(int tileIndex);
    void RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef targetRef);
    void RemoveExtDynamicLinks(int tileIndex, int side);

    const dtDynamicOffMeshLinkData* GetDynamicOffMeshLinkData(dtPolyRef ref) const;
    dtDynamicOffMeshLinkData* GetDynamicOffMeshLink(dtPolyRef ref);
    bool GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* tileIndex, int* dataIndex) const;
    // ref: a ground polygon or a dynamic link of this tile.
    const dtLink* GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const;
    const dtLink* GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const;
    bool IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const;

    // ---- Off-mesh references (baked and dynamic) -----------------------------
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos,
                                               float* endPos) const;
    dtStatus GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLinkData* link,
                                                      int tileIndex, float* startPos, float* endPos) const;
    bool getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const;
    dtStatus getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const;
    bool GetOffMeshLinkData(dtPolyRef ref, int* instanceID, int* linkType, bool* activated) const;
    int GetStaticOffMeshLinkIndexFromPolyRef(dtPolyRef ref) const;
    dtPolyRef GetPolyRefFromStaticOffMeshLinkIndex(int tileIndex, int index) const;

    dtStatus setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID);
    dtStatus setOffMeshPolyAccess(dtPolyRef ref, bool access);
    dtStatus setOffMeshPolyCostOverride(dtPolyRef ref, float cost);

    // For the tests: the dynamic storage of a slot, and the counter near its wrap.
    const dtDynamicTileLinks& getDynamicTileLinks(int tileIndex) const { return m_dynamic[tileIndex]; }
    void setChangeCounterForTests(int value) { m_changeCounter = value; }

private:
    dtStatus insertTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result, bool checkIndices);
    dtMeshTile* getTileMutable(int i) { return &m_tiles[i]; }
    const dtMeshTile* findTileByPosition(int x, int y, int layer) const;
    int getNeighbourTilesMutable(int x, int y, int side, dtMeshTile** tiles, int maxTiles);
    int getTilesAtMutable(int x, int y, dtMeshTile** tiles, int maxTiles);
    int tileIndexOf(const dtMeshTile* tile) const { return int(tile - m_tiles); }
    // The tile of a reference when index and salt match a loaded slot.
    const dtMeshTile* resolveTile(dtPolyRef ref) const;
    // A baked off-mesh connection polygon, by the full checks.
    struct BakedConnection
    {
        dtMeshTile* tile;
        dtPoly* poly;
        dtOffMeshConnection* con;
    };
    bool resolveOffMeshConnection(dtPolyRef ref, BakedConnection& baked) const;
    void advanceChangeCounter();

    void connectIntLinks(dtMeshTile* tile);
    void connectIntOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con,
                            float* conarea, int maxcon) const;

    bool prepareDynamicTile(int tileIndex, int polyCount);
    void releaseDynamicTile(int tileIndex);
    int allocDynamicLink(int tileIndex);
    void freeDynamicLink(int tileIndex, int link);
    // Unlinks every link to target from the list starting at head.
    void dropDynamicLinksTo(int tileIndex, int& head, dtPolyRef target);
    dtDynamicTileLinks* dynamicRecordOf(dtPolyRef ref, int* dataIndex) const;

    dtDynamicTileLinks* m_dynamic; // one per slot
    float m_orig[3];
    float m_tileWidth;
    float m_tileHeight;
    int m_maxTiles;    // slots
    int m_tileLutSize; // power of two
    int m_tileLutMask;
    int m_tileCount; // loaded tiles
    dtMeshTile** m_posLookup;
    dtMeshTile* m_nextFree;
    dtMeshTile* m_tiles;
    unsigned int m_saltBits;
    unsigned int m_tileBits;
    unsigned int m_polyBits;
    int m_changeCounter;
    int m_minTileX, m_minTileY, m_maxTileX, m_maxTileY; // over every tile ever added
};

// Inline: every query resolves references all the time.
inline const dtMeshTile* dtNavMesh::resolveTile(dtPolyRef ref) const
{
    if (ref == 0 || m_tiles == nullptr)
        return nullptr;
    const unsigned int tileIndex = decodePolyIdTile(ref);
    if (tileIndex >= unsigned(m_maxTiles))
        return nullptr;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (tile->salt != decodePolyIdSalt(ref) || tile->header == nullptr)
        return nullptr;
    return tile;
}

inline dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (ref == 0)
        return kDtStatusFailure;
    const dtMeshTile* found = resolveTile(ref);
    const unsigned int ip = decodePolyIdPoly(ref);
    if (found == nullptr || ip >= unsigned(found->header->polyCount))
        return kDtStatusFailure | kDtStatusInvalidParam;
    *tile = found;
    *poly = &found->polys[ip];
    return kDtStatusSuccess;
}

// Null when memory runs out. Freeing frees the tile blocks the mesh owns; the
// others stay the caller's. Null is ignored.
dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* mesh);
