#pragma once
// Carving one navigation tile: the obstacles' carve shapes (boxes grown by the
// agent's size), the tile copied into a dynamic mesh, the shapes cut out, and
// the result written back as a tile in the stored tile format.
#include "External/Recast/Detour/DetourNavMeshData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/NavMesh/DynamicMesh.h"

#include <vector>

class dtNavMesh;
struct dtMeshTile;

// The most polygons a carved tile may hold.
static constexpr int kMaxCarvedTilePolygons = 4096;

// The convex shape of one obstacle, relative to `centre`: six planes of its
// box, plus two for each world axis no box face is nearly aligned with.
// False (no shape) for a (nearly) zero axis.
bool BuildCarveHull(DynamicMesh::Hull& hull, const Matrix4x4f& transform, const Vector3f& size, const MinMaxAABB& bounds,
                    const Vector3f& centre, float walkableRadius, float walkableHeight);

// Rebuilds the tile in its slot with the obstacles cut out. A carved tile
// the mesh refuses leaves the slot empty (logged).
void CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* navmesh, int count, const Matrix4x4f* transforms,
                      const Vector3f* sizes, const MinMaxAABB* bounds);
// A carved block (from dtAlloc) into the slot of `ref`, whose tile was taken
// out; a fan tile gets the full check. False when the mesh refuses it: the
// block is freed and the refusal logged with its status.
bool AddCarvedTile(dtNavMesh& navmesh, unsigned char* block, int size, bool fan, dtTileRef ref);
bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& origin);
// A block from dtAlloc, or null (logged when the polygons do not fit).
// `maxPolygons` is the most polygons a tile's references can name.
unsigned char* DynamicMeshToTile(int& size, const DynamicMesh& mesh, const dtMeshTile* sourceTile, const Vector3f& origin,
                                 int maxPolygons = kMaxCarvedTilePolygons);
