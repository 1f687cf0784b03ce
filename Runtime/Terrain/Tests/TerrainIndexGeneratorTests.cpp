// The patch index strips: list sizes per edge mask, the stitched borders,
// the cache, and that every mask's strip covers each quad once with one winding.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using namespace TerrainIndexGenerator;

std::vector<uint32_t> TriangleList(int mask)
{
    unsigned count = 0;
    uint32_t* indices = GetIndexBuffer(mask, count);
    std::vector<uint32_t> list(indices, indices + count);
    TOVIX_FREE(kMemVertexData, indices);
    return list;
}

// Twice the signed area in the (i, j) plane: (V(0,0), V(0,1), V(1,1)) is positive.
int Winding(uint32_t a, uint32_t b, uint32_t c)
{
    const int ai = int(a) / 17, aj = int(a) % 17, bi = int(b) / 17, bj = int(b) % 17, ci = int(c) / 17, cj = int(c) % 17;
    return (bj - aj) * (ci - ai) - (bi - ai) * (cj - aj);
}
} // namespace

TEST(TerrainIndexStrips, ListSizesFollowTheStitchedEdges)
{
    const std::map<int, unsigned> expected = {{15, 1536}, {0, 1440}, {3, 1488}, {5, 1488}, {6, 1488},
                                              {9, 1488},  {10, 1488}, {12, 1488}, {7, 1512}, {1, 1464}};
    for (const auto& [mask, size] : expected)
        EXPECT_EQ(size, TriangleList(mask).size()) << "mask " << mask;
    // Masks with the same count but other corners differ.
    EXPECT_NE(TriangleList(5), TriangleList(10));
    EXPECT_NE(TriangleList(3), TriangleList(12));
}

TEST(TerrainIndexStrips, StitchedBordersUseOnlyTheirEvenVertices)
{
    for (uint32_t index : TriangleList(0))
    {
        const int i = int(index) / 17, j = int(index) % 17;
        const bool onBorder = i == 0 || i == 16 || j == 0 || j == 16;
        EXPECT_FALSE(onBorder && ((i | j) & 1) != 0) << "odd border vertex (" << i << ", " << j << ")";
    }
}

TEST(TerrainIndexStrips, EveryMaskCoversEachQuadOnceWithOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        unsigned count = 0;
        const uint16_t* strip = GetOptimizedIndexStrip(mask, count);
        ASSERT_NE(nullptr, strip);
        ASSERT_GT(count, 0u) << "mask " << mask;
        std::vector<uint32_t> triangles;
        std::vector<uint16_t> copy(strip, strip + count);
        Destripify(copy.data(), int(count), triangles);
        EXPECT_EQ(TriangleList(mask).size(), triangles.size()) << "mask " << mask;
        // Coverage: sample four points inside every quad; each lies in exactly one triangle.
        std::vector<int> hits(256 * 4, 0);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            ASSERT_GT(Winding(a, b, c), 0) << "mask " << mask << " triangle " << t / 3;
            for (int q = 0; q < 256; ++q)
                for (int s = 0; s < 4; ++s)
                {
                    // Points off every diagonal and edge: (0.3, 0.1) and its rotations in the quad.
                    static const float kPoints[4][2] = {{0.3f, 0.1f}, {0.9f, 0.3f}, {0.7f, 0.9f}, {0.1f, 0.7f}};
                    const float pi = float(q / 16) + kPoints[s][0], pj = float(q % 16) + kPoints[s][1];
                    auto side = [&](uint32_t u, uint32_t v) {
                        const float ui = float(u / 17), uj = float(u % 17), vi = float(v / 17), vj = float(v % 17);
                        return (vj - uj) * (pi - ui) - (vi - ui) * (pj - uj);
                    };
                    if (side(a, b) > 0 && side(b, c) > 0 && side(c, a) > 0)
                        ++hits[size_t(q * 4 + s)];
                }
        }
        for (size_t h = 0; h < hits.size(); ++h)
            ASSERT_EQ(1, hits[h]) << "mask " << mask << " quad " << h / 4;
    }
}

TEST(TerrainIndexStrips, OnlyTheLowFourBitsCountAndEntriesAreShared)
{
    unsigned a = 0, b = 0;
    EXPECT_EQ(GetOptimizedIndexStrip(0, a), GetOptimizedIndexStrip(16, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetOptimizedIndexStrip(15, a), GetOptimizedIndexStrip(-1, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetOptimizedIndexStrip(6, a), GetOptimizedIndexStrip(6, b));
}
