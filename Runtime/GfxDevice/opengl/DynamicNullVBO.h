#pragma once
// Per-frame geometry written by the CPU into plain client memory. Small chunks
// draw straight from it; large ones are appended to two GL buffer objects kept
// for the device's life, because a driver that copies client arrays itself
// allocates and frees a staging block of that size on every draw. The arrays
// and the buffers only grow. GL thread only.
#include "Runtime/Shaders/VBO.h"

class DynamicNullVBO : public DynamicVBO
{
public:
    DynamicNullVBO();
    ~DynamicNullVBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVB,
                  void** outIB) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

private:
    uint8_t* m_ChannelPointers[kShaderChannelCount];
    uint8_t* m_VertexArray = nullptr;
    uint32_t m_VertexCapacity = 0;
    uint16_t* m_IndexArray = nullptr;
    uint32_t m_IndexCapacity = 0; // bytes
    uint32_t m_VertexBufferName = 0;
    uint32_t m_VertexBufferCapacity = 0; // bytes
    uint32_t m_IndexBufferName = 0;
    uint32_t m_IndexBufferCapacity = 0; // bytes
    // Written so far into the buffers' current storage, and where the last
    // chunk went.
    uint32_t m_VertexBufferUsed = 0;
    uint32_t m_IndexBufferUsed = 0;
    uint32_t m_VertexBufferOffset = 0;
    uint32_t m_IndexBufferOffset = 0;

    // Copies the chunk into the buffer objects and binds them; false (nothing
    // bound) when the driver has no buffer objects.
    bool UploadChunkToBuffers(uint32_t vertexBytes, uint32_t indexBytes);
};

// Chunks of at least this many vertex bytes draw from the buffer objects.
const uint32_t kDynamicChunkBufferObjectBytes = 8192;
// A buffer holds this many chunks of the largest size written so far before
// writing starts over at its start.
const uint32_t kDynamicChunksPerBuffer = 16;
