/*
 * Builds the triangles of a terrain patch for an edge mask and caches them as 16-bit strips.
 * GetIndexBuffer writes the slivers of stitched edges, then the corners, then the plain grid; each
 * helper appends at a given position and returns the new end, so the calls chain.
 * GetOptimizedIndexStrip turns that list into a strip the first time a mask is requested and
 * serves later requests from gCachedStrips. The cache entries are allocated and freed as a group.
 */
#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/TriStripper.h"

#include <cstring>
#include <vector>

namespace TerrainIndexGenerator
{
namespace
{
// Null indices mean the strip has not been built yet; a block with count 0 means it was tried and
// came out empty.
struct CachedStrip
{
    unsigned int count;
    uint16_t* indices;
};

CachedStrip* gCachedStrips[16] = {};

// V(1, 2) is 19, and the last vertex, V(16, 16), is 288, so every index fits in 16 bits.
inline uint32_t V(int i, int j)
{
    return uint32_t(kPatchVertices * i + j);
}

// Does no bounds check: the buffer must have room for all that is written. The largest list is
// that of mask 15, with 256 cells * 6 = 1536 indices, below kListCapacity.
struct Writer
{
    uint32_t* out;
    unsigned int pos;
    void Tri(uint32_t a, uint32_t b, uint32_t c)
    {
        out[pos++] = a;
        out[pos++] = b;
        out[pos++] = c;
    }
};

// Both vertices of a triangle that share the corner's swapped order.
void CornerTri(Writer& w, bool swapped, uint32_t a, uint32_t b, uint32_t c)
{
    // Corners 0 and 3 mirror the layout along one axis only, which reverses the winding. Swapping
    // two vertices turns the triangle back to face the same way as the rest.
    if (swapped)
        w.Tri(b, a, c);
    else
        w.Tri(a, b, c);
}
} // namespace

unsigned int AddSliverTriangles(uint32_t* indices, unsigned int start, int direction, int /*edgeMask*/)
{
    Writer w{indices, start};
    // Each step spans two cells with three triangles and skips the odd edge vertex: for direction
    // 0 and k = 2 the edge goes straight from V(0, 2) to V(0, 4). Using V(0, 3) could open a crack
    // against the coarser neighbour. Six steps of nine indices make 54 and cover positions 2 to
    // 14; the ends belong to the corners.
    for (int k = 2; k <= 12; k += 2)
    {
        switch (direction)
        {
        case 0:
            w.Tri(V(1, k), V(0, k), V(1, k + 1));
            w.Tri(V(0, k), V(0, k + 2), V(1, k + 1));
            w.Tri(V(0, k + 2), V(1, k + 2), V(1, k + 1));
            break;
        case 1:
            w.Tri(V(15, k), V(15, k + 1), V(16, k));
            w.Tri(V(16, k), V(15, k + 1), V(16, k + 2));
            w.Tri(V(16, k + 2), V(15, k + 1), V(15, k + 2));
            break;
        case 2:
            w.Tri(V(k, 16), V(k + 1, 15), V(k, 15));
            w.Tri(V(k + 1, 15), V(k, 16), V(k + 2, 16));
            w.Tri(V(k + 2, 16), V(k + 2, 15), V(k + 1, 15));
            break;
        default:
            w.Tri(V(k, 0), V(k, 1), V(k + 1, 1));
            w.Tri(V(k + 1, 1), V(k + 2, 0), V(k, 0));
            w.Tri(V(k + 2, 0), V(k + 1, 1), V(k + 2, 1));
            break;
        }
    }
    return w.pos;
}

unsigned int AddSliverCorner(uint32_t* indices, unsigned int start, int corner, int edgeMask)
{
    struct Corner
    {
        int pi, pj, di, dj, edgeA, edgeB;
        bool swapped;
    };
    // P is the vertex one cell in from the corner, and di and dj point from the corner into the
    // patch. For corner 2, P is (1, 1), Q the corner (0, 0), W (0, 2) and S (2, 0). edgeA and
    // edgeB are the mask bits of the x and z edges meeting there.
    static const Corner kCorners[4] = {
        {1, 15, 1, -1, 0, 2, true},
        {15, 15, -1, -1, 1, 2, false},
        {1, 1, 1, 1, 0, 3, false},
        {15, 1, -1, 1, 1, 3, true},
    };
    const Corner& c = kCorners[corner & 3];
    const bool fullA = (edgeMask & (1 << c.edgeA)) != 0;
    const bool fullB = (edgeMask & (1 << c.edgeB)) != 0;
    const uint32_t P = V(c.pi, c.pj);
    const uint32_t Q = V(c.pi - c.di, c.pj - c.dj);
    const uint32_t R = V(c.pi - c.di, c.pj);
    const uint32_t W = V(c.pi - c.di, c.pj + c.dj);
    const uint32_t X = V(c.pi, c.pj - c.dj);
    const uint32_t S = V(c.pi + c.di, c.pj - c.dj);
    const uint32_t T = V(c.pi + c.di, c.pj);
    const uint32_t U = V(c.pi, c.pj + c.dj);
    Writer w{indices, start};
    // A stitched edge runs directly from Q to W or S, leaving out R or X in between; a full edge
    // uses that middle vertex. With both edges full nothing is written, as the plain grid covers
    // the corner.
    if (!fullA && !fullB)
    {
        CornerTri(w, c.swapped, P, W, U);
        CornerTri(w, c.swapped, S, P, T);
        CornerTri(w, c.swapped, P, Q, W);
        CornerTri(w, c.swapped, P, S, Q);
    }
    else if (fullA && !fullB)
    {
        CornerTri(w, c.swapped, P, Q, R);
        CornerTri(w, c.swapped, S, P, T);
        CornerTri(w, c.swapped, P, S, Q);
    }
    else if (!fullA && fullB)
    {
        CornerTri(w, c.swapped, U, P, W);
        CornerTri(w, c.swapped, P, Q, W);
        CornerTri(w, c.swapped, Q, P, X);
    }
    return w.pos;
}

uint32_t* GetIndexBuffer(int edgeMask, unsigned int& count)
{
    const int mask = edgeMask & 15;
    uint32_t* indices = static_cast<uint32_t*>(TOVIX_MALLOC(kMemVertexData, kListCapacity * sizeof(uint32_t)));
    unsigned int pos = 0;
    for (int d = 0; d < 4; ++d)
        if ((mask & (1 << d)) == 0)
            pos = AddSliverTriangles(indices, pos, d, mask);
    // The grid reaches a full edge but stops one cell short of a stitched one, where the slivers
    // take over. Mask 0 leaves 14 x 14 cells: 1176 indices, plus 4 * 54 for slivers and 4 * 12 for
    // corners, 1440 in all.
    const int startI = (mask & 1) ? 0 : 1;
    const int endI = (mask & 2) ? 16 : 15;
    const int endJ = (mask & 4) ? 16 : 15;
    const int startJ = (mask & 8) ? 0 : 1;
    // The two edge bits that meet at each corner, in the order of kCorners: 5 is -x with +z. The
    // corner block is needed unless both are set.
    static const int kCornerEdges[4] = {5, 6, 9, 10};
    for (int c = 0; c < 4; ++c)
        if ((mask & kCornerEdges[c]) != kCornerEdges[c])
            pos = AddSliverCorner(indices, pos, c, mask);
    Writer w{indices, pos};
    for (int j = startJ; j < endJ; ++j)
        for (int i = startI; i < endI; ++i)
        {
            w.Tri(V(i, j), V(i, j + 1), V(i + 1, j + 1));
            w.Tri(V(i, j), V(i + 1, j + 1), V(i + 1, j));
        }
    count = w.pos;
    return indices;
}

const uint16_t* GetOptimizedIndexStrip(int edgeMask, unsigned int& count)
{
    const int mask = edgeMask & 15;
    // Entries are made and freed together, so testing the first one speaks for all sixteen.
    if (gCachedStrips[0] == nullptr)
        InitializeCachedStrip(); // used before start-up (tools, tests)
    CachedStrip& entry = *gCachedStrips[mask];
    if (entry.indices == nullptr)
    {
        unsigned int listCount = 0;
        uint32_t* list = GetIndexBuffer(mask, listCount);
        std::vector<uint32_t> strip;
        if (!Stripify(list, int(listCount), strip))
            strip.clear();
        TOVIX_FREE(kMemVertexData, list);
        // An empty strip still gets a (one-index) block, so the entry is filled once.
        entry.indices = static_cast<uint16_t*>(TOVIX_MALLOC(kMemVertexData, (strip.size() + 1) * sizeof(uint16_t)));
        for (size_t i = 0; i < strip.size(); ++i)
            entry.indices[i] = uint16_t(strip[i]);
        entry.count = unsigned(strip.size());
    }
    count = entry.count;
    return entry.indices;
}

// Fills only empty entries, so strips already built by an early request survive the start-up call.
void InitializeCachedStrip()
{
    for (CachedStrip*& entry : gCachedStrips)
        if (entry == nullptr)
        {
            entry = static_cast<CachedStrip*>(TOVIX_MALLOC(kMemDefault, sizeof(CachedStrip)));
            entry->count = 0;
            entry->indices = nullptr;
        }
}

// Strips handed out earlier are invalid after this. Nulling the entries makes a second call
// harmless and lets a later request set the cache up again.
void DestroyCachedStrip()
{
    for (CachedStrip*& entry : gCachedStrips)
    {
        if (entry == nullptr)
            continue;
        TOVIX_FREE(kMemVertexData, entry->indices);
        TOVIX_FREE(kMemDefault, entry);
        entry = nullptr;
    }
}
} // namespace TerrainIndexGenerator
