#include "Runtime/GfxDevice/BatchRendering.h"

#include "Runtime/GfxDevice/Formats/SpriteVertex.h"
#include "Runtime/GfxDevice/TransformVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/VertexBufferData.h"

#include <cstddef>
#include <cstring>

namespace
{
// Source of channels a mesh or sprite does not have: read with stride 0.
alignas(16) const uint8_t kZeroVertexChannel[16] = {};
const float kSpriteNormal[3] = {0.0f, 0.0f, -1.0f};
const float kSpriteTangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};

void RebaseIndices(uint16_t* dst, const uint16_t* src, uint32_t count, uint16_t delta)
{
    // Plain 16-bit adds; the compiler packs them into wide vector adds.
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = uint16_t(src[i] + delta);
}
} // namespace

uint32_t GetBatchedIndexCount(uint32_t existingCount, uint32_t sourceCount, bool strip)
{
    if (!strip || sourceCount == 0)
        return sourceCount;
    return sourceCount + (existingCount > 0 ? 2 : 0) + (sourceCount & 1);
}

void AppendMeshIndices(uint16_t* dst, uint32_t& count, const uint16_t* src, uint32_t sourceCount, bool strip)
{
    if (strip && count > 0 && sourceCount > 0)
    {
        dst[count] = dst[count - 1];
        dst[count + 1] = src[0];
        count += 2;
    }
    memcpy(dst + count, src, sourceCount * sizeof(uint16_t));
    count += sourceCount;
    if (strip && (sourceCount & 1))
    {
        dst[count] = dst[count - 1];
        ++count;
    }
}

uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t sourceByteOffset, uint32_t indexCount,
                          uint32_t firstVertex, uint32_t baseVertex, bool strip)
{
    if (indexCount == 0)
        return 0;
    const uint16_t* source = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(src) + sourceByteOffset);
    const uint16_t delta = uint16_t(baseVertex - firstVertex);
    uint16_t* out = dst;
    if (strip && baseVertex > 0)
    {
        out[0] = out[-1];
        out[1] = uint16_t(source[0] + delta);
        out += 2;
    }
    RebaseIndices(out, source, indexCount, delta);
    out += indexCount;
    if (strip && (indexCount & 1))
    {
        out[0] = out[-1];
        ++out;
    }
    return uint32_t(out - dst);
}

uint32_t TransformVertices(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                           uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    // The common case first: every channel of the mask in one stream of the mesh.
    channelMask &= (1u << kShaderChannelCount) - 1;
    if (vertices.buffer && (channelMask & (1u << kShaderChannelVertex)) && vertices.channels[kShaderChannelVertex].IsValid())
    {
        const uint32_t stream = vertices.channels[kShaderChannelVertex].stream;
        const StreamInfo& info = vertices.streams[stream];
        const uint8_t* base = vertices.buffer + info.offset + size_t(firstVertex) * info.stride;
        const uint8_t* channelData[kShaderChannelCount] = {};
        bool oneStream = info.stride != 0;
        for (uint32_t bits = channelMask; bits != 0 && oneStream; bits &= bits - 1)
        {
            const int c = __builtin_ctz(bits);
            const ChannelInfo& channel = vertices.channels[c];
            oneStream = channel.IsValid() && channel.stream == stream;
            channelData[c] = base + channel.offset;
        }
        if (oneStream)
        {
            TransformVerticesOneStride(channelData, info.stride, dst, matrix, vertexCount);
            return vertexCount;
        }
    }

    StridedVertexSource sources[kShaderChannelCount] = {};
    for (uint32_t bits = channelMask; bits != 0; bits &= bits - 1)
    {
        const int c = __builtin_ctz(bits);
        const ChannelInfo& info = vertices.channels[c];
        if (!info.IsValid() || vertices.buffer == nullptr)
        {
            sources[c] = {kZeroVertexChannel, 0};
            continue;
        }
        const StreamInfo& stream = vertices.streams[info.stream];
        sources[c].data = vertices.buffer + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        sources[c].stride = stream.stride;
    }
    TransformVerticesStridedREF(sources, dst, &matrix, vertexCount);
    return vertexCount;
}

void TransformSprite(unsigned char* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f* matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     const ColorRGBA32& color, uint32_t baseVertex)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices);
    StridedVertexSource sources[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
        sources[c] = (channelMask & (1u << c)) ? StridedVertexSource{kZeroVertexChannel, 0} : StridedVertexSource{nullptr, 0};
    if (vertices && (channelMask & (1u << kShaderChannelVertex)))
        sources[kShaderChannelVertex] = {base + offsetof(SpriteVertex, pos), sizeof(SpriteVertex)};
    if (vertices && (channelMask & (1u << kShaderChannelTexCoord0)))
        sources[kShaderChannelTexCoord0] = {base + offsetof(SpriteVertex, uv), sizeof(SpriteVertex)};
    if (channelMask & (1u << kShaderChannelNormal))
        sources[kShaderChannelNormal] = {reinterpret_cast<const uint8_t*>(kSpriteNormal), 0};
    if (channelMask & (1u << kShaderChannelColor))
        sources[kShaderChannelColor] = {reinterpret_cast<const uint8_t*>(&color), 0};
    if (channelMask & (1u << kShaderChannelTangent))
        sources[kShaderChannelTangent] = {reinterpret_cast<const uint8_t*>(kSpriteTangent), 0};
    if (vertices)
        TransformVerticesStridedREF(sources, dstVertices, matrix, vertexCount);

    if (baseVertex == 0)
        memcpy(dstIndices, indices, indexCount * sizeof(uint16_t));
    else
        RebaseIndices(dstIndices, indices, indexCount, uint16_t(baseVertex));
}
