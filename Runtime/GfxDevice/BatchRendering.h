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
#include <cstdint>

class Matrix4x4f;
struct ColorRGBA32;
struct SpriteVertex;
struct VertexBufferData;

// Indices a strip or list of sourceCount indices adds to a batch already
// holding existingCount indices (degenerate and repeated ones included).
uint32_t GetBatchedIndexCount(uint32_t existingCount, uint32_t sourceCount, bool strip);

// Appends src to dst[count...] and advances count. dst must have room for
// GetBatchedIndexCount(count, sourceCount, strip) more indices.
void AppendMeshIndices(uint16_t* dst, uint32_t& count, const uint16_t* src, uint32_t sourceCount, bool strip);

// Copies indexCount indices from src + sourceByteOffset, each moved from the
// mesh's first vertex to the batch's base vertex (16-bit wrap-around). dst
// points at the batch's next free index; for a strip with baseVertex > 0 the
// index before it is read. Returns the indices written.
uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t sourceByteOffset, uint32_t indexCount,
                          uint32_t firstVertex, uint32_t baseVertex, bool strip);

// Writes vertexCount vertices from firstVertex on, the channels of channelMask
// in the default interleaved layout. A channel of the mask that the data lacks
// is written as zeros, so the layout stays that of the mask. Returns vertexCount.
uint32_t TransformVertices(unsigned char* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices,
                           uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);

// A sprite: positions and first texture coordinates from the vertices (a null
// matrix keeps the positions), the constant colour, normal (0, 0, -1) and
// tangent (1, 0, 0, -1) where the mask has them, other channels zero. Indices
// are copied with baseVertex added.
void TransformSprite(unsigned char* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f* matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     const ColorRGBA32& color, uint32_t baseVertex);

// Frees the static batch's index buffer; the device calls it when destroyed.
void ReleaseStaticBatchBuffer();
