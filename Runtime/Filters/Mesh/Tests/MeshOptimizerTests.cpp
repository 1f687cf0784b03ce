/*
 * Checks triangle reordering for a 16-entry vertex cache and the vertex reordering that goes with
 * it. The plain tests run the optimiser, its opposite and the cache simulation on bare index
 * lists, from cases small enough to trace by hand to a shuffled grid whose miss rate is measured
 * with the meshoptimizer library. The fixture tests at the end do the same kind of work on whole
 * meshes: OptimizeIndexBuffers rewrites the indices of the sub-meshes, and
 * OptimizeReorderVertexBuffer renumbers vertices by first use, so whatever refers to a vertex by
 * number has to move with it.
 */
#include "Runtime/Filters/Mesh/MeshOptimizer.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Math/Vector4.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace
{
typedef std::vector<uint32_t> Indices;

// Both classes write into a buffer the caller has sized, so the result starts at the source's
// length. They take a triangle count, hence the division by three.
Indices Optimized(const Indices& source, bool optimize)
{
    Indices out(source.size());
    // The vertex count is the highest index plus one. An empty list has no highest element, and
    // dereferencing the end iterator would be undefined, so it counts as zero.
    const uint32_t vertices = source.empty() ? 0 : *std::max_element(source.begin(), source.end()) + 1;
    if (optimize)
        VertexCacheOptimizer<uint32_t, 16>().OptimizeTriangles(out.data(), vertices, source.data(), source.size() / 3);
    else
        VertexCacheDeOptimizer<uint32_t, 16>().DeOptimizeTriangles(out.data(), vertices, source.data(), source.size() / 3);
    return out;
}

TEST(VertexCacheOrder, SmallCasesPickTheExpectedTriangles)
{
    // In the first case {0, 1, 2} leaves its vertices in the cache; {2, 1, 6} then finds two of
    // its own there and {3, 4, 5} none, so the source's last triangle moves to second place. In
    // the fourth, {2, 3, 4} and {1, 5, 6} each share one vertex with the first triangle, and the
    // later one wins.
    struct Case
    {
        const char* what;
        bool optimize;
        Indices source, expected;
    } cases[] = {
        {"two shared vertices come first", true, {0, 1, 2, 3, 4, 5, 2, 1, 6}, {0, 1, 2, 2, 1, 6, 3, 4, 5}},
        {"a tie keeps the source order", true, {0, 1, 2, 3, 4, 5, 5, 4, 6}, {0, 1, 2, 3, 4, 5, 5, 4, 6}},
        {"the worst order takes an uncached triangle", false, {0, 1, 2, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 4, 5, 6, 1, 2, 3}},
        {"the worst order takes the latest on a tie", false, {0, 1, 2, 2, 3, 4, 1, 5, 6}, {0, 1, 2, 1, 5, 6, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Optimized(c.source, c.optimize)) << c.what;
}

TEST(VertexCacheOrder, TheCacheIsFirstInFirstOut)
{
    // Seventeen new vertices push vertex 0 out even though it was used again
    // in between: a least-recently-used cache would keep it.
    VertexCacheSimulation<uint32_t, 16> cache(20);
    cache.Add(0);
    for (uint32_t v = 1; v < 16; ++v)
        cache.Add(v);
    // A hit, which must not renew vertex 0's place: the sixteen entries are full and 0 is still
    // the oldest.
    cache.Add(0);
    EXPECT_TRUE(cache.InCache(0));
    // The first miss on a full cache drops one entry, vertex 0, so 1 is still there.
    cache.Add(16);
    EXPECT_FALSE(cache.InCache(0));
    EXPECT_TRUE(cache.InCache(1));
}

// A grid of 100 x 100 cells, its triangles shuffled.
Indices ShuffledGrid(uint32_t& vertexCount)
{
    const uint32_t n = 100;
    vertexCount = (n + 1) * (n + 1);
    std::vector<std::array<uint32_t, 3>> triangles;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x)
        {
            // Rows are n + 1 = 101 vertices long, so c lies one row after a, and d one row after
            // b. In the last cell, x = y = 99, a is 10098 and d is 10200, the highest of the 10201
            // vertices.
            const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            triangles.push_back({a, b, d});
            triangles.push_back({a, d, c});
        }
    std::mt19937 random(36);
    // Whole triangles are shuffled, not single indices, so each keeps its three corners in order.
    // The constant seed starts the generator in the same state on each run.
    std::shuffle(triangles.begin(), triangles.end(), random);
    Indices flat;
    for (const auto& t : triangles)
        flat.insert(flat.end(), t.begin(), t.end());
    return flat;
}

TEST(VertexCacheOrder, AGridReachesTheCacheMissRateOfAReferenceOptimiser)
{
    uint32_t vertexCount = 0;
    const Indices grid = ShuffledGrid(vertexCount);
    // 100 * 100 cells * 2 triangles * 3 indices.
    ASSERT_EQ(60000u, grid.size());
    Indices ours(grid.size()), reference(grid.size());
    VertexCacheOptimizer<uint32_t, 16>().OptimizeTriangles(ours.data(), vertexCount, grid.data(), grid.size() / 3);
    meshopt_optimizeVertexCacheFifo(reference.data(), grid.data(), grid.size(), vertexCount, 16);
    // The miss rate is transformed vertices per triangle, 3 when nothing is reused. All results go
    // through the same simulated cache of 16 entries, so they compare directly.
    auto acmr = [&](const Indices& i) { return meshopt_analyzeVertexCache(i.data(), i.size(), vertexCount, 16, 0, 0).acmr; };
    const float shuffled = acmr(grid), optimized = acmr(ours), best = acmr(reference);
    // The greedy pick of the next triangle measures about 0.84 here against
    // the reference's 0.61: it has no look-ahead for where to go once the
    // cache runs dry. The bound keeps it there, well below the shuffled input's (nearly 3).
    EXPECT_LE(optimized, 1.4f * best) << "shuffled " << shuffled << ", ours " << optimized << ", reference " << best;
    EXPECT_LT(optimized, 0.5f * shuffled) << shuffled;
    // Only the order may differ, so both lists are compared sorted: a lost or doubled index shows
    // up as a mismatch.
    Indices sortedOurs = ours, sortedGrid = grid;
    std::sort(sortedOurs.begin(), sortedOurs.end());
    std::sort(sortedGrid.begin(), sortedGrid.end());
    EXPECT_EQ(sortedGrid, sortedOurs) << "every index is still there";

    Indices worst(grid.size());
    VertexCacheDeOptimizer<uint32_t, 16>().DeOptimizeTriangles(worst.data(), vertexCount, grid.data(), grid.size() / 3);
    EXPECT_GT(acmr(worst), shuffled);
}

class MeshReordering : public MeshTest
{
};

TEST_F(MeshReordering, IndexBuffersBecomeTriangleListsInCacheOrder)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = LinePositions(7);
    mesh.SetVertices(positions.data(), 7);
    mesh.SetSubMeshCount(2);
    // The same nine indices as the first small case, so the mesh path must give the same order.
    const uint16_t list[9] = {0, 1, 2, 3, 4, 5, 2, 1, 6};
    // The winding of a strip alternates, so unrolling swaps two corners of each second triangle:
    // 3, 4, 5, 6 becomes {3, 4, 5} and {5, 4, 6}, not {4, 5, 6}.
    const uint16_t strip[4] = {3, 4, 5, 6};
    mesh.SetIndices(list, 9, 0, kPrimitiveTriangles);
    mesh.SetIndices(strip, 4, 1, kPrimitiveTriangleStrip);
    OptimizeIndexBuffers(mesh);
    std::vector<uint32_t> indices;
    mesh.GetIndices(indices, 0);
    EXPECT_EQ((Indices{0, 1, 2, 2, 1, 6, 3, 4, 5}), indices);
    EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(1).topology);
    mesh.GetIndices(indices, 1);
    EXPECT_EQ((Indices{3, 4, 5, 5, 4, 6}), indices);
}

TEST_F(MeshReordering, VerticesFollowFirstUseAndUnusedOnesGoWithTheirBlendShapeEntries)
{
    Mesh& mesh = FilledMesh(); // five vertices; sub-mesh 1 (lines) uses 3, 4, 0
    mesh.SetSubMeshCount(1);   // vertex 4 is now unused
    // First use runs 3, 2, 1, 0, so these become 0, 1, 2, 3 and the indices turn into {0, 1, 2, 2,
    // 1, 3}.
    const uint16_t triangles[6] = {3, 2, 1, 1, 2, 0};
    mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    // Three shapes: one moving only vertex 4 (the unused one), then two more.
    BlendShapeData shapes = mesh.GetBlendShapeData();
    shapes.vertices.clear();
    shapes.shapes.clear();
    // Appends a shape whose entries lie directly after those of the shapes before it. The x delta
    // repeats the vertex number.
    auto addShape = [&](std::vector<uint32_t> moved) {
        BlendShape shape;
        shape.firstVertex = uint32_t(shapes.vertices.size());
        shape.vertexCount = uint32_t(moved.size());
        for (uint32_t v : moved)
            shapes.vertices.push_back({Vector3f(float(v), 0, 0), Vector3f(), Vector3f(), v});
        shapes.shapes.push_back(shape);
    };
    // The entries lie as 4, 1, then 4, then 0, 3. Dropping both entries of vertex 4 leaves one,
    // none and two, and the first entries of the later shapes move from 2 and 3 down to 1.
    addShape({4, 1});
    addShape({4});
    addShape({0, 3});
    shapes.fullWeights.assign(3, 100.0f);
    shapes.channels.resize(1);
    InitializeChannel("all", 0, 3, shapes.channels[0]);
    mesh.SwapBlendShapeData(shapes);
    std::vector<Vector3f> before(5);
    mesh.ExtractVertexArray(before.data());
    // Copied by value, because the reorder changes the mesh's own weights.
    const std::vector<BoneInfluence> weightsBefore = mesh.GetBoneWeights();

    OptimizeReorderVertexBuffer(mesh);

    ASSERT_EQ(4u, mesh.GetVertexCount());
    std::vector<uint32_t> indices;
    mesh.GetIndices(indices, 0);
    EXPECT_EQ((Indices{0, 1, 2, 2, 1, 3}), indices);
    // Maps each new vertex number to its old one.
    const uint32_t oldOf[4] = {3, 2, 1, 0};
    std::vector<Vector3f> after(4);
    mesh.ExtractVertexArray(after.data());
    for (uint32_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(before[oldOf[v]], after[v]) << v;
        EXPECT_EQ(weightsBefore[oldOf[v]].boneIndex[0], mesh.GetBoneWeights()[v].boneIndex[0]) << v;
    }
    const BlendShapeData& moved = mesh.GetBlendShapeData();
    ASSERT_EQ(3u, moved.vertices.size());
    ASSERT_EQ(3u, moved.shapes.size());
    EXPECT_EQ(0u, moved.shapes[0].firstVertex);
    EXPECT_EQ(1u, moved.shapes[0].vertexCount);
    EXPECT_EQ(2u, moved.vertices[0].index) << "old vertex 1";
    EXPECT_EQ(1u, moved.shapes[1].firstVertex);
    EXPECT_EQ(0u, moved.shapes[1].vertexCount);
    EXPECT_EQ(1u, moved.shapes[2].firstVertex) << "moved down past the removed entries";
    EXPECT_EQ(2u, moved.shapes[2].vertexCount);
    EXPECT_EQ(0u, moved.vertices[1].index) << "old vertex 3, sorted first";
    EXPECT_EQ(3u, moved.vertices[2].index) << "old vertex 0";
}

TEST_F(MeshReordering, HalfFormatChannelsMoveByTheirOwnSize)
{
    gGraphicsCaps.hasHalfFloatVertex = true;
    Mesh& mesh = FilledMesh();
    mesh.SwapBlendShapeData(BlendShapeData());
    mesh.SetBoneWeights(nullptr, 0);
    mesh.SetSubMeshCount(1);
    // Reversed use: new vertex v is old vertex 2 - v, and vertices 3 and 4 drop out.
    const uint16_t triangles[3] = {2, 1, 0};
    mesh.SetIndices(triangles, 3, 0, kPrimitiveTriangles);
    mesh.SetStreamCompression(1);
    mesh.UpdateVertexFormat();
    // Without this check the test could pass on plain float channels and prove nothing about the
    // compressed ones.
    ASSERT_TRUE(mesh.GetVertexData().ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsCompressed));
    // An expanded copy, taken before the reorder. The two readers below copy whole float vectors,
    // so they need channels stored as floats.
    VertexData floats(mesh.GetVertexData(), mesh.GetAvailableChannels(), VertexDataInfo::kVertexStreamsDefault,
                      VertexDataInfo::kVertexChannelsDefault);
    auto normalOf = [](const VertexData& d, uint32_t v) {
        Vector3f n;
        std::memcpy(&n, d.GetChannelPointer(kShaderChannelNormal) + v * d.GetChannelStride(kShaderChannelNormal), sizeof(n));
        return n;
    };
    auto tangentOf = [](const VertexData& d, uint32_t v) {
        Vector4f t;
        std::memcpy(&t, d.GetChannelPointer(kShaderChannelTangent) + v * d.GetChannelStride(kShaderChannelTangent), sizeof(t));
        return t;
    };

    OptimizeReorderVertexBuffer(mesh);

    ASSERT_EQ(3u, mesh.GetVertexCount());
    // Expanded the same way as the first copy, so equal stored values give equal floats and the
    // comparison can be exact.
    VertexData moved(mesh.GetVertexData(), mesh.GetAvailableChannels(), VertexDataInfo::kVertexStreamsDefault,
                     VertexDataInfo::kVertexChannelsDefault);
    for (uint32_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(normalOf(floats, 2 - v), normalOf(moved, v)) << v;
        EXPECT_EQ(tangentOf(floats, 2 - v), tangentOf(moved, v)) << v;
    }
}
} // namespace
