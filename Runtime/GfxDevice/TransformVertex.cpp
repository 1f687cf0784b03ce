#include "Runtime/GfxDevice/TransformVertex.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cstring>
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

void CopyAll(const Layout& l, uint8_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, dst += l.dstStride)
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (l.src[c])
                memcpy(dst + l.dstOffset[c], l.src[c] + i * l.srcStride[c], size_t(kChannelVertexSize[c]));
}
} // namespace

uint32_t TransformVerticesStridedREF(const StridedVertexSource sources[kShaderChannelCount], uint8_t* destination,
                                     const Matrix4x4f* matrix, uint32_t vertexCount)
{
    Layout l;
    l.dstStride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        l.src[c] = sources[c].data;
        l.srcStride[c] = sources[c].stride;
        l.dstOffset[c] = l.dstStride;
        if (l.src[c])
            l.dstStride += uint32_t(kChannelVertexSize[c]);
    }
    if (vertexCount == 0 || l.dstStride == 0)
        return l.dstStride;
    if (!matrix)
    {
        CopyAll(l, destination, vertexCount);
        return l.dstStride;
    }
    const float* m = matrix->GetPtr();
    const Columns cols = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
    uint8_t* out = destination;
    const uint32_t last = vertexCount - 1;
    for (uint32_t i = 0; i < last; ++i, out += l.dstStride)
        TransformOne<true>(l, cols, i, out);
    TransformOne<false>(l, cols, last, out);
    return l.dstStride;
}
