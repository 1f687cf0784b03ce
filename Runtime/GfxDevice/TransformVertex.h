#pragma once
// The strided vertex transform kernel of batching: reads up to six channels
// from strided sources and writes them interleaved, in channel order at the
// default sizes (position 12, normal 12, colour 4, two texture coordinates 8
// each, tangent 16 bytes). Positions go through the full matrix, normals and
// the xyz of tangents through its upper 3x3; colours, texture coordinates and
// the tangent's w are copied. With a null matrix everything is copied.
#include "Runtime/Shaders/VertexBufferData.h"

#include <cstdint>

class Matrix4x4f;

// data null: the channel is not written. stride 0 repeats one element for
// every vertex (a constant, e.g. the sprite normal).
struct StridedVertexSource
{
    const uint8_t* data;
    uint32_t stride; // bytes
};

// Returns the output stride in bytes (the sum of the written channels' sizes).
uint32_t TransformVerticesStridedREF(const StridedVertexSource sources[kShaderChannelCount], uint8_t* destination,
                                     const Matrix4x4f* matrix, uint32_t vertexCount);

// The same transform for sources that all advance by one stride (an
// interleaved mesh): null entries are not written; the position must be there.
void TransformVerticesOneStride(const uint8_t* const sources[kShaderChannelCount], uint32_t sourceStride, uint8_t* destination,
                                const Matrix4x4f& matrix, uint32_t vertexCount);
