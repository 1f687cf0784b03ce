#pragma once
// Meshes for the navigation core tests, made from the procedural layouts of
// the test tooling by our own tile builder.
#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DetourTest
{
struct MeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
typedef std::unique_ptr<dtNavMesh, MeshDeleter> MeshPtr;

struct TileBlock
{
    unsigned char* data = nullptr;
    int size = 0;
};

// An off-mesh record on the ground plane.
inline NavOffMeshRecord OffMesh(float sx, float sz, float ex, float ez, float radius, bool bidirectional,
                                std::uint8_t area = 0, std::uint32_t userId = 0)
{
    NavOffMeshRecord con;
    con.start[0] = sx;
    con.start[2] = sz;
    con.end[0] = ex;
    con.end[2] = ez;
    con.radius = radius;
    con.direction = bidirectional ? 1 : 0;
    con.area = area;
    con.userId = userId;
    return con;
}

inline std::vector<unsigned char> SetBytes(const NavPolyMeshSet& set)
{
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_TRUE(BuildNavMeshSetBytes(set, bytes, error)) << error;
    return bytes;
}

// The set loaded through initTiles.
inline MeshPtr LoadSet(const NavPolyMeshSet& set)
{
    MeshPtr mesh(dtAllocNavMesh());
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
    const dtStatus status = mesh.addTile(block.data, block.size, kDtTileFreeData, 0, &ref);
    EXPECT_EQ(kDtStatusSuccess, status);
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
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)))
        return links;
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
    const float ext[3] = {0.1f, 1.0f, 0.1f};
    int tx, ty;
    mesh.calcTileLoc(pos, &tx, &ty);
    const dtMeshTile* tile = mesh.getTileAt(tx, ty, 0);
    float nearest[3];
    return tile != nullptr ? mesh.findNearestPolyInTile(tile, pos, ext, nearest) : 0;
}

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
