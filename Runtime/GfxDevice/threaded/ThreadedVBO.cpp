/*
 * Puts client-side vertex buffers and a dynamic vertex buffer in front of the real device's. While
 * the client serializes, updates and draws become a command code followed by its items and any raw
 * data; otherwise they go directly to the real object. The real VBO is reached through a record,
 * whose pointer travels in the commands. ThreadedDynamicVBO has to be used in the order GetChunk,
 * ReleaseChunk, DrawChunk: the caller fills staging memory, which is handed on at release and
 * drawn afterwards.
 */
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxResourceCommandItems.h"

namespace
{
enum
{
    kStreamingChunk = 4096
};

template<class T>
void WriteItem(GfxDeviceClient& client, const T& item)
{
    WriteGfxItem(*client.GetCommandQueue(), item);
}

void WriteCode(GfxDeviceClient& client, int code)
{
    WriteItem(client, GfxCmdInt{code});
}
}

ThreadedVBO::ThreadedVBO(GfxDeviceClient& client)
    : m_Client(client),
      m_Record(TOVIX_NEW(ClientVBORecord, kMemGfxThread)),
      m_VertexDataSize(0),
      m_IndexDataSize(0),
      m_MappedFromRenderThread(false),
      m_VertexBufferLost(false),
      m_IndexBufferLost(false)
{
    if (client.IsThreaded())
    {
        // Creation and deletion go to the render thread even while the main
        // thread holds the device: the VBO must live where it is drawn.
        ThreadedStreamBuffer& main = client.GetMainCommandQueue();
        WriteGfxItem(main, GfxCmdInt{kGfxCmd_CreateVBO});
        // The address of the vbo field is sent, not its value, since there is no real VBO yet.
        // Code on the client side cannot count on the field being filled right after construction.
        WriteGfxItem(main, GfxCmdRef{&m_Record->vbo});
        main.WriteSubmitData();
    }
    else
        m_Record->vbo = client.GetRealDevice()->CreateVBO();
}

// With a render thread the record is not freed here, because commands already in the queue may
// still point at it; its pointer is handed over with the delete command.
ThreadedVBO::~ThreadedVBO()
{
    if (m_Client.IsThreaded())
    {
        ThreadedStreamBuffer& main = m_Client.GetMainCommandQueue();
        WriteGfxItem(main, GfxCmdInt{kGfxCmd_DeleteVBO});
        WriteGfxItem(main, GfxCmdRef{m_Record});
        main.WriteSubmitData();
        return;
    }
    if (m_Record->vbo != nullptr)
        m_Client.GetRealDevice()->DeleteVBO(m_Record->vbo);
    TOVIX_DELETE(m_Record, kMemGfxThread);
}

// The bytes follow the description only when there is a source pointer. The size and the lost flag
// are updated on both paths, so filling the buffer anew ends the lost state set by ResetDynamicVB.
void ThreadedVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    if (m_Client.IsSerializing())
    {
        WriteCode(m_Client, kGfxCmd_VBOUpdateVertexData);
        WriteItem(m_Client, GfxCmdRef{m_Record});
        WriteItem(m_Client, buffer);
        if (buffer.buffer != nullptr)
            m_Client.WriteBufferData(buffer.buffer, int(buffer.bufferSize));
        if (m_MappedFromRenderThread)
            UnbufferVertexData();
        else
            BufferAccessibleVertexData(buffer);
    }
    else
        m_Record->vbo->UpdateVertexData(buffer);
    m_VertexDataSize = int(buffer.bufferSize);
    m_VertexBufferLost = false;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    if (m_Client.IsSerializing())
    {
        // Without indices no bytes follow, so the count says none: the
        // render thread reads as many bytes as the count asks for.
        const int32_t count = buffer.indices != nullptr ? int32_t(buffer.count) : 0;
        WriteCode(m_Client, kGfxCmd_VBOUpdateIndexData);
        WriteItem(m_Client, GfxCmdRef{m_Record});
        WriteItem(m_Client, GfxCmdInt{count});
        WriteItem(m_Client, GfxCmdUInt{0});
        // Indices are 16 bits wide, so 300 of them are 600 bytes.
        if (count > 0)
            m_Client.WriteBufferData(buffer.indices, count * 2);
    }
    else
        m_Record->vbo->UpdateIndexData(buffer);
    m_IndexDataSize = int(buffer.count) * 2;
    m_IndexBufferLost = false;
}

void ThreadedVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                          uint32_t firstVertex, uint32_t vertexCount)
{
    // This has to come before the draw's command code, so that anything it writes cannot land
    // between the code and its item.
    m_Client.BeforeDrawCall(false);
    if (!m_Client.IsSerializing())
        return m_Record->vbo->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
    WriteCode(m_Client, kGfxCmd_VBODrawVBO);
    WriteItem(m_Client, GfxCmdDrawVBO{m_Record, channels, firstIndexByte, indexCount, int32_t(topology), firstVertex, vertexCount});
    m_Client.SubmitCommands();
}

void ThreadedVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                    uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount)
{
    m_Client.BeforeDrawCall(false);
    if (!m_Client.IsSerializing())
        return m_Record->vbo->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd, drawVertexCount);
    if (indices == nullptr)
        indexCount = 0;
    WriteCode(m_Client, kGfxCmd_VBODrawCustomIndexed);
    WriteItem(m_Client, GfxCmdDrawCustomIndexed{m_Record, channels, indexCount, int32_t(topology), vertexRangeBegin, vertexRangeEnd, drawVertexCount});
    m_Client.GetCommandQueue()->WriteStreamingData(indices, size_t(indexCount) * 2, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
    m_Client.SubmitCommands();
}

void ThreadedVBO::Recreate()
{
    if (!m_Client.IsSerializing())
        return m_Record->vbo->Recreate();
    WriteCode(m_Client, kGfxCmd_VBORecreate);
    WriteItem(m_Client, GfxCmdRef{m_Record});
}

// While serializing, the caller gets the memory of the buffered copy, and nothing is sent until
// UnmapVertexStream. Mapping and unmapping have to happen in the same mode, since the unmap goes
// to whichever side is current at that time.
bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    if (m_Client.IsSerializing())
    {
        BufferedVBO::MapVertexStream(outData, stream);
        return m_IsStreamMapped[stream];
    }
    m_IsStreamMapped[stream] = m_Record->vbo->MapVertexStream(outData, stream);
    return m_IsStreamMapped[stream];
}

void ThreadedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    if (!m_Client.IsSerializing())
        m_Record->vbo->UnmapVertexStream(stream);
    else
    {
        BufferedVBO::UnmapVertexStream(stream);
        // The whole stream is uploaded, whatever part was written: a stride of 32 and 100 vertices
        // make 3200 bytes. Without buffered vertex data the size is 0, and the command still goes
        // out with no bytes behind it.
        const uint8_t* data = GetVertexData() != nullptr ? GetStreamBuffer(stream) : nullptr;
        const uint32_t size = data != nullptr ? uint32_t(GetBufferedStream(stream).stride) * GetBufferedVertexCount() : 0;
        WriteCode(m_Client, kGfxCmd_VBOUploadVertexStream);
        WriteItem(m_Client, GfxCmdVertexStream{m_Record, stream, size});
        m_Client.GetCommandQueue()->WriteStreamingData(data, size, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
        m_Client.SubmitCommands();
    }
    m_IsStreamMapped[stream] = false;
}

// With a render thread the real VBO is not asked; the answer is the client's own flag, which
// ResetDynamicVB sets and UpdateVertexData clears.
bool ThreadedVBO::IsVertexBufferLost() const
{
    if (!m_Client.IsThreaded() && m_Record->vbo != nullptr)
        return m_Record->vbo->IsVertexBufferLost();
    return m_VertexBufferLost;
}

bool ThreadedVBO::IsIndexBufferLost() const
{
    if (!m_Client.IsThreaded() && m_Record->vbo != nullptr)
        return m_Record->vbo->IsIndexBufferLost();
    return m_IndexBufferLost;
}

// Setting the mode a stream already has sends nothing. The base class is told as well, so the
// client can answer GetVertexStreamMode here and in ResetDynamicVB without the render thread.
void ThreadedVBO::SetVertexStreamMode(unsigned stream, StreamMode mode)
{
    if (stream >= kMaxVertexStreams || GetVertexStreamMode(stream) == mode)
        return;
    VBO::SetVertexStreamMode(stream, mode);
    if (!m_Client.IsSerializing())
        return m_Record->vbo->SetVertexStreamMode(stream, mode);
    WriteCode(m_Client, kGfxCmd_VBOSetVertexStreamMode);
    WriteItem(m_Client, GfxCmdVertexStreamMode{m_Record, stream, int32_t(mode)});
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (AreIndicesDynamic() == dynamic)
        return;
    VBO::SetIndicesDynamic(dynamic);
    if (!m_Client.IsSerializing())
        return m_Record->vbo->SetIndicesDynamic(dynamic);
    WriteCode(m_Client, kGfxCmd_VBOSetIndicesDynamic);
    WriteItem(m_Client, GfxCmdVBOFlag{m_Record, dynamic ? 1 : 0});
}

void ThreadedVBO::UseAsStreamOutput()
{
    if (!m_Client.IsSerializing())
        return m_Record->vbo->UseAsStreamOutput();
    WriteCode(m_Client, kGfxCmd_VBOUseAsStreamOutput);
    WriteItem(m_Client, GfxCmdRef{m_Record});
}

// One dynamic stream is enough to mark the vertex data lost. The index flag is left alone and no
// command is sent.
void ThreadedVBO::ResetDynamicVB()
{
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        if (GetVertexStreamMode(s) == kStreamModeDynamic)
            m_VertexBufferLost = true;
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client), m_MaxVertices(0), m_MaxIndices(0), m_ChunkReady(false)
{
}

// Hands out staging memory in both modes. The stride is the sum of the default sizes of the
// channels in the mask: if two channels take 12 and 8 bytes, it is 20, and 100 vertices need 2000
// bytes. The pointers hold only until the next GetChunk, whose resize can move the memory.
bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVB, void** outIB)
{
    m_IsChunkLocked = true;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastRenderMode = mode;
    uint32_t stride = 0;
    for (int k = 0; k < kShaderChannelCount; ++k)
        if (channelMask & (1u << k))
            stride += uint32_t(VBO::GetDefaultChannelByteSize(k));
    m_LastChunkStride = stride;
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    m_VertexStaging.resize(size_t(stride) * maxVertices);
    m_IndexStaging.resize(maxIndices);
    if (outVB != nullptr)
        *outVB = m_VertexStaging.data();
    if (outIB != nullptr)
        *outIB = m_IndexStaging.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_IsChunkLocked = false;
    // More than was asked for would read past the staging memory.
    actualVertices = actualVertices < m_MaxVertices ? actualVertices : m_MaxVertices;
    actualIndices = actualIndices < m_MaxIndices ? actualIndices : m_MaxIndices;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // A chunk is drawable when it has vertices and, if indices were asked for, at least one index.
    // Releasing 80 vertices and 0 indices is fine after a request for no indices, but after a
    // request for 150 the chunk is not ready and DrawChunk does nothing.
    m_ChunkReady = actualVertices != 0 && (actualIndices != 0 || m_MaxIndices == 0);
    if (!m_ChunkReady)
        return;
    if (!m_Client.IsSerializing())
    {
        // Straight into the real dynamic VBO.
        DynamicVBO& real = m_Client.GetRealDevice()->GetDynamicVBO();
        void* vb = nullptr;
        void* ib = nullptr;
        // The real buffer is asked for the final counts, not the larger ones given to GetChunk. If
        // it refuses, the chunk is marked not ready, so DrawChunk skips it.
        if (!real.GetChunk(m_LastChunkShaderChannelMask, actualVertices, actualIndices, m_LastRenderMode, &vb, actualIndices ? &ib : nullptr))
        {
            m_ChunkReady = false;
            return;
        }
        std::memcpy(vb, m_VertexStaging.data(), size_t(m_LastChunkStride) * actualVertices);
        if (actualIndices != 0)
            std::memcpy(ib, m_IndexStaging.data(), size_t(actualIndices) * 2);
        real.ReleaseChunk(actualVertices, actualIndices);
        return;
    }
    ThreadedStreamBuffer& stream = *m_Client.GetCommandQueue();
    WriteGfxItem(stream, GfxCmdInt{kGfxCmd_DynamicVBOReleaseChunk});
    // The stride and counts in the item give the length of the data behind it: a stride of 20 and
    // 80 vertices make 1600 bytes. Index bytes follow only when the index count is not 0.
    WriteGfxItem(stream, GfxCmdDynamicChunk{m_LastChunkShaderChannelMask, m_LastChunkStride, actualVertices, actualIndices, int32_t(m_LastRenderMode)});
    stream.WriteStreamingData(m_VertexStaging.data(), size_t(m_LastChunkStride) * actualVertices, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
    if (actualIndices != 0)
        stream.WriteStreamingData(m_IndexStaging.data(), size_t(actualIndices) * 2, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
    stream.WriteSubmitData();
}

// The ready flag is not cleared here, so a released chunk can be drawn more than once until the
// next ReleaseChunk.
void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (!m_ChunkReady)
        return;
    m_Client.BeforeDrawCall(false);
    if (!m_Client.IsSerializing())
        return m_Client.GetRealDevice()->GetDynamicVBO().DrawChunk(channels);
    WriteGfxItem(*m_Client.GetCommandQueue(), GfxCmdInt{kGfxCmd_DynamicVBODrawChunk});
    WriteGfxItem(*m_Client.GetCommandQueue(), GfxCmdChannels{channels});
    m_Client.SubmitCommands();
}
