#include "Runtime/Filters/Mesh/MeshOptimizer.h"

#include "Runtime/Filters/Mesh/LodMesh.h"

#include <algorithm>
#include <cstring>

namespace
{
// The in-cache bytes are indexed by vertex: sized to cover every index given.
template<class IndexType>
size_t CoveredVertexCount(size_t vertexCount, const IndexType* source, size_t triangleCount)
{
    size_t covered = vertexCount;
    for (size_t i = 0; i < triangleCount * 3; ++i)
        covered = std::max(covered, size_t(source[i]) + 1);
    return covered;
}

// Picks and appends triangles one by one; choose returns the next pick among
// those not done.
template<class IndexType, int CacheSize, class Choose>
void ReorderTriangles(IndexType* destination, size_t vertexCount, const IndexType* source, size_t triangleCount, Choose choose)
{
    VertexCacheSimulation<IndexType, CacheSize> cache(CoveredVertexCount(vertexCount, source, triangleCount));
    std::vector<uint8_t> done(triangleCount, 0);
    for (size_t out = 0; out < triangleCount; ++out)
    {
        const size_t taken = choose(cache, done);
        done[taken] = 1;
        const IndexType* triangle = source + taken * 3;
        for (int k = 0; k < 3; ++k)
        {
            destination[out * 3 + k] = triangle[k];
            cache.Add(triangle[k]);
        }
    }
}

template<class Reorder>
void ReorderEverySubMesh(Mesh& mesh, Reorder reorder)
{
    std::vector<uint32_t> triangles, reordered;
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        mesh.GetTriangles(triangles, s);
        reordered.resize(triangles.size());
        reorder(reordered.data(), mesh.GetVertexCount(), triangles.data(), triangles.size() / 3);
        mesh.SetIndices(reordered.data(), uint32_t(reordered.size()), s, kPrimitiveTriangles);
    }
}

uint32_t ChannelBytes(const ChannelInfo& channel) { return uint32_t(GetChannelFormatSize(channel.format)) * channel.dimension; }

// Blend-shape entries follow their vertices; entries of dropped vertices
// (now -1) sort to the end of their shape and are cut out of the array.
void RenumberBlendShapes(const std::vector<uint32_t>& oldToNew, BlendShapeData& data)
{
    for (BlendShapeVertex& v : data.vertices)
        v.index = v.index < oldToNew.size() ? oldToNew[v.index] : UINT32_MAX;
    for (BlendShape& shape : data.shapes)
    {
        if (shape.vertexCount == 0 || size_t(shape.firstVertex) + shape.vertexCount > data.vertices.size())
            continue;
        auto first = data.vertices.begin() + shape.firstVertex;
        auto last = first + shape.vertexCount;
        std::sort(first, last, CompareBlendShapeVertexIndex);
        auto keptEnd = std::find_if(first, last, [](const BlendShapeVertex& v) { return v.index == UINT32_MAX; });
        const uint32_t removed = uint32_t(last - keptEnd);
        if (removed == 0)
            continue;
        data.vertices.erase(keptEnd, last);
        const uint32_t start = shape.firstVertex;
        shape.vertexCount -= removed;
        for (BlendShape& other : data.shapes)
            if (other.firstVertex > start)
                other.firstVertex -= removed;
    }
}

// The optimiser takes the first triangle with all three vertices held, else
// the one with the most (the earliest on a tie); the de-optimiser the first
// with none held, else the one with the fewest (the latest on a tie).
template<bool kFewest, class IndexType, int CacheSize>
size_t PickTriangle(const VertexCacheSimulation<IndexType, CacheSize>& cache, const std::vector<uint8_t>& done, const IndexType* source,
                    size_t triangleCount)
{
    const int takeAtOnce = kFewest ? 1 : 4;
    size_t pick = SIZE_MAX;
    int pickScore = kFewest ? 5 : 0;
    for (size_t t = 0; t < triangleCount; ++t)
    {
        if (done[t])
            continue;
        const int score = cache.Score(source + t * 3);
        if (score == takeAtOnce)
            return t;
        if (kFewest ? score <= pickScore : score > pickScore)
        {
            pickScore = score;
            pick = t;
        }
    }
    return pick;
}
} // namespace

template<class IndexType, int CacheSize>
void VertexCacheOptimizer<IndexType, CacheSize>::OptimizeTriangles(IndexType* destination, size_t vertexCount, const IndexType* source,
                                                                   size_t triangleCount)
{
    ReorderTriangles<IndexType, CacheSize>(destination, vertexCount, source, triangleCount, [&](const auto& cache, const auto& done) {
        return PickTriangle<false>(cache, done, source, triangleCount);
    });
}

template<class IndexType, int CacheSize>
void VertexCacheDeOptimizer<IndexType, CacheSize>::DeOptimizeTriangles(IndexType* destination, size_t vertexCount, const IndexType* source,
                                                                       size_t triangleCount)
{
    ReorderTriangles<IndexType, CacheSize>(destination, vertexCount, source, triangleCount, [&](const auto& cache, const auto& done) {
        return PickTriangle<true>(cache, done, source, triangleCount);
    });
}

template class VertexCacheOptimizer<uint32_t, 16>;
template class VertexCacheDeOptimizer<uint32_t, 16>;

bool CompareBlendShapeVertexIndex(const BlendShapeVertex& a, const BlendShapeVertex& b) { return uint32_t(a.index) < uint32_t(b.index); }

void OptimizeIndexBuffers(Mesh& mesh)
{
    ReorderEverySubMesh(mesh, [](uint32_t* dst, size_t vertexCount, const uint32_t* src, size_t triangleCount) {
        VertexCacheOptimizer<uint32_t, 16>().OptimizeTriangles(dst, vertexCount, src, triangleCount);
    });
}

void DeOptimizeIndexBuffers(Mesh& mesh)
{
    ReorderEverySubMesh(mesh, [](uint32_t* dst, size_t vertexCount, const uint32_t* src, size_t triangleCount) {
        VertexCacheDeOptimizer<uint32_t, 16>().DeOptimizeTriangles(dst, vertexCount, src, triangleCount);
    });
}

void OptimizeReorderVertexBuffer(Mesh& mesh)
{
    const uint32_t oldCount = mesh.GetVertexCount();
    const uint32_t channels = mesh.GetAvailableChannels();
    const VertexData& current = mesh.GetVertexData();
    const VertexData copy(current, channels, current.GetStreamsLayout(), current.GetChannelsLayout());
    const std::vector<BoneInfluence> weights = mesh.GetBoneWeights();

    // Numbers by first use, sub-mesh by sub-mesh. The sub-mesh bounds are
    // computed once the vertices have moved.
    std::vector<uint32_t> oldToNew(oldCount, UINT32_MAX), newToOld(oldCount, UINT32_MAX);
    uint32_t newCount = 0;
    std::vector<uint32_t> triangles;
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        mesh.GetTriangles(triangles, s);
        for (uint32_t& index : triangles)
        {
            if (index >= oldCount)
                continue; // kept as it is; the mesh refuses it below
            if (oldToNew[index] == UINT32_MAX)
            {
                oldToNew[index] = newCount;
                newToOld[newCount++] = index;
            }
            index = oldToNew[index];
        }
        mesh.SetIndicesComplex(triangles.data(), uint32_t(triangles.size()), s, kPrimitiveTriangles,
                               Mesh::kRebuildCollisionTriangles | Mesh::kDontRecalculateBounds);
    }

    mesh.ResizeVertices(newCount, channels, copy.GetStreamsLayout(), copy.GetChannelsLayout());
    const VertexData& moved = mesh.GetVertexData();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ShaderChannel channel = ShaderChannel(c);
        if (!copy.HasChannel(channel) || !moved.HasChannel(channel))
            continue;
        const uint32_t bytes = ChannelBytes(copy.m_Channels[c]);
        const uint8_t* from = copy.GetChannelPointer(channel);
        uint8_t* to = moved.GetChannelPointer(channel);
        const uint32_t fromStride = copy.GetChannelStride(channel), toStride = moved.GetChannelStride(channel);
        for (uint32_t i = 0; i < newCount; ++i)
            std::memcpy(to + size_t(i) * toStride, from + size_t(newToOld[i]) * fromStride, bytes);
    }
    if (!weights.empty())
    {
        std::vector<BoneInfluence> kept(newCount, BoneInfluence{});
        for (uint32_t i = 0; i < newCount; ++i)
            if (newToOld[i] < weights.size())
                kept[i] = weights[newToOld[i]];
        mesh.SetBoneWeights(kept.data(), newCount);
    }
    if (!mesh.GetBlendShapeData().vertices.empty())
    {
        BlendShapeData shapes = mesh.GetBlendShapeData();
        RenumberBlendShapes(oldToNew, shapes);
        mesh.SwapBlendShapeData(shapes);
    }
    mesh.RecalculateBounds();
    mesh.SetChannelsDirty(channels, true);
}
