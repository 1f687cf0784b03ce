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

inline __m128 EvaluatePolynomial4(const Polynomial& p, __m128 x)
{
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.coeff[0]), x), _mm_set1_ps(p.coeff[1]));
    v = _mm_add_ps(_mm_mul_ps(v, x), _mm_set1_ps(p.coeff[2]));
    return _mm_add_ps(_mm_mul_ps(v, x), _mm_set1_ps(p.coeff[3]));
}

// OptimizedPolynomialCurve::Evaluate on four times: each lane's own segment
// (only one is evaluated when all four share it, as they mostly do).
inline __m128 EvaluateOptimized4(const OptimizedPolynomialCurve& curve, __m128 t)
{
    const __m128 split = _mm_set1_ps(curve.splitTime);
    const __m128 late = _mm_cmpgt_ps(t, split);
    const int lateLanes = _mm_movemask_ps(late);
    if (lateLanes == 0)
        return EvaluatePolynomial4(curve.segmentCoefficients[0], t);
    const __m128 after = EvaluatePolynomial4(curve.segmentCoefficients[1], _mm_sub_ps(t, split));
    if (lateLanes == 0xF)
        return after;
    const __m128 early = EvaluatePolynomial4(curve.segmentCoefficients[0], t);
    return _mm_or_ps(_mm_and_ps(late, after), _mm_andnot_ps(late, early));
}

// out = curve(t) over a padded block of n.
inline void EvaluateOptimizedBlock(const OptimizedPolynomialCurve& curve, const float* t, size_t n, float* out)
{
    for (size_t k = 0; k < n; k += 4)
        _mm_storeu_ps(out + k, EvaluateOptimized4(curve, _mm_loadu_ps(t + k)));
}

// out = min(t) * (1 - r) + max(t) * r over a padded block of n.
inline void EvaluateOptimizedBlock(const OptimizedPolynomialCurve& min, const OptimizedPolynomialCurve& max, const float* t,
                                   const float* r, size_t n, float* out)
{
    const __m128 one = _mm_set1_ps(1.0f);
    for (size_t k = 0; k < n; k += 4)
    {
        const __m128 tk = _mm_loadu_ps(t + k);
        const __m128 rk = _mm_loadu_ps(r + k);
        const __m128 low = _mm_mul_ps(EvaluateOptimized4(min, tk), _mm_sub_ps(one, rk));
        _mm_storeu_ps(out + k, _mm_add_ps(low, _mm_mul_ps(EvaluateOptimized4(max, tk), rk)));
    }
}

// out[0..3] += (x[k], y[k], z[k]) for k = 0..3, on the array's floats in
// groups of four.
inline void AddToVectors4(Vector3f* out, __m128 x, __m128 y, __m128 z)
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

// out[k] += (x[k], y[k], z[k]) * scale for k < n; kScaled false adds the
// values as they are.
template<bool kScaled>
void AddToVectorsBlock(Vector3f* out, const float* x, const float* y, const float* z, size_t n, float scale)
{
    const __m128 s = _mm_set1_ps(scale);
    size_t k = 0;
    for (; k + 4 <= n; k += 4)
    {
        __m128 vx = _mm_loadu_ps(x + k), vy = _mm_loadu_ps(y + k), vz = _mm_loadu_ps(z + k);
        if constexpr (kScaled)
        {
            vx = _mm_mul_ps(vx, s);
            vy = _mm_mul_ps(vy, s);
            vz = _mm_mul_ps(vz, s);
        }
        AddToVectors4(out + k, vx, vy, vz);
    }
    for (; k < n; ++k)
    {
        const Vector3f v(x[k], y[k], z[k]);
        if constexpr (kScaled)
            out[k] += v * scale;
        else
            out[k] += v;
    }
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
