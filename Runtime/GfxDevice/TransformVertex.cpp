#include "Runtime/GfxDevice/TransformVertex.h"

#include "Runtime/Math/Matrix4x4.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <immintrin.h>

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
inline void TransformOne(const Layout& l, const Columns& m, const Columns& normalMatrix, uint32_t i, uint8_t* out)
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
        const __m128 n = TransformDirection(normalMatrix, reinterpret_cast<const float*>(l.src[kShaderChannelNormal] + i * l.srcStride[kShaderChannelNormal]));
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
        Store3(d, TransformDirection(normalMatrix, t));
        memcpy(d + 12, t + 3, 4);
    }
}

inline Columns LoadColumns(const Matrix4x4f& matrix)
{
    const float* m = matrix.GetPtr();
    return {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// The upper 3x3 with the x axis's scale divided out (GetNormalMatrixScale);
// zeros when no normal or tangent is written (its square root spared).
inline Columns NormalColumns(const Columns& m, const Matrix4x4f& matrix, uint32_t mask)
{
    if ((mask & ((1u << kShaderChannelNormal) | (1u << kShaderChannelTangent))) == 0)
        return {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    const __m128 scale = _mm_set1_ps(GetNormalMatrixScale(matrix));
    return {_mm_mul_ps(m.c0, scale), _mm_mul_ps(m.c1, scale), _mm_mul_ps(m.c2, scale), _mm_setzero_ps()};
}

// The default interleaved layout of a channel set; the position always present.
template<uint32_t mask>
struct DefaultLayout
{
    static constexpr bool hasNormal = (mask & (1u << kShaderChannelNormal)) != 0;
    static constexpr bool hasColor = (mask & (1u << kShaderChannelColor)) != 0;
    static constexpr bool hasUV0 = (mask & (1u << kShaderChannelTexCoord0)) != 0;
    static constexpr bool hasUV1 = (mask & (1u << kShaderChannelTexCoord1)) != 0;
    static constexpr bool hasTangent = (mask & (1u << kShaderChannelTangent)) != 0;
    static constexpr uint32_t normalAt = 12;
    static constexpr uint32_t colorAt = normalAt + (hasNormal ? 12 : 0);
    static constexpr uint32_t uv0At = colorAt + (hasColor ? 4 : 0);
    static constexpr uint32_t uv1At = uv0At + (hasUV0 ? 8 : 0);
    static constexpr uint32_t tangentAt = uv1At + (hasUV1 ? 8 : 0);
    static constexpr uint32_t stride = tangentAt + (hasTangent ? 16 : 0);
    // A 16-byte store of a 12-byte channel spills onto the next channel of the
    // same vertex, written afterwards; only when the channel ends the vertex
    // would the last vertex's spill leave the buffer.
    static constexpr bool positionEndsVertex = stride == 12;
    static constexpr bool normalEndsVertex = hasNormal && stride == 24;
};

// Where each channel of the first source vertex is; offsets of channels
// outside the mask are 0 and never read.
struct SameStrideSources
{
    const uint8_t *pos, *normal, *color, *uv0, *uv1, *tangent;

    SameStrideSources(const OneStrideTransform& layout, const uint8_t* vertex)
        : pos(vertex + layout.offsets[kShaderChannelVertex]), normal(vertex + layout.offsets[kShaderChannelNormal]),
          color(vertex + layout.offsets[kShaderChannelColor]), uv0(vertex + layout.offsets[kShaderChannelTexCoord0]),
          uv1(vertex + layout.offsets[kShaderChannelTexCoord1]), tangent(vertex + layout.offsets[kShaderChannelTangent])
    {
    }
};

// Every channel but the position of one vertex at the source offset; the
// colour too unless withColor is false (written with the position).
template<uint32_t mask, bool withColor = true>
__attribute__((always_inline)) inline void TransformOtherChannels(const SameStrideSources& s, const Columns& normalMatrix, size_t offset, uint8_t* out,
                                                                 bool lastVertex)
{
    typedef DefaultLayout<mask> L;
    if (L::hasNormal)
    {
        const __m128 n = TransformDirection(normalMatrix, reinterpret_cast<const float*>(s.normal + offset));
        if (L::normalEndsVertex && lastVertex)
            Store3(out + L::normalAt, n);
        else
            _mm_storeu_ps(reinterpret_cast<float*>(out + L::normalAt), n);
    }
    if (L::hasColor && withColor)
        memcpy(out + L::colorAt, s.color + offset, 4);
    if (L::hasUV0)
        memcpy(out + L::uv0At, s.uv0 + offset, 8);
    if (L::hasUV1)
        memcpy(out + L::uv1At, s.uv1 + offset, 8);
    if (L::hasTangent)
    {
        const float* t = reinterpret_cast<const float*>(s.tangent + offset);
        Store3(out + L::tangentAt, TransformDirection(normalMatrix, t));
        memcpy(out + L::tangentAt + 12, t + 3, 4);
    }
}

// Vertices first..count-1, one at a time. wideLastLoad: a 16-byte load of the
// position stays inside the last vertex too (the position is not the
// stream's last 12 bytes). broadcastLoads: the position is read with three
// broadcast loads instead of one load and three shuffles, the better choice
// where a broadcast load is a plain load.
template<uint32_t mask, bool wideLastLoad, bool broadcastLoads>
__attribute__((always_inline)) inline void TransformEachVertex(const SameStrideSources& s, size_t srcStride, const Columns& m,
                                                              const Columns& normalMatrix, uint8_t* out, uint32_t first, uint32_t count)
{
    typedef DefaultLayout<mask> L;
    size_t offset = first * srcStride;
    for (uint32_t i = first; i < count; ++i, offset += srcStride, out += L::stride)
    {
        const bool lastVertex = i + 1 == count;
        // A 16-byte load reads at most four bytes past the position, inside
        // the next vertex when there is one.
        const __m128 p = broadcastLoads || (!wideLastLoad && lastVertex)
                             ? TransformPoint(m, reinterpret_cast<const float*>(s.pos + offset))
                             : TransformPointLoaded(m, _mm_loadu_ps(reinterpret_cast<const float*>(s.pos + offset)));
        if (L::positionEndsVertex && lastVertex)
            Store3(out, p);
        else
            _mm_storeu_ps(reinterpret_cast<float*>(out), p);
        TransformOtherChannels<mask>(s, normalMatrix, offset, out, lastVertex);
    }
}

// The common case: every channel read with one stride (an interleaved mesh).
// One instance per channel set, so the per-channel tests and offsets are
// constants and the loop keeps one running offset.
template<uint32_t mask, bool wideLastLoad>
uint32_t TransformSameStride(const OneStrideTransform& layout, const uint8_t* vertex, uint8_t* out, const Matrix4x4f& matrix, uint32_t count)
{
    const Columns m = LoadColumns(matrix);
    TransformEachVertex<mask, wideLastLoad, false>(SameStrideSources(layout, vertex), layout.stride, m, NormalColumns(m, matrix, mask), out, 0,
                                                   count);
    return count;
}

// With AVX the positions of two vertices go through the matrix together, one
// in each 128-bit half; the products and sums are those of the one-vertex
// code, so are the results. The last vertex goes alone where its 16-byte
// load or store would leave its vertex. colorFollows: the colour comes right
// after the position in the source as in the output (no normal), so the
// position's 16-byte load and store carry it along.
template<uint32_t mask, bool wideLastLoad, bool colorFollows>
__attribute__((target("avx"))) uint32_t TransformSameStrideAVX(const OneStrideTransform& layout, const uint8_t* vertex, uint8_t* out,
                                                              const Matrix4x4f& matrix, uint32_t count)
{
    typedef DefaultLayout<mask> L;
    const SameStrideSources s(layout, vertex);
    const size_t srcStride = layout.stride;
    const __m128* columns = reinterpret_cast<const __m128*>(matrix.GetPtr());
    const __m256 c0 = _mm256_broadcast_ps(columns), c1 = _mm256_broadcast_ps(columns + 1);
    const __m256 c2 = _mm256_broadcast_ps(columns + 2), c3 = _mm256_broadcast_ps(columns + 3);
    const Columns m = {_mm256_castps256_ps128(c0), _mm256_castps256_ps128(c1), _mm256_castps256_ps128(c2), _mm256_castps256_ps128(c3)};
    const Columns normalMatrix = NormalColumns(m, matrix, mask);
    constexpr bool lastInPairs = wideLastLoad && !L::positionEndsVertex && !L::normalEndsVertex;
    const uint32_t pairedEnd = lastInPairs || count == 0 ? count : count - 1;
    uint32_t i = 0;
    size_t offset = 0;
    for (; i + 2 <= pairedEnd; i += 2, offset += 2 * srcStride, out += 2 * L::stride)
    {
        const __m128 first = _mm_loadu_ps(reinterpret_cast<const float*>(s.pos + offset));
        const __m128 second = _mm_loadu_ps(reinterpret_cast<const float*>(s.pos + offset + srcStride));
        const __m256 v = _mm256_insertf128_ps(_mm256_castps128_ps256(first), second, 1);
        __m256 r = _mm256_mul_ps(c0, _mm256_permute_ps(v, _MM_SHUFFLE(0, 0, 0, 0)));
        r = _mm256_add_ps(r, _mm256_mul_ps(c1, _mm256_permute_ps(v, _MM_SHUFFLE(1, 1, 1, 1))));
        r = _mm256_add_ps(r, _mm256_mul_ps(c2, _mm256_permute_ps(v, _MM_SHUFFLE(2, 2, 2, 2))));
        r = _mm256_add_ps(r, c3);
        if (colorFollows)
            r = _mm256_blend_ps(r, v, 0x88);
        _mm_storeu_ps(reinterpret_cast<float*>(out), _mm256_castps256_ps128(r));
        TransformOtherChannels<mask, !colorFollows>(s, normalMatrix, offset, out, false);
        _mm_storeu_ps(reinterpret_cast<float*>(out + L::stride), _mm256_extractf128_ps(r, 1));
        TransformOtherChannels<mask, !colorFollows>(s, normalMatrix, offset + srcStride, out + L::stride, false);
    }
    TransformEachVertex<mask, wideLastLoad, true>(s, srcStride, m, normalMatrix, out, i, count);
    return count;
}

// Indexed by the channel mask without its position bit, plus 32 when the last
// vertex's position may be loaded wide.
template<size_t... index>
constexpr std::array<OneStrideTransform::Kernel, sizeof...(index)> MakeSameStrideKernels(std::index_sequence<index...>)
{
    return {&TransformSameStride<uint32_t(1u | ((index & 31u) << 1)), (index & 32u) != 0>...};
}

template<size_t... index>
constexpr std::array<OneStrideTransform::Kernel, sizeof...(index)> MakeSameStrideKernelsAVX(std::index_sequence<index...>)
{
    return {&TransformSameStrideAVX<uint32_t(1u | ((index & 31u) << 1)), (index & 32u) != 0, (index & 64u) != 0>...};
}

constexpr std::array<OneStrideTransform::Kernel, 64> kSameStrideKernels = MakeSameStrideKernels(std::make_index_sequence<64>());
// The AVX ones plus 64 when the colour follows the position.
constexpr std::array<OneStrideTransform::Kernel, 128> kSameStrideKernelsAVX = MakeSameStrideKernelsAVX(std::make_index_sequence<128>());

// Sources of one stride that all lie inside one vertex of that stride go
// through the interleaved kernel; false for any other arrangement.
bool TransformInterleaved(const Layout& l, uint32_t mask, const Matrix4x4f& matrix, uint8_t* destination, uint32_t vertexCount)
{
    const uint8_t* base = l.src[kShaderChannelVertex];
    for (uint32_t bits = mask; bits != 0; bits &= bits - 1)
        if (l.src[__builtin_ctz(bits)] < base)
            base = l.src[__builtin_ctz(bits)];
    const uint32_t stride = l.srcStride[kShaderChannelVertex];
    uint32_t offsets[kShaderChannelCount] = {};
    for (uint32_t bits = mask; bits != 0; bits &= bits - 1)
    {
        const int c = __builtin_ctz(bits);
        const uintptr_t offset = uintptr_t(l.src[c] - base);
        if (offset + uintptr_t(kChannelVertexSize[c]) > stride)
            return false;
        offsets[c] = uint32_t(offset);
    }
    RunOneStrideTransform(PrepareOneStrideTransform(mask, offsets, stride, CpuHasAVX()), base, destination, matrix, vertexCount);
    return true;
}

void CopyAll(const Layout& l, uint8_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, dst += l.dstStride)
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (l.src[c])
                memcpy(dst + l.dstOffset[c], l.src[c] + i * l.srcStride[c], size_t(kChannelVertexSize[c]));
}
} // namespace

float GetNormalMatrixScale(const Matrix4x4f& matrix)
{
    const float* m = matrix.GetPtr();
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    return length > 1e-6f ? 1.0f / length : 1.0f;
}

bool CpuHasAVX()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

OneStrideTransform PrepareOneStrideTransform(uint32_t channelMask, const uint32_t offsets[kShaderChannelCount], uint32_t stride, bool avx)
{
    OneStrideTransform t;
    t.stride = stride;
    for (int c = 0; c < kShaderChannelCount; ++c)
        t.offsets[c] = (channelMask & (1u << c)) ? offsets[c] : 0;
    const uint32_t others = (channelMask >> 1) & 31u;
    const bool wideLastLoad = offsets[kShaderChannelVertex] + 16 <= stride;
    const uint32_t index = others | (wideLastLoad ? 32u : 0u);
    const uint32_t colorOnly = 1u << kShaderChannelColor;
    const bool colorFollows = (channelMask & (colorOnly | (1u << kShaderChannelNormal))) == colorOnly &&
                              offsets[kShaderChannelColor] == offsets[kShaderChannelVertex] + 12;
    t.kernel = avx ? kSameStrideKernelsAVX[index | (colorFollows ? 64u : 0u)] : kSameStrideKernels[index];
    return t;
}

void TransformPositionColorUV(const uint8_t* source, uint32_t uvOffset, uint32_t stride, const uint8_t color[4], uint8_t* destination,
                              const Matrix4x4f& matrix, uint32_t vertexCount)
{
    if (vertexCount == 0)
        return;
    const Columns cols = LoadColumns(matrix);
    const uint32_t last = vertexCount - 1;
    for (uint32_t i = 0; i <= last; ++i, source += stride, destination += 24)
    {
        const __m128 p = TransformPoint(cols, reinterpret_cast<const float*>(source));
        // The 16-byte store's fourth float lands on the colour, written next.
        if (i < last)
            _mm_storeu_ps(reinterpret_cast<float*>(destination), p);
        else
            Store3(destination, p);
        memcpy(destination + 12, color, 4);
        memcpy(destination + 16, source + uvOffset, 8);
    }
}

uint32_t TransformVerticesStridedREF(const StridedVertexSource sources[kShaderChannelCount], uint8_t* destination,
                                     const Matrix4x4f* matrix, uint32_t vertexCount)
{
    Layout l;
    l.dstStride = 0;
    uint32_t mask = 0;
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
        mask |= 1u << c;
    }
    if (vertexCount == 0 || l.dstStride == 0)
        return l.dstStride;
    if (!matrix)
    {
        CopyAll(l, destination, vertexCount);
        return l.dstStride;
    }
    if (oneStride && TransformInterleaved(l, mask, *matrix, destination, vertexCount))
        return l.dstStride;
    const Columns cols = LoadColumns(*matrix);
    const Columns normalCols = NormalColumns(cols, *matrix, mask);
    uint8_t* out = destination;
    const uint32_t last = vertexCount - 1;
    for (uint32_t i = 0; i < last; ++i, out += l.dstStride)
        TransformOne<true>(l, cols, normalCols, i, out);
    TransformOne<false>(l, cols, normalCols, last, out);
    return l.dstStride;
}
