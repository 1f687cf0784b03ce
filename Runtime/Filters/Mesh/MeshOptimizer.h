#pragma once
// Reordering a mesh for the device's post-transform vertex cache, simulated
// as a first-in first-out cache of 16 vertices: triangles are reordered so
// that consecutive ones reuse recently transformed vertices, then vertices
// are renumbered in the order the triangles first use them (unused ones are
// dropped). The de-optimiser does the opposite, for worst-case measurements.
// The greedy choice scans every remaining triangle for each pick, so the
// cost grows with the square of the triangle count.
#include <cstddef>
#include <cstdint>
#include <vector>

class Mesh;
struct BlendShapeVertex;

// Cache of CacheSize vertices, entry 0 the oldest; -1 is empty. A vertex
// already held changes nothing.
template<class IndexType, int CacheSize>
class VertexCacheSimulation
{
public:
    explicit VertexCacheSimulation(size_t vertexCount) : m_InCache(vertexCount, 0)
    {
        for (int& entry : m_Cache)
            entry = -1;
    }
    bool InCache(IndexType vertex) const { return m_InCache[vertex] != 0; }
    void Add(IndexType vertex)
    {
        if (m_InCache[vertex])
            return;
        if (m_Cache[0] >= 0)
            m_InCache[size_t(m_Cache[0])] = 0;
        for (int i = 0; i + 1 < CacheSize; ++i)
            m_Cache[i] = m_Cache[i + 1];
        m_Cache[CacheSize - 1] = int(vertex);
        m_InCache[vertex] = 1;
    }
    // 1 plus the vertices of the triangle that are held: 1 to 4.
    int Score(const IndexType* triangle) const { return 1 + InCache(triangle[0]) + InCache(triangle[1]) + InCache(triangle[2]); }

private:
    int m_Cache[CacheSize];
    std::vector<uint8_t> m_InCache;
};

// Greedy: the first remaining triangle with all three vertices held, else
// the one with the most held (the earliest on a tie). Each triangle keeps
// its own vertex order. Indices at or past vertexCount are allowed.
template<class IndexType, int CacheSize>
class VertexCacheOptimizer
{
public:
    void OptimizeTriangles(IndexType* destination, size_t vertexCount, const IndexType* source, size_t triangleCount);
};

// The opposite choice: the first triangle with no vertex held, else the one
// with the fewest (the latest on a tie).
template<class IndexType, int CacheSize>
class VertexCacheDeOptimizer
{
public:
    void DeOptimizeTriangles(IndexType* destination, size_t vertexCount, const IndexType* source, size_t triangleCount);
};

// Every sub-mesh's triangles reordered and stored back as a triangle list
// (strips become lists).
void OptimizeIndexBuffers(Mesh& mesh);
void DeOptimizeIndexBuffers(Mesh& mesh);
// Vertices renumbered by first use, sub-mesh by sub-mesh; every channel,
// the bone weights and the blend-shape vertices carried along, blend-shape
// entries of dropped vertices removed.
void OptimizeReorderVertexBuffer(Mesh& mesh);

// Sorts blend-shape vertices by index as unsigned numbers (-1 last).
bool CompareBlendShapeVertexIndex(const BlendShapeVertex& a, const BlendShapeVertex& b);

extern template class VertexCacheOptimizer<uint32_t, 16>;
extern template class VertexCacheDeOptimizer<uint32_t, 16>;
