// The emission module's counts: continuous rates by time and by distance,
// wrapped cycles, bursts and the carried fraction.

#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct Step
{
    size_t amount = 0;
    size_t continuous = 0;
};

Step Emit(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from, float to, float dt, float length,
          const Vector3f& velocity = Vector3f::zero)
{
    Step step;
    EmissionModule::Emit(state, step.amount, step.continuous, data, velocity, from, to, dt, length);
    return step;
}

ParticleSystemEmissionData Rate(float rate)
{
    ParticleSystemEmissionData data;
    data.rate.scalar = rate;
    return data;
}
} // namespace

TEST(EmissionModule, ContinuousRateCarriesFractions)
{
    const ParticleSystemEmissionData data = Rate(10.0f);
    ParticleSystemEmissionState state;
    size_t total = 0;
    for (int i = 0; i < 20; ++i)
    {
        const float from = 0.05f * i;
        const Step step = Emit(state, data, from, from + 0.05f, 0.05f, 5.0f);
        EXPECT_EQ(step.amount, size_t(i % 2)) << i; // one particle every second step
        EXPECT_EQ(step.continuous, step.amount);
        EXPECT_FLOAT_EQ(state.particleSpacing, 2.0f); // 1 / 0.5 particles due
        total += step.amount;
    }
    EXPECT_EQ(total, 10u);
    EXPECT_NEAR(state.toEmitAccumulator, 0.0f, 1e-5f);

    // A rate below zero emits nothing and keeps the carried fraction.
    ParticleSystemEmissionData negative = Rate(-4.0f);
    state.toEmitAccumulator = 0.5f;
    const Step none = Emit(state, negative, 0.1f, 0.2f, 0.1f, 5.0f);
    EXPECT_EQ(none.amount, 0u);
    EXPECT_EQ(state.toEmitAccumulator, 0.5f);
    EXPECT_EQ(state.particleSpacing, 1.0f);

    // The rate curve is taken at the end of the interval, with random factor 1.
    ParticleSystemEmissionData curve;
    curve.rate.minMaxState = kMinMaxRandomBetweenTwoCurves;
    curve.rate.keyedCurves.max = MakeCurve({{0, 0, 100, 100}, {1, 100, 100, 100}});
    curve.rate.keyedCurves.min = MakeCurve({{0, 0, 0, 0}, {1, 0, 0, 0}});
    curve.rate.RebuildCurves();
    ParticleSystemEmissionState fresh;
    EXPECT_EQ(Emit(fresh, curve, 0.0f, 0.5f, 0.5f, 1.0f).amount, 25u); // rate 50 at 0.5, for 0.5 s
}

TEST(EmissionModule, DistanceRate)
{
    ParticleSystemEmissionData data = Rate(2.0f);
    data.type = ParticleSystemEmissionData::kEmissionTypeDistance;
    data.burstCount = 1; // bursts do not apply to distance emission
    ParticleSystemEmissionState state;
    const Step rest = Emit(state, data, 0.0f, 0.1f, 0.1f, 1.0f);
    EXPECT_EQ(rest.amount, 0u);
    EXPECT_EQ(state.particleSpacing, 1.0f);
    const Step moving = Emit(state, data, 0.1f, 0.2f, 0.1f, 1.0f, Vector3f(0, 30, 40));
    EXPECT_EQ(moving.amount, 10u); // 50 units per second * 0.1 s * 2 per unit
    EXPECT_FLOAT_EQ(state.particleSpacing, 0.1f);

    data.type = 7; // any other value also measures distance
    EXPECT_EQ(Emit(state, data, 0.1f, 0.2f, 0.1f, 1.0f).amount, 0u);
}

TEST(EmissionModule, BurstsAndWrappedCycles)
{
    ParticleSystemEmissionData data = Rate(20.0f);
    data.burstCount = 3;
    data.burstTime[0] = 0.0f;
    data.burstParticleCount[0] = 5;
    data.burstTime[1] = 2.0f;
    data.burstParticleCount[1] = 7;
    data.burstTime[2] = 0.5f;
    data.burstParticleCount[2] = 100;
    data.burstTime[3] = 0.01f; // beyond the burst count: ignored
    data.burstParticleCount[3] = 1000;

    // Length 2 stepping from 1.95 to 0.05: both rate parts and the bursts at
    // 2.0 (the 0.0001 margin) and at 0.
    ParticleSystemEmissionState state;
    state.toEmitAccumulator = 0.5f; // keeps the count clear of rounding
    Step step = Emit(state, data, 1.95f, 0.05f, 0.1f, 2.0f);
    EXPECT_EQ(step.continuous, 2u); // 0.5 + 20 * 0.05 + 20 * 0.05
    EXPECT_NEAR(state.toEmitAccumulator, 0.5f, 1e-5f);
    EXPECT_EQ(step.amount, 2u + 5u + 7u);

    // A burst at 0.5 fires in the step that starts at it, not in the one
    // that ends at it.
    ParticleSystemEmissionData one = Rate(0.0f);
    one.burstCount = 1;
    one.burstTime[0] = 0.5f;
    one.burstParticleCount[0] = 3;
    ParticleSystemEmissionState s2;
    EXPECT_EQ(Emit(s2, one, 0.4f, 0.5f, 0.1f, 5.0f).amount, 0u);
    EXPECT_EQ(Emit(s2, one, 0.5f, 0.6f, 0.1f, 5.0f).amount, 3u);
    EXPECT_EQ(Emit(s2, one, 0.5f, 0.6f, 0.1f, 5.0f).continuous, 0u);

    // A burst at time 0 fires in the first step from 0; negative times count as 0.
    one.burstTime[0] = 0.0f;
    EXPECT_EQ(Emit(s2, one, -0.2f, 0.05f, 0.1f, 5.0f).amount, 3u);
    EXPECT_EQ(Emit(s2, one, 0.05f, 0.1f, 0.05f, 5.0f).amount, 0u);
}

// Counts that would not fit an integer are bounded before the conversion
// (the test build traps an undefined float-to-integer conversion).
TEST(EmissionModule, HugeAndInvalidRatesAreBounded)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float rate : {1e30f, inf, 3.0e9f})
    {
        ParticleSystemEmissionState state;
        const Step step = Emit(state, Rate(rate), 0.0f, 1.0f, 1.0f, 1.0f);
        EXPECT_EQ(step.amount, EmissionModule::kMaxParticlesPerStep) << rate;
        EXPECT_EQ(state.toEmitAccumulator, 0.0f) << rate;
    }
    ParticleSystemEmissionState state;
    EXPECT_EQ(Emit(state, Rate(nan), 0.0f, 1.0f, 1.0f, 1.0f).amount, 0u);
    EXPECT_EQ(Emit(state, Rate(5.0f), nan, nan, 1.0f, 1.0f).amount, 0u);
    ParticleSystemEmissionData distance = Rate(1e30f);
    distance.type = ParticleSystemEmissionData::kEmissionTypeDistance;
    EXPECT_EQ(Emit(state, distance, 0.0f, 1.0f, 1.0f, 1.0f, Vector3f(inf, 0, 0)).amount, EmissionModule::kMaxParticlesPerStep);
    EXPECT_EQ(Emit(state, distance, 0.0f, 1.0f, 0.0f, 1.0f, Vector3f(inf, 0, 0)).amount, 0u); // inf * 0
    state.toEmitAccumulator = 1e20f;
    EXPECT_EQ(Emit(state, Rate(1.0f), 0.0f, 0.1f, 0.1f, 1.0f).amount, EmissionModule::kMaxParticlesPerStep);
}

TEST(EmissionModule, ConsistencyCheck)
{
    EmissionModule module;
    EXPECT_TRUE(module.GetEnabled());
    const ParticleSystemEmissionData& defaults = module.GetEmissionDataRef();
    EXPECT_EQ(defaults.type, 0);
    EXPECT_EQ(defaults.rate.scalar, 1.0f);
    EXPECT_EQ(defaults.burstParticleCount[2], 30);
    EXPECT_EQ(defaults.burstCount, 0);

    ParticleSystemEmissionData& data = module.GetEmissionData();
    data.rate.scalar = -3.0f;
    data.rate.minMaxState = kMinMaxCurve;
    data.burstCount = 2;
    data.burstTime[0] = -1.0f;
    data.burstTime[1] = -2.0f;
    data.burstTime[2] = -3.0f;
    module.CheckConsistency();
    EXPECT_EQ(data.rate.scalar, 0.0f);
    EXPECT_FALSE(data.rate.UsesOptimizedCurves()); // rebuilt, flag untouched
    EXPECT_EQ(data.rate.optimizedCurves.max.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(data.burstTime[0], 0.0f);
    EXPECT_EQ(data.burstTime[1], 0.0f);
    EXPECT_EQ(data.burstTime[2], -3.0f); // not in use

    // Stored NaN (std::max keeps it) and an infinite rate read 0.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        data.rate.scalar = bad;
        data.burstTime[0] = std::numeric_limits<float>::quiet_NaN();
        module.CheckConsistency();
        EXPECT_EQ(data.rate.scalar, 0.0f) << bad;
        EXPECT_EQ(data.burstTime[0], 0.0f) << bad;
    }
}
