/*
 * Builds meshes and queries for the tests and wraps the query calls so that a test gets plain
 * vectors back. A layout becomes a polygon set, the set becomes bytes, and the bytes are loaded
 * into a mesh, from which a query is made. The owning pointers release through the library's own
 * free functions, and a query refers to its mesh, so the mesh must be declared first and outlive
 * it. Functions that return a value check with EXPECT, because ASSERT needs a void function, so
 * they carry on after a failure.
 */
#pragma once
// Meshes for the navigation core tests, made from the procedural layouts of
// the test tooling by our own tile builder.
#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace DetourTest
{
// Meshes come from dtAllocNavMesh and must go back through dtFreeNavMesh; the default delete would
// bypass the library's allocator.
struct MeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
typedef std::unique_ptr<dtNavMesh, MeshDeleter> MeshPtr;

struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
typedef std::unique_ptr<dtNavMeshQuery, QueryDeleter> QueryPtr;

// A plain pair with no destructor. Whoever receives it must either give the data to a mesh that
// takes ownership or release it with dtFree.
struct TileBlock
{
    unsigned char* data = nullptr;
    int size = 0;
};

// An off-mesh record on the ground plane.
inline NavOffMeshRecord OffMesh(float sx, float sz, float ex, float ez, float radius, bool bidirectional,
                                std::uint8_t area = 0, std::uint32_t userId = 0)
{
    return MakeNavOffMeshRecord(sx, sz, ex, ez, radius, bidirectional, area, userId);
}

inline std::vector<unsigned char> SetBytes(const NavPolyMeshSet& set)
{
    std::vector<unsigned char> bytes;
    std::string error;
    // If building fails, the test is marked as failed and the bytes are returned as they stand, so
    // the load that follows will most likely fail too.
    EXPECT_TRUE(BuildNavMeshSetBytes(set, bytes, error)) << error;
    return bytes;
}

// The set loaded through initTiles.
inline MeshPtr LoadSet(const NavPolyMeshSet& set)
{
    MeshPtr mesh(dtAllocNavMesh());
    // The bytes are local and gone when the function returns, while the mesh lives on, so the mesh
    // cannot depend on this buffer.
    const std::vector<unsigned char> bytes = SetBytes(set);
    EXPECT_EQ(kDtStatusSuccess, mesh->initTiles(bytes.data(), int(bytes.size())));
    return mesh;
}

inline MeshPtr LoadLayout(const NavGridLayout& layout)
{
    return LoadSet(MakeNavGridSet(layout));
}

// An initialised mesh of the set's parameters with no tile yet.
inline MeshPtr EmptyMesh(const NavPolyMeshSet& set, int capacity)
{
    MeshPtr mesh(dtAllocNavMesh());
    // The parameters fix the grid and the reference layout. The capacity is passed separately, so
    // a test can give the mesh fewer slots than those parameters allow.
    const dtNavMeshParams params = NavMeshParamsOf(set);
    EXPECT_EQ(kDtStatusSuccess, mesh->init(&params, capacity));
    return mesh;
}

// A built tile the mesh will own once added with kDtTileFreeData.
inline TileBlock Build(const NavPolyMeshTile& tile)
{
    TileBlock block;
    block.data = BuildNavTileData(tile, &block.size);
    EXPECT_NE(nullptr, block.data);
    return block;
}

inline dtTileRef AddOwned(dtNavMesh& mesh, const NavPolyMeshTile& tile)
{
    TileBlock block = Build(tile);
    dtTileRef ref = 0;
    // The flag hands the block to the mesh, but just when the call succeeds. The 0 after it asks
    // for no particular slot.
    const dtStatus status = mesh.addTile(block.data, block.size, kDtTileFreeData, 0, &ref);
    EXPECT_EQ(kDtStatusSuccess, status);
    // After a failed add the block still belongs to the caller and would leak without this.
    if (dtStatusFailed(status))
        dtFree(block.data);
    return ref;
}

// Links of one polygon, in list order.
inline std::vector<dtLink> LinksOf(const dtNavMesh& mesh, dtPolyRef ref)
{
    std::vector<dtLink> links;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // A stale or zero reference gives an empty list, which looks the same as a polygon with no
    // links.
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)))
        return links;
    // Links form a list by index within the tile's own link array, ended by kDtNullLink. They are
    // copied, so the result stays readable after the mesh changes.
    for (unsigned int l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
        links.push_back(tile->links[l]);
    return links;
}

inline const dtMeshTile* TileAt(const dtNavMesh& mesh, int x, int y, int layer = 0)
{
    return mesh.getTileAt(x, y, layer);
}

// The ground polygon of a tile under a point (its nearest within a small box).
inline dtPolyRef PolyAt(const dtNavMesh& mesh, float x, float y, float z)
{
    const float pos[3] = {x, y, z};
    // These are half sizes: 0.1 around the centre of a cell stays clear of its neighbours, whose
    // edges are 0.5 away. The centre of a blocked cell therefore gives 0.
    const float ext[3] = {0.1f, 1.0f, 0.1f};
    int tx, ty;
    mesh.calcTileLoc(pos, &tx, &ty);
    const dtMeshTile* tile = mesh.getTileAt(tx, ty, 0);
    float nearest[3];
    // The search covers the tile of layer 0 that contains the point, and a missing tile gives 0 as
    // well.
    return tile != nullptr ? mesh.findNearestPolyInTile(tile, pos, ext, nearest) : 0;
}

// The polygons of grid cells (x, z) of layer 0.
inline std::vector<dtPolyRef> CellRefs(const dtNavMesh& mesh, const std::vector<std::pair<int, int>>& cells)
{
    std::vector<dtPolyRef> refs;
    // Blocked cells stay in the result as 0, so the references keep the order and number of the
    // input cells.
    for (const auto& cell : cells)
        refs.push_back(PolyAt(mesh, cell.first + 0.5f, 0.0f, cell.second + 0.5f));
    return refs;
}

inline QueryPtr MakeQuery(const dtNavMesh& mesh, int maxNodes = 2048)
{
    QueryPtr query(dtAllocNavMeshQuery(&mesh, maxNodes));
    EXPECT_NE(nullptr, query);
    return query;
}

// The nearest polygon to a point within a small box, and the point on it.
inline dtPolyRef NearestRef(const dtNavMeshQuery& query, const float* pos, float* snapped = nullptr)
{
    const float ext[3] = {0.5f, 1.0f, 0.5f};
    // A default filter accepts any flags, so the choice of polygon is not affected by the filter a
    // test searches with.
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float point[3];
    query.findNearestPoly(pos, ext, &filter, &ref, point);
    if (snapped != nullptr)
        dtVcopy(snapped, point);
    return ref;
}

struct FoundPath
{
    dtStatus status = 0;
    std::vector<dtPolyRef> polys;
};

// One whole sliced search between the polygons under two points.
inline FoundPath FindPath(dtNavMeshQuery& query, const float* start, const float* end, int maxPath = 256,
                          const dtQueryFilter& filter = dtQueryFilter())
{
    FoundPath found;
    const dtPolyRef startRef = NearestRef(query, start);
    const dtPolyRef endRef = NearestRef(query, end);
    // The search may refer to the filter until it is finished. A default argument lives until the
    // calling expression ends, which covers the three calls made here.
    query.initSlicedFindPath(startRef, endRef, start, end, &filter);
    // The budget is meant to be larger than any test grid needs. The status is not looked at,
    // because the finish reports failures and detail bits as well.
    query.updateSlicedFindPath(65535, nullptr);
    found.polys.resize(size_t(maxPath));
    int count = 0;
    found.status = query.finalizeSlicedFindPath(found.polys.data(), &count, maxPath);
    // The buffer starts at full capacity so the query can write into it, then shrinks to what was
    // filled; a failed search leaves it empty.
    found.polys.resize(size_t(count));
    return found;
}

// Entry i of the flags and references belongs to the three floats from index 3 * i of the points.
struct Corners
{
    dtStatus status = 0;
    std::vector<float> points; // 3 per corner
    std::vector<unsigned char> flags;
    std::vector<dtPolyRef> refs;
    int Count() const { return int(flags.size()); }
    float Length() const
    {
        float length = 0.0f;
        // Starting at the second corner makes the length 0 for no corner or one.
        for (size_t i = 3; i < points.size(); i += 3)
            length += std::sqrt(dtVdistSqr(&points[i - 3], &points[i]));
        return length;
    }
};

inline Corners StraightPath(const dtNavMeshQuery& query, const float* start, const float* end,
                            const std::vector<dtPolyRef>& path, int maxCorners = 64)
{
    Corners corners;
    corners.points.resize(size_t(maxCorners) * 3);
    corners.flags.resize(size_t(maxCorners));
    corners.refs.resize(size_t(maxCorners));
    int count = 0;
    corners.status = query.findStraightPath(start, end, path.data(), int(path.size()), corners.points.data(),
                                            corners.flags.data(), corners.refs.data(), &count, maxCorners);
    corners.points.resize(size_t(count) * 3);
    corners.flags.resize(size_t(count));
    corners.refs.resize(size_t(count));
    return corners;
}

// Gathers what a polygon query reports. One query may call back several times, so the batch sizes
// are kept next to the joined list.
class CollectPolys : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile*, const dtPolyRef* refs, const dtPoly* const*, int count) override
    {
        batches.push_back(count);
        found.insert(found.end(), refs, refs + count);
    }
    std::vector<dtPolyRef> found;
    std::vector<int> batches;
};
} // namespace DetourTest
