/*
 * Measures what it costs a Detour tile cache to cut boxes out of one navigation tile and rebuild
 * it. The tile's polygons become triangles again, Recast voxelises them into layers, and the cache
 * stores those layers and builds its mesh tiles from them. That setup runs once and is not timed.
 * Each round then adds the boxes, updates until the cache reports itself up to date, and removes
 * the boxes the same way, so that every round starts from uncut ground. The cache works through
 * the compressor, allocator and polygon callback defined here, and they have to live as long as it
 * does.
 */
#include "Tools/NavFixture/Peer/NavPeerTileCache.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <time.h>
#include <vector>

namespace
{
// This thread's processor time: a shared machine's waits are not counted.
double ThreadNanoseconds()
{
    timespec now = {};
    // The clock's zero point means nothing here; only the difference of two readings taken on the
    // same thread is a duration.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Layers are kept as they are: the peer is timed on its rebuild, not on a compressor.
struct CopyCompressor : dtTileCacheCompressor
{
    // A copy never grows, so the input size is an exact bound for the buffer the library reserves.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override
    {
        // Checked before the copy, so a short buffer is neither overrun nor half filled, and the
        // size output stays unset on failure.
        if (bufferSize > maxCompressedSize)
            return DT_FAILURE;
        std::memcpy(compressed, buffer, size_t(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override
    {
        if (compressedSize > maxBufferSize)
            return DT_FAILURE;
        std::memcpy(buffer, compressed, size_t(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// The rebuild's scratch from one block, reset per tile, as the library's
// own users do.
struct LinearAllocator : dtTileCacheAlloc
{
    // The block gets its full size here and is never resized, so pointers handed out stay valid
    // until the next reset.
    explicit LinearAllocator(size_t capacity) : buffer(capacity) {}
    void reset() override { top = 0; }
    void* alloc(const size_t size) override
    {
        // Rounds up to a multiple of 16, so each piece starts at a multiple of 16 within the
        // block: 1 becomes 16, 16 stays 16, 17 becomes 32.
        const size_t aligned = (size + 15) & ~size_t(15);
        // An exhausted block gives null, which the library reports as out of memory; the build or
        // update then fails instead of writing past the end.
        if (top + aligned > buffer.size())
            return nullptr;
        void* p = buffer.data() + top;
        top += aligned;
        return p;
    }
    // Single pieces are not given back. The space returns as a whole when the cache calls reset
    // before it builds a tile.
    void free(void*) override {}

    std::vector<unsigned char> buffer;
    size_t top = 0;
};

struct WalkableFlags : dtTileCacheMeshProcess
{
    // The cache calls this for each tile it builds, before the tile's data is made. The library's
    // walkable area becomes area 0 and other areas stay as they are. The flag must not be zero,
    // because a default query filter skips polygons without flags.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override
    {
        for (int i = 0; i < params->polyCount; ++i)
        {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA)
                polyAreas[i] = 0;
            polyFlags[i] = 1;
        }
    }
};

// One deleter for all five library types: overloading picks the free function that matches the
// allocation function each object came from.
struct Freer
{
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// The tile's polygons as world triangles (fans).
void TileTriangles(const NavPolyMeshTile& tile, std::vector<float>& verts, std::vector<int>& tris)
{
    // Vertices are stored in whole cells from the tile's corner: with bmin[0] 10 and a cell size
    // of 0.25, a stored 8 gives x = 12.
    for (int v = 0; v < tile.VertCount(); ++v)
    {
        verts.push_back(tile.bmin[0] + float(tile.verts[size_t(v) * 3 + 0]) * tile.cellSize);
        verts.push_back(tile.bmin[1] + float(tile.verts[size_t(v) * 3 + 1]) * tile.cellHeight);
        verts.push_back(tile.bmin[2] + float(tile.verts[size_t(v) * 3 + 2]) * tile.cellSize);
    }
    const size_t nvp = size_t(tile.nvp);
    // The indices are written as the tile has them, without an offset, so the vertex list must be
    // empty when this function is called.
    for (int p = 0; p < tile.PolyCount(); ++p)
    {
        // A polygon takes 2 * nvp entries and only the first nvp are read as corners. With nvp 6,
        // polygon 2 starts at entry 24.
        const std::uint16_t* poly = &tile.polys[size_t(p) * 2 * nvp];
        size_t n = 0;
        // 0xffff pads polygons with fewer than nvp corners. Four corners give the triangles (0, 1,
        // 2) and (0, 2, 3); fewer than three give none.
        while (n < nvp && poly[n] != 0xffff)
            ++n;
        for (size_t k = 2; k < n; ++k)
            tris.insert(tris.end(), {int(poly[0]), int(poly[k - 1]), int(poly[k])});
    }
}

class PeerTileCache
{
public:
    // Stops at the first step that fails and returns false; the cache and mesh are fit for use
    // only after true.
    bool Build(const NavPolyMeshTile& tile, int maxPolys)
    {
        const float cs = tile.cellSize, ch = tile.cellHeight;
        // Rounded, not truncated, since a float quotient such as 63.9999 must give 64 cells. The
        // tile is taken as square: this count serves for its depth too.
        const int tileSize = int(std::lround((tile.bmax[0] - tile.bmin[0]) / cs));
        // Height and radius round up and climb rounds down, so whole cells never grant the agent
        // more than its real size allows. A radius of 0.6 at cell size 0.25 is 2.4 cells and
        // becomes 3.
        const int walkableHeight = int(std::ceil(tile.walkableHeight / ch));
        const int walkableClimb = int(std::floor(tile.walkableClimb / ch));
        const int walkableRadius = int(std::ceil(tile.walkableRadius / cs));
        const int border = walkableRadius + 3;
        // The layer header keeps cell counts in single bytes, so the casts below rely on this
        // limit. With a radius of 2 cells the border is 5 and the widest tile is 245 cells.
        if (tileSize <= 0 || tileSize + 2 * border > 255)
            return false;

        dtTileCacheParams params = {};
        // Cache and mesh both have their origin at this tile's corner, which makes it tile (0, 0)
        // in each. The layer headers leave their tile coordinates at zero to match.
        std::memcpy(params.orig, tile.bmin, sizeof(params.orig));
        params.cs = cs;
        params.ch = ch;
        params.width = tileSize;
        params.height = tileSize;
        params.walkableHeight = tile.walkableHeight;
        params.walkableRadius = tile.walkableRadius;
        params.walkableClimb = tile.walkableClimb;
        params.maxSimplificationError = 1.3f;
        // Each layer takes a tile slot, so ground that splits into more than four layers makes
        // addTile fail, and Build with it.
        params.maxTiles = 4;
        params.maxObstacles = 128;
        m_Cache.reset(dtAllocTileCache());
        if (!m_Cache || dtStatusFailed(m_Cache->init(&params, &m_Allocator, &m_Compressor, &m_Process)))
            return false;

        dtNavMeshParams meshParams = {};
        std::memcpy(meshParams.orig, tile.bmin, sizeof(meshParams.orig));
        meshParams.tileWidth = float(tileSize) * cs;
        meshParams.tileHeight = float(tileSize) * cs;
        meshParams.maxTiles = 4;
        meshParams.maxPolys = maxPolys;
        m_Mesh.reset(dtAllocNavMesh());
        if (!m_Mesh || dtStatusFailed(m_Mesh->init(&meshParams)))
            return false;

        std::vector<float> verts;
        std::vector<int> tris;
        TileTriangles(tile, verts, tris);
        const int triangleCount = int(tris.size() / 3);
        // Every triangle counts as walkable whatever its slope, because it comes from a polygon of
        // the navigation mesh.
        std::vector<unsigned char> areas(size_t(triangleCount), RC_WALKABLE_AREA);

        // The sides widen by exactly the border, so the bounds match the grid of tileSize + 2 *
        // border cells. Upwards there is room for an agent standing on the highest ground.
        float bmin[3] = {tile.bmin[0] - float(border) * cs, tile.bmin[1] - 1.0f, tile.bmin[2] - float(border) * cs};
        float bmax[3] = {tile.bmax[0] + float(border) * cs, tile.bmax[1] + tile.walkableHeight + 1.0f,
                         tile.bmax[2] + float(border) * cs};
        const int size = tileSize + 2 * border;
        rcContext context(false);
        std::unique_ptr<rcHeightfield, Freer> solid(rcAllocHeightfield());
        std::unique_ptr<rcCompactHeightfield, Freer> compact(rcAllocCompactHeightfield());
        std::unique_ptr<rcHeightfieldLayerSet, Freer> layers(rcAllocHeightfieldLayerSet());
        // The order matters: the null checks come before the first dereference, and each stage
        // reads what the one before it filled. The last call takes the border off again, so layers
        // cover the tile alone.
        if (!solid || !compact || !layers || !rcCreateHeightfield(&context, *solid, size, size, bmin, bmax, cs, ch) ||
            !rcRasterizeTriangles(&context, verts.data(), int(verts.size() / 3), tris.data(), areas.data(),
                                  triangleCount, *solid, walkableClimb) ||
            !rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *solid, *compact) ||
            !rcErodeWalkableArea(&context, walkableRadius, *compact) ||
            !rcBuildHeightfieldLayers(&context, *compact, border, walkableHeight, *layers))
            return false;
        for (int i = 0; i < layers->nlayers; ++i)
        {
            const rcHeightfieldLayer& layer = layers->layers[i];
            dtTileCacheLayerHeader header = {};
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            // Stacked layers share tile (0, 0), and the cache refuses a second tile at the same
            // place and layer, so the index keeps them apart.
            header.tlayer = i;
            std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
            std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
            header.width = (unsigned char)layer.width;
            header.height = (unsigned char)layer.height;
            header.minx = (unsigned char)layer.minx;
            header.maxx = (unsigned char)layer.maxx;
            header.miny = (unsigned char)layer.miny;
            header.maxy = (unsigned char)layer.maxy;
            header.hmin = (unsigned short)layer.hmin;
            header.hmax = (unsigned short)layer.hmax;
            unsigned char* data = nullptr;
            int dataSize = 0;
            if (dtStatusFailed(dtBuildTileCacheLayer(&m_Compressor, &header, layer.heights, layer.areas, layer.cons,
                                                     &data, &dataSize)))
                return false;
            // With this flag the cache owns the data once it accepts the tile. After a refusal it
            // is still ours, hence the free below.
            if (dtStatusFailed(m_Cache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
            {
                dtFree(data);
                return false;
            }
        }
        // No layers means no ground was left to stand on, which counts as failure. Building here
        // puts the uncut tile in the mesh before anything is timed.
        return layers->nlayers > 0 && dtStatusSucceed(m_Cache->buildNavMeshTilesAt(0, 0, m_Mesh.get()));
    }

    bool UpdateUntilDone()
    {
        // One request batch and one tile per update; bounded all the same.
        for (int i = 0; i < 64; ++i)
        {
            bool upToDate = false;
            if (dtStatusFailed(m_Cache->update(0.0f, m_Mesh.get(), &upToDate)))
                return false;
            if (upToDate)
                return true;
        }
        return false;
    }

    // Valid only after Build has returned true; before that there may be no cache to refer to.
    dtTileCache& Cache() { return *m_Cache; }

    int PolygonCount() const
    {
        const dtNavMesh& mesh = *m_Mesh;
        int count = 0;
        // The mesh has a fixed number of slots, and one without a header holds no tile.
        for (int i = 0; i < mesh.getMaxTiles(); ++i)
            if (const dtMeshTile* tile = mesh.getTile(i); tile->header != nullptr)
                count += tile->header->polyCount;
        return count;
    }

private:
    // The cache keeps plain pointers to these three. They are declared before it so that they are
    // destroyed after it, and the object must not be moved once built.
    CopyCompressor m_Compressor;
    LinearAllocator m_Allocator{32u << 20};
    WalkableFlags m_Process;
    std::unique_ptr<dtTileCache, Freer> m_Cache;
    std::unique_ptr<dtNavMesh, Freer> m_Mesh;
};
} // namespace

int TimePeerObstacleUpdate(const NavPolyMeshSet& set, const std::vector<NavPeerBox>& boxes, int rounds)
{
    if (set.tiles.empty() || rounds < 1)
        return 1;
    const NavPolyMeshTile& tile = set.tiles.front();
    PeerTileCache cache;
    if (!cache.Build(tile, set.maxPolys))
    {
        std::fprintf(stderr, "navpeer: the tile cache refuses the tile\n");
        return 1;
    }
    // Carving grows a box by the agent's radius sideways and its height below;
    // the cache cuts what it is given, so it gets the grown box.
    std::vector<NavPeerBox> grown = boxes;
    // Growing the half height by half the agent's height and lowering the centre as much keeps the
    // top in place. With height 2, a box from y 4 to 6 (centre 5, half 1) becomes centre 4, half
    // 2: from 2 to 6.
    for (NavPeerBox& box : grown)
    {
        box.halfExtents[0] += tile.walkableRadius;
        box.halfExtents[2] += tile.walkableRadius;
        box.halfExtents[1] += 0.5f * tile.walkableHeight;
        box.centre[1] -= 0.5f * tile.walkableHeight;
    }
    std::vector<dtObstacleRef> refs(grown.size());
    double timed = 0.0;
    int done = 0, polygons = 0;
    // The budget is checked between rounds, so the last one may run past it. As rounds is at least
    // 1, one round always completes and the division at the end has a divisor.
    while (done < rounds && timed < 2e9)
    {
        const double start = ThreadNanoseconds();
        for (size_t i = 0; i < grown.size(); ++i)
            if (dtStatusFailed(cache.Cache().addBoxObstacle(grown[i].centre, grown[i].halfExtents, grown[i].yaw, &refs[i])))
                return 1;
        if (!cache.UpdateUntilDone())
            return 1;
        timed += ThreadNanoseconds() - start;
        ++done;
        // Counted while the boxes are still cut out; after the removal below it would describe the
        // uncut tile.
        polygons = cache.PolygonCount();
        for (dtObstacleRef ref : refs)
            cache.Cache().removeObstacle(ref);
        // The removal has to be worked off before the next round, or its rebuild would be counted
        // in that round's time.
        if (!cache.UpdateUntilDone())
            return 1;
    }
    std::printf("ns-per-update %.0f polygons %d\n", timed / done, polygons);
    return 0;
}
