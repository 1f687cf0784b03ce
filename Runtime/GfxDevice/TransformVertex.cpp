#include "Runtime/GfxDevice/TransformVertex.h"

#include "Runtime/Math/Matrix4x4.h"

#include <array>
#include <cstring>
#include <utility>
#include <xmmintrin.h>

namespace
{
struct Columns
{
    __m128 c0, c1, c2, c3;
};

// Same summation order as Matrix4x4f::MultiplyPoint3 / MultiplyVector3, so the
// batched result equals the scalar one bit for bit.
inline __m128 TransformPoint(const Columns& m, const float* p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_set1_ps(p[0]));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(p[1])));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(p[2])));
    return _mm_add_ps(r, m.c3);
}

inline __m128 TransformDirection(const Columns& m, const float* p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_set1_ps(p[0]));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(p[1])));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(p[2])));
}

// From a vector already loaded (its w not read): one load and three shuffles
// instead of three broadcast loads.
inline __m128 TransformPointLoaded(const Columns& m, __m128 p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(r, m.c3);
}

inline void Store3(uint8_t* dst, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}

struct Layout
{
    const uint8_t* src[kShaderChannelCount];
    uint32_t srcStride[kShaderChannelCount];
    uint32_t dstOffset[kShaderChannelCount];
    uint32_t dstStride;
};

// wide: a 12-byte channel may be written with a 16-byte store; its extra four
// bytes land on a later channel of the same vertex or on the next vertex, both
// written afterwards. Never for the last vertex.
template<bool wide>
inline void TransformOne(const Layout& l, const Columns& m, uint32_t i, uint8_t* out)
{
    if (l.src[kShaderChannelVertex])
    {
        const __m128 p = TransformPoint(m, reinterpret_cast<const float*>(l.src[kShaderChannelVertex] + i * l.srcStride[kShaderChannelVertex]));
        if (wide)
            _mm_storeu_ps(reinterpret_cast<float*>(out), p);
        else
            Store3(out, p);
    }
    if (l.src[kShaderChannelNormal])
    {
        const __m128 n = TransformDirection(m, reinterpret_cast<const float*>(l.src[kShaderChannelNormal] + i * l.srcStride[kShaderChannelNormal]));
        uint8_t* d = out + l.dstOffset[kShaderChannelNormal];
        if (wide)
            _mm_storeu_ps(reinterpret_cast<float*>(d), n);
        else
            Store3(d, n);
    }
    if (l.src[kShaderChannelColor])
        memcpy(out + l.dstOffset[kShaderChannelColor], l.src[kShaderChannelColor] + i * l.srcStride[kShaderChannelColor], 4);
    if (l.src[kShaderChannelTexCoord0])
        memcpy(out + l.dstOffset[kShaderChannelTexCoord0], l.src[kShaderChannelTexCoord0] + i * l.srcStride[kShaderChannelTexCoord0], 8);
    if (l.src[kShaderChannelTexCoord1])
        memcpy(out + l.dstOffset[kShaderChannelTexCoord1], l.src[kShaderChannelTexCoord1] + i * l.srcStride[kShaderChannelTexCoord1], 8);
    if (l.src[kShaderChannelTangent])
    {
        const float* t = reinterpret_cast<const float*>(l.src[kShaderChannelTangent] + i * l.srcStride[kShaderChannelTangent]);
        uint8_t* d = out + l.dstOffset[kShaderChannelTangent];
        Store3(d, TransformDirection(m, t));
        memcpy(d + 12, t + 3, 4);
    }
}

// The common case: every channel read with one stride (an interleaved mesh).
// One instance per channel set (position always present), so the per-channel
// tests and offsets are constants and the loop keeps one running offset.
template<uint32_t mask>
void TransformSameStride(const uint8_t* const src[kShaderChannelCount], size_t srcStride, const Columns& m, uint8_t* out, uint32_t count)
{
    constexpr bool hasNormal = (mask & (1u << kShaderChannelNormal)) != 0;
    constexpr bool hasColor = (mask & (1u << kShaderChannelColor)) != 0;
    constexpr bool hasUV0 = (mask & (1u << kShaderChannelTexCoord0)) != 0;
    constexpr bool hasUV1 = (mask & (1u << kShaderChannelTexCoord1)) != 0;
    constexpr bool hasTangent = (mask & (1u << kShaderChannelTangent)) != 0;
    constexpr uint32_t normalAt = 12;
    constexpr uint32_t colorAt = normalAt + (hasNormal ? 12 : 0);
    constexpr uint32_t uv0At = colorAt + (hasColor ? 4 : 0);
    constexpr uint32_t uv1At = uv0At + (hasUV0 ? 8 : 0);
    constexpr uint32_t tangentAt = uv1At + (hasUV1 ? 8 : 0);
    constexpr uint32_t stride = tangentAt + (hasTangent ? 16 : 0);
    const uint8_t* pos = src[kShaderChannelVertex];
    const uint8_t* normal = src[kShaderChannelNormal];
    const uint8_t* color = src[kShaderChannelColor];
    const uint8_t* uv0 = src[kShaderChannelTexCoord0];
    const uint8_t* uv1 = src[kShaderChannelTexCoord1];
    const uint8_t* tangent = src[kShaderChannelTangent];
    // A 16-byte store of a 12-byte channel spills onto the next channel of the
    // same vertex, written afterwards; only when the channel ends the vertex
    // would the last vertex's spill leave the buffer.
    constexpr bool positionEndsVertex = stride == 12;
    constexpr bool normalEndsVertex = hasNormal && stride == 24;
    size_t offset = 0;
    for (uint32_t i = 0; i < count; ++i, offset += srcStride, out += stride)
    {
        const bool lastVertex = i + 1 == count;
        // A 16-byte load reads at most four bytes past the position, still
        // inside the next vertex; not for the last one.
        const __m128 p = lastVertex ? TransformPoint(m, reinterpret_cast<const float*>(pos + offset))
                                    : TransformPointLoaded(m, _mm_loadu_ps(reinterpret_cast<const float*>(pos + offset)));
        if (positionEndsVertex && lastVertex)
            Store3(out, p);
        else
            _mm_storeu_ps(reinterpret_cast<float*>(out), p);
        if (hasNormal)
        {
            const __m128 n = TransformDirection(m, reinterpret_cast<const float*>(normal + offset));
            if (normalEndsVertex && lastVertex)
                Store3(out + normalAt, n);
            else
                _mm_storeu_ps(reinterpret_cast<float*>(out + normalAt), n);
        }
        if (hasColor)
            memcpy(out + colorAt, color + offset, 4);
        if (hasUV0)
            memcpy(out + uv0At, uv0 + offset, 8);
        if (hasUV1)
            memcpy(out + uv1At, uv1 + offset, 8);
        if (hasTangent)
        {
            const float* t = reinterpret_cast<const float*>(tangent + offset);
            Store3(out + tangentAt, TransformDirection(m, t));
            memcpy(out + tangentAt + 12, t + 3, 4);
        }
    }
}

typedef void (*SameStrideKernel)(const uint8_t* const*, size_t, const Columns&, uint8_t*, uint32_t);

template<size_t... others>
constexpr std::array<SameStrideKernel, sizeof...(others)> MakeSameStrideKernels(std::index_sequence<others...>)
{
    return {&TransformSameStride<uint32_t(1u | (others << 1))>...};
}

// Indexed by the channel mask without its position bit.
constexpr std::array<SameStrideKernel, 32> kSameStrideKernels = MakeSameStrideKernels(std::make_index_sequence<32>());

void CopyAll(const Layout& l, uint8_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, dst += l.dstStride)
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (l.src[c])
                memcpy(dst + l.dstOffset[c], l.src[c] + i * l.srcStride[c], size_t(kChannelVertexSize[c]));
}
inline Columns LoadColumns(const Matrix4x4f& matrix)
{
    const float* m = matrix.GetPtr();
    return {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}
} // namespace

void TransformVerticesOneStride(const uint8_t* const sources[kShaderChannelCount], uint32_t sourceStride, uint8_t* destination,
                                const Matrix4x4f& matrix, uint32_t vertexCount)
{
    uint32_t others = 0;
    for (int c = 1; c < kShaderChannelCount; ++c)
        others |= uint32_t(sources[c] != nullptr) << (c - 1);
    if (vertexCount > 0)
        kSameStrideKernels[others](sources, sourceStride, LoadColumns(matrix), destination, vertexCount);
}

uint32_t TransformVerticesStridedREF(const StridedVertexSource sources[kShaderChannelCount], uint8_t* destination,
                                     const Matrix4x4f* matrix, uint32_t vertexCount)
{
    Layout l;
    l.dstStride = 0;
    uint32_t others = 0; // channels besides the position, bit c - 1 for channel c
    bool oneStride = sources[kShaderChannelVertex].data != nullptr && sources[kShaderChannelVertex].stride != 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        l.src[c] = sources[c].data;
        l.srcStride[c] = sources[c].stride;
        l.dstOffset[c] = l.dstStride;
        if (!l.src[c])
            continue;
        l.dstStride += uint32_t(kChannelVertexSize[c]);
        oneStride = oneStride && l.srcStride[c] == l.srcStride[kShaderChannelVertex];
        others |= c > 0 ? 1u << (c - 1) : 0u;
    }
    if (vertexCount == 0 || l.dstStride == 0)
        return l.dstStride;
    if (!matrix)
    {
        CopyAll(l, destination, vertexCount);
        return l.dstStride;
    }
    const Columns cols = LoadColumns(*matrix);
    if (oneStride)
    {
        kSameStrideKernels[others](l.src, l.srcStride[kShaderChannelVertex], cols, destination, vertexCount);
        return l.dstStride;
    }
    uint8_t* out = destination;
    const uint32_t last = vertexCount - 1;
    for (uint32_t i = 0; i < last; ++i, out += l.dstStride)
        TransformOne<true>(l, cols, i, out);
    TransformOne<false>(l, cols, last, out);
    return l.dstStride;
}
