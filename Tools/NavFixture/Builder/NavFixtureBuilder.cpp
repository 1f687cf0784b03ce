/*
 * Turns poly-mesh tiles into Detour tile data, packs a set of them into one byte stream, and
 * reports on a finished mesh. For a set, each tile goes through FillNavMeshCreateParams and
 * Detour's tile builder, is copied, and is then added to a temporary mesh that supplies its tile
 * reference. The stream is written once all tiles have been accepted: magic, version, tile count,
 * mesh parameters, then reference, size and data for each tile. MakeNavMeshReport is separate and
 * only reads the mesh it is given.
 */
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourNavMeshBuilder.h"
#include "Tools/NavFixture/Text/NavMeshReportOf.h"

#include <cstring>
#include <memory>

// `params` borrows its arrays from `tile` and `offMesh`, so both must stay alive and unchanged
// until the tile has been built.
void FillNavMeshCreateParams(const NavPolyMeshTile& tile, dtNavMeshCreateParams& params,
                             std::vector<dtOffMeshLinkCreateParams>& offMesh)
{
    // Fields not set below must read as zero; a tile without detail meshes relies on this for null
    // detail pointers and zero counts.
    std::memset(&params, 0, sizeof(params));
    params.verts = tile.verts.data();
    params.vertCount = tile.VertCount();
    params.polys = tile.polys.data();
    params.polyFlags = tile.flags.data();
    params.polyAreas = tile.areas.data();
    params.polyCount = tile.PolyCount();
    params.nvp = tile.nvp;
    if (!tile.detailMeshes.empty())
    {
        params.detailMeshes = tile.detailMeshes.data();
        params.detailVerts = tile.detailVerts.data();
        // Vertices take three numbers and detail triangles four entries, so 36 numbers are 12
        // vertices and 40 entries are 10 triangles.
        params.detailVertsCount = int(tile.detailVerts.size() / 3);
        params.detailTris = tile.detailTris.data();
        params.detailTriCount = int(tile.detailTris.size() / 4);
    }
    offMesh.clear();
    for (const NavOffMeshRecord& record : tile.offMesh)
    {
        dtOffMeshLinkCreateParams con;
        std::memcpy(con.start, record.start, sizeof(con.start));
        std::memcpy(con.end, record.end, sizeof(con.end));
        con.radius = record.radius;
        con.userId = record.userId;
        con.linkType = record.linkType;
        con.area = record.area;
        con.direction = record.direction;
        offMesh.push_back(con);
    }
    // Taken after the loop because push_back can move the storage and leave an earlier pointer
    // dangling.
    params.offMeshCons = offMesh.data();
    params.offMeshConCount = int(offMesh.size());
    params.userId = tile.userId;
    params.tileX = tile.tileX;
    params.tileY = tile.tileY;
    params.tileLayer = tile.layer;
    std::memcpy(params.bmin, tile.bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, tile.bmax, sizeof(params.bmax));
    params.tileFlags = tile.flagsValue;
    params.walkableHeight = tile.walkableHeight;
    params.walkableRadius = tile.walkableRadius;
    params.walkableClimb = tile.walkableClimb;
    params.cs = tile.cellSize;
    params.ch = tile.cellHeight;
    params.buildBvTree = tile.buildBvTree;
}

// The caller owns the returned block and must release it with dtFree or hand it to a mesh. On
// null, `dataSize` should not be relied on.
unsigned char* BuildNavTileData(const NavPolyMeshTile& tile, int* dataSize)
{
    dtNavMeshCreateParams params;
    std::vector<dtOffMeshLinkCreateParams> offMesh;
    FillNavMeshCreateParams(tile, params, offMesh);
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshTileData(&params, &data, dataSize))
        return nullptr;
    return data;
}

dtNavMeshParams NavMeshParamsOf(const NavPolyMeshSet& set)
{
    dtNavMeshParams params;
    std::memcpy(params.orig, set.origin, sizeof(params.orig));
    params.tileWidth = set.tileWidth;
    params.tileHeight = set.tileHeight;
    params.maxTiles = set.maxTiles;
    params.maxPolys = set.maxPolys;
    return params;
}

namespace
{
// Copies the value's memory as it lies, in the host's byte order and with any padding, so T must
// be trivially copyable and a reader needs the same layout.
template<class T>
void Append(std::vector<unsigned char>& bytes, const T& value)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

// The mesh comes from dtAllocNavMesh and so has to go back through Detour rather than plain
// delete.
struct MeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
} // namespace

bool BuildNavMeshSetBytes(const NavPolyMeshSet& set, std::vector<unsigned char>& bytes, std::string& error)
{
    const int count = int(set.tiles.size());
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
    const dtNavMeshParams params = NavMeshParamsOf(set);
    // An empty set skips init and still succeeds, giving a stream with a count of 0 and no tiles.
    if (count > 0 && dtStatusFailed(mesh->init(&params, count)))
    {
        error = "the mesh parameters are refused";
        return false;
    }
    // The stored tiles are the builder's blocks; adding one to the mesh makes
    // its links and snaps its off-mesh ends, which the stored form leaves out.
    std::vector<std::vector<unsigned char>> built(static_cast<size_t>(count));
    std::vector<dtTileRef> refs(size_t(count), 0);
    for (int i = 0; i < count; ++i)
    {
        int size = 0;
        unsigned char* data = BuildNavTileData(set.tiles[size_t(i)], &size);
        if (data == nullptr)
        {
            error = "the tile builder refuses tile " + std::to_string(i);
            return false;
        }
        // The copy has to come before addTile, which changes the block in place.
        built[size_t(i)].assign(data, data + size);
        // With this flag the mesh owns the block once it is added and frees it with itself. A
        // refused block still belongs to this function, hence the dtFree below.
        if (dtStatusFailed(mesh->addTile(data, size, kDtTileFreeData, 0, &refs[size_t(i)])))
        {
            dtFree(data);
            error = "tile " + std::to_string(i) + " cannot be added";
            return false;
        }
    }
    // Past the last failure return, so a failed call leaves the caller's bytes as they were.
    bytes.clear();
    Append(bytes, kDtNavMeshSetMagic);
    Append(bytes, kDtNavMeshSetVersion);
    Append(bytes, count);
    Append(bytes, params);
    for (int i = 0; i < count; ++i)
    {
        Append(bytes, refs[size_t(i)]);
        Append(bytes, int(built[size_t(i)].size()));
        bytes.insert(bytes.end(), built[size_t(i)].begin(), built[size_t(i)].end());
    }
    return true;
}

namespace
{
// Detour may deliver one query's polygons in several batches, so each call appends. The target
// list must outlive the callback object.
class CollectRefs : public dtQueryCallback
{
public:
    explicit CollectRefs(std::vector<std::uint32_t>& refs) : m_refs(refs) {}
    void processPolygons(const dtMeshTile*, const dtPolyRef* refs, const dtPoly* const*, int count) override
    {
        m_refs.insert(m_refs.end(), refs, refs + count);
    }

private:
    std::vector<std::uint32_t>& m_refs;
};
} // namespace

NavMeshReport MakeNavMeshReport(const dtNavMesh& mesh, const std::vector<NavReportQuery>& queries)
{
    NavMeshReport report;
    AppendTilesAndLinks(mesh, kDtNullLink, report);
    for (const NavReportQuery& q : queries)
    {
        // Each query gets its own list, in query order, and one that finds nothing keeps an empty
        // list so positions still match. The collector refers to the newest list and lasts for
        // this pass only, as the next emplace_back may move the lists.
        report.queryResults.emplace_back();
        CollectRefs collect(report.queryResults.back());
        mesh.queryPolygons(q.center, q.halfExtents, &collect);
    }
    return report;
}
