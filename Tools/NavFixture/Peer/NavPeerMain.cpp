// navpeer: the independent navigation core (Debian's librecast) over the same
// neutral poly meshes, answering in the comparison report's text. It runs as a
// program of its own because it defines the same dt* names as our core.
//   navpeer report <in.txt> [--query cx cy cz ex ey ez]...
//   navpeer time-init <in.txt> <rounds>    nanoseconds per init + addTile of every tile
//   navpeer queries <in.txt> <requests.txt>        one answer line per request (NavQueryText.h)
//   navpeer time <in.txt> <requests.txt> <rounds>  nanoseconds per request of the query alone
//   navpeer crowd <in.txt> <scenario.txt> [quality]   the crowd's arrivals (NavCrowdText.h)
//   navpeer time-crowd <in.txt> <scenario.txt> <quality> <warmup> <rounds>  nanoseconds per crowd update
//   navpeer time-obstacles <in.txt> <rounds> [--box cx cy cz hx hy hz yaw]...  nanoseconds per tile-cache
//                                           update of the first tile with the boxes (NavPeerTileCache.h)
#include "Tools/NavFixture/Peer/NavPeerCrowd.h"
#include "Tools/NavFixture/Peer/NavPeerQueries.h"
#ifdef NAVPEER_TILE_CACHE
#include "Tools/NavFixture/Peer/NavPeerTileCache.h"
#endif
#include "Tools/NavFixture/Text/NavMeshReport.h"
#include "Tools/NavFixture/Text/NavMeshReportOf.h"
#include "Tools/NavFixture/Text/NavPolyMeshText.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// A built tile block and its size. Copies share the block and nothing frees it on destruction: it
// either passes to a mesh or is released with dtFree.
struct PeerTile
{
    unsigned char* data = nullptr;
    int size = 0;
};

// The peer's builder takes 16-bit flags and byte-sized detail indices.
bool BuildPeerTile(const NavPolyMeshTile& tile, PeerTile& out)
{
    // The params struct holds only raw pointers, so these converted copies must live until
    // dtCreateNavMeshData returns. The builder copies what it needs into its own block.
    std::vector<unsigned short> flags(tile.flags.begin(), tile.flags.end());
    std::vector<unsigned char> detailTris(tile.detailTris.begin(), tile.detailTris.end());
    std::vector<float> conVerts, conRad;
    std::vector<unsigned short> conFlags;
    std::vector<unsigned char> conAreas, conDir;
    std::vector<unsigned int> conUserId;
    for (const NavOffMeshRecord& con : tile.offMesh)
    {
        // The builder expects six floats per connection, start then end, while the other arrays
        // hold one entry each. All of them must grow together in this loop.
        conVerts.insert(conVerts.end(), con.start, con.start + 3);
        conVerts.insert(conVerts.end(), con.end, con.end + 3);
        conRad.push_back(con.radius);
        // The flag is a single bit chosen by the area: area 3 gives 1 << 3 = 8.
        conFlags.push_back((unsigned short)(1u << (con.area % 32)));
        conAreas.push_back(con.area);
        conDir.push_back(con.direction);
        conUserId.push_back(con.userId);
    }
    dtNavMeshCreateParams params;
    // Fields left unset below must read as zero or null, above all the detail mesh pointers of a
    // tile without detail data.
    std::memset(&params, 0, sizeof(params));
    params.verts = tile.verts.data();
    params.vertCount = tile.VertCount();
    params.polys = tile.polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = tile.areas.data();
    params.polyCount = tile.PolyCount();
    params.nvp = tile.nvp;
    // Without detail meshes the pointers stay null and the builder triangulates each polygon
    // itself. The counts are in elements, not numbers: 12 vertex floats are 4 vertices, and each
    // detail triangle takes 4 bytes, three indices and the edge flags.
    if (!tile.detailMeshes.empty())
    {
        params.detailMeshes = tile.detailMeshes.data();
        params.detailVerts = tile.detailVerts.data();
        params.detailVertsCount = int(tile.detailVerts.size() / 3);
        params.detailTris = detailTris.data();
        params.detailTriCount = int(detailTris.size() / 4);
    }
    params.offMeshConVerts = conVerts.data();
    params.offMeshConRad = conRad.data();
    params.offMeshConFlags = conFlags.data();
    params.offMeshConAreas = conAreas.data();
    params.offMeshConDir = conDir.data();
    params.offMeshConUserID = conUserId.data();
    params.offMeshConCount = int(tile.offMesh.size());
    params.userId = tile.userId;
    params.tileX = tile.tileX;
    params.tileY = tile.tileY;
    params.tileLayer = tile.layer;
    std::memcpy(params.bmin, tile.bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, tile.bmax, sizeof(params.bmax));
    params.walkableHeight = tile.walkableHeight;
    params.walkableRadius = tile.walkableRadius;
    params.walkableClimb = tile.walkableClimb;
    params.cs = tile.cellSize;
    params.ch = tile.cellHeight;
    params.buildBvTree = tile.buildBvTree;
    // On success out.data is a dtAlloc block that the caller now has to hand on or free.
    return dtCreateNavMeshData(&params, &out.data, &out.size);
}

// LoadPeerMesh and TimeInit both take their params from here, so the timed init has the same grid
// and limits as the mesh that is queried.
dtNavMeshParams PeerParams(const NavPolyMeshSet& set)
{
    dtNavMeshParams params;
    std::memcpy(params.orig, set.origin, sizeof(params.orig));
    params.tileWidth = set.tileWidth;
    params.tileHeight = set.tileHeight;
    params.maxTiles = set.maxTiles;
    params.maxPolys = set.maxPolys;
    return params;
}

// Builds the tiles in set order and stops at the first one the builder refuses. The order carries
// over to addTile and so to the slots the mesh hands out.
bool BuildAll(const NavPolyMeshSet& set, std::vector<PeerTile>& tiles)
{
    for (const NavPolyMeshTile& tile : set.tiles)
    {
        PeerTile built;
        if (!BuildPeerTile(tile, built))
            return false;
        tiles.push_back(built);
    }
    return true;
}

} // namespace

// Gives a mesh holding every tile of the set, or null after a message on stderr. The caller owns
// it and frees it with dtFreeNavMesh. The crowd, the queries and the report all get their mesh
// here.
dtNavMesh* LoadPeerMesh(const NavPolyMeshSet& set)
{
    std::vector<PeerTile> tiles;
    if (!BuildAll(set, tiles))
    {
        std::fprintf(stderr, "navpeer: the peer's builder refuses a tile\n");
        return nullptr;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    const dtNavMeshParams params = PeerParams(set);
    if (dtStatusFailed(mesh->init(&params)))
    {
        std::fprintf(stderr, "navpeer: init refused\n");
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    // DT_TILE_FREE_DATA hands each added block to the mesh, which frees it along with itself, so
    // nothing is released here on success. The last reference of 0 lets the mesh choose the slot.
    for (PeerTile& tile : tiles)
        if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr)))
        {
            std::fprintf(stderr, "navpeer: addTile refused\n");
            dtFreeNavMesh(mesh);
            return nullptr;
        }
    return mesh;
}

namespace
{
// Prints the tiles and links of the peer's mesh, then one set of polygon references per query, in
// the order of the queries.
int Report(const NavPolyMeshSet& set, const std::vector<NavReportQuery>& queries)
{
    dtNavMesh* mesh = LoadPeerMesh(set);
    if (mesh == nullptr)
        return 1;

    NavMeshReport report;
    // The cast matters: Detour's public getTile is the const one, and on a non-const mesh the call
    // would resolve to a private overload.
    AppendTilesAndLinks(*static_cast<const dtNavMesh*>(mesh), DT_NULL_LINK, report);

    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // queryPolygons walks the tiles without search nodes, so a pool of 16 is plenty.
    query->init(mesh, 16);
    dtQueryFilter filter;
    // A polygon passes when it shares a bit with the include flags, so one whose flags are 0 is
    // left out even with all bits set.
    filter.setIncludeFlags(0xffff);
    for (const NavReportQuery& q : queries)
    {
        // The buffer is sized for the largest answer accepted and then cut to the count found; a
        // query that hits nothing adds an empty set, which keeps results and queries aligned.
        std::vector<dtPolyRef> refs(65536);
        int count = 0;
        query->queryPolygons(q.center, q.halfExtents, &filter, refs.data(), &count, int(refs.size()));
        refs.resize(size_t(count));
        report.queryResults.emplace_back(refs.begin(), refs.end());
    }
    // The query refers to the mesh and so is freed before it.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    std::printf("%s", FormatNavMeshReport(report).c_str());
    return 0;
}

// Times init and addTile alone. The tiles are built once before the clock starts, and rounds below
// 1 are refused because the result is divided by them.
int TimeInit(const NavPolyMeshSet& set, int rounds)
{
    std::vector<PeerTile> tiles;
    if (!BuildAll(set, tiles) || rounds < 1)
        return 1;
    const dtNavMeshParams params = PeerParams(set);
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
    {
        dtNavMesh* mesh = dtAllocNavMesh();
        if (dtStatusFailed(mesh->init(&params)))
            return 1;
        // Flags of 0 leave the blocks with this function, so freeing the mesh does not free them
        // and the next round can add the same data again.
        for (PeerTile& tile : tiles)
            mesh->addTile(tile.data, tile.size, 0, 0, nullptr);
        dtFreeNavMesh(mesh);
    }
    const auto elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("ns-per-round %.0f\n", elapsed / rounds);
    // The blocks were lent to every round's mesh and can go only after the last one.
    for (PeerTile& tile : tiles)
        dtFree(tile.data);
    return 0;
}

#ifdef NAVPEER_TILE_CACHE
// Reads groups of eight arguments, the word --box and seven numbers, from index first on. No group
// at all is valid and leaves the list empty.
bool ParseBoxes(int argc, char** argv, int first, std::vector<NavPeerBox>& boxes)
{
    for (int i = first; i < argc; i += 8)
    {
        // The last number of a group sits at i + 7: with the flag at 4 the numbers fill 5 to 11,
        // so argc must be at least 12.
        if (std::strcmp(argv[i], "--box") != 0 || i + 7 >= argc)
            return false;
        NavPeerBox box;
        float* fields[7] = {&box.centre[0], &box.centre[1], &box.centre[2], &box.halfExtents[0], &box.halfExtents[1],
                            &box.halfExtents[2], &box.yaw};
        for (int k = 0; k < 7; ++k)
        {
            char* end = nullptr;
            *fields[k] = std::strtof(argv[i + 1 + k], &end);
            // Three checks: no digits read at all, text left over as in "1.5x", and values such as
            // "nan" or "1e999" that parse but are not finite.
            if (end == argv[i + 1 + k] || *end != '\0' || !std::isfinite(*fields[k]))
                return false;
        }
        boxes.push_back(box);
    }
    return true;
}
#endif
} // namespace

// Exits with 0 on success, 1 when loading or running fails and 2 for wrong arguments. The mesh
// text is read before the command is looked at, so an unreadable file gives 1 whatever the
// command.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: navpeer report <in.txt> [--query cx cy cz ex ey ez]... | time-init <in.txt> <rounds>"
                             " | queries <in.txt> <requests.txt> | time <in.txt> <requests.txt> <rounds>"
                             " | crowd <in.txt> <scenario.txt> [quality]"
                             " | time-crowd <in.txt> <scenario.txt> <quality> <warmup> <rounds>"
                             " | time-obstacles <in.txt> <rounds> [--box cx cy cz hx hy hz yaw]...\n");
        return 2;
    }
    NavPolyMeshSet set;
    std::string error;
    if (!ReadNavPolyMeshSetFile(argv[2], set, error))
    {
        std::fprintf(stderr, "navpeer: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (std::strcmp(argv[1], "report") == 0)
    {
        std::vector<NavReportQuery> queries;
        if (!ParseNavQueryArguments(argc, argv, 3, queries))
            return 2;
        return Report(set, queries);
    }
    // atoi turns text that is no number into 0, which TimeInit refuses as a round count.
    if (std::strcmp(argv[1], "time-init") == 0 && argc == 4)
        return TimeInit(set, std::atoi(argv[3]));
    if (std::strcmp(argv[1], "queries") == 0 && argc == 4)
        return AnswerPeerQueries(set, argv[3]);
    if (std::strcmp(argv[1], "time") == 0 && argc == 5)
        return TimePeerQueries(set, argv[3], std::atoi(argv[4]));
    // The commands share the scenario file at argv[3] and the quality at argv[4]. Their argument
    // counts differ, so argc == 7 alone tells the timed run apart below.
    if ((std::strcmp(argv[1], "crowd") == 0 && (argc == 4 || argc == 5)) ||
        (std::strcmp(argv[1], "time-crowd") == 0 && argc == 7))
    {
        NavCrowdScenario scenario;
        if (!ReadNavCrowdScenarioFile(argv[3], scenario, error))
        {
            std::fprintf(stderr, "navpeer: %s: %s\n", argv[3], error.c_str());
            return 1;
        }
        // Only crowd can leave the quality out, and then gets 3. The range check protects the five
        // levels that the crowd sets up.
        const int quality = argc >= 5 ? std::atoi(argv[4]) : 3;
        if (quality < 0 || quality > 4)
            return 2;
        if (argc == 7)
            return TimePeerCrowd(set, scenario, quality, std::atoi(argv[5]), std::atoi(argv[6]));
        return RunPeerCrowd(set, scenario, quality);
    }
#ifdef NAVPEER_TILE_CACHE
    // Exists only in builds with NAVPEER_TILE_CACHE; elsewhere the command falls through to the
    // final return like an unknown one.
    if (std::strcmp(argv[1], "time-obstacles") == 0 && argc >= 4)
    {
        std::vector<NavPeerBox> boxes;
        if (!ParseBoxes(argc, argv, 4, boxes))
            return 2;
        return TimePeerObstacleUpdate(set, boxes, std::atoi(argv[3]));
    }
#endif
    return 2;
}
