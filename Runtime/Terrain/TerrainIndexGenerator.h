#pragma once
// The index strips of a terrain patch: one per combination of stitched edges.
// A patch is a 17 x 17 vertex grid (vertex 17 * i + j, i along x, j along z).
// Edge-mask bits: 1 = -x (i = 0), 2 = +x (i = 16), 4 = +z (j = 16),
// 8 = -z (j = 0); a set bit draws that edge at full resolution, a clear bit
// stitches it to a neighbour one level coarser (only its even vertices). The
// 16 strips are built once per process on first request and shared by every
// patch. Main thread.

#include <cstdint>

namespace TerrainIndexGenerator
{
enum
{
    kPatchVertices = 17,
    kListCapacity = 1734 // 578 triangles: more than any mask needs
};

// The cached 16-bit strip of the mask's low four bits and its index count.
// Owned by the cache; a mask the strip builder cannot join yields count 0.
const uint16_t* GetOptimizedIndexStrip(int edgeMask, unsigned int& count);

// A new triangle list for the mask (three indices per triangle); the caller
// frees it with kMemVertexData.
uint32_t* GetIndexBuffer(int edgeMask, unsigned int& count);

// The slivers of one stitched edge (direction 0..3 as the mask bits); returns
// start + 54.
unsigned int AddSliverTriangles(uint32_t* indices, unsigned int start, int direction, int edgeMask);
// One corner block (0: -x/+z, 1: +x/+z, 2: -x/-z, 3: +x/-z); returns start + 9
// or start + 12.
unsigned int AddSliverCorner(uint32_t* indices, unsigned int start, int corner, int edgeMask);

// The process-wide cache: made at start-up, torn down at shut-down.
void InitializeCachedStrip();
void DestroyCachedStrip();
} // namespace TerrainIndexGenerator
