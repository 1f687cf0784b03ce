#pragma once
// What the per-particle module loops share: the normalised age, the
// per-particle random factors and the choice of one evaluation path per call
// (each path is its own loop, so no mode test runs per particle).

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleBlocks.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// (start lifetime - remaining lifetime) / start lifetime.
inline float NormalizedAge(const ParticleSystemParticles& particles, size_t i)
{
    return (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
}

template<ParticleSystemCurveEvalMode kMode>
using CurveEvalPath = std::integral_constant<ParticleSystemCurveEvalMode, kMode>;

// Calls loop(CurveEvalPath<mode>()) with the path as a compile-time value.
template<class Loop>
void DispatchCurveEvalMode(ParticleSystemCurveEvalMode mode, Loop&& loop)
{
    switch (mode)
    {
        case kCurveEvalScalar: loop(CurveEvalPath<kCurveEvalScalar>()); break;
        case kCurveEvalOptimized: loop(CurveEvalPath<kCurveEvalOptimized>()); break;
        case kCurveEvalOptimizedMinMax: loop(CurveEvalPath<kCurveEvalOptimizedMinMax>()); break;
        default: loop(CurveEvalPath<kCurveEvalKeyed>()); break;
    }
}

// One path for three curves evaluated together: the scalars when all are
// constants; the optimized random blend when all are optimized and random;
// the optimized max curves when all are optimized (an axis in a random mode
// then takes its max curve alone); else the keyed curves.
inline ParticleSystemCurveEvalMode GetCurveEvalMode3D(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    bool allScalar = true, allOptimized = true, allRandom = true;
    for (const MinMaxCurve* c : curves)
    {
        allScalar = allScalar && c->minMaxState == kMinMaxScalar;
        allOptimized = allOptimized && c->usesOptimizedCurves;
        allRandom = allRandom && (c->minMaxState == kMinMaxRandomBetweenTwoCurves || c->minMaxState == kMinMaxRandomBetweenTwoScalars);
    }
    if (allScalar)
        return kCurveEvalScalar;
    if (!allOptimized)
        return kCurveEvalKeyed;
    return allRandom ? kCurveEvalOptimizedMinMax : kCurveEvalOptimized;
}

// clamp(speed * scale + offset, 0, 1) of a particle, with (scale, offset)
// from CalculateInverseLerpOffsetScale.
inline float SpeedFraction(const ParticleSystemParticles& particles, size_t i, const Vector2f& scaleOffset)
{
    const float speed = Magnitude(particles.velocity[i] + particles.animatedVelocity[i]);
    // An infinite speed times a zero scale is NaN, which std::clamp keeps.
    const float t = speed * scaleOffset.x + scaleOffset.y;
    return !(t > 0.0f) ? 0.0f : (t < 1.0f ? t : 1.0f);
}

// A curve's optimized path four at a time, set up once per call.
template<ParticleSystemCurveEvalMode kMode>
using OptimizedPath4 = OptimizedMinMaxCurve4<kMode == kCurveEvalOptimizedMinMax>;

template<ParticleSystemCurveEvalMode kMode>
OptimizedPath4<kMode> MakeOptimizedPath4(const MinMaxCurve& curve)
{
    return OptimizedPath4<kMode>(curve.optimizedCurves.min, curve.optimizedCurves.max);
}

// The loop of ForEachParticleValue3D; on the optimized paths each group of
// four goes to applyGroup(first, count, x, y, z) (count at most 4) instead
// of apply, once the whole block's ages and random factors are read.
template<class Apply, class ApplyGroup>
void ForEachParticleValue3DInGroups(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const ParticleSystemParticles& particles,
                                    size_t fromIndex, size_t toIndex, uint32_t randomOffset, Apply&& apply, ApplyGroup&& applyGroup)
{
    DispatchCurveEvalMode(GetCurveEvalMode3D(x, y, z), [&](auto path) {
        constexpr ParticleSystemCurveEvalMode kMode = decltype(path)::value;
        if constexpr (kMode == kCurveEvalScalar)
        {
            const Vector3f value(x.scalar, y.scalar, z.scalar);
            for (size_t i = fromIndex; i < toIndex; ++i)
                apply(i, value);
        }
        else if constexpr (kMode == kCurveEvalKeyed)
        {
            for (size_t i = fromIndex; i < toIndex; ++i)
            {
                const float t = NormalizedAge(particles, i);
                float r[3];
                GenerateRandom3(r, particles.randomSeed[i], randomOffset);
                apply(i, Vector3f(EvaluateCurve<kMode>(x, t, r[0]), EvaluateCurve<kMode>(y, t, r[1]), EvaluateCurve<kMode>(z, t, r[2])));
            }
        }
        else
        {
            // The max curves alone read no random factors.
            constexpr bool kRandom = kMode == kCurveEvalOptimizedMinMax;
            const OptimizedPath4<kMode> cx = MakeOptimizedPath4<kMode>(x), cy = MakeOptimizedPath4<kMode>(y), cz = MakeOptimizedPath4<kMode>(z);
            alignas(16) float t[kModuleBlock], rx[kModuleBlock], ry[kModuleBlock], rz[kModuleBlock];
            for (size_t first = fromIndex; first < toIndex; first += kModuleBlock)
            {
                const size_t n = std::min(kModuleBlock, toIndex - first);
                FillNormalizedAges(particles, first, n, t);
                if constexpr (kRandom)
                {
                    for (size_t k = 0; k < n; ++k)
                    {
                        float r[3];
                        GenerateRandom3(r, particles.randomSeed[first + k], randomOffset);
                        rx[k] = r[0];
                        ry[k] = r[1];
                        rz[k] = r[2];
                    }
                    PadGroup(rx, n);
                    PadGroup(ry, n);
                    PadGroup(rz, n);
                }
                for (size_t k = 0; k < n; k += 4)
                {
                    const __m128 tk = _mm_load_ps(t + k);
                    const __m128 vx = cx.Evaluate(tk, kRandom ? _mm_load_ps(rx + k) : tk);
                    const __m128 vy = cy.Evaluate(tk, kRandom ? _mm_load_ps(ry + k) : tk);
                    const __m128 vz = cz.Evaluate(tk, kRandom ? _mm_load_ps(rz + k) : tk);
                    applyGroup(first + k, std::min<size_t>(4, n - k), vx, vy, vz);
                }
            }
        }
    });
}

// Calls apply(i, value) for particles fromIndex..toIndex-1 with the value of
// the three curves at the particle's age, on the path chosen once for all
// three; the random factors are the first three GetFloat of the particle's
// seed plus randomOffset. apply(i) may change particle i only.
template<class Apply>
void ForEachParticleValue3D(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const ParticleSystemParticles& particles,
                            size_t fromIndex, size_t toIndex, uint32_t randomOffset, Apply&& apply)
{
    ForEachParticleValue3DInGroups(x, y, z, particles, fromIndex, toIndex, randomOffset, apply,
                                   [&](size_t first, size_t count, __m128 vx, __m128 vy, __m128 vz) {
                                       alignas(16) float gx[4], gy[4], gz[4];
                                       _mm_store_ps(gx, vx);
                                       _mm_store_ps(gy, vy);
                                       _mm_store_ps(gz, vz);
                                       for (size_t k = 0; k < count; ++k)
                                           apply(first + k, Vector3f(gx[k], gy[k], gz[k]));
                                   });
}

// target[i] += value * scale for particles fromIndex..toIndex-1, the value as
// ForEachParticleValue3D gives it; kScaled false adds the value itself.
template<bool kScaled>
void AddParticleValues3D(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const ParticleSystemParticles& particles,
                         size_t fromIndex, size_t toIndex, uint32_t randomOffset, Vector3f* target, float scale)
{
    ForEachParticleValue3DInGroups(
        x, y, z, particles, fromIndex, toIndex, randomOffset,
        [&](size_t i, const Vector3f& v) {
            if constexpr (kScaled)
                target[i] += v * scale;
            else
                target[i] += v;
        },
        [&](size_t first, size_t count, __m128 vx, __m128 vy, __m128 vz) {
            AddToVectorsGroup<kScaled>(target + first, count, vx, vy, vz, scale);
        });
}

// The loop of ForEachParticleValue with the times of a block given by
// fillTimes(first, n, out) (padded to whole groups); on the optimized paths
// a block's values go to applyBlock(first, n, values) instead of apply.
template<class FillTimes, class Time, class Apply, class ApplyBlock>
void ForEachParticleValueInBlocks(const MinMaxCurve& curve, size_t fromIndex, size_t toIndex, const ParticleSystemParticles& particles,
                                  uint32_t randomOffset, FillTimes&& fillTimes, Time&& time, Apply&& apply, ApplyBlock&& applyBlock)
{
    DispatchCurveEvalMode(GetCurveEvalMode(curve), [&](auto path) {
        constexpr ParticleSystemCurveEvalMode kMode = decltype(path)::value;
        if constexpr (kMode == kCurveEvalScalar)
        {
            for (size_t i = fromIndex; i < toIndex; ++i)
                apply(i, curve.scalar);
        }
        else if constexpr (kMode == kCurveEvalKeyed)
        {
            for (size_t i = fromIndex; i < toIndex; ++i)
                apply(i, EvaluateCurve<kMode>(curve, time(i), GenerateRandom(particles.randomSeed[i], randomOffset)));
        }
        else
        {
            const OptimizedPath4<kMode> path4 = MakeOptimizedPath4<kMode>(curve);
            alignas(16) float t[kModuleBlock], r[kModuleBlock], values[kModuleBlock];
            for (size_t first = fromIndex; first < toIndex; first += kModuleBlock)
            {
                const size_t n = std::min(kModuleBlock, toIndex - first);
                fillTimes(first, n, t);
                if constexpr (kMode == kCurveEvalOptimizedMinMax)
                {
                    for (size_t k = 0; k < n; ++k)
                        r[k] = GenerateRandom(particles.randomSeed[first + k], randomOffset);
                    PadGroup(r, n);
                }
                EvaluateOptimizedBlock(path4, t, r, n, values);
                applyBlock(first, n, static_cast<const float*>(values));
            }
        }
    });
}

// A block's values handed to apply one particle at a time.
template<class Apply>
auto EachParticle(Apply& apply)
{
    return [&apply](size_t first, size_t n, const float* values) {
        for (size_t k = 0; k < n; ++k)
            apply(first + k, values[k]);
    };
}

// Calls apply(i, value) for particles fromIndex..toIndex-1 with the curve's
// value at time(i), on the curve's own path; the random factor is the first
// GetFloat of the particle's seed plus randomOffset. time(i) reads particle i
// only, and apply(i) changes nothing time reads.
template<class Time, class Apply>
void ForEachParticleValue(const MinMaxCurve& curve, size_t fromIndex, size_t toIndex, const ParticleSystemParticles& particles,
                          uint32_t randomOffset, Time&& time, Apply&& apply)
{
    ForEachParticleValueInBlocks(
        curve, fromIndex, toIndex, particles, randomOffset,
        [&](size_t first, size_t n, float* out) {
            for (size_t k = 0; k < n; ++k)
                out[k] = time(first + k);
            PadGroup(out, n);
        },
        time, apply, EachParticle(apply));
}

// ForEachParticleValue at the particle's normalised age.
template<class Apply>
void ForEachParticleValueOverAge(const MinMaxCurve& curve, size_t fromIndex, size_t toIndex, const ParticleSystemParticles& particles,
                                 uint32_t randomOffset, Apply&& apply)
{
    ForEachParticleValueInBlocks(
        curve, fromIndex, toIndex, particles, randomOffset,
        [&](size_t first, size_t n, float* out) { FillNormalizedAges(particles, first, n, out); },
        [&](size_t i) { return NormalizedAge(particles, i); }, apply, EachParticle(apply));
}

// sizes[i] = max(0, value) * sizes[i], the value of the curve at the
// particle's normalised age.
inline void ScaleByParticleValueOverAge(const MinMaxCurve& curve, size_t fromIndex, size_t toIndex, const ParticleSystemParticles& particles,
                                        uint32_t randomOffset, float* sizes)
{
    ForEachParticleValueInBlocks(
        curve, fromIndex, toIndex, particles, randomOffset,
        [&](size_t first, size_t n, float* out) { FillNormalizedAges(particles, first, n, out); },
        [&](size_t i) { return NormalizedAge(particles, i); },
        [&](size_t i, float factor) { sizes[i] = std::max(0.0f, factor) * sizes[i]; },
        [&](size_t first, size_t n, const float* factors) { ScaleByNonNegativeBlock(sizes + first, factors, n); });
}

// One curve's integral (or double integral) over the normalised age, in the
// optimized form when asked (its keys must allow it), else in the general
// form built from the keys.
class IntegratedCurve
{
public:
    IntegratedCurve(const MinMaxCurve& curve, bool optimized, bool twice) : m_Optimized(optimized), m_Twice(twice)
    {
        if (optimized)
        {
            m_OptimizedCurves = curve.optimizedCurves;
            twice ? m_OptimizedCurves.DoubleIntegrate() : m_OptimizedCurves.Integrate();
        }
        else
        {
            BuildCurves(m_GeneralCurves, curve.keyedCurves, curve.scalar, curve.minMaxState);
            twice ? m_GeneralCurves.DoubleIntegrate() : m_GeneralCurves.Integrate();
        }
    }
    // min(t) * (1 - random) + max(t) * random of the integrated pair.
    float Evaluate(float t, float random) const
    {
        if (m_Optimized)
            return m_Twice ? m_OptimizedCurves.EvaluateDoubleIntegrated(t, random) : m_OptimizedCurves.EvaluateIntegrated(t, random);
        return m_Twice ? m_GeneralCurves.EvaluateDoubleIntegrated(t, random) : m_GeneralCurves.EvaluateIntegrated(t, random);
    }

private:
    bool m_Optimized, m_Twice;
    MinMaxOptimizedPolyCurves m_OptimizedCurves;
    MinMaxPolyCurves m_GeneralCurves;
};

inline bool AllUseOptimizedCurves(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return x.usesOptimizedCurves && y.usesOptimizedCurves && z.usesOptimizedCurves;
}

// The integrals (twice: double integrals) of three per-axis curves, in the
// optimized form when all three allow it, else in the general form.
class IntegratedCurves3D
{
public:
    IntegratedCurves3D(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool twice)
        : m_X(x, AllUseOptimizedCurves(x, y, z), twice), m_Y(y, AllUseOptimizedCurves(x, y, z), twice),
          m_Z(z, AllUseOptimizedCurves(x, y, z), twice)
    {
    }
    // Each axis blended by its own random factor.
    Vector3f Evaluate(float t, const float random[3]) const
    {
        return Vector3f(m_X.Evaluate(t, random[0]), m_Y.Evaluate(t, random[1]), m_Z.Evaluate(t, random[2]));
    }

private:
    IntegratedCurve m_X, m_Y, m_Z;
};

// A box in min/max form turned by the upper 3 x 3 of a matrix (its
// translation ignored), as the box around the eight turned corners.
inline MinMaxAABB RotateBounds(const MinMaxAABB& box, Matrix4x4f matrix)
{
    matrix.Get(0, 3) = matrix.Get(1, 3) = matrix.Get(2, 3) = 0.0f;
    AABB turned;
    TransformAABBSlow(MinMaxToAABB(box), matrix, turned);
    return MinMaxAABB(turned.GetMin(), turned.GetMax());
}
