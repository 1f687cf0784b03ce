/*
 * Keeps a mesh's vertex and index data in two GL buffers and draws from them. The update methods
 * upload data and remember the channel and stream layout. A draw then binds the buffers, points GL
 * at the channels the caller asks for and issues the indices in chunks. The file-level bind
 * functions share a record of the current buffer names, so repeated binds cost no GL call, and
 * code that binds, deletes or unbinds buffers has to keep that record true. Writing a vertex
 * stream in place takes a successful MapVertexStream followed by UnmapVertexStream on the same
 * stream.
 */
#include "Runtime/GfxDevice/opengl/ARBVBO.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

// Zero matches GL's initial binding. A raw glBindBufferARB call elsewhere makes these names stale,
// and a later bind of the recorded name would then be skipped; UnbindVertexBuffersGL brings both
// sides back to 0.
static uint32_t s_VBOCurrentVB = 0;
static uint32_t s_VBOCurrentIB = 0;

// Drivers without the APPLE flush extension (Mesa) map just the stream's bytes
// and flush them explicitly.
static bool UseMapBufferRange()
{
    // Mapping and unmapping both ask this, so the answer must not change in between: an explicit
    // flush is legal only on a range that was mapped with the explicit flush bit.
    return !gGraphicsCaps.hasAppleFlushBufferRange && gGraphicsCaps.hasARBMapBufferRange &&
           TOVIXGL_glMapBufferRange != nullptr && TOVIXGL_glFlushMappedBufferRange != nullptr;
}

void AddDrawStatsGL(GfxPrimitiveType topology, uint32_t count, uint32_t vertices)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->GetFrameStats().AddDrawCall(topology, int(count), int(vertices));
}

void BeforeDrawCallGL()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->BeforeDrawCall(false);
}

static void AddVertexUploadStatsGL(uint32_t bytes)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->GetFrameStats().AddVertexBufferUpload(int(bytes));
}

static void AddIndexUploadStatsGL(uint32_t bytes)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->GetFrameStats().AddIndexBufferUpload(int(bytes));
}

// Indexed directly by GfxPrimitiveType, so the order must follow that enum. DrawInternal checks
// the range before it looks up an entry.
static const GLenum kTopologyGL[kPrimitiveTypeCount] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS,
                                                        GL_LINES,     GL_LINE_STRIP,     GL_POINTS};

void BindARBVertexBuffer(uint32_t name)
{
    if (name == s_VBOCurrentVB)
        return;
    TOVIXGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    s_VBOCurrentVB = name;
}

void BindARBIndexBuffer(uint32_t name)
{
    if (name == s_VBOCurrentIB)
        return;
    TOVIXGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
    s_VBOCurrentIB = name;
}

void UnbindVertexBuffersGL()
{
    if (TOVIXGL_glBindBufferARB == nullptr)
        return;
    TOVIXGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    TOVIXGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    s_VBOCurrentVB = 0;
    s_VBOCurrentIB = 0;
}

ARBVBO::ARBVBO()
{
    memset(m_Channels, 0, sizeof(m_Channels));
}

// GL unbinds a deleted buffer from the current context and may hand its name out again. If the
// record kept the old name, binding a new buffer that got the same name would be skipped, and GL
// would work on buffer 0.
ARBVBO::~ARBVBO()
{
    if (m_VertexBuffer != 0)
    {
        if (s_VBOCurrentVB == m_VertexBuffer)
            s_VBOCurrentVB = 0;
        TOVIXGL_glDeleteBuffersARB(1, &m_VertexBuffer);
    }
    if (m_IndexBuffer != 0)
    {
        if (s_VBOCurrentIB == m_IndexBuffer)
            s_VBOCurrentIB = 0;
        TOVIXGL_glDeleteBuffersARB(1, &m_IndexBuffer);
    }
}

// Replaces the whole vertex buffer, all streams at once. The copied layout is what MapVertexStream
// and DrawInternal use later, so it must describe exactly the bytes uploaded here.
void ARBVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
    // The mode of stream 0 decides for the whole buffer. A first upload is static unless the mode
    // is dynamic; a repeated one counts as a sign of more to come and is dynamic unless the mode
    // is write-persist. This has to run before a name is generated, since a zero name is what
    // marks the first upload.
    GLenum usage;
    if (m_VertexBuffer == 0)
        usage = m_StreamModes[0] == kStreamModeDynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB;
    else
        usage = m_StreamModes[0] == kStreamModeWritePersist ? GL_STATIC_DRAW_ARB : GL_DYNAMIC_DRAW_ARB;
    if (m_VertexBuffer == 0)
        TOVIXGL_glGenBuffersARB(1, &m_VertexBuffer);
    BindARBVertexBuffer(m_VertexBuffer);
    TOVIXGL_glBufferDataARB(GL_ARRAY_BUFFER_ARB, buffer.bufferSize, buffer.buffer, usage);
    AddVertexUploadStatsGL(buffer.bufferSize);
    m_VertexBufferSize = buffer.bufferSize;
    m_VertexCount = buffer.vertexCount;
}

void ARBVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Indices are 16 bits wide, so 300 indices take 600 bytes.
    const uint32_t size = buffer.count * 2;
    if (buffer.indices == nullptr)
    {
        m_IndexBufferSize = 0;
        return;
    }
    if (size == 0)
        return;
    // Static for the first upload, dynamic once the buffer already exists and is being filled
    // again.
    GLenum usage = GL_DYNAMIC_DRAW_ARB;
    if (m_IndexBuffer == 0)
    {
        TOVIXGL_glGenBuffersARB(1, &m_IndexBuffer);
        usage = GL_STATIC_DRAW_ARB;
    }
    BindARBIndexBuffer(m_IndexBuffer);
    // Null data allocates fresh storage without copying. The driver can then give out new memory
    // for the map below instead of waiting for draws that still use the old indices.
    TOVIXGL_glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, size, nullptr, usage);
    AddIndexUploadStatsGL(size);
    m_IndexBufferSize = size;
    void* mapped = TOVIXGL_glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
    if (mapped == nullptr)
    {
        // The buffer now holds undefined indices: never draw from it.
        ErrorString("OpenGL: could not map the index buffer; its indices were not uploaded");
        // DrawVBO skips drawing while this is set; the next successful copy clears it.
        m_IndicesInvalid = true;
        return;
    }
    memcpy(mapped, buffer.indices, size);
    TOVIXGL_glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
    m_IndicesInvalid = false;
}

bool ARBVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    m_IsStreamMapped[stream] = true;
    BindARBVertexBuffer(m_VertexBuffer);
    bool othersHaveChannels = false;
    // Passing null to glBufferDataARB discards the contents of every stream, not just the one
    // being mapped. It is therefore done only when no other stream holds channels whose data would
    // be lost.
    for (unsigned i = 0; i < kMaxVertexStreams; ++i)
        if (i != stream && m_Streams[i].channelMask != 0)
            othersHaveChannels = true;
    if (m_StreamModes[stream] != kStreamModeDynamic && !othersHaveChannels)
        TOVIXGL_glBufferDataARB(GL_ARRAY_BUFFER_ARB, m_VertexBufferSize, nullptr, GL_DYNAMIC_DRAW_ARB);
    // Must be set before the map: it stops the unmap from flushing the whole buffer, so that only
    // the range named in UnmapVertexStream is flushed.
    if (gGraphicsCaps.hasAppleFlushBufferRange && TOVIXGL_glBufferParameteriAPPLE != nullptr)
        TOVIXGL_glBufferParameteriAPPLE(GL_ARRAY_BUFFER_ARB, GL_BUFFER_FLUSHING_UNMAP_APPLE, GL_FALSE);
    const uint32_t offset = m_Streams[stream].offset;
    uint8_t* streamBytes = nullptr;
    if (UseMapBufferRange())
    {
        // The returned pointer already stands at the stream's first byte, so no offset is added
        // here, unlike in the whole-buffer map below.
        void* mapped = TOVIXGL_glMapBufferRange(GL_ARRAY_BUFFER_ARB, offset, m_Streams[stream].stride * m_VertexCount,
                                                GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT);
        streamBytes = static_cast<uint8_t*>(mapped);
    }
    else
    {
        void* mapped = TOVIXGL_glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
        // The offset is added only to a real pointer; null plus an offset would pass the failure
        // test that follows.
        if (mapped != nullptr)
            streamBytes = static_cast<uint8_t*>(mapped) + offset;
    }
    if (streamBytes == nullptr)
    {
        m_IsStreamMapped[stream] = false;
        return false;
    }
    outData.buffer = streamBytes;
    outData.channelMask = m_Streams[stream].channelMask;
    outData.stride = m_Streams[stream].stride;
    outData.vertexCount = m_VertexCount;
    // The full stream is counted at map time, however much of it the caller goes on to write.
    AddVertexUploadStatsGL(m_Streams[stream].stride * m_VertexCount);
    return true;
}

void ARBVBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_IsStreamMapped[stream] = false;
    // Flush and unmap act on whichever buffer is bound, and another one may have been bound since
    // the map.
    BindARBVertexBuffer(m_VertexBuffer);
    // This flush takes an offset from the start of the buffer, because on this path the whole
    // buffer was mapped.
    if (gGraphicsCaps.hasAppleFlushBufferRange && TOVIXGL_glFlushMappedBufferRangeAPPLE != nullptr)
        TOVIXGL_glFlushMappedBufferRangeAPPLE(GL_ARRAY_BUFFER_ARB, m_Streams[stream].offset,
                                              m_Streams[stream].stride * m_VertexCount);
    else if (UseMapBufferRange())
        // Relative to the mapped range, which starts at the stream.
        TOVIXGL_glFlushMappedBufferRange(GL_ARRAY_BUFFER_ARB, 0, m_Streams[stream].stride * m_VertexCount);
    TOVIXGL_glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
}

void ARBVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                     GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount)
{
    (void)firstVertex;
    if (m_IndexBuffer == 0 || m_IndicesInvalid)
        return;
    BindARBIndexBuffer(m_IndexBuffer);
    // With an element buffer bound, GL reads the pointer argument as a byte offset into it. A
    // firstIndexByte of 6 starts at the fourth index.
    DrawInternal(channels, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)), indexCount, topology,
                 vertexCount);
}

void ARBVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                               GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                               uint32_t drawVertexCount)
{
    (void)vertexRangeBegin;
    (void)vertexRangeEnd;
    // Client-memory indices need element binding 0; otherwise GL would take the pointer for an
    // offset into the bound buffer.
    if (s_VBOCurrentIB != 0)
        BindARBIndexBuffer(0);
    DrawInternal(channels, indices, indexCount, topology, drawVertexCount);
}

void ARBVBO::DrawInternal(const ChannelAssigns& channels, const void* indices, uint32_t indexCount,
                          GfxPrimitiveType topology, uint32_t vertexCount)
{
    // Must come before the channels are set, since GL ties each vertex array to the array buffer
    // bound at the moment its pointer is given.
    BindARBVertexBuffer(m_VertexBuffer);
    ClearActiveChannelsGL();
    for (int target = kVertexCompVertex; target < kVertexCompCount; ++target)
    {
        const ShaderChannel source = channels.GetSourceForTarget(VertexComponent(target));
        // A target whose source is out of range or absent from this mesh is left out of the active
        // channels.
        if (source < 0 || source >= kShaderChannelCount || !m_Channels[source].IsValid())
            continue;
        const ChannelInfo& info = m_Channels[source];
        const StreamInfo& stream = m_Streams[info.stream];
        SetChannelDataGL(VertexComponent(target), info.format, info.dimension, stream.stride,
                         reinterpret_cast<const void*>(uintptr_t(stream.offset + info.offset)));
    }
    ActivateChannelsGL();
    // Checked after the channels are activated, so even an empty draw leaves this mesh's vertex
    // arrays set.
    if (indexCount == 0 || topology < 0 || topology >= kPrimitiveTypeCount)
        return;
    BeforeDrawCallGL();
    const uint16_t* base = static_cast<const uint16_t*>(indices);
    // A triangle strip of 70000 indices is drawn as (0, 63000) and (62998, 7002): two indices are
    // repeated so that no triangle is lost, and the even start keeps the winding. Lists need no
    // overlap because 63000 divides by 2, 3 and 4. The offset is added to a uint16_t pointer, so
    // it counts indices, not bytes.
    ForEachIndexChunkGL(indexCount, topology, [&](uint32_t first, uint32_t count) {
        glDrawElements(kTopologyGL[topology], GLsizei(count), GL_UNSIGNED_SHORT, base + first);
    });
    // One logical draw however many chunks it took.
    AddDrawStatsGL(topology, indexCount, vertexCount);
}
