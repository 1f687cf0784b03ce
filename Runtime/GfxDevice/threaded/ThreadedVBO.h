#pragma once
// Vertex buffers of the client device. ThreadedVBO keeps the CPU copy of the
// streams the CPU may write (so the main thread maps and fills them) and
// sends every change and draw to a real VBO that lives with the real device.
// ThreadedDynamicVBO hands out staging memory for a chunk and sends the
// filled chunk to the real device's dynamic VBO. Without a render thread both
// call the real objects directly, except while a display list is recorded.

#include "Runtime/Shaders/BufferedVBO.h"

#include <vector>

class GfxDeviceClient;

// What the render thread knows of a ThreadedVBO: its real VBO, filled when
// the creating command runs.
struct ClientVBORecord
{
    VBO* vbo = nullptr;
};

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    void SetMappedFromRenderThread(bool mapped) override { m_MappedFromRenderThread = mapped; }
    void SetVertexStreamMode(unsigned stream, StreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    // The sizes the main thread gave: the real VBO lives on the other thread.
    int GetRuntimeMemorySize() const override { return m_VertexDataSize + m_IndexDataSize; }
    void UseAsStreamOutput() override;
    void ResetDynamicVB();
    void MarkBuffersLost() { m_VertexBufferLost = m_IndexBufferLost = true; }

    // What commands carry for this VBO.
    ClientVBORecord* GetRecord() const { return m_Record; }
    // The real VBO, for the direct path (no render thread).
    VBO* GetRealVBO() const { return m_Record->vbo; }

private:
    GfxDeviceClient& m_Client;
    ClientVBORecord* m_Record;
    int m_VertexDataSize;
    int m_IndexDataSize;
    bool m_MappedFromRenderThread;
    bool m_VertexBufferLost;
    bool m_IndexBufferLost;
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVB, void** outIB) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

private:
    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_VertexStaging;
    std::vector<uint16_t> m_IndexStaging;
    uint32_t m_MaxVertices;
    uint32_t m_MaxIndices;
    bool m_ChunkReady;
};
