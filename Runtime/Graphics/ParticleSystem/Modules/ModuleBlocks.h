#pragma once
// Four particles at a time for the module loops: the loops work through
// blocks of particles, fill a block's times and curve values into stack
// buffers here, then run their per-particle step. Every lane does the
// operations of the one-particle code in the same order (no fused
// multiply-add), so the values are the same bits.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cstddef>

#include <emmintrin.h>

// Particles per block; buffers hold a block rounded up to whole groups of four.
constexpr size_t kModuleBlock = 256;

// n rounded up to a multiple of four.
inline size_t RoundUpToGroups(size_t n)
{
    return (n + 3) & ~size_t(3);
}

// Zeroes out[n..RoundUpToGroups(n)): the unused lanes of the last group get
// harmless inputs.
inline void PadGroup(float* out, size_t n)
{
    for (; (n & 3) != 0; ++n)
        out[n] = 0.0f;
}

// out[k] = normalised age of particle first + k, k < n (padded).
inline void FillNormalizedAges(const ParticleSystemParticles& particles, size_t first, size_t n, float* out)
{
    const float* start = particles.startLifetime.data() + first;
    const float* remaining = particles.lifetime.data() + first;
    size_t k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m128 s = _mm_loadu_ps(start + k);
        _mm_storeu_ps(out + k, _mm_div_ps(_mm_sub_ps(s, _mm_loadu_ps(remaining + k)), s));
    }
    for (; k < n; ++k)
        out[k] = (start[k] - remaining[k]) / start[k];
    PadGroup(out, n);
}

// An optimized curve with its coefficients broadcast once, for the many
// groups of a call.
class OptimizedCurve4
{
public:
    explicit OptimizedCurve4(const OptimizedPolynomialCurve& curve) : m_Split(_mm_set1_ps(curve.splitTime))
    {
        for (int k = 0; k < 4; ++k)
        {
            m_Early[k] = _mm_set1_ps(curve.segmentCoefficients[0].coeff[k]);
            m_Late[k] = _mm_set1_ps(curve.segmentCoefficients[1].coeff[k]);
        }
    }

    // OptimizedPolynomialCurve::Evaluate on four times: each lane's own
    // segment (only one is evaluated when all four share it, as they mostly do).
    __m128 Evaluate(__m128 t) const
    {
        const __m128 late = _mm_cmpgt_ps(t, m_Split);
        const int lateLanes = _mm_movemask_ps(late);
        if (lateLanes == 0)
            return Cubic(m_Early, t);
        const __m128 after = Cubic(m_Late, _mm_sub_ps(t, m_Split));
        if (lateLanes == 0xF)
            return after;
        return _mm_or_ps(_mm_and_ps(late, after), _mm_andnot_ps(late, Cubic(m_Early, t)));
    }

private:
    static __m128 Cubic(const __m128* c, __m128 x)
    {
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c[0], x), c[1]), x), c[2]);
        return _mm_add_ps(_mm_mul_ps(v, x), c[3]);
    }

    __m128 m_Split, m_Early[4], m_Late[4];
};

// A min-max pair on an optimized path four at a time: the max curve alone,
// or (kRandom) min(t) * (1 - r) + max(t) * r.
template<bool kRandom>
class OptimizedMinMaxCurve4
{
public:
    OptimizedMinMaxCurve4(const OptimizedPolynomialCurve& min, const OptimizedPolynomialCurve& max) : m_Min(min), m_Max(max) {}

    __m128 Evaluate(__m128 t, __m128 r) const
    {
        if constexpr (kRandom)
        {
            const __m128 low = _mm_mul_ps(m_Min.Evaluate(t), _mm_sub_ps(_mm_set1_ps(1.0f), r));
            return _mm_add_ps(low, _mm_mul_ps(m_Max.Evaluate(t), r));
        }
        else
        {
            (void)r;
            return m_Max.Evaluate(t);
        }
    }

private:
    OptimizedCurve4 m_Min, m_Max;
};

// out = curve(t, r) over a padded block of n (r is read only by the random form).
template<bool kRandom>
void EvaluateOptimizedBlock(const OptimizedMinMaxCurve4<kRandom>& curve, const float* t, const float* r, size_t n, float* out)
{
    for (size_t k = 0; k < n; k += 4)
        _mm_storeu_ps(out + k, curve.Evaluate(_mm_loadu_ps(t + k), kRandom ? _mm_loadu_ps(r + k) : _mm_setzero_ps()));
}

// out[0..3] += (x[k], y[k], z[k]) for k = 0..3, on the array's floats in
// groups of four.
__attribute__((always_inline)) inline void AddToVectors4(Vector3f* out, __m128 x, __m128 y, __m128 z)
{
    float* f = reinterpret_cast<float*>(out);
    const __m128 xy01 = _mm_unpacklo_ps(x, y), xy23 = _mm_unpackhi_ps(x, y);
    const __m128 first = _mm_shuffle_ps(xy01, _mm_shuffle_ps(z, xy01, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 0, 1, 0));
    const __m128 second = _mm_shuffle_ps(_mm_shuffle_ps(xy01, z, _MM_SHUFFLE(1, 1, 3, 3)), xy23, _MM_SHUFFLE(1, 0, 2, 0));
    const __m128 third =
        _mm_shuffle_ps(_mm_shuffle_ps(z, xy23, _MM_SHUFFLE(2, 2, 2, 2)), _mm_shuffle_ps(xy23, z, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
    _mm_storeu_ps(f, _mm_add_ps(_mm_loadu_ps(f), first));
    _mm_storeu_ps(f + 4, _mm_add_ps(_mm_loadu_ps(f + 4), second));
    _mm_storeu_ps(f + 8, _mm_add_ps(_mm_loadu_ps(f + 8), third));
}

// out[k] += (x[k], y[k], z[k]) * scale for k < count (at most 4); kScaled
// false adds the values as they are.
template<bool kScaled>
__attribute__((always_inline)) inline void AddToVectorsGroup(Vector3f* out, size_t count, __m128 x, __m128 y, __m128 z, float scale)
{
    if constexpr (kScaled)
    {
        const __m128 s = _mm_set1_ps(scale);
        x = _mm_mul_ps(x, s);
        y = _mm_mul_ps(y, s);
        z = _mm_mul_ps(z, s);
    }
    if (count == 4)
    {
        AddToVectors4(out, x, y, z);
        return;
    }
    alignas(16) float vx[4], vy[4], vz[4];
    _mm_store_ps(vx, x);
    _mm_store_ps(vy, y);
    _mm_store_ps(vz, z);
    for (size_t k = 0; k < count; ++k)
        out[k] += Vector3f(vx[k], vy[k], vz[k]);
}

// out[k] = max(0, factor[k]) * out[k] for k < n.
inline void ScaleByNonNegativeBlock(float* out, const float* factor, size_t n)
{
    size_t k = 0;
    // max(f, 0) keeps f only above 0, as std::max(0.0f, f) does (not a number gives 0).
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps(out + k, _mm_mul_ps(_mm_max_ps(_mm_loadu_ps(factor + k), _mm_setzero_ps()), _mm_loadu_ps(out + k)));
    for (; k < n; ++k)
        out[k] = std::max(0.0f, factor[k]) * out[k];
}
