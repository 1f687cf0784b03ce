/*
 * Copies vertex data, works out where each channel lives, expands quads into triangle indices and
 * matches channel names. A channel is found through its stream: the channel names the stream,
 * whose offset is added to the channel's own.
 */
#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cstring>

int GetVertexSize(uint32_t channelMask)
{
    int size = 0;
    // Channels 0 and 3 (mask 9) give 12 + 8 = 20 bytes.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            size += kChannelVertexSize[channel];
    return size;
}

void CopyVertexBuffer(const VertexBufferData& data, void* destination)
{
    if (data.buffer != nullptr)
        std::memcpy(destination, data.buffer, data.bufferSize);
}

void CopyVertexStream(const VertexBufferData& data, void* destination, int stream)
{
    if (data.buffer == nullptr)
        return;
    const StreamInfo& info = data.streams[stream];
    // Takes the stream as one contiguous run of stride bytes per vertex. The product is formed in
    // size_t, and the destination must have room for all of it.
    std::memcpy(destination, data.buffer + info.offset, size_t(info.stride) * data.vertexCount);
}

void GetVertexStreamOffsets(const VertexBufferData& data, uintptr_t outOffsets[kShaderChannelCount], uintptr_t baseOffset, unsigned)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        // Base 1000, stream offset 240 and channel offset 12 give 1252. With base 0 a present
        // channel can also yield 0, so ask IsValid whether it exists.
        outOffsets[channel] = info.IsValid() ? baseOffset + data.streams[info.stream].offset + info.offset : 0;
    }
}

void GetVertexStreamPointers(const VertexBufferData& data, void* outPointers[kShaderChannelCount], void* basePointer, unsigned)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        outPointers[channel] = info.IsValid()
            ? static_cast<uint8_t*>(basePointer) + data.streams[info.stream].offset + info.offset
            : nullptr;
    }
}

void FillIndexBufferForQuads(uint16_t* destination, int destinationBytes, const uint16_t* quads, int quadCount)
{
    const int kBytesPerQuad = 6 * sizeof(uint16_t);
    // Rounds down to whole quads: 40 bytes take 3. A negative quadCount writes nothing.
    int count = destinationBytes / kBytesPerQuad;
    if (quadCount < count)
        count = quadCount;
    for (int q = 0; q < count; ++q)
    {
        // Quad 4 5 6 7 becomes 4 5 6 and 4 6 7, which keeps the winding.
        const uint16_t* quad = quads + q * 4;
        uint16_t* out = destination + q * 6;
        out[0] = quad[0];
        out[1] = quad[1];
        out[2] = quad[2];
        out[3] = quad[0];
        out[4] = quad[2];
        out[5] = quad[3];
    }
}

// The order must follow ShaderChannel, because the index found is cast to it.
const char* const kShaderChannelName[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};

ShaderChannel GetShaderChannelFromName(std::string_view name)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        const char* channel = kShaderChannelName[i];
        size_t at = 0;
        for (; at < name.size() && channel[at] != 0; ++at)
        {
            const char c = name[at];
            // Only the given name is upper-cased, so the table must stay in capitals.
            if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != channel[at])
                break;
        }
        // Both must end together, so "TEXCOORD1" does not stop at "TEXCOORD" and an empty name
        // matches nothing.
        if (at == name.size() && channel[at] == 0)
            return ShaderChannel(i);
    }
    return kShaderChannelNone;
}
