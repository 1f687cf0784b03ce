#pragma once
// The tile data format: one self-contained block per tile, a 104-byte header
// followed by its arrays, all in the machine's byte order. The mesh points
// into the block; nothing is copied or reorganised after loading.
#include <cstdint>

typedef unsigned int dtPolyRef;
typedef unsigned int dtTileRef;

// Fixed by the stored form: every polygon record holds six vertex and six
// neighbour slots, and the baking side merges polygons up to that count.
static const int kDtVertsPerPolygon = 6;
static const int kDtNavMeshMagic = 0x444E4156; // "DNAV"
static const int kDtNavMeshVersion = 13;
static const int kDtNavMeshSetMagic = 0x4D534554; // "MSET"
static const int kDtNavMeshSetVersion = 1;
static const int kDtNavMeshSetHeaderSize = 40;
static const int kDtNavMeshSetEntryHeaderSize = 8;

// Neighbour codes: 1-0x7fff a polygon of this tile (code - 1); kDtExtLink|side a portal.
static const unsigned short kDtExtLink = 0x8000;
static const unsigned int kDtNullLink = 0xffffffffu;
static const unsigned char kDtSideInside = 0xff;
static const unsigned char kDtOffMeshConBidir = 1;
static const int kDtMaxAreas = 64; // the polygon's area has 6 bits
// Tiles gathered per cell: the size of the stack arrays that collect one
// cell's layers; a cell of more layers has the rest ignored by queries.
static const int kDtMaxLayers = 32;

// dtTileFlags
enum dtTileFlags
{
    kDtTileFreeData = 1 // the mesh owns the block and frees it on removal
};

// Header flags word.
static const int kDtTileFlagFan = 1; // detail triangles form a separate height mesh

enum dtPolyTypes
{
    kDtPolyTypeGround = 0,
    kDtPolyTypeOffMeshConnection = 1
};

struct dtPoly
{
    unsigned int firstLink; // run-time only, rebuilt when the tile is added
    unsigned short verts[kDtVertsPerPolygon];
    unsigned short neis[kDtVertsPerPolygon];
    unsigned int flags; // tested against the query filter's include mask
    unsigned char vertCount;
    unsigned char areaAndType; // low 6 bits area, top 2 bits type
    unsigned char pad[2];

    void setArea(unsigned char area) { areaAndType = (areaAndType & 0xc0) | (area & 0x3f); }
    void setType(unsigned char type) { areaAndType = (areaAndType & 0x3f) | (type << 6); }
    unsigned char getArea() const { return areaAndType & 0x3f; }
    unsigned char getType() const { return areaAndType >> 6; }
};

// Detail sub-mesh of one ground polygon.
struct dtPolyDetail
{
    unsigned int vertBase; // into the detail vertices
    unsigned int triBase;  // into the detail triangles
    unsigned short vertCount;
    unsigned short triCount;
};

struct dtLink
{
    dtPolyRef ref;     // neighbour
    unsigned int next; // kDtNullLink ends the list
    unsigned char edge; // in the owning polygon; 0xff into an off-mesh polygon
    unsigned char side; // 0xff inside the tile
    unsigned char bmin; // sub-edge range 0-255
    unsigned char bmax;
};

struct dtBVNode
{
    unsigned short bmin[3];
    unsigned short bmax[3];
    int i; // >= 0 leaf polygon; < 0 -(nodes in this subtree)
};

struct dtOffMeshConnection
{
    float pos[6]; // start, end
    float rad;
    float costOverride; // -1 none
    unsigned short poly;
    unsigned char flags; // kDtOffMeshConBidir
    unsigned char side;  // of the end; 0xff inside this tile
    unsigned int userId; // instance ID of the owning link
};

struct dtMeshHeader
{
    int magic;
    int version;
    int x;
    int y;
    int layer;
    unsigned int userId;
    int polyCount; // ground polygons, then off-mesh polygons
    int vertCount;
    int maxLinkCount;
    int detailMeshCount;
    int detailVertCount;
    int detailTriCount;
    int bvNodeCount;
    int offMeshConCount;
    int offMeshBase;
    int flags; // kDtTileFlagFan
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

static_assert(sizeof(dtMeshHeader) == 104, "stored form of the tile header");
static_assert(sizeof(dtPoly) == 36, "stored form of a polygon");
static_assert(sizeof(dtPolyDetail) == 12, "stored form of a detail sub-mesh");
static_assert(sizeof(dtLink) == 12, "stored form of a link");
static_assert(sizeof(dtBVNode) == 16, "stored form of a BV node");
static_assert(sizeof(dtOffMeshConnection) == 40, "stored form of an off-mesh connection");

struct dtMeshTile
{
    unsigned int salt;
    unsigned int linksFreeList;
    dtMeshHeader* header;
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtPolyDetail* detailMeshes;
    float* detailVerts;
    unsigned short* detailTris; // four per triangle: three indices and the edge flags
    dtBVNode* bvTree;           // null without a tree
    dtOffMeshConnection* offMeshCons;
    unsigned char* data;
    int dataSize;
    int flags; // dtTileFlags
    dtMeshTile* next; // free list while empty, position chain while loaded
};

// Vertex k of a detail triangle: indices below the polygon's vertex count name
// its own vertices, larger ones the sub-mesh's extra vertices.
inline const float* dtDetailTriVertex(const dtMeshTile* tile, const dtPoly* poly, const dtPolyDetail* detail,
                                      unsigned short index)
{
    if (index < poly->vertCount)
        return &tile->verts[poly->verts[index] * 3];
    return &tile->detailVerts[(detail->vertBase + (index - poly->vertCount)) * 3];
}

// Byte offsets of the blocks after the header, from the header's counts.
struct dtTileLayout
{
    std::int64_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, total;
};

// False for negative counts; 64-bit sums, so no count overflows.
bool dtComputeTileLayout(const dtMeshHeader& header, dtTileLayout& layout);
