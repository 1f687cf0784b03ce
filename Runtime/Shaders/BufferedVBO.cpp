/*
 * Packs selected vertex streams one after another into a single heap block and hands out pointers
 * into it. BufferVertexData does the work in order: record the channel layout, give each selected
 * stream an offset, size the block, then copy. Mapping and the channel getters read the layout
 * that call left behind. Their pointers hold only until the block is freed, which happens on
 * buffering at another size, on UnbufferVertexData and on destruction.
 */
#include "Runtime/Shaders/BufferedVBO.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
const uint32_t kStreamAlignment = 16;
const uint32_t kCopySlack = 16;
const int kCopyAlignment = 32;

// Works only for a power-of-two alignment, since the mask clears the low bits. With 16, 60 becomes
// 75 and then 64, while 64 stays 64.
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
}

BufferedVBO::BufferedVBO()
    : m_VertexData(nullptr), m_VertexDataSize(0), m_VertexCount(0), m_AllocatedSize(0)
{
    std::memset(m_BufferedChannels, 0, sizeof(m_BufferedChannels));
    std::memset(m_BufferedStreams, 0, sizeof(m_BufferedStreams));
}

BufferedVBO::~BufferedVBO()
{
    UnbufferVertexData();
}

bool BufferedVBO::BufferAllVertexData(const VertexBufferData& data)
{
    const bool all[kStreamModeCount] = {true, true, true};
    return BufferVertexData(data, all);
}

bool BufferedVBO::BufferAccessibleVertexData(const VertexBufferData& data)
{
    // Indexed by stream mode, so a stream in mode 0 gets a zeroed entry and takes no room in the
    // copy.
    const bool accessible[kStreamModeCount] = {false, true, true};
    return BufferVertexData(data, accessible);
}

bool BufferedVBO::BufferVertexData(const VertexBufferData& data, const bool bufferMode[kStreamModeCount])
{
    // Replaced before anything can fail, so the new channel layout stays even when the call
    // returns false.
    std::memcpy(m_BufferedChannels, data.channels, sizeof(m_BufferedChannels));
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_BufferedChannels[c];
        // Only reported: buffering goes on, and the channel getters test the stream number
        // themselves before they index m_BufferedStreams with it.
        if (channel.IsValid() && channel.stream >= kMaxVertexStreams)
        {
            char message[96];
            std::snprintf(message, sizeof(message), "Vertex channel %d names stream %d; a mesh has %d streams", c,
                          int(channel.stream), int(kMaxVertexStreams));
            ErrorString(message);
        }
    }

    // Summed in 64 bits: a wrap would size the copy below what is written into it.
    uint64_t running = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = data.streams[s];
        const uint8_t mode = m_StreamModes[s];
        // The mode is range-checked first because it indexes bufferMode. A stream without channels
        // is dropped whatever its mode.
        if (mode < kStreamModeCount && bufferMode[mode] && source.channelMask != 0)
        {
            m_BufferedStreams[s] = source;
            // Offsets are rebased to the packed copy. With strides 12 and 8 and 5 vertices, the
            // first stream takes 60 bytes, rounded to 64, so the second starts at 64. The cast may
            // truncate once the sum passes 32 bits, but the check after the loop then clears every
            // entry.
            m_BufferedStreams[s].offset = uint32_t(running);
            running += AlignUp(uint64_t(source.stride) * data.vertexCount, kStreamAlignment);
        }
        else
        {
            std::memset(&m_BufferedStreams[s], 0, sizeof(StreamInfo));
        }
    }
    // The slack is taken off the limit so that adding it below cannot wrap.
    if (running > UINT32_MAX - kCopySlack)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Vertex streams of %u vertices need %llu bytes, more than a vertex buffer holds",
                      data.vertexCount, static_cast<unsigned long long>(running));
        ErrorString(message);
        UnbufferVertexData();
        std::memset(m_BufferedStreams, 0, sizeof(m_BufferedStreams));
        m_VertexDataSize = 0;
        m_VertexCount = 0;
        return false;
    }

    const uint32_t wanted = uint32_t(running) + kCopySlack;
    // A block of the same size is reused, so refilling a mesh of unchanged layout allocates
    // nothing and keeps its address. The wanted size is at least 16, so it never equals the 0 left
    // by UnbufferVertexData, and a freed block is always replaced.
    if (wanted != m_AllocatedSize)
    {
        UnbufferVertexData();
        m_VertexData = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemVertexData, wanted, kCopyAlignment));
        m_AllocatedSize = wanted;
    }
    m_VertexDataSize = uint32_t(running);
    m_VertexCount = data.vertexCount;

    // Without source data the block is only laid out, and its contents are not initialised here; a
    // caller can fill it through MapVertexStream.
    if (data.buffer == nullptr)
        return true;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& buffered = m_BufferedStreams[s];
        if (buffered.channelMask == 0)
            continue;
        // The source range uses the stream's offset in the incoming data, not the packed one, and
        // is summed in 64 bits so that a large offset cannot wrap past the check.
        const uint64_t end = uint64_t(data.streams[s].offset) + uint64_t(buffered.stride) * data.vertexCount;
        if (end > data.bufferSize)
        {
            AssertString("Vertex stream lies outside the vertex data");
            continue;
        }
        std::memcpy(m_VertexData + buffered.offset, data.buffer + data.streams[s].offset,
                    size_t(buffered.stride) * data.vertexCount);
    }
    return true;
}

void BufferedVBO::UnbufferVertexData()
{
    // Only the block and its allocated size are reset. Stream layout, data size and vertex count
    // stay, so GetChannelOffsetsAndStrides still answers, while the null pointer makes
    // MapVertexStream refuse.
    TOVIX_FREE(kMemVertexData, m_VertexData);
    m_VertexData = nullptr;
    m_AllocatedSize = 0;
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    // On refusal outData is left untouched and the stream is not marked as mapped.
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_VertexData == nullptr)
        return false;
    const StreamInfo& info = m_BufferedStreams[stream];
    // Points straight into the copy, so writes land there at once and unmapping has nothing to
    // copy back.
    outData.buffer = m_VertexData + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream < kMaxVertexStreams)
        m_IsStreamMapped[stream] = false;
}

uint8_t* BufferedVBO::GetChannelDataAndStride(ShaderChannel channel, uint32_t& outStride) const
{
    const ChannelInfo& info = m_BufferedChannels[channel];
    if (!info.IsValid() || info.stream >= kMaxVertexStreams || m_VertexData == nullptr)
    {
        outStride = 0;
        return nullptr;
    }
    const StreamInfo& stream = m_BufferedStreams[info.stream];
    outStride = stream.stride;
    return m_VertexData + stream.offset + info.offset;
}

void BufferedVBO::GetChannelDataAndStrides(void* outData[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        outData[c] = GetChannelDataAndStride(ShaderChannel(c), outStrides[c]);
}

void BufferedVBO::GetChannelOffsetsAndStrides(uint32_t outOffsets[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_BufferedChannels[c];
        if (info.stream >= kMaxVertexStreams)
        {
            outOffsets[c] = 0;
            outStrides[c] = 0;
            continue;
        }
        const StreamInfo& stream = m_BufferedStreams[info.stream];
        // Adds the stream's place in the copy to the channel's place in the vertex: a stream at 64
        // and a channel at 12 give 76. No block is needed, as only the layout is read.
        outOffsets[c] = stream.offset + info.offset;
        outStrides[c] = stream.stride;
    }
}
