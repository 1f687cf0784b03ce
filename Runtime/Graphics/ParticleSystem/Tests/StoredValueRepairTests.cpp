// Stored settings that no particle system can use (NaN, infinities, values
// whose products overflow) are repaired as they are read, so nothing derived
// from them (the curves, the bounds, the getters) is NaN or infinite.

#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Tests/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace particle_test;

namespace
{
const float kRepairNaN = std::numeric_limits<float>::quiet_NaN();
const float kRepairInf = std::numeric_limits<float>::infinity();

// A random-between-two-curves setting with three keys on the max curve.
MinMaxCurve RepairCurve()
{
    MinMaxCurve curve;
    curve.scalar = 2.0f;
    curve.keyedCurves.max = MakeCurve({{0, 1, 0, 0.5f}, {0.5f, 2, 1, -1}, {1, 0, 0, 0}});
    curve.keyedCurves.min = MakeCurve({{0, -1, 0, 0}, {1, 1, 0, 0}});
    curve.minMaxState = kMinMaxRandomBetweenTwoCurves;
    // Comes last because the optimized form is derived from the scalar, the keys and the mode set
    // above.
    curve.RebuildCurves();
    return curve;
}

// Written, then read back the way a file load or a copy reads it.
MinMaxCurve ReadBackCurve(MinMaxCurve& stored)
{
    // The writer passes bad values through as they are, so whatever repair the tests see was done
    // by the read.
    const Bytes bytes = Write<false>(stored);
    MinMaxCurve read;
    EXPECT_TRUE(Read<false>(bytes, read));
    return read;
}

void ExpectCurveFinite(const MinMaxCurve& curve)
{
    // 0.125 is exact in binary, so the loop lands on 1.0 and includes it: nine times, each with
    // three random values.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f)
        for (float r : {0.0f, 0.5f, 1.0f})
            EXPECT_TRUE(std::isfinite(Evaluate(curve, t, r))) << "t " << t << " random " << r;
    const Vector2f range = curve.FindMinMax();
    EXPECT_TRUE(std::isfinite(range.x) && std::isfinite(range.y)) << range.x << ", " << range.y;
    // Integrating twice multiplies the values further, so a curve whose plain range is finite
    // could still overflow here. It gets its own check.
    const Vector2f integrated = curve.FindMinMaxDoubleIntegrated();
    EXPECT_TRUE(std::isfinite(integrated.x) && std::isfinite(integrated.y)) << integrated.x << ", " << integrated.y;
}
} // namespace

TEST(ParticleStoredValueRepair, CurveReadRepairsScalarAndKeys)
{
    // Each row spoils one value of a sound curve and checks what the read made of it. A NaN
    // scalar, value or slope becomes 0, and finite values beyond the limit are held at plus or
    // minus kMaxParticleSetting. Infinity depends on the field and sign: +inf survives in the
    // scalar and in a slope, while a slope of -inf is held at the negative limit.
    struct Row
    {
        const char* what;
        std::function<void(MinMaxCurve&)> spoil;
        std::function<void(const MinMaxCurve&)> check;
    } rows[] = {
        {"NaN scalar", [](MinMaxCurve& c) { c.scalar = kRepairNaN; }, [](const MinMaxCurve& c) { EXPECT_EQ(c.scalar, 0.0f); }},
        // Left to the owning module (a lifetime and a rate treat it apart).
        {"+inf scalar", [](MinMaxCurve& c) { c.scalar = kRepairInf; }, [](const MinMaxCurve& c) { EXPECT_EQ(c.scalar, kRepairInf); }},
        {"-3e38 scalar", [](MinMaxCurve& c) { c.scalar = -3e38f; }, [](const MinMaxCurve& c) { EXPECT_EQ(c.scalar, -kMaxParticleSetting); }},
        {"NaN key value", [](MinMaxCurve& c) { c.keyedCurves.max.GetKey(1).value = kRepairNaN; },
         [](const MinMaxCurve& c) { EXPECT_EQ(c.keyedCurves.max.GetKey(1).value, 0.0f); }},
        {"3e38 key value", [](MinMaxCurve& c) { c.keyedCurves.min.GetKey(0).value = 3e38f; },
         [](const MinMaxCurve& c) { EXPECT_EQ(c.keyedCurves.min.GetKey(0).value, kMaxParticleSetting); }},
        {"-3e38 out slope", [](MinMaxCurve& c) { c.keyedCurves.max.GetKey(0).outSlope = -3e38f; },
         [](const MinMaxCurve& c) { EXPECT_EQ(c.keyedCurves.max.GetKey(0).outSlope, -kMaxParticleSetting); }},
        {"-inf in slope", [](MinMaxCurve& c) { c.keyedCurves.max.GetKey(2).inSlope = -kRepairInf; },
         [](const MinMaxCurve& c) { EXPECT_EQ(c.keyedCurves.max.GetKey(2).inSlope, -kMaxParticleSetting); }},
        {"NaN in slope", [](MinMaxCurve& c) { c.keyedCurves.max.GetKey(1).inSlope = kRepairNaN; },
         [](const MinMaxCurve& c) { EXPECT_EQ(c.keyedCurves.max.GetKey(1).inSlope, 0.0f); }},
        // +inf is a stepped tangent: kept.
        {"stepped out slope", [](MinMaxCurve& c) { c.keyedCurves.max.GetKey(0).outSlope = kRepairInf; },
         [](const MinMaxCurve& c) { EXPECT_EQ(c.keyedCurves.max.GetKey(0).outSlope, kRepairInf); }},
        {"NaN key time", [](MinMaxCurve& c) { c.keyedCurves.max.GetKey(1).time = kRepairNaN; },
         [](const MinMaxCurve& c) {
             // A key whose time is NaN has no place in the time order, so it is removed and not
             // repaired. The three keys become two, and those at 0 and 1 remain.
             ASSERT_EQ(c.keyedCurves.max.GetKeyCount(), 2);
             EXPECT_EQ(c.keyedCurves.max.GetKey(0).time, 0.0f);
             EXPECT_EQ(c.keyedCurves.max.GetKey(1).time, 1.0f);
         }},
        {"3e38 key time", [](MinMaxCurve& c) { c.keyedCurves.min.GetKey(1).time = 3e38f; },
         [](const MinMaxCurve& c) { EXPECT_EQ(c.keyedCurves.min.GetKey(1).time, kMaxParticleSetting); }},
    };
    for (const Row& row : rows)
    {
        // Names the row in each failure, including those raised inside the check and the
        // finiteness helper.
        SCOPED_TRACE(row.what);
        MinMaxCurve stored = RepairCurve();
        // Changing keys this way leaves the optimized form of this curve out of date. That does no
        // harm, as only the scalar, keys and mode are written and the read builds its own
        // optimized curves.
        row.spoil(stored);
        MinMaxCurve read = ReadBackCurve(stored);
        row.check(read);
        // The read keeps a scalar of +inf, so that row would fail the finiteness check without
        // this step. In the other rows the scalar is already finite and stays as it is.
        read.LimitInfiniteScalar();
        ExpectCurveFinite(read);
    }
}

TEST(ParticleStoredValueRepair, InfiniteScalarsAreHeldAtTheLimit)
{
    for (float stored : {kRepairInf, -kRepairInf})
    {
        MinMaxCurve curve = RepairCurve();
        curve.scalar = stored;
        // Puts the infinity into the optimized form as well, so limiting the scalar field alone
        // would not be enough to pass.
        curve.RebuildCurves();
        curve.LimitInfiniteScalar();
        EXPECT_EQ(curve.scalar, stored > 0.0f ? kMaxParticleSetting : -kMaxParticleSetting);
        // The optimized form carries the new scalar.
        EXPECT_EQ(Evaluate(curve, 0.0f, 1.0f), curve.scalar);
        ExpectCurveFinite(curve);
    }
    // A finite scalar must come through untouched, here still 2.
    MinMaxCurve finite = RepairCurve();
    finite.LimitInfiniteScalar();
    EXPECT_EQ(finite.scalar, 2.0f);
}

TEST(ParticleStoredValueRepair, SoundCurveReadsBackUnchanged)
{
    MinMaxCurve stored = RepairCurve();
    stored.keyedCurves.max.GetKey(1).outSlope = kRepairInf; // a step
    const Bytes bytes = Write<false>(stored);
    MinMaxCurve read;
    ASSERT_TRUE(Read<false>(bytes, read));
    // Equal bytes mean that the repair changes nothing in a sound curve, the infinite slope of a
    // step included.
    EXPECT_EQ(Write<false>(read), bytes);
}

TEST(ParticleStoredValueRepair, InitialModuleGravityAndInheritance)
{
    // One expected value serves both settings, as they follow the same rule: NaN becomes 0 and the
    // range is the same on both sides of 0. Negative values are valid, so -2.5 stays -2.5.
    struct Row
    {
        float stored, want;
    } rows[] = {
        {kRepairNaN, 0.0f}, {kRepairInf, kMaxParticleSetting}, {-kRepairInf, -kMaxParticleSetting}, {3e38f, kMaxParticleSetting},
        {-3e38f, -kMaxParticleSetting}, {-2.5f, -2.5f}, {0.5f, 0.5f},
    };
    for (const Row& row : rows)
    {
        InitialModule module;
        module.SetGravityModifier(row.stored);
        module.SetInheritVelocity(row.stored);
        // The stored numbers are put in through the setters, and the repaired ones are read only
        // after this call.
        module.CheckConsistency();
        EXPECT_EQ(module.GetGravityModifier(), row.want) << row.stored;
        EXPECT_EQ(module.GetInheritVelocity(), row.want) << row.stored;
    }
}

TEST(ParticleStoredValueRepair, ACurvedLifetimeNeverExceedsTheLongest)
{
    // Keys at the setting limit times the longest scalar: 1e11 seconds.
    InitialModule module;
    // Both ends of the line are at the limit, so the curve is constant. Each factor is allowed by
    // itself and only their product is too long, so the cap has to be applied to the evaluated
    // lifetime.
    SetLinear(module.GetLifeTimeCurve(), kMaxParticleSetting, kMaxParticleSetting, InitialModule::kMaxLifetime);
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
    // The particles must exist before Start, which fills in the lifetimes of those from index 0
    // on.
    particles.array_resize(3);
    module.Start(settings, state, particles, Matrix4x4f::identity, 0, 1.0f);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(particles.lifetime[i], InitialModule::kMaxLifetime);
        EXPECT_EQ(particles.startLifetime[i], InitialModule::kMaxLifetime);
    }

    // Procedural emission sets its lifetimes on a separate path, so the cap is checked there too.
    // The replay asks for two particles, none of them continuous, with all its times at 0.
    ParticleSystemEmitReplay replay;
    replay.t = 1.0f;
    replay.particlesToEmit = 2;
    replay.numContinuous = 0;
    replay.aliveTime = 0.0f;
    replay.emissionOffset = 0.0f;
    replay.emissionGap = 0.0f;
    ParticleSystemParticles procedural;
    module.GenerateProcedural(settings, state, procedural, replay);
    // The array starts empty, so the call itself must have added the two particles. The ASSERT
    // guards the index used below.
    ASSERT_EQ(procedural.array_size(), 2u);
    EXPECT_EQ(procedural.startLifetime[0], InitialModule::kMaxLifetime);
}

TEST(ParticleStoredValueRepair, ShapeSizesStayWithinTheLimit)
{
    // The radius has a lower bound of 0.01, while the length and the box sizes go down to 0. NaN
    // and -inf end at the lower bound, and +inf and 3e38 at kMaxParticleSetting.
    struct Row
    {
        float stored, wantRadius, wantSize;
    } rows[] = {
        {kRepairInf, kMaxParticleSetting, kMaxParticleSetting},
        {3e38f, kMaxParticleSetting, kMaxParticleSetting},
        {kRepairNaN, 0.01f, 0.0f},
        {-kRepairInf, 0.01f, 0.0f},
        {2.0f, 2.0f, 2.0f},
    };
    for (const Row& row : rows)
    {
        ShapeModule module;
        module.SetRadius(row.stored);
        module.SetLength(row.stored);
        // All three axes get the same bad value, so an axis left out of the repair would fail the
        // comparison.
        module.SetBoxSize(Vector3f(row.stored, row.stored, row.stored));
        module.CheckConsistency();
        EXPECT_EQ(module.GetRadius(), row.wantRadius) << row.stored;
        EXPECT_EQ(module.GetLength(), row.wantSize) << row.stored;
        EXPECT_EQ(module.GetBoxSize(), Vector3f(row.wantSize, row.wantSize, row.wantSize)) << row.stored;
    }
}
