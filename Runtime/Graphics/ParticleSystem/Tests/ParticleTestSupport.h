#pragma once
// Small builders shared by the particle tests.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct KeySpec
{
    float time, value, inSlope, outSlope;
};

inline AnimationCurve MakeCurve(std::initializer_list<KeySpec> keys)
{
    AnimationCurve curve;
    for (const KeySpec& k : keys)
    {
        AnimationCurve::Keyframe key(k.time, k.value);
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve.GetKeysForEditing().push_back(key);
    }
    curve.InvalidateCache();
    return curve;
}

// n particles at the origin moving at velocity, with lives of 2 s of which
// the given share has passed, white, size 1, seeds 1000 + i.
inline void MakeParticles(ParticleSystemParticles& particles, size_t n, float age = 0.5f, Vector3f velocity = Vector3f::zero)
{
    particles.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        particles.position[i] = Vector3f::zero;
        particles.velocity[i] = velocity;
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.rotation[i] = 0.0f;
        if (particles.usesRotationalSpeed)
            particles.rotationalSpeed[i] = 0.0f;
        particles.size[i] = 1.0f;
        particles.color[i] = ColorRGBA32(255, 255, 255, 255);
        particles.randomSeed[i] = uint32_t(1000 + i);
        particles.startLifetime[i] = 2.0f;
        particles.lifetime[i] = 2.0f * (1.0f - age);
    }
}

// A curve in mode 1 from value a at age 0 to b at age 1 (straight line).
inline void SetLinear(MinMaxCurve& curve, float a, float b, float scalar = 1.0f)
{
    const float slope = b - a;
    curve.keyedCurves.max = MakeCurve({{0, a, slope, slope}, {1, b, slope, slope}});
    curve.scalar = scalar;
    curve.minMaxState = kMinMaxCurve;
    curve.RebuildCurves();
}

// A rigid transform that turns and moves.
inline Matrix4x4f TurnedTransform()
{
    Matrix4x4f m;
    m.SetTR(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.2f)));
    return m;
}

inline void ExpectNearVector(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline float NormalizedAgeOf(const ParticleSystemParticles& particles, size_t i)
{
    return (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
}

// A constant, the optimized curves rebuilt.
inline void SetConstant(MinMaxCurve& curve, float value)
{
    curve.SetScalar(value);
    curve.SetMinMaxState(kMinMaxScalar);
}

// Random between lo and hi (two flat curves, or their first keys in mode 3),
// scalar 1.
inline void SetRandomCurves(MinMaxCurve& curve, float lo, float hi, int16_t mode = kMinMaxRandomBetweenTwoCurves)
{
    curve.keyedCurves.min = MakeCurve({{0, lo, 0, 0}, {1, lo, 0, 0}});
    curve.keyedCurves.max = MakeCurve({{0, hi, 0, 0}, {1, hi, 0, 0}});
    curve.scalar = 1.0f;
    curve.minMaxState = mode;
    curve.RebuildCurves();
}

// What a module's step reads and writes.
struct ModuleRun
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
};

inline Matrix4x4f InverseOf(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
    return inverse;
}

// A module's vector turned into the simulation space: by the local-to-world
// matrix m for a module in local space on a system in world space, by its
// inverse the other way round, else unchanged.
inline Vector3f IntoSimulationSpace(const Vector3f& v, bool systemLocal, bool moduleWorld, const Matrix4x4f& m)
{
    if (!systemLocal && !moduleWorld)
        return m.MultiplyVector3(v);
    if (systemLocal && moduleWorld)
        return InverseOf(m).MultiplyVector3(v);
    return v;
}
