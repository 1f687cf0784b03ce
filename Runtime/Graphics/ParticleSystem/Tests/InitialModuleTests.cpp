// Start values, seeding, gravity and the procedural start of the initial module.

#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
InitialModule SeededModule(uint32_t seed)
{
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = seed;
    InitialModule module;
    module.AwakeFromLoad(nullptr, settings);
    return module;
}

// Emits n particles at playback time t through Start.
void StartParticles(InitialModule& module, ParticleSystemParticles& particles, size_t n, const Matrix4x4f& matrix, float t = 1.0f)
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    const size_t first = particles.array_size();
    particles.array_resize(first + n);
    module.Start(settings, state, particles, matrix, first, t);
}
} // namespace

// Colour blend and curve factor come from one draw, the seed from the next.
TEST(InitialModule, StartTakesOneDrawForValuesAndOneForTheSeed)
{
    InitialModule module = SeededModule(77);
    SetRandomCurves(module.GetLifeTimeCurve(), 1.0f, 3.0f, kMinMaxRandomBetweenTwoScalars);
    SetRandomCurves(module.GetSizeCurve(), 0.5f, 1.5f, kMinMaxRandomBetweenTwoScalars);
    SetRandomCurves(module.GetRotationCurve(), -1.0f, 1.0f, kMinMaxRandomBetweenTwoScalars);
    MinMaxGradient& color = module.GetColor();
    color.minColor = ColorRGBA32(0, 0, 0, 0);
    color.maxColor = ColorRGBA32(255, 128, 64, 255);
    color.minMaxState = kMinMaxGradientRandomBetweenTwoColors;

    ParticleSystemParticles particles;
    particles.SetUsesAxisOfRotation();
    particles.SetUsesRotationalSpeed();
    particles.SetUsesEmitAccumulator(2);
    const Matrix4x4f matrix = TurnedTransform();
    StartParticles(module, particles, 5, matrix);

    Rand expected(77);
    for (size_t i = 0; i < 5; ++i)
    {
        const uint32_t w = expected.Get();
        const float u = Rand::GetFloatFromInt(w);
        EXPECT_EQ(particles.lifetime[i], Evaluate(module.GetLifeTimeCurve(), 0.2f, u)) << i;
        EXPECT_EQ(particles.startLifetime[i], particles.lifetime[i]);
        EXPECT_EQ(particles.size[i], Evaluate(module.GetSizeCurve(), 0.2f, u));
        EXPECT_EQ(particles.rotation[i], Evaluate(module.GetRotationCurve(), 0.2f, u));
        EXPECT_EQ(particles.color[i], Evaluate(color, 0.2f, Rand::GetByteFromInt(w)));
        EXPECT_EQ(particles.randomSeed[i], expected.Get());
        EXPECT_EQ(particles.position[i], matrix.GetPosition());
        EXPECT_EQ(particles.velocity[i], matrix.GetAxisZ());
        EXPECT_EQ(particles.animatedVelocity[i], Vector3f::zero);
        EXPECT_EQ(particles.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(particles.axisOfRotation[i], Vector3f::zAxis);
        EXPECT_EQ(particles.emitAccumulator[0][i], 0.0f);
        EXPECT_EQ(particles.emitAccumulator[1][i], 0.0f);
    }
    // The sequence goes on across calls.
    StartParticles(module, particles, 1, matrix);
    expected.Get();
    EXPECT_EQ(particles.randomSeed[5], expected.Get());
}

TEST(InitialModule, NegativeLifetimeAndSizeStartAtZero)
{
    InitialModule module = SeededModule(3);
    SetLinear(module.GetLifeTimeCurve(), -2.0f, -1.0f);
    SetLinear(module.GetSizeCurve(), -4.0f, -3.0f);
    ParticleSystemParticles particles;
    StartParticles(module, particles, 3, Matrix4x4f::identity);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(particles.lifetime[i], 0.0f);
        EXPECT_EQ(particles.startLifetime[i], 0.0f);
        EXPECT_EQ(particles.size[i], 0.0f);
    }
}

TEST(InitialModule, EqualSeedsAgreeAndSeedZeroTakesTheGlobalSeeds)
{
    InitialModule a = SeededModule(123456), b = SeededModule(123456);
    ParticleSystemParticles pa, pb;
    StartParticles(a, pa, 20, Matrix4x4f::identity);
    StartParticles(b, pb, 20, Matrix4x4f::identity);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(pa.randomSeed[i], pb.randomSeed[i]) << i;

    ResetGlobalRandomSeed();
    InitialModule first = SeededModule(0), second = SeededModule(0);
    EXPECT_EQ(first.GetRandom().GetSeed(), 4920u);
    EXPECT_EQ(second.GetRandom().GetSeed(), 4921u);
    ParticleSystemReadOnlyState settings;
    first.ResetSeed(settings);
    EXPECT_EQ(first.GetRandom().GetSeed(), 4922u);
    ResetGlobalRandomSeed();
}

TEST(InitialModule, GravityRows)
{
    Matrix4x4f turned;
    turned.SetTR(Vector3f(5, 0, 0), EulerToQuaternion(Vector3f(0, 0, 1.5707964f)));
    struct Row
    {
        const char* name;
        float modifier;
        Vector3f gravity;
        float dt;
        bool local;
        Matrix4x4f localToWorld;
        Vector3f expected;
    } rows[] = {
        {"world", 2.0f, Vector3f(0, -10, 0), 0.1f, false, turned, Vector3f(0, -2, 0)},
        {"modifier 0", 0.0f, Vector3f(0, -10, 0), 0.1f, false, turned, Vector3f::zero},
        {"no physics", 1.0f, Vector3f::zero, 0.1f, false, turned, Vector3f::zero},
        {"step too small", 1.0f, Vector3f(0, -9e-5f, 0), 1e-3f, false, turned, Vector3f::zero},
        // (1e-4)^2 is just above the threshold.
        {"smallest step", 1.0f, Vector3f(0, -0.1f, 0), 1e-3f, false, turned, Vector3f(0, -1e-4f, 0)},
        // World -y seen from a frame turned 90 degrees about z is local -x.
        {"local", 1.0f, Vector3f(0, -10, 0), 0.1f, true, turned, Vector3f(-1, 0, 0)},
    };
    for (const Row& row : rows)
    {
        InitialModule module;
        module.SetGravityModifier(row.modifier);
        ParticleSystemReadOnlyState settings;
        settings.useLocalSpace = row.local;
        ParticleSystemState state;
        state.physicsGravity = row.gravity;
        state.localToWorld = row.localToWorld;
        ParticleSystemParticles particles;
        particles.SetUsesRotationalSpeed();
        MakeParticles(particles, 3, 0.5f, Vector3f(1, 2, 3));
        for (size_t i = 0; i < 3; ++i)
        {
            particles.animatedVelocity[i] = Vector3f(4, 4, 4);
            particles.rotationalSpeed[i] = 2.0f;
        }
        module.Update(settings, state, particles, 1, 3, row.dt);
        EXPECT_EQ(particles.velocity[0], Vector3f(1, 2, 3)) << row.name; // outside the range
        EXPECT_EQ(particles.animatedVelocity[0], Vector3f(4, 4, 4)) << row.name;
        for (size_t i = 1; i < 3; ++i)
        {
            ExpectNearVector(particles.velocity[i] - Vector3f(1, 2, 3), row.expected, 1e-6f);
            if (row.expected == Vector3f::zero)
            {
                EXPECT_EQ(particles.velocity[i], Vector3f(1, 2, 3)) << row.name;
            }
            EXPECT_EQ(particles.animatedVelocity[i], Vector3f::zero) << row.name;
            EXPECT_EQ(particles.rotationalSpeed[i], 0.0f) << row.name;
        }
    }
}

TEST(InitialModule, ConsistencyRows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float lifetime, size;
        int maxParticles;
        float wantLifetime, wantSize;
        int wantMax;
    } rows[] = {
        {0.0f, 1.0f, 1000, 0.05f, 1.0f, 1000},
        {1e9f, -2.0f, -5, 100000.0f, 0.0f, 0},
        {nan, nan, 7, 0.05f, 0.0f, 7},
        {3.0f, 2.0f, 1, 3.0f, 2.0f, 1},
    };
    for (const Row& row : rows)
    {
        InitialModule module;
        SetLinear(module.GetLifeTimeCurve(), 1.0f, 2.0f, row.lifetime);
        module.GetSizeCurve().scalar = row.size;
        module.SetMaxNumParticles(row.maxParticles);
        module.CheckConsistency();
        EXPECT_EQ(module.GetLifeTimeCurve().scalar, row.wantLifetime) << row.lifetime;
        EXPECT_EQ(module.GetSizeCurve().scalar, row.wantSize) << row.size;
        EXPECT_EQ(module.GetMaxNumParticles(), row.wantMax);
        // The optimized curves carry the clamped scalar.
        EXPECT_NEAR(module.GetLifeTimeCurve().optimizedCurves.max.Evaluate(1.0f), 2.0f * row.wantLifetime, 2e-6f * row.wantLifetime);
    }
}

// A particle that would already be dead is skipped, and the next particle
// takes the next draw.
TEST(InitialModule, GenerateProceduralSkipsParticlesWhoseLifeRanOut)
{
    InitialModule module = SeededModule(99);
    SetRandomCurves(module.GetLifeTimeCurve(), 0.2f, 3.0f, kMinMaxRandomBetweenTwoScalars);
    ParticleSystemReadOnlyState settings;
    settings.useLocalSpace = false;
    ParticleSystemState state;
    state.localToWorld = TurnedTransform();
    ParticleSystemEmitReplay emit = {};
    emit.t = 2.5f;
    emit.aliveTime = 1.0f;
    emit.particlesToEmit = 40;
    emit.numContinuous = 30;
    emit.emissionOffset = 0.25f;
    emit.emissionGap = 0.01f;
    ParticleSystemParticles particles;
    MakeParticles(particles, 2); // appended after these
    module.GenerateProcedural(settings, state, particles, emit);

    Rand expected(99);
    size_t at = 2, skipped = 0;
    for (uint32_t i = 0; i < emit.particlesToEmit; ++i)
    {
        const float u = Rand::GetFloatFromInt(expected.Get());
        const float start = Evaluate(module.GetLifeTimeCurve(), 0.5f, u);
        const float spacing = i < emit.numContinuous ? (float(i) + 0.25f) * 0.01f : 0.0f;
        const float remaining = start - 1.0f - spacing;
        if (remaining < 0.0f)
        {
            ++skipped;
            continue;
        }
        ASSERT_LT(at, particles.array_size());
        EXPECT_EQ(particles.startLifetime[at], start);
        EXPECT_EQ(particles.lifetime[at], remaining);
        EXPECT_EQ(particles.randomSeed[at], expected.Get());
        EXPECT_EQ(particles.position[at], state.localToWorld.GetPosition());
        ++at;
    }
    EXPECT_EQ(particles.array_size(), at);
    EXPECT_GT(skipped, 0u);
    EXPECT_GT(at, 2u + 10u);
}
