#pragma once
// Building blocks of static and dynamic batching, shared by the device's
// batching operations and the sprite renderers: index appending and rebasing,
// and the transform of mesh and sprite vertices into the default interleaved
// layout of the streaming buffer.
//
// Strips are joined with degenerate triangles: before every strip but the
// first, a copy of the previous index and of the strip's first index; after a
// strip of odd length, its last index once more, so that every strip starts on
// an even position and keeps its winding.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TransformVertex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class Matrix4x4f;
struct ColorRGBA32;
struct SpriteVertex;

// Whether the device's BeginDynamicBatching can take a batch of that topology
// and size at all (the streaming buffer has no mode for line strips): the
// client device answers so without waiting for the render thread.
bool IsDynamicBatchTopologyAndSizeSupported(GfxPrimitiveType topology, size_t maxVertices, size_t maxIndices);

// Indices a strip or list of sourceCount indices adds to a batch already
// holding existingCount indices (degenerate and repeated ones included).
uint32_t GetBatchedIndexCount(uint32_t existingCount, uint32_t sourceCount, bool strip);

// Appends src to dst[count...] and advances count. dst must have room for
// GetBatchedIndexCount(count, sourceCount, strip) more indices.
void AppendMeshIndices(uint16_t* dst, uint32_t& count, const uint16_t* src, uint32_t sourceCount, bool strip);

// Copies indexCount indices from src + sourceByteOffset, each moved from the
// mesh's first vertex to the batch's base vertex (16-bit wrap-around). dst
// points at the batch's next free index; a strip joined to earlier indices of
// the batch (joinToPrevious) reads the index before it. Returns the indices
// written.
uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t sourceByteOffset, uint32_t indexCount,
                          uint32_t firstVertex, uint32_t baseVertex, bool strip, bool joinToPrevious);

// Writes vertexCount vertices from firstVertex on, the channels of channelMask
// in the default interleaved layout. A channel of the mask that the data lacks
// is written as zeros, so the layout stays that of the mask. Returns vertexCount.
uint32_t TransformVertices(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                           uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);

// TransformVertices for a run of meshes: the channel lookup and the kernel
// choice are made once for a vertex layout and reused while the meshes keep
// it, so that a batch of small meshes pays a few compares a mesh for them.
class MeshVertexTransform
{
public:
    // The same result as TransformVertices; returns vertexCount.
    uint32_t Transform(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                       uint32_t vertexCount, uint32_t channelMask)
    {
        if (!Matches(vertices, channelMask))
            return PrepareAndTransform(dst, matrix, vertices, firstVertex, vertexCount, channelMask);
        if (!m_OneStream)
            return TransformStrided(dst, matrix, vertices, firstVertex, vertexCount);
        return RunOneStrideTransform(m_Kernel, vertices.buffer + m_StreamOffset + size_t(firstVertex) * m_Kernel.stride, dst, matrix,
                                     vertexCount);
    }

private:
    // What the choice depends on: the mask, whether there is a buffer, every
    // channel's place and the position stream's offset and stride; the
    // strided path reads the rest afresh.
    bool Matches(const VertexBufferData& vertices, uint32_t channelMask) const
    {
        const StreamInfo& stream = vertices.streams[m_Channels[kShaderChannelVertex].stream % kMaxVertexStreams];
        return channelMask == m_Mask && (vertices.buffer != nullptr) == m_HasBuffer &&
               memcmp(vertices.channels, m_Channels, sizeof(m_Channels)) == 0 && stream.offset == m_StreamOffset &&
               stream.stride == m_StreamStride;
    }
    uint32_t PrepareAndTransform(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, uint32_t channelMask);
    // Channels in several streams, or missing from the mesh.
    uint32_t TransformStrided(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                              uint32_t vertexCount) const;

    // The layout prepared for; a mask of ~0 matches no call (masks have six bits).
    ChannelInfo m_Channels[kShaderChannelCount] = {};
    uint32_t m_StreamOffset = 0;
    uint8_t m_StreamStride = 0;
    uint32_t m_Mask = ~0u;
    bool m_HasBuffer = false;
    // Every channel of the mask in the position's stream.
    bool m_OneStream = false;
    OneStrideTransform m_Kernel = {};
};

// A sprite: positions and first texture coordinates from the vertices (a null
// matrix keeps the positions), the constant colour, normal (0, 0, -1) and
// tangent (1, 0, 0, -1) where the mask has them, other channels zero. Indices
// are copied with baseVertex added.
void TransformSprite(unsigned char* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f* matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     const ColorRGBA32& color, uint32_t baseVertex);

// Frees the static batch's index buffer; the device calls it when destroyed.
void ReleaseStaticBatchBuffer();
