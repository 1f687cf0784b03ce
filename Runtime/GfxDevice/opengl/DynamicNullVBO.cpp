#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"

#include <cstdint>
#include <cstring>

DynamicNullVBO::DynamicNullVBO()
{
    memset(m_ChannelPointers, 0, sizeof(m_ChannelPointers));
    m_LastChunkShaderChannelMask = 0;
    m_LastChunkStride = 0;
    m_LastChunkVertices = 0;
    m_LastChunkIndices = 0;
    m_LastRenderMode = kDrawIndexedTriangles;
    m_IsChunkLocked = false;
}

DynamicNullVBO::~DynamicNullVBO()
{
    if (m_VertexBufferName != 0 && TOVIXGL_glDeleteBuffersARB != nullptr)
    {
        UnbindVertexBuffersGL();
        TOVIXGL_glDeleteBuffersARB(1, &m_VertexBufferName);
        TOVIXGL_glDeleteBuffersARB(1, &m_IndexBufferName);
    }
    delete[] m_VertexArray;
    delete[] m_IndexArray;
}

static bool ModeHasIndices(DynamicVBO::RenderMode mode)
{
    return mode != DynamicVBO::kDrawTriangleStrip && mode != DynamicVBO::kDrawQuads;
}

bool DynamicNullVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                              void** outVB, void** outIB)
{
    m_IsChunkLocked = true;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastRenderMode = mode;
    m_LastChunkStride = uint32_t(GetVertexSize(channelMask));

    const uint32_t needed = m_LastChunkStride * (maxVertices != 0 ? maxVertices : 8);
    if (m_VertexCapacity < needed)
    {
        delete[] m_VertexArray;
        m_VertexArray = new uint8_t[needed];
        m_VertexCapacity = needed;
    }
    *outVB = m_VertexArray;
    if (maxIndices == 0 || !ModeHasIndices(mode))
        return true;
    const uint32_t indexBytes = maxIndices * 2;
    if (m_IndexCapacity < indexBytes)
    {
        delete[] m_IndexArray;
        m_IndexArray = new uint16_t[maxIndices];
        m_IndexCapacity = indexBytes;
    }
    if (outIB != nullptr)
        *outIB = m_IndexArray;
    return true;
}

void DynamicNullVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_IsChunkLocked = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    if (actualVertices == 0 || (ModeHasIndices(m_LastRenderMode) && actualIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    uint32_t offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (m_LastChunkShaderChannelMask & (1u << channel))
        {
            m_ChannelPointers[channel] = m_VertexArray + offset;
            offset += uint32_t(VBO::GetDefaultChannelByteSize(channel));
        }
        else
            m_ChannelPointers[channel] = nullptr;
    }
}

// Grows the bound buffer to hold bytes (never shrinks), then writes them at its start.
static void WriteBoundBuffer(GLenum target, uint32_t& capacity, const void* data, uint32_t bytes)
{
    if (capacity < bytes)
    {
        const uint32_t grown = bytes > capacity * 2 ? bytes : capacity * 2;
        TOVIXGL_glBufferDataARB(target, GLsizeiptrARB(grown), nullptr, GL_STREAM_DRAW_ARB);
        capacity = grown;
    }
    TOVIXGL_glBufferSubDataARB(target, 0, GLsizeiptrARB(bytes), data);
}

bool DynamicNullVBO::UploadChunkToBuffers(uint32_t vertexBytes, uint32_t indexBytes)
{
    if (TOVIXGL_glGenBuffersARB == nullptr || TOVIXGL_glBufferDataARB == nullptr || TOVIXGL_glBufferSubDataARB == nullptr)
        return false;
    if (m_VertexBufferName == 0)
    {
        TOVIXGL_glGenBuffersARB(1, &m_VertexBufferName);
        TOVIXGL_glGenBuffersARB(1, &m_IndexBufferName);
    }
    BindARBVertexBuffer(m_VertexBufferName);
    WriteBoundBuffer(GL_ARRAY_BUFFER_ARB, m_VertexBufferCapacity, m_VertexArray, vertexBytes);
    if (indexBytes == 0)
    {
        BindARBIndexBuffer(0);
        return true;
    }
    BindARBIndexBuffer(m_IndexBufferName);
    WriteBoundBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, m_IndexBufferCapacity, m_IndexArray, indexBytes);
    return true;
}

void DynamicNullVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0)
        return;
    const uint32_t vertexBytes = m_LastChunkStride * m_LastChunkVertices;
    const uint32_t indexBytes = ModeHasIndices(m_LastRenderMode) ? m_LastChunkIndices * 2 : 0;
    // With the buffers bound, GL reads array and index pointers as offsets into them.
    const bool fromBuffers = vertexBytes >= kDynamicChunkBufferObjectBytes && UploadChunkToBuffers(vertexBytes, indexBytes);
    if (!fromBuffers)
        UnbindVertexBuffersGL();
    const uint16_t* const indices = fromBuffers ? nullptr : m_IndexArray;
    ClearActiveChannelsGL();
    for (int target = kVertexCompVertex; target < kVertexCompCount; ++target)
    {
        const ShaderChannel source = channels.GetSourceForTarget(VertexComponent(target));
        if (source < 0 || source >= kShaderChannelCount || !(m_LastChunkShaderChannelMask & (1u << source)))
            continue;
        const uintptr_t offset = uintptr_t(m_ChannelPointers[source] - m_VertexArray);
        SetChannelDataGL(VertexComponent(target), VBO::GetDefaultChannelFormat(source),
                         VBO::GetDefaultChannelDimension(source), int(m_LastChunkStride),
                         fromBuffers ? reinterpret_cast<const void*>(offset) : m_ChannelPointers[source]);
    }
    ActivateChannelsGL();
    BeforeDrawCallGL();
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t count = m_LastChunkIndices;
    switch (m_LastRenderMode)
    {
        case kDrawTriangleStrip:
            topology = kPrimitiveTriangleStrip;
            count = m_LastChunkVertices;
            glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(count));
            break;
        case kDrawQuads:
            topology = kPrimitiveQuads;
            count = m_LastChunkVertices;
            glDrawArrays(GL_QUADS, 0, GLsizei(count));
            break;
        case kDrawIndexedTriangleStrip:
            topology = kPrimitiveTriangleStrip;
            glDrawElements(GL_TRIANGLE_STRIP, GLsizei(count), GL_UNSIGNED_SHORT, indices);
            break;
        case kDrawIndexedLines:
            topology = kPrimitiveLines;
            glDrawElements(GL_LINES, GLsizei(count), GL_UNSIGNED_SHORT, indices);
            break;
        case kDrawIndexedPoints:
            topology = kPrimitivePoints;
            glDrawElements(GL_POINTS, GLsizei(count), GL_UNSIGNED_SHORT, indices);
            break;
        default: glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT, indices); break;
    }
    AddDrawStatsGL(topology, count, m_LastChunkVertices);
}
