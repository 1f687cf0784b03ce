#pragma once
// What the per-particle module loops share: the normalised age, the
// per-particle random factors and the choice of one evaluation path per call
// (each path is its own loop, so no mode test runs per particle).

#include "Runtime/Geometry/AABB.h"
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
    return std::clamp(speed * scaleOffset.x + scaleOffset.y, 0.0f, 1.0f);
}

// Calls apply(i, value) for particles fromIndex..toIndex-1 with the value of
// the three curves at the particle's age, on the path chosen once for all
// three; the random factors are the first three GetFloat of the particle's
// seed plus randomOffset.
template<class Apply>
void ForEachParticleValue3D(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const ParticleSystemParticles& particles,
                            size_t fromIndex, size_t toIndex, uint32_t randomOffset, Apply&& apply)
{
    DispatchCurveEvalMode(GetCurveEvalMode3D(x, y, z), [&](auto path) {
        constexpr ParticleSystemCurveEvalMode kMode = decltype(path)::value;
        if constexpr (kMode == kCurveEvalScalar)
        {
            const Vector3f value(x.scalar, y.scalar, z.scalar);
            for (size_t i = fromIndex; i < toIndex; ++i)
                apply(i, value);
        }
        else
        {
            for (size_t i = fromIndex; i < toIndex; ++i)
            {
                const float t = NormalizedAge(particles, i);
                float r[3] = {1.0f, 1.0f, 1.0f};
                if constexpr (kMode != kCurveEvalOptimized)
                    GenerateRandom3(r, particles.randomSeed[i], randomOffset);
                apply(i, Vector3f(EvaluateCurve<kMode>(x, t, r[0]), EvaluateCurve<kMode>(y, t, r[1]), EvaluateCurve<kMode>(z, t, r[2])));
            }
        }
    });
}

// Calls apply(i, value) for particles fromIndex..toIndex-1 with the curve's
// value at time(i), on the curve's own path; the random factor is the first
// GetFloat of the particle's seed plus randomOffset.
template<class Time, class Apply>
void ForEachParticleValue(const MinMaxCurve& curve, size_t fromIndex, size_t toIndex, const ParticleSystemParticles& particles,
                          uint32_t randomOffset, Time&& time, Apply&& apply)
{
    DispatchCurveEvalMode(GetCurveEvalMode(curve), [&](auto path) {
        constexpr ParticleSystemCurveEvalMode kMode = decltype(path)::value;
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            if constexpr (kMode == kCurveEvalScalar)
                apply(i, curve.scalar);
            else
            {
                const float r = kMode == kCurveEvalOptimized ? 1.0f : GenerateRandom(particles.randomSeed[i], randomOffset);
                apply(i, EvaluateCurve<kMode>(curve, time(i), r));
            }
        }
    });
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
