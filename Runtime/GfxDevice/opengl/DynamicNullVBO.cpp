/*
 * Lends the caller CPU memory for one chunk of vertices and indices, then draws that chunk with
 * fixed vertex pointers or buffer offsets. The order is GetChunk, ReleaseChunk with the counts
 * really written, then DrawChunk. ReleaseChunk works out where each channel starts, and DrawChunk
 * turns those places into client pointers or into offsets within the buffer objects, depending on
 * the chunk's size. One pair of arrays serves every chunk, so the next GetChunk replaces the last
 * one. A zero channel mask marks a chunk with nothing to draw.
 */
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
    // Both names are generated together, so the vertex name stands for the pair. They are unbound
    // first so that no binding is left on a buffer about to be deleted.
    if (m_VertexBufferName != 0 && TOVIXGL_glDeleteBuffersARB != nullptr)
    {
        UnbindVertexBuffersGL();
        TOVIXGL_glDeleteBuffersARB(1, &m_VertexBufferName);
        TOVIXGL_glDeleteBuffersARB(1, &m_IndexBufferName);
    }
    delete[] m_VertexArray;
    delete[] m_IndexArray;
}

// The two modes excluded here are drawn by vertex count with glDrawArrays, so an index count of
// zero does not make their chunk empty.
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

    // A caller that gives no vertex limit gets room for 8: with a stride of 20 that is 160 bytes.
    const uint32_t needed = m_LastChunkStride * (maxVertices != 0 ? maxVertices : 8);
    if (m_VertexCapacity < needed)
    {
        // Old contents are not carried over, since the caller writes each chunk afresh. Growing
        // also frees the memory that earlier chunk pointers and m_ChannelPointers refer to, so
        // those hold good again only after the next ReleaseChunk.
        delete[] m_VertexArray;
        m_VertexArray = new uint8_t[needed];
        m_VertexCapacity = needed;
    }
    *outVB = m_VertexArray;
    // On this path outIB is left untouched, so the caller must not rely on it for a mode without
    // indices.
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
        // DrawChunk tests this mask first, so clearing it turns the draw into a no-op and the old
        // channel pointers are never read.
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    // Channels lie interleaved in ascending channel order, and the caller must write each vertex
    // that way. If channels 0 and 2 are present and channel 0 takes 12 bytes, they start at 0 and
    // 12 while channel 1 stays null.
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

// Appends bytes to the bound buffer and returns where they went. Chunks follow
// one another, so a draw still queued in the driver keeps its bytes and the
// write need not wait for it. Back at the start, the write is an ordinary
// one: the driver waits for the queued draws (or gives the buffer other
// storage), so the unsynchronised writes after it are safe again. Fresh
// storage only when a chunk outgrows the buffer.
static uint32_t AppendToBoundBuffer(GLenum target, uint32_t& capacity, uint32_t& used, const void* data, uint32_t bytes)
{
    bool unsynchronised = true;
    if (bytes > capacity)
    {
        // Room for 16 chunks of this size: 10000 bytes give 160000 of storage. No queued draw uses
        // the new storage, so the unsynchronised write below is still allowed.
        const uint32_t wanted = bytes * kDynamicChunksPerBuffer;
        TOVIXGL_glBufferDataARB(target, GLsizeiptrARB(wanted), nullptr, GL_STREAM_DRAW_ARB);
        capacity = wanted;
        used = 0;
    }
    else if (bytes > capacity - used)
    {
        used = 0;
        unsynchronised = false;
    }
    const uint32_t offset = used;
    void* mapped = nullptr;
    // Without the mapping functions, or when mapping returns null, the plain glBufferSubData path
    // below does the write.
    if (unsynchronised && TOVIXGL_glMapBufferRange != nullptr && TOVIXGL_glUnmapBufferARB != nullptr)
        mapped = TOVIXGL_glMapBufferRange(target, GLintptr(offset), GLsizeiptr(bytes),
                                          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped != nullptr)
    {
        std::memcpy(mapped, data, bytes);
        TOVIXGL_glUnmapBufferARB(target);
    }
    else
        TOVIXGL_glBufferSubDataARB(target, GLintptrARB(offset), GLsizeiptrARB(bytes), data);
    // The next chunk starts on a multiple of 16: 8200 bytes written at offset 0 leave used at
    // 8208.
    used = (offset + bytes + 15u) & ~15u;
    // Holds used within capacity, as the capacity - used test relies on. Capacity is itself a
    // multiple of 16 now, so this matters if the chunks-per-buffer count changes.
    if (used > capacity)
        used = capacity;
    return offset;
}

bool DynamicNullVBO::UploadChunkToBuffers(uint32_t vertexBytes, uint32_t indexBytes)
{
    // Checked before anything is bound or generated, so on false DrawChunk can go on with client
    // memory.
    if (TOVIXGL_glGenBuffersARB == nullptr || TOVIXGL_glBufferDataARB == nullptr || TOVIXGL_glBufferSubDataARB == nullptr)
        return false;
    if (m_VertexBufferName == 0)
    {
        TOVIXGL_glGenBuffersARB(1, &m_VertexBufferName);
        TOVIXGL_glGenBuffersARB(1, &m_IndexBufferName);
    }
    // The append works on whatever is bound to its target, so each buffer must be bound before its
    // append.
    BindARBVertexBuffer(m_VertexBufferName);
    m_VertexBufferOffset = AppendToBoundBuffer(GL_ARRAY_BUFFER_ARB, m_VertexBufferCapacity, m_VertexBufferUsed, m_VertexArray, vertexBytes);
    m_IndexBufferOffset = 0;
    if (indexBytes == 0)
    {
        BindARBIndexBuffer(0);
        return true;
    }
    BindARBIndexBuffer(m_IndexBufferName);
    m_IndexBufferOffset = AppendToBoundBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, m_IndexBufferCapacity, m_IndexBufferUsed, m_IndexArray, indexBytes);
    return true;
}

void DynamicNullVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0)
        return;
    const uint32_t vertexBytes = m_LastChunkStride * m_LastChunkVertices;
    // Vertex bytes alone choose the path: at a stride of 32, 256 vertices reach 8192 and use the
    // buffers, while 255 do not, however many indices there are.
    const uint32_t indexBytes = ModeHasIndices(m_LastRenderMode) ? m_LastChunkIndices * 2 : 0;
    // With the buffers bound, GL reads array and index pointers as offsets into them.
    const bool fromBuffers = vertexBytes >= kDynamicChunkBufferObjectBytes && UploadChunkToBuffers(vertexBytes, indexBytes);
    // A buffer left bound would make GL take the client addresses below as offsets into it.
    if (!fromBuffers)
        UnbindVertexBuffersGL();
    const uint16_t* const indices =
        fromBuffers ? reinterpret_cast<const uint16_t*>(uintptr_t(m_IndexBufferOffset)) : m_IndexArray;
    ClearActiveChannelsGL();
    for (int target = kVertexCompVertex; target < kVertexCompCount; ++target)
    {
        const ShaderChannel source = channels.GetSourceForTarget(VertexComponent(target));
        // A component whose source channel is not in this chunk is skipped and stays inactive
        // after the clear above.
        if (source < 0 || source >= kShaderChannelCount || !(m_LastChunkShaderChannelMask & (1u << source)))
            continue;
        // The channel's place within the chunk plus the chunk's place in the buffer: a channel at
        // 12 in a chunk appended at 8208 gives 8220. The sum is used just when drawing from the
        // buffers.
        const uintptr_t offset = uintptr_t(m_ChannelPointers[source] - m_VertexArray) + m_VertexBufferOffset;
        SetChannelDataGL(VertexComponent(target), VBO::GetDefaultChannelFormat(source),
                         VBO::GetDefaultChannelDimension(source), int(m_LastChunkStride),
                         fromBuffers ? reinterpret_cast<const void*>(offset) : m_ChannelPointers[source]);
    }
    ActivateChannelsGL();
    BeforeDrawCallGL();
    // These defaults fit indexed triangles. Modes drawn without indices replace the count with the
    // vertex count, so the statistics below receive the number of elements really submitted.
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
