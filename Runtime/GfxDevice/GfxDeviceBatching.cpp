// Static and dynamic batching, the base-class code every back end shares.
//
// Static batching draws ranges of one prebuilt vertex buffer with an index
// list merged here; dynamic batching transforms the vertices of small meshes
// and sprites into the streaming buffer's chunk and draws them with one call.
// Both run on the thread that owns the device.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GraphicsTypes/SpriteVertex.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <chrono>
#include <cstring>
#include <emmintrin.h>
#include <string>

namespace
{
// The steady clock never runs backwards, so a difference of two readings cannot be negative. The
// result is in the clock's own tick unit, not converted.
int64_t MonotonicTicks()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// Begin resets this, StaticBatchMesh accumulates into it and End draws from it. Only the index
// buffer outlives a batch.
struct StaticBatchState
{
    ChannelAssigns channels;
    uint32_t indexCount = 0;
    // Sum of the meshes' vertex counts, not the width of the range below. Meshes at 100 to 140 and
    // 300 to 320 (ends exclusive) give 60 here, with a lowest vertex of 100 and a highest end of
    // 320.
    uint32_t vertexCount = 0;
    uint32_t meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // Starts at the largest value so that the first mesh replaces it.
    uint32_t lowestFirstVertex = 0xFFFFFFFFu;
    // One past the last vertex any mesh uses.
    uint32_t highestEndVertex = 0;
    int64_t startTime = 0;
    bool open = false;
    uint16_t* indices = nullptr; // GetMaxStaticBatchIndices, kept for the device's life
};

// Counts and write pointers move together in AdvanceDynamicBatch: vertexWrite is always
// vertexCount * stride bytes into the chunk, and indexWrite is indexCount entries into it.
struct DynamicBatchState
{
    ChannelAssigns channels;
    // Layout of the vertices written to the chunk; it sets the stride. The channels field is used
    // only for the draw call.
    uint32_t channelMask = 0;
    uint32_t maxVertices = 0;
    // Limit in indices as written. For quads it is already scaled to six per quad, as is
    // indexCount.
    uint32_t maxIndices = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t stride = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    int64_t startTime = 0;
    bool open = false;
    MeshVertexTransform vertexTransform; // kept from one mesh to the next
};

// File-level state rather than device members: one batch of each kind can be open at a time, and
// the two kinds do not disturb each other.
StaticBatchState s_Static;
DynamicBatchState s_Dynamic;

const uint32_t kStaticBatchBufferBytes = uint32_t(GfxDevice::GetMaxStaticBatchIndices()) * sizeof(uint16_t);

// The time reported runs from Begin to this call, so it covers the gathering of the meshes as well
// as the draw call.
void AddBatchStats(GfxDeviceStats& stats, uint32_t indexCount, GfxPrimitiveType topology, uint32_t meshCount,
                   uint32_t vertexCount, int64_t startTime)
{
    // Leaving early also spares the second clock reading.
    if (!stats.IsEnabled())
        return;
    stats.AddBatch(GetPrimitiveCount(int(indexCount), topology), int(vertexCount), int(meshCount), MonotonicTicks() - startTime);
}

// A quad list goes to the streaming buffer as triangles.
bool DynamicModeForTopology(GfxPrimitiveType topology, DynamicVBO::RenderMode& mode)
{
    switch (topology)
    {
        case kPrimitiveTriangles:
        case kPrimitiveQuads: mode = DynamicVBO::kDrawIndexedTriangles; return true;
        case kPrimitiveTriangleStrip: mode = DynamicVBO::kDrawIndexedTriangleStrip; return true;
        case kPrimitiveLines: mode = DynamicVBO::kDrawIndexedLines; return true;
        case kPrimitivePoints: mode = DynamicVBO::kDrawIndexedPoints; return true;
        default: return false; // line strips: the streaming buffer has no mode for them
    }
}

// Kept out of line and marked cold so that the string building stays out of the append path, which
// is inlined and runs once per mesh.
__attribute__((noinline, cold)) void ReportDynamicBatchFull(uint32_t vertexCount, uint32_t indexCount, const char* what)
{
    ErrorString((std::string("Dynamic batch is full: ") + what + " of " + std::to_string(vertexCount) + " vertices and " +
                 std::to_string(indexCount) + " indices left out (batch holds " + std::to_string(s_Dynamic.vertexCount) + "/" +
                 std::to_string(s_Dynamic.maxVertices) + " vertices, " + std::to_string(s_Dynamic.indexCount) + "/" +
                 std::to_string(s_Dynamic.maxIndices) + " indices)")
                    .c_str());
}

// Room for vertexCount more vertices and indexCount more indices in the chunk.
inline bool DynamicBatchHasRoom(uint32_t vertexCount, uint32_t indexCount, const char* what)
{
    // Subtracting from the limit avoids the wrap-around that adding to the count could cause. It
    // relies on the counts never exceeding their limits, which holds because each append passes
    // this test before it advances. With 90 of 100 vertices used, a request for 20 fails since 10
    // < 20.
    if (s_Dynamic.maxVertices - s_Dynamic.vertexCount >= vertexCount && s_Dynamic.maxIndices - s_Dynamic.indexCount >= indexCount)
        return true;
    ReportDynamicBatchFull(vertexCount, indexCount, what);
    return false;
}

// Each quad (a, b, c, d) becomes (a, b, c) and (a, c, d), every index moved
// by delta (16-bit wrap-around): one 8-byte load and two stores a quad.
inline void RebaseQuadsAsTriangles(uint16_t* out, const uint16_t* quads, uint32_t quadCount, uint16_t delta)
{
    // The delta is broadcast to all lanes, so one add moves the four indices of a quad.
    const __m128i d = _mm_set1_epi16(int16_t(delta));
    for (uint32_t q = 0; q < quadCount; ++q, quads += 4, out += 6)
    {
        // Loads exactly one quad, 8 bytes, so the last quad does not read past the end of the
        // source.
        const __m128i v = _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(quads)), d);
        // Stores a, b, c, a; the 4-byte copy below adds c, d. Together they write exactly 12
        // bytes, so nothing lands beyond the last quad's six indices. Quad (0, 1, 2, 3) with delta
        // 8 becomes 8, 9, 10, 8, 10, 11.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 2, 1, 0)));
        const int32_t cd = _mm_cvtsi128_si32(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 2)));
        memcpy(out + 4, &cd, 4);
    }
}

// Call only after the room check, and after the indices are written: they are rebased on the
// vertexCount from before this step.
inline void AdvanceDynamicBatch(uint32_t vertices, uint32_t indices)
{
    s_Dynamic.vertexWrite += size_t(vertices) * s_Dynamic.stride;
    s_Dynamic.indexWrite += indices;
    s_Dynamic.vertexCount += vertices;
    s_Dynamic.indexCount += indices;
    ++s_Dynamic.meshCount;
}

// The last step of a mesh, its indices written: the vertex kernel is its last
// call, a tail call, so that little is saved and restored around it.
inline uint32_t AppendMeshVertices(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                   uint32_t indicesWritten)
{
    // Taken before the advance, which moves vertexWrite past this mesh's space.
    uint8_t* destination = s_Dynamic.vertexWrite;
    AdvanceDynamicBatch(vertexCount, indicesWritten);
    return s_Dynamic.vertexTransform.Transform(destination, matrix, vertices, firstVertex, vertexCount, s_Dynamic.channelMask);
}

// A mesh of a batch of triangles, strips, lines or points; its ranges checked.
__attribute__((noinline)) uint32_t AppendListOrStripMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                                         uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                                         uint32_t indexCount)
{
    // Only strips need extra indices to join one mesh to the next, so only they can write more
    // than indexCount.
    const bool strip = s_Dynamic.topology == kPrimitiveTriangleStrip;
    // Joined to the batch's earlier indices, not its vertices: a sprite may
    // have added vertices without any index.
    const uint32_t written = strip ? GetBatchedIndexCount(s_Dynamic.indexCount, indexCount, true) : indexCount;
    if (!DynamicBatchHasRoom(vertexCount, written, "mesh"))
        return 0;
    TransformIndices(s_Dynamic.indexWrite, indices.indices, firstIndexByte, indexCount, firstVertex, s_Dynamic.vertexCount, strip,
                     s_Dynamic.indexCount > 0);
    return AppendMeshVertices(matrix, vertices, firstVertex, vertexCount, written);
}
} // namespace

// The next BeginStaticBatching allocates the buffer again. Closing the batch makes a later
// StaticBatchMesh report an error instead of writing through the null pointer.
void ReleaseStaticBatchBuffer()
{
    if (s_Static.indices)
        TOVIX_FREE(kMemBatchedGeometry, s_Static.indices);
    s_Static.indices = nullptr;
    s_Static.open = false;
}

void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    // Allocated on first use and then reused by every batch.
    if (!s_Static.indices)
        s_Static.indices = static_cast<uint16_t*>(TOVIX_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchBufferBytes, 32));
    s_Static.startTime = MonotonicTicks();
    s_Static.channels = channels;
    s_Static.topology = topology;
    s_Static.indexCount = 0;
    s_Static.vertexCount = 0;
    s_Static.meshCount = 0;
    s_Static.lowestFirstVertex = 0xFFFFFFFFu;
    s_Static.highestEndVertex = 0;
    s_Static.open = true;
}

// Touches no vertex data: the meshes already lie in one vertex buffer, so this merges their
// indices and widens the vertex range for the draw. A mesh refused by a check leaves the batch
// unchanged.
void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                uint32_t indexCount)
{
    if (!s_Static.open)
    {
        ErrorString("StaticBatchMesh called outside BeginStaticBatching/EndStaticBatching");
        return;
    }
    // Indices are 16-bit, so an odd byte offset is refused. The sum is made in 64 bits so that it
    // cannot wrap: offset 12 with 6 indices needs a count of at least 12.
    if (indices.indices == nullptr || (firstIndexByte & 1) || uint64_t(firstIndexByte / 2) + indexCount > indices.count)
    {
        ErrorString("Static batch: mesh index range lies outside its index buffer; mesh left out");
        return;
    }
    const bool strip = s_Static.topology == kPrimitiveTriangleStrip;
    // Callers split their batches at this bound; one that does not would write
    // past the shared index buffer.
    const uint32_t needed = GetBatchedIndexCount(s_Static.indexCount, indexCount, strip);
    const uint32_t capacity = uint32_t(GetMaxStaticBatchIndices());
    if (needed > capacity - s_Static.indexCount)
    {
        ErrorString((std::string("Static batch index buffer full: ") + std::to_string(s_Static.indexCount) + " + " + std::to_string(needed) +
                     " indices exceed " + std::to_string(capacity) + "; mesh left out")
                        .c_str());
        return;
    }
    s_Static.vertexCount += vertexCount;
    if (firstVertex < s_Static.lowestFirstVertex)
        s_Static.lowestFirstVertex = firstVertex;
    if (firstVertex + vertexCount > s_Static.highestEndVertex)
        s_Static.highestEndVertex = firstVertex + vertexCount;
    const uint16_t* source = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
    // No vertex offset is passed, unlike in the dynamic path. This call also advances
    // s_Static.indexCount; nothing else here does.
    AppendMeshIndices(s_Static.indices, s_Static.indexCount, source, indexCount, strip);
    ++s_Static.meshCount;
}

// Draws all gathered meshes with the one matrix given. The last parameter is ignored.
void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int)
{
    if (!s_Static.open)
        return;
    SetWorldMatrixAndType(matrix.GetPtr(), transformType);
    vbo.DrawCustomIndexed(s_Static.channels, s_Static.indices, s_Static.indexCount, s_Static.topology, s_Static.lowestFirstVertex,
                          s_Static.highestEndVertex, s_Static.vertexCount);
    AddBatchStats(m_Stats, s_Static.indexCount, s_Static.topology, s_Static.meshCount, s_Static.vertexCount, s_Static.startTime);
    s_Static.open = false;
}

// Answers without opening a batch, so a caller can test beforehand. The size limits matter because
// BeginDynamicBatching narrows both counts to 32 bits.
bool IsDynamicBatchTopologyAndSizeSupported(GfxPrimitiveType topology, size_t maxVertices, size_t maxIndices)
{
    DynamicVBO::RenderMode mode;
    return DynamicModeForTopology(topology, mode) && maxVertices <= 0xFFFFFFFFu && maxIndices <= 0xFFFFFFFFu;
}

bool GfxDevice::BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices,
                                     GfxPrimitiveType topology)
{
    // Closed first, so after a refused Begin the append and end calls return without doing
    // anything.
    s_Dynamic.open = false;
    DynamicVBO::RenderMode mode;
    if (!IsDynamicBatchTopologyAndSizeSupported(topology, maxVertices, maxIndices) || !DynamicModeForTopology(topology, mode))
        return false;
    s_Dynamic.startTime = MonotonicTicks();
    s_Dynamic.channels = shaderChannels;
    s_Dynamic.channelMask = channelsInVBO;
    s_Dynamic.topology = topology;
    s_Dynamic.maxVertices = uint32_t(maxVertices);
    // Room for 4096 quad indices becomes 6144 triangle indices. Meshes round down to whole quads
    // one by one, so together they never need more than this.
    s_Dynamic.maxIndices = topology == kPrimitiveQuads ? uint32_t(maxIndices / 4 * 6) : uint32_t(maxIndices);
    s_Dynamic.vertexCount = 0;
    s_Dynamic.indexCount = 0;
    s_Dynamic.meshCount = 0;
    s_Dynamic.stride = uint32_t(GetVertexSize(channelsInVBO));
    void* vb = nullptr;
    void* ib = nullptr;
    s_Dynamic.open = GetDynamicVBO().GetChunk(channelsInVBO, s_Dynamic.maxVertices, s_Dynamic.maxIndices, mode, &vb, &ib);
    // A null index pointer is acceptable only when no indices were asked for. Otherwise the chunk
    // is handed back with nothing used.
    if (s_Dynamic.open && (vb == nullptr || (ib == nullptr && s_Dynamic.maxIndices > 0)))
    {
        GetDynamicVBO().ReleaseChunk(0, 0);
        s_Dynamic.open = false;
    }
    s_Dynamic.vertexWrite = static_cast<uint8_t*>(vb);
    s_Dynamic.indexWrite = static_cast<uint16_t*>(ib);
    return s_Dynamic.open;
}

// Returns 0 when the mesh is left out, otherwise the result of the vertex transform. Indices are
// written first, vertices last.
uint32_t GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                     const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    // A mesh without indices draws nothing; leaving it out also keeps a later
    // strip's degenerate indices inside the chunk.
    if (!s_Dynamic.open || indexCount == 0)
        return 0;
    // Both ranges are checked before anything is written, with 64-bit sums so that large values
    // cannot wrap.
    if (uint64_t(firstVertex) + vertexCount > vertices.vertexCount || indices.indices == nullptr || (firstIndexByte & 1) ||
        uint64_t(firstIndexByte / 2) + indexCount > indices.count)
    {
        ErrorString("Dynamic batch: mesh range lies outside its vertex or index data; mesh left out");
        return 0;
    }
    if (s_Dynamic.topology != kPrimitiveQuads)
        return AppendListOrStripMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    // Leftover indices that do not fill a quad are dropped: 10 indices are 2 quads and give 12.
    const uint32_t written = indexCount / 4 * 6;
    if (!DynamicBatchHasRoom(vertexCount, written, "mesh"))
        return 0;
    // The delta may be negative and rely on 16-bit wrap-around. With 10 vertices in the batch and
    // firstVertex 100 it is 65446, and index 103 becomes 13.
    RebaseQuadsAsTriangles(s_Dynamic.indexWrite, reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte),
                           indexCount / 4, uint16_t(s_Dynamic.vertexCount - firstVertex));
    return AppendMeshVertices(matrix, vertices, firstVertex, vertexCount, written);
}

// Returns the vertex bytes added, or 0 if the sprite is left out. Unlike a mesh, a sprite without
// indices is accepted and its vertices still take up room.
uint32_t GfxDevice::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                       uint32_t indexCount, const ColorRGBA32& color)
{
    if (!s_Dynamic.open)
        return 0;
    if (!DynamicBatchHasRoom(vertexCount, indexCount, "sprite"))
        return 0;
    // The current vertexCount is passed as the sprite's base vertex, so the advance must come
    // after this call.
    TransformSprite(s_Dynamic.vertexWrite, s_Dynamic.indexWrite, s_Dynamic.channelMask, matrix, vertices, vertexCount, indices, indexCount,
                    color, s_Dynamic.vertexCount);
    AdvanceDynamicBatch(vertexCount, indexCount);
    return vertexCount * s_Dynamic.stride;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    if (!s_Dynamic.open)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    // Releases the chunk with the counts really written, which may be below the limits reserved in
    // Begin, before it is drawn.
    vbo.ReleaseChunk(s_Dynamic.vertexCount, s_Dynamic.indexCount);
    // Each mesh's matrix was applied while its vertices were copied, so the draw uses identity;
    // another matrix would transform them twice.
    SetWorldMatrixAndType(Matrix4x4f::identity.GetPtr(), transformType);
    vbo.DrawChunk(s_Dynamic.channels);
    // Quads were written as triangles and must be counted as such: 2 quads are 12 indices, hence 4
    // triangles.
    AddBatchStats(m_Stats, s_Dynamic.indexCount, s_Dynamic.topology == kPrimitiveQuads ? kPrimitiveTriangles : s_Dynamic.topology,
                  s_Dynamic.meshCount, s_Dynamic.vertexCount, s_Dynamic.startTime);
    s_Dynamic.open = false;
}
