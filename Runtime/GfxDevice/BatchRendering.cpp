/*
 * Turns mesh and sprite data into the contents of a shared batch: vertices go through a matrix,
 * indices are shifted to where their vertices land. PrepareAndTransform examines the vertex
 * layout, chooses a one-stream kernel if the wanted channels sit in one stream, and passes on to
 * Transform; TransformStrided is the general route with one source per channel. Strips are joined
 * by repeated indices and padded to an even length so that the next one keeps its winding.
 */
#include "Runtime/GfxDevice/BatchRendering.h"

#include "Runtime/GfxDevice/TransformVertex.h"
#include "Runtime/GraphicsTypes/SpriteVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"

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
    // Two extra indices join the strip to what is already there and one evens out an odd length: a
    // source of 5 after 4 indices needs 5 + 2 + 1 = 8. This must match what AppendMeshIndices and
    // TransformIndices write.
    return sourceCount + (existingCount > 0 ? 2 : 0) + (sourceCount & 1);
}

void AppendMeshIndices(uint16_t* dst, uint32_t& count, const uint16_t* src, uint32_t sourceCount, bool strip)
{
    if (strip && count > 0 && sourceCount > 0)
    {
        // Repeating the last old and the first new index makes zero-area triangles between the
        // strips. Appending 4, 5, 6 to 0, 1, 2, 3 gives 0 1 2 3 3 4 4 5 6 6.
        dst[count] = dst[count - 1];
        dst[count + 1] = src[0];
        count += 2;
    }
    memcpy(dst + count, src, sourceCount * sizeof(uint16_t));
    count += sourceCount;
    // Every second triangle of a strip has reversed winding, so an appended strip must start at an
    // even position. Padding odd sources keeps count even, provided that it was even before.
    if (strip && (sourceCount & 1))
    {
        dst[count] = dst[count - 1];
        ++count;
    }
}

uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t sourceByteOffset, uint32_t indexCount,
                          uint32_t firstVertex, uint32_t baseVertex, bool strip, bool joinToPrevious)
{
    if (indexCount == 0)
        return 0;
    const uint16_t* source = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(src) + sourceByteOffset);
    // The subtraction may wrap, which the 16-bit add undoes: moving from first vertex 100 to base
    // 10 gives 65446, and index 103 becomes 65549 - 65536 = 13.
    const uint16_t delta = uint16_t(baseVertex - firstVertex);
    uint16_t* out = dst;
    if (strip && joinToPrevious)
    {
        // Reads the index just before dst, so joinToPrevious requires that dst follows indices
        // already written to the same array. That one is already rebased; source[0] is not.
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

uint32_t MeshVertexTransform::PrepareAndTransform(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                                  uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    memcpy(m_Channels, vertices.channels, sizeof(m_Channels));
    const StreamInfo& keyStream = vertices.streams[m_Channels[kShaderChannelVertex].stream % kMaxVertexStreams];
    m_StreamOffset = keyStream.offset;
    m_StreamStride = keyStream.stride;
    m_HasBuffer = vertices.buffer != nullptr;
    m_Mask = channelMask;
    m_OneStream = false;
    const uint32_t mask = channelMask & ((1u << kShaderChannelCount) - 1);
    const ChannelInfo& position = vertices.channels[kShaderChannelVertex];
    if (m_HasBuffer && (mask & (1u << kShaderChannelVertex)) && position.IsValid() && position.stream < kMaxVertexStreams &&
        keyStream.stride != 0)
    {
        uint32_t offsets[kShaderChannelCount] = {};
        m_OneStream = true;
        // Each round takes the lowest set bit and then clears it, so binary 1011 visits channels
        // 0, 1 and 3. The first channel that is missing or in another stream ends the loop and
        // rules out the one-stream kernel.
        for (uint32_t bits = mask; bits != 0 && m_OneStream; bits &= bits - 1)
        {
            const int c = __builtin_ctz(bits);
            m_OneStream = vertices.channels[c].IsValid() && vertices.channels[c].stream == position.stream;
            offsets[c] = vertices.channels[c].offset;
        }
        // m_Kernel is chosen just in this case; with m_OneStream false it may still belong to an
        // earlier layout.
        if (m_OneStream)
            m_Kernel = PrepareOneStrideTransform(mask, offsets, keyStream.stride, CpuHasAVX());
    }
    return Transform(dst, matrix, vertices, firstVertex, vertexCount, channelMask);
}

uint32_t MeshVertexTransform::TransformStrided(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                               uint32_t firstVertex, uint32_t vertexCount) const
{
    // Channels outside m_Mask keep a null source. The mask is the one stored by
    // PrepareAndTransform, not an argument, so it has to be set first.
    StridedVertexSource sources[kShaderChannelCount] = {};
    for (uint32_t bits = m_Mask & ((1u << kShaderChannelCount) - 1); bits != 0; bits &= bits - 1)
    {
        const int c = __builtin_ctz(bits);
        const ChannelInfo& info = vertices.channels[c];
        if (!info.IsValid() || vertices.buffer == nullptr)
        {
            sources[c] = {kZeroVertexChannel, 0};
            continue;
        }
        const StreamInfo& stream = vertices.streams[info.stream];
        // With stream offset 64, channel offset 12, stride 32 and first vertex 10 this is byte 64
        // + 12 + 320 = 396. The cast makes the product a size_t instead of a 32-bit value.
        sources[c].data = vertices.buffer + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        sources[c].stride = stream.stride;
    }
    TransformVerticesStridedREF(sources, dst, &matrix, vertexCount);
    return vertexCount;
}

uint32_t TransformVertices(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                           uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    // The object is temporary, so nothing learned about the layout carries over to the next call.
    MeshVertexTransform transform;
    return transform.Transform(dst, matrix, vertices, firstVertex, vertexCount, channelMask);
}

// Any channel mask through the strided kernel.
static void TransformSpriteChannels(unsigned char* dstVertices, uint32_t channelMask, const Matrix4x4f* matrix, const SpriteVertex* vertices,
                                    uint32_t vertexCount, const ColorRGBA32& color);

void TransformSprite(unsigned char* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f* matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     const ColorRGBA32& color, uint32_t baseVertex)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices);
    const uint32_t kPositionColorUV = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // The short route fits exactly these three channels; one more or one fewer, or a null pointer,
    // leads to the general one.
    if (vertices != nullptr && matrix != nullptr && channelMask == kPositionColorUV)
    {
        // The sprite's own layout: a few vertices each, no set-up per channel.
        uint8_t rgba[4];
        memcpy(rgba, &color, 4);
        TransformPositionColorUV(base + offsetof(SpriteVertex, pos), uint32_t(offsetof(SpriteVertex, uv) - offsetof(SpriteVertex, pos)),
                                 sizeof(SpriteVertex), rgba, dstVertices, *matrix, vertexCount);
    }
    else
        TransformSpriteChannels(dstVertices, channelMask, matrix, vertices, vertexCount, color);
    if (baseVertex == 0)
        memcpy(dstIndices, indices, indexCount * sizeof(uint16_t));
    else
        RebaseIndices(dstIndices, indices, indexCount, uint16_t(baseVertex));
}

static void TransformSpriteChannels(unsigned char* dstVertices, uint32_t channelMask, const Matrix4x4f* matrix, const SpriteVertex* vertices,
                                    uint32_t vertexCount, const ColorRGBA32& color)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices);
    StridedVertexSource sources[kShaderChannelCount];
    // Wanted channels begin as zeros and unwanted ones as null; the lines below replace those for
    // which a sprite has a value, so they must come later.
    for (int c = 0; c < kShaderChannelCount; ++c)
        sources[c] = (channelMask & (1u << c)) ? StridedVertexSource{kZeroVertexChannel, 0} : StridedVertexSource{nullptr, 0};
    if (vertices && (channelMask & (1u << kShaderChannelVertex)))
        sources[kShaderChannelVertex] = {base + offsetof(SpriteVertex, pos), sizeof(SpriteVertex)};
    if (vertices && (channelMask & (1u << kShaderChannelTexCoord0)))
        sources[kShaderChannelTexCoord0] = {base + offsetof(SpriteVertex, uv), sizeof(SpriteVertex)};
    if (channelMask & (1u << kShaderChannelNormal))
        sources[kShaderChannelNormal] = {reinterpret_cast<const uint8_t*>(kSpriteNormal), 0};
    // Stride 0 gives each vertex the same colour, read through the caller's reference during the
    // call.
    if (channelMask & (1u << kShaderChannelColor))
        sources[kShaderChannelColor] = {reinterpret_cast<const uint8_t*>(&color), 0};
    if (channelMask & (1u << kShaderChannelTangent))
        sources[kShaderChannelTangent] = {reinterpret_cast<const uint8_t*>(kSpriteTangent), 0};
    if (vertices)
        TransformVerticesStridedREF(sources, dstVertices, matrix, vertexCount);
}
