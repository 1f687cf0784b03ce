#pragma once
// A mesh's vertices and 16-bit indices in one GL array buffer and one GL
// element buffer (ARB vertex buffer objects). GL thread only.
#include "Runtime/Shaders/VBO.h"

#include <cstdint>

// The GL names last bound to the array and element targets; binds only on a change.
void BindARBVertexBuffer(uint32_t name);
void BindARBIndexBuffer(uint32_t name);
// Binds 0 to both targets unconditionally.
void UnbindVertexBuffersGL();

// Counts one draw of count indices or vertices into the device's frame
// statistics (when a device exists and collects); quads are two triangles.
void AddDrawStatsGL(GfxPrimitiveType topology, uint32_t count, uint32_t vertices);
// Every draw path calls this once its vertex arrays are set: the bound
// programs get this object's constants and the pending property block.
void BeforeDrawCallGL();

// Index draws are cut into chunks of at most this many indices.
const uint32_t kMaxIndicesPerDrawGL = 63000;

class ARBVBO : public VBO
{
public:
    ARBVBO();
    ~ARBVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    // A failed map of the element buffer is logged and leaves the indices
    // invalid (IsIndexBufferLost) until the next successful upload.
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return false; }
    bool IsIndexBufferLost() const override { return m_IndicesInvalid; }
    void UnloadSourceVertices() override {}
    int GetRuntimeMemorySize() const override { return int(m_VertexBufferSize + m_IndexBufferSize); }

private:
    void DrawInternal(const ChannelAssigns& channels, const void* indices, uint32_t indexCount,
                      GfxPrimitiveType topology, uint32_t vertexCount);

    ChannelInfo m_Channels[kShaderChannelCount];
    uint32_t m_VertexCount = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    uint32_t m_VertexBufferSize = 0;
    uint32_t m_IndexBufferSize = 0;
    bool m_IndicesInvalid = false;
};

// GL draw calls issued for one index draw: the first index and count of each
// chunk, so that strips continue across chunks.
template<class F>
void ForEachIndexChunkGL(uint32_t indexCount, GfxPrimitiveType topology, F draw)
{
    const uint32_t overlap = topology == kPrimitiveLineStrip ? 1 : topology == kPrimitiveTriangleStrip ? 2 : 0;
    uint32_t start = 0;
    while (start < indexCount)
    {
        const uint32_t remaining = indexCount - start;
        const uint32_t count = remaining < kMaxIndicesPerDrawGL ? remaining : kMaxIndicesPerDrawGL;
        draw(start, count);
        if (count == remaining)
            break;
        start += count - overlap;
    }
}
