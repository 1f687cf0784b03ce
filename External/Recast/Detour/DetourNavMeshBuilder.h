#pragma once
// Builds tile data from a polygon mesh in cell units, and converts tiles and
// tile sets between byte orders.
#include "External/Recast/Detour/DetourNavMeshData.h"

// One off-mesh connection to build.
struct dtOffMeshLinkCreateParams
{
    float start[3];
    float end[3];
    float radius;
    unsigned int userId;
    unsigned short linkType;
    unsigned char area;
    unsigned char direction; // kDtOffMeshConBidir
};

struct dtNavMeshCreateParams
{
    const unsigned short* verts; // x, y, z in cells
    int vertCount;
    // 2 * nvp per polygon: vertices padded with 0xffff, then neighbour entries
    // (a polygon index, or top bit set with a portal direction in the low 4
    // bits: 0 -x, 1 +z, 2 +x, 3 -z, 15 border).
    const unsigned short* polys;
    const unsigned int* polyFlags;
    const unsigned char* polyAreas;
    int polyCount;
    int nvp;
    const unsigned int* detailMeshes; // vertex base, vertex count, triangle base, triangle count; may be null
    const float* detailVerts;
    int detailVertsCount;
    const unsigned short* detailTris; // three indices and the edge flags
    int detailTriCount;
    const dtOffMeshLinkCreateParams* offMeshCons;
    int offMeshConCount;
    unsigned int userId;
    int tileX;
    int tileY;
    int tileLayer;
    float bmin[3];
    float bmax[3];
    float tileFlags; // its integer part becomes the header's flags word
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cs; // cell size, horizontal
    float ch; // cell height, vertical
    bool buildBvTree;
};

// A new tile block (dtAlloc) and its size; false leaves the outputs untouched.
bool dtCreateNavMeshTileData(const dtNavMeshCreateParams* params, unsigned char** outData, int* outDataSize);

// In place; false on data of another kind or counts past the buffer (then
// possibly half converted). The header converts in both directions; a tile's
// data converts from the machine's order (its header still in that order).
bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize);
bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize);
// A whole tile set, in either direction; true only when the walk ends exactly at the size.
bool dtNavMeshSetSwapEndian(unsigned char* data, int dataSize);
