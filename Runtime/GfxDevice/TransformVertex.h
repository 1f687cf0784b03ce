#pragma once
// The strided vertex transform kernel of batching: reads up to six channels
// from strided sources and writes them interleaved, in channel order at the
// default sizes (position 12, normal 12, colour 4, two texture coordinates 8
// each, tangent 16 bytes). Positions go through the full matrix, normals and
// the xyz of tangents through its upper 3x3 times GetNormalMatrixScale (not
// renormalised); colours, texture coordinates and the tangent's w are copied.
// With a null matrix everything is copied.
#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cstdint>

class Matrix4x4f;

// 1 / the length of the matrix's x axis, which removes a uniform scale from
// transformed normals; 1 when that length is not above 1e-6.
float GetNormalMatrixScale(const Matrix4x4f& matrix);

// data null: the channel is not written. stride 0 repeats one element for
// every vertex (a constant, e.g. the sprite normal).
struct StridedVertexSource
{
    const uint8_t* data;
    uint32_t stride; // bytes
};

// Positions through the whole matrix, one colour for every vertex, texture
// coordinates copied: [position 12][colour 4][uv 8], the layout and the
// results TransformVerticesStridedREF gives for these three channels. source:
// the first position, its uv uvOffset bytes on, stride bytes a vertex.
void TransformPositionColorUV(const uint8_t* source, uint32_t uvOffset, uint32_t stride, const uint8_t color[4], uint8_t* destination,
                              const Matrix4x4f& matrix, uint32_t vertexCount);

// Returns the output stride in bytes (the sum of the written channels' sizes).
uint32_t TransformVerticesStridedREF(const StridedVertexSource sources[kShaderChannelCount], uint8_t* destination,
                                     const Matrix4x4f* matrix, uint32_t vertexCount);

// The same transform for channels that all sit in one interleaved stream and
// advance by its stride, chosen once for a layout and then run for every mesh
// of it.
struct OneStrideTransform
{
    // Returns vertexCount.
    typedef uint32_t (*Kernel)(const OneStrideTransform& layout, const uint8_t* firstVertex, uint8_t* destination,
                               const Matrix4x4f& matrix, uint32_t vertexCount);
    Kernel kernel;
    uint32_t offsets[kShaderChannelCount]; // of each written channel inside the source vertex
    uint32_t stride;                       // source bytes a vertex
};

// Whether this CPU (and its OS) runs AVX code; the choice of kernel below.
bool CpuHasAVX();

// channelMask must hold the position; every channel of it sits at offsets[c]
// in a source vertex of stride bytes. avx: the AVX kernel, same results; only
// where CpuHasAVX.
OneStrideTransform PrepareOneStrideTransform(uint32_t channelMask, const uint32_t offsets[kShaderChannelCount], uint32_t stride, bool avx);

// firstVertex: the first source vertex; vertexCount may be 0. Returns vertexCount.
inline uint32_t RunOneStrideTransform(const OneStrideTransform& t, const uint8_t* firstVertex, uint8_t* destination,
                                      const Matrix4x4f& matrix, uint32_t vertexCount)
{
    return t.kernel(t, firstVertex, destination, matrix, vertexCount);
}
