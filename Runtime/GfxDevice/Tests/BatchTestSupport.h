/*
 * Replaces the device's streaming buffer and a mesh's vertex buffer with versions backed by
 * vectors. Batching code asks the device for its dynamic buffer, writes through the chunk pointers
 * and releases the chunk with the counts it used; the contents stay readable until the next chunk
 * is handed out. The static path ends in one indexed draw, whose arguments are kept.
 */
#pragma once
// A recording device whose streaming buffer and vertex buffers keep what the
// batching code wrote, for tests that check the merged indices and vertices.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/VBO.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <cstring>
#include <string>
#include <vector>

class CapturingDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVB, void** outIB) override
    {
        // A refusal returns before anything is touched, so the previous chunk's contents and
        // counts stay as they were.
        if (failNextChunk)
            return false;
        m_LastChunkShaderChannelMask = channelMask;
        m_LastChunkStride = uint32_t(GetVertexSize(channelMask));
        m_LastRenderMode = mode;
        // One guard vertex and guard index past the end catch writes beyond the chunk.
        vertices.assign(size_t(maxVertices + 1) * m_LastChunkStride, kGuard);
        // 205 * 257 = 52685 = 0xCDCD: the guard byte in both halves of an index.
        indices.assign(size_t(maxIndices) + 1, uint16_t(kGuard * 257));
        *outVB = vertices.data();
        *outIB = indices.data();
        chunkVertexCapacity = maxVertices;
        chunkIndexCapacity = maxIndices;
        return true;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = actualIndices;
    }
    void DrawChunk(const ChannelAssigns&) override { ++drawCount; }

    bool GuardsIntact() const
    {
        // With 8 vertices of 20 bytes the guard is bytes 160 to 179. A chunk must have been handed
        // out first, since indices.back() needs an element.
        for (size_t i = size_t(chunkVertexCapacity) * m_LastChunkStride; i < vertices.size(); ++i)
            if (vertices[i] != kGuard)
                return false;
        return indices.back() == uint16_t(kGuard * 257);
    }
    RenderMode GetMode() const { return m_LastRenderMode; }
    uint32_t GetReleasedVertices() const { return m_LastChunkVertices; }
    uint32_t GetReleasedIndices() const { return m_LastChunkIndices; }
    // Copies just the indices counted at release, leaving out unused capacity and the guard.
    std::vector<uint16_t> ReleasedIndices() const { return {indices.begin(), indices.begin() + m_LastChunkIndices}; }

    static constexpr uint8_t kGuard = 0xCD;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t chunkVertexCapacity = 0;
    uint32_t chunkIndexCapacity = 0;
    int drawCount = 0;
    // Stays in force for each request until the test sets it back to false.
    bool failNextChunk = false;
};

class BatchTestDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamicVBO; }
    CapturingDynamicVBO dynamicVBO;
};

// Keeps the merged indices and range of its last DrawCustomIndexed.
class CapturingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t begin, uint32_t end,
                           uint32_t vertexCount) override
    {
        // Copied, so that a test can compare the indices after the batch has ended and its index
        // storage is reused.
        drawnIndices.assign(static_cast<uint16_t*>(indices), static_cast<uint16_t*>(indices) + indexCount);
        drawnTopology = topology;
        rangeBegin = begin;
        rangeEnd = end;
        drawnVertexCount = vertexCount;
        ++drawCount;
    }
    // Maps to its own memory unless told to fail.
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        if (failMap)
            return false;
        // Hands out mapped's own storage: a test sizes the vector before mapping and must not
        // resize it while the pointer is in use.
        out = {mapped.data(), 1u, 0, 0};
        m_IsStreamMapped[stream] = true;
        ++mapCount;
        return true;
    }
    void UnmapVertexStream(unsigned stream) override
    {
        m_IsStreamMapped[stream] = false;
        ++unmapCount;
    }
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return 0; }

    std::vector<uint16_t> drawnIndices;
    GfxPrimitiveType drawnTopology = kPrimitiveTriangles;
    uint32_t rangeBegin = 0, rangeEnd = 0, drawnVertexCount = 0;
    int drawCount = 0;
    std::vector<uint8_t> mapped;
    bool failMap = false;
    int mapCount = 0, unmapCount = 0;
};
