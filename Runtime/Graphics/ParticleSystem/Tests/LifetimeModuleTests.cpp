// The modules that shape a particle over its life or by its speed: velocity,
// size, texture sheet, colour and rotation.

#include "Runtime/Graphics/ParticleSystem/Modules/ColorByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Four keys: too many for the optimized form.
void SetKeyed(MinMaxCurve& curve)
{
    curve.keyedCurves.max = MakeCurve({{0, 0, 0, 0}, {0.3f, 2, 0, 0}, {0.6f, -1, 0, 0}, {1, 1, 0, 0}});
    curve.keyedCurves.min = MakeCurve({{0, 1, 0, 0}, {1, 1, 0, 0}});
    curve.minMaxState = kMinMaxRandomBetweenTwoCurves;
    curve.RebuildCurves();
    ASSERT_FALSE(curve.UsesOptimizedCurves());
}

// Ages 0.1, 0.2, ... of particles with lives of 2 s.
void MakeAgedParticles(ParticleSystemParticles& particles, size_t n)
{
    MakeParticles(particles, n);
    for (size_t i = 0; i < n; ++i)
        particles.lifetime[i] = 2.0f * (1.0f - 0.1f * float(i % 10));
}

} // namespace

TEST(VelocityModule, ConstantCurvesAddOneVectorTurnedBetweenSpaces)
{
    struct Row
    {
        bool systemLocal, moduleWorld;
    } rows[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    const Matrix4x4f m = TurnedTransform();
    for (const Row& row : rows)
    {
        VelocityModule module;
        SetConstant(module.GetXCurve(), 1.0f);
        SetConstant(module.GetYCurve(), 2.0f);
        SetConstant(module.GetZCurve(), 3.0f);
        module.SetInWorldSpace(row.moduleWorld);
        ModuleRun run;
        run.settings.useLocalSpace = row.systemLocal;
        run.state.localToWorld = m;
        MakeAgedParticles(run.particles, 10);
        run.particles.animatedVelocity[0] = Vector3f(1, 1, 1);
        module.Update(run.settings, run.state, run.particles, 0, 10);
        const Vector3f expected = IntoSimulationSpace(Vector3f(1, 2, 3), row.systemLocal, row.moduleWorld, m);
        ExpectNearVector(run.particles.animatedVelocity[0], expected + Vector3f(1, 1, 1));
        for (size_t i = 1; i < 10; ++i)
        {
            ExpectNearVector(run.particles.animatedVelocity[i], expected);
            EXPECT_NEAR(Magnitude(run.particles.animatedVelocity[i]), Magnitude(Vector3f(1, 2, 3)), 1e-5f); // turned, not scaled
        }
    }
}

TEST(VelocityModule, OneEvaluationPathForAllThreeCurves)
{
    // Mode 2 beside mode 1, all optimized: the shared optimized path takes
    // x's max curve alone.
    VelocityModule mixed;
    SetRandomCurves(mixed.GetXCurve(), -4.0f, 5.0f);
    SetLinear(mixed.GetYCurve(), 0.0f, 1.0f);
    SetLinear(mixed.GetZCurve(), 2.0f, 2.0f);
    ModuleRun run;
    MakeAgedParticles(run.particles, 20);
    mixed.Update(run.settings, run.state, run.particles, 0, 20);
    for (size_t i = 0; i < 20; ++i)
    {
        const float age = NormalizedAgeOf(run.particles, i);
        ExpectNearVector(run.particles.animatedVelocity[i], Vector3f(5.0f, age, 2.0f));
    }

    // All random and optimized: each axis blends by its own factor.
    VelocityModule random;
    SetRandomCurves(random.GetXCurve(), -4.0f, 5.0f);
    SetRandomCurves(random.GetYCurve(), 0.0f, 1.0f);
    SetRandomCurves(random.GetZCurve(), 1.0f, 3.0f);
    ModuleRun blended;
    MakeAgedParticles(blended.particles, 20);
    random.Update(blended.settings, blended.state, blended.particles, 0, 20);
    for (size_t i = 0; i < 20; ++i)
    {
        float r[3];
        GenerateRandom3(r, blended.particles.randomSeed[i], VelocityModule::kRandomOffset);
        ExpectNearVector(blended.particles.animatedVelocity[i], Vector3f(-4 + 9 * r[0], r[1], 1 + 2 * r[2]), 1e-5f);
    }

    // One curve that cannot be optimized sends all three to the keyed curves.
    VelocityModule keyed;
    SetKeyed(keyed.GetXCurve());
    SetRandomCurves(keyed.GetYCurve(), 0.0f, 1.0f);
    ModuleRun slow;
    MakeAgedParticles(slow.particles, 20);
    keyed.Update(slow.settings, slow.state, slow.particles, 0, 20);
    for (size_t i = 0; i < 20; ++i)
    {
        float r[3];
        GenerateRandom3(r, slow.particles.randomSeed[i], VelocityModule::kRandomOffset);
        const float age = NormalizedAgeOf(slow.particles, i);
        EXPECT_FLOAT_EQ(slow.particles.animatedVelocity[i].x, Evaluate(keyed.GetXCurve(), age, r[0]));
        EXPECT_FLOAT_EQ(slow.particles.animatedVelocity[i].y, r[1]);
        EXPECT_FLOAT_EQ(slow.particles.animatedVelocity[i].z, 1.0f); // the default curve
    }
}

TEST(VelocityModule, ProceduralAndBounds)
{
    VelocityModule module;
    SetConstant(module.GetXCurve(), 1.0f);
    SetLinear(module.GetYCurve(), 0.0f, 1.0f); // v = age: the integral is age^2 / 2
    SetConstant(module.GetZCurve(), 0.0f);
    ModuleRun run;
    MakeParticles(run.particles, 3, 0.5f);
    module.UpdateProcedural(run.settings, run.state, run.particles);
    for (size_t i = 0; i < 3; ++i)
    {
        // Lives of 2 s, half gone: 1 s at speed 1, and 2 * 0.125 along y.
        ExpectNearVector(run.particles.position[i], Vector3f(1.0f, 0.25f, 0.0f));
        ExpectNearVector(run.particles.animatedVelocity[i], Vector3f(1.0f, 0.5f, 0.0f));
    }

    // The ranges come from the keyed curves times the scalar, in every mode:
    // a fresh module's flat keys.
    VelocityModule bounded;
    SetConstant(bounded.GetXCurve(), 1.0f);
    SetConstant(bounded.GetYCurve(), -2.0f);
    SetConstant(bounded.GetZCurve(), 0.0f);
    MinMaxAABB bounds;
    bounded.CalculateProceduralBounds(bounds, TurnedTransform(), 3.0f);
    ExpectNearVector(bounds.GetMin(), Vector3f(0, -6, 0)); // 0 is always inside
    ExpectNearVector(bounds.GetMax(), Vector3f(3, 0, 0));

    // In world space the box is taken into the local frame (rotation only).
    bounded.SetInWorldSpace(true);
    bounded.CalculateProceduralBounds(bounds, TurnedTransform(), 3.0f);
    const Vector3f centre = (bounds.GetMin() + bounds.GetMax()) * 0.5f;
    ExpectNearVector(centre, InverseOf(TurnedTransform()).MultiplyVector3(Vector3f(1.5f, -3, 0)));
}

TEST(SizeModules, SizeOverLifetimeAndBySpeed)
{
    SizeModule size;
    SetLinear(size.GetCurve(), -1.0f, 3.0f); // negative for young particles
    ModuleRun run;
    MakeAgedParticles(run.particles, 10);
    std::vector<float> sizes(10, 2.0f);
    size.Update(run.particles, sizes.data(), 0, 10);
    for (size_t i = 0; i < 10; ++i)
    {
        const float factor = -1.0f + 4.0f * NormalizedAgeOf(run.particles, i);
        EXPECT_NEAR(sizes[i], 2.0f * std::max(0.0f, factor), 1e-5f) << i;
        EXPECT_GE(sizes[i], 0.0f);
    }
    EXPECT_EQ(run.particles.size[0], 1.0f); // the stored size is not touched

    // Random between two constants, by the particle's own factor.
    SizeModule random;
    MinMaxCurve& curve = random.GetCurve();
    SetRandomCurves(curve, 1.0f, 2.0f);
    curve.SetMinMaxState(kMinMaxRandomBetweenTwoScalars);
    std::fill(sizes.begin(), sizes.end(), 1.0f);
    random.Update(run.particles, sizes.data(), 0, 10);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(sizes[i], 1.0f + GenerateRandom(run.particles.randomSeed[i], SizeModule::kRandomOffset), 1e-5f);

    // By speed: the range (2, 2) checks to (1.999, 2); speed 2 reads the end.
    SizeBySpeedModule bySpeed;
    SetLinear(bySpeed.GetCurve(), 0.5f, 4.0f);
    bySpeed.SetRange(Vector2f(2, 2));
    bySpeed.CheckConsistency();
    EXPECT_EQ(bySpeed.GetRange(), Vector2f(1.999f, 2.0f));
    const float speeds[] = {0.0f, 1.5f, 2.0f, 5.0f};
    const float factors[] = {0.5f, 0.5f, 4.0f, 4.0f};
    for (int k = 0; k < 4; ++k)
    {
        ModuleRun fast;
        MakeParticles(fast.particles, 1, 0.5f, Vector3f(0, speeds[k] * 0.6f, 0));
        fast.particles.animatedVelocity[0] = Vector3f(0, speeds[k] * 0.4f, 0); // the total speed counts
        float s = 3.0f;
        bySpeed.Update(fast.particles, &s, 0, 1);
        EXPECT_NEAR(s, 3.0f * factors[k], 1e-4f) << speeds[k];
    }
}

TEST(UVModule, ConsistencyRows)
{
    struct Row
    {
        int tilesX, tilesY, type, row;
        float cycles, scalar;
        int wantTilesX, wantTilesY, wantType, wantRow;
        float wantCycles, wantScalar;
    } rows[] = {
        {4, 4, 1, 5, 2.9f, 2.0f, 4, 4, 1, 3, 2.0f, 1.0f},
        {0, -2, 7, -1, 0.5f, -1.0f, 1, 1, 1, 0, 1.0f, 0.0f},
        {3, 2, -1, 1, 1e12f, 0.5f, 3, 2, 0, 1, 1e12f, 0.5f},
        {2, 2, 0, 0, std::numeric_limits<float>::infinity(), 0.5f, 2, 2, 0, 0, 1.0f, 0.5f}, // an infinite count
        {2, 2, 0, 0, std::nanf(""), 0.5f, 2, 2, 0, 0, 1.0f, 0.5f},
    };
    for (const Row& r : rows)
    {
        UVModule module;
        module.SetNumTiles(r.tilesX, r.tilesY);
        module.SetAnimationType(r.type);
        module.SetRowIndex(r.row);
        module.SetCycles(r.cycles);
        module.GetFrameOverTime().scalar = r.scalar;
        module.CheckConsistency();
        int x, y;
        module.GetNumTiles(x, y);
        EXPECT_EQ(x, r.wantTilesX);
        EXPECT_EQ(y, r.wantTilesY);
        EXPECT_EQ(module.GetAnimationType(), r.wantType);
        EXPECT_EQ(module.GetRowIndex(), r.wantRow);
        EXPECT_EQ(module.GetCycles(), r.wantCycles);
        EXPECT_EQ(module.GetFrameOverTime().scalar, r.wantScalar);
        EXPECT_EQ(module.GetFrameOverTime().optimizedCurves.max.Evaluate(0.5f), r.wantScalar); // rebuilt
    }
}

// A stored count near float.MaxValue is finite and kept; with frame keys
// above 1 the product overflowed float and the sheet index came out NaN.
TEST(UVModule, AHugeCycleCountGivesAFiniteSheetIndex)
{
    UVModule sheet;
    SetLinear(sheet.GetFrameOverTime(), 0.0f, 4.0f);
    sheet.SetCycles(std::numeric_limits<float>::max());
    sheet.CheckConsistency();
    ModuleRun run;
    MakeParticles(run.particles, 3);
    for (size_t i = 0; i < 3; ++i)
        run.particles.lifetime[i] = 2.0f * (1.0f - 0.3f * float(i));
    std::vector<float> index(3, -1.0f);
    sheet.Update(run.particles, index.data(), 0, 3);
    for (float value : index)
    {
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
}

TEST(UVModule, SheetRows)
{
    // Three cycles over the whole sheet; back to 0 at the very end of life.
    UVModule sheet;
    SetLinear(sheet.GetFrameOverTime(), 0.0f, 1.0f);
    sheet.SetCycles(3.0f);
    ModuleRun run;
    MakeParticles(run.particles, 5);
    const float ages[] = {0.0f, 0.1f, 0.5f, 0.9f, 1.0f};
    for (size_t i = 0; i < 5; ++i)
        run.particles.lifetime[i] = 2.0f * (1.0f - ages[i]);
    std::vector<float> index(5, -1.0f);
    sheet.Update(run.particles, index.data(), 0, 5);
    const float expected[] = {0.0f, 0.3f, 0.5f, 0.7f, 0.0f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(index[i], expected[i], 1e-5f) << ages[i];

    // One fixed row of a 4 x 4 sheet: row 2 runs from 0.5 to 0.75.
    UVModule row;
    SetLinear(row.GetFrameOverTime(), 0.0f, 1.0f);
    row.SetNumTiles(4, 4);
    row.SetAnimationType(UVModule::kSingleRow);
    row.SetRowIndex(2);
    row.SetRandomRow(false);
    row.Update(run.particles, index.data(), 0, 5);
    const float rowExpected[] = {0.5f, 0.525f, 0.625f, 0.725f, 0.5f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(index[i], rowExpected[i], 1e-5f) << ages[i];

    // A random row is the particle's for its whole life.
    row.SetRandomRow(true);
    ModuleRun many;
    MakeParticles(many.particles, 200);
    std::vector<float> early(200), late(200);
    for (size_t i = 0; i < 200; ++i)
        many.particles.lifetime[i] = 2.0f * 0.9f;
    row.Update(many.particles, early.data(), 0, 200);
    for (size_t i = 0; i < 200; ++i)
        many.particles.lifetime[i] = 2.0f * 0.2f;
    row.Update(many.particles, late.data(), 0, 200);
    std::vector<int> rows(4, 0);
    for (size_t i = 0; i < 200; ++i)
    {
        const int r = int(std::floor(early[i] * 4.0f));
        EXPECT_EQ(int(std::floor(late[i] * 4.0f)), r) << i;
        EXPECT_NEAR(early[i] - r * 0.25f, 0.1f * 0.25f, 1e-5f);
        EXPECT_NEAR(late[i] - r * 0.25f, 0.8f * 0.25f, 1e-5f);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 4);
        ++rows[r];
    }
    for (int count : rows)
        EXPECT_GT(count, 20);
}

TEST(ColorModules, GradientsTintTheDrawColours)
{
    ModuleRun run;
    MakeAgedParticles(run.particles, 10);
    std::vector<ColorRGBA32> colors(10, ColorRGBA32(200, 100, 50, 255));

    // White leaves every colour as it is.
    ColorModule white;
    white.Update(run.particles, colors.data(), 0, 10);
    for (const ColorRGBA32& c : colors)
        EXPECT_EQ(c, ColorRGBA32(200, 100, 50, 255));

    // Random between two colours: a byte blend, which reaches the upper
    // colour only in bytes where both agree.
    ColorModule twoColors;
    MinMaxGradient& gradient = twoColors.GetGradient();
    gradient.minColor = ColorRGBA32(0, 0, 255, 255);
    gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    gradient.minMaxState = kMinMaxGradientRandomBetweenTwoColors;
    std::vector<ColorRGBA32> white255(10, ColorRGBA32(255, 255, 255, 255));
    twoColors.Update(run.particles, white255.data(), 0, 10);
    for (size_t i = 0; i < 10; ++i)
    {
        const uint8_t byte = GenerateRandomByte(run.particles.randomSeed[i], ColorModule::kRandomOffset);
        const ColorRGBA32 blend(BlendColorsPacked(gradient.minColor.GetUInt32(), gradient.maxColor.GetUInt32(), byte));
        EXPECT_EQ(white255[i], ColorRGBA32(255, 255, 255, 255) * blend);
        EXPECT_LT(white255[i].r, 255);
        EXPECT_EQ(white255[i].b, 255);
    }

    // A gradient over the age: the merged key tables against the keyed gradient.
    ColorModule overLife;
    const GradientNEW::ColorKey keys[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0), 0), GradientNEW::ColorKey(ColorRGBAf(0, 0, 1), 1)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0, 1)};
    overLife.GetGradient().maxGradient.SetKeys(keys, 2, alphas, 2);
    overLife.GetGradient().minMaxState = kMinMaxGradientGradient;
    std::vector<ColorRGBA32> lit(10, ColorRGBA32(255, 255, 255, 255));
    overLife.Update(run.particles, lit.data(), 0, 10);
    for (size_t i = 0; i < 10; ++i)
    {
        const ColorRGBA32 want = overLife.GetGradient().maxGradient.Evaluate(NormalizedAgeOf(run.particles, i));
        EXPECT_NEAR(lit[i].r, want.r, 2);
        EXPECT_NEAR(lit[i].b, want.b, 2);
        EXPECT_NEAR(lit[i].a, want.a, 2);
    }

    // By speed: the range (2, 2) checks to (1.999, 2); slower reads the start.
    ColorBySpeedModule bySpeed;
    bySpeed.GetGradient().maxGradient.SetKeys(keys, 2, alphas, 2);
    bySpeed.GetGradient().minMaxState = kMinMaxGradientGradient;
    bySpeed.SetRange(Vector2f(2, 2));
    bySpeed.CheckConsistency();
    EXPECT_EQ(bySpeed.GetRange(), Vector2f(1.999f, 2.0f));
    const float speeds[] = {0.5f, 1.5f, 2.0f, 3.0f};
    const ColorRGBA32 wants[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 0), ColorRGBA32(0, 0, 255, 0)};
    for (int k = 0; k < 4; ++k)
    {
        ModuleRun fast;
        MakeParticles(fast.particles, 1, 0.5f, Vector3f(speeds[k], 0, 0));
        ColorRGBA32 c(255, 255, 255, 255);
        bySpeed.Update(fast.particles, &c, 0, 1);
        EXPECT_EQ(c, wants[k]) << speeds[k];
    }
}

TEST(RotationModules, AngularVelocityAndItsProceduralForm)
{
    RotationModule module;
    SetConstant(module.GetCurve(), 2.0f);
    ModuleRun run;
    MakeAgedParticles(run.particles, 4);
    module.Update(run.settings, run.state, run.particles, 0, 4); // no rotational speed: nothing
    EXPECT_FALSE(run.particles.usesRotationalSpeed);

    // The procedural form turns the rotation all the same: 2 rad/s for the
    // seconds lived.
    module.UpdateProcedural(run.state, run.particles);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(run.particles.rotation[i], 2.0f * 2.0f * NormalizedAgeOf(run.particles, i), 1e-5f);

    run.particles.SetUsesRotationalSpeed();
    SetRandomCurves(module.GetCurve(), 1.0f, 3.0f);
    module.Update(run.settings, run.state, run.particles, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(run.particles.rotationalSpeed[i], 1.0f + 2.0f * GenerateRandom(run.particles.randomSeed[i], RotationModule::kRandomOffset),
                    1e-5f);

    // By speed: the range (3, 1) checks to (3, 3.001).
    RotationBySpeedModule bySpeed;
    bySpeed.SetRange(Vector2f(3, 1));
    bySpeed.CheckConsistency();
    EXPECT_EQ(bySpeed.GetRange(), Vector2f(3.0f, 3.001f));
    SetLinear(bySpeed.GetCurve(), 0.0f, 5.0f);
    ModuleRun fast;
    fast.particles.SetUsesRotationalSpeed();
    MakeParticles(fast.particles, 2, 0.5f, Vector3f(0, 0, 2.0f));
    fast.particles.velocity[1] = Vector3f(0, 0, 4.0f);
    bySpeed.Update(fast.settings, fast.state, fast.particles, 0, 2);
    EXPECT_NEAR(fast.particles.rotationalSpeed[0], 0.0f, 1e-5f);
    EXPECT_NEAR(fast.particles.rotationalSpeed[1], 5.0f, 1e-4f);
}

// Above 32768 the float spacing swallows the stored rule's 0.001 widening:
// a range (40000, 40000) keeps width 0, and 1 / width made the fraction NaN
// (rotation NaN, size 0, colour the start for every speed). A stored NaN or
// infinite bound reads as the default (0, 1).
TEST(BySpeedModules, WideValuedAndNonFiniteRangesStillReadTheCurveEnds)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const Vector2f ranges[] = {Vector2f(40000, 40000), Vector2f(nan, 1), Vector2f(0, nan), Vector2f(-inf, 1), Vector2f(2, 2)};
    const GradientNEW::ColorKey keys[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0), 0), GradientNEW::ColorKey(ColorRGBAf(0, 0, 1), 1)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(1, 1)};
    for (const Vector2f& range : ranges)
    {
        SizeBySpeedModule size;
        SetLinear(size.GetCurve(), 1.0f, 2.0f);
        size.SetRange(range);
        size.CheckConsistency();
        RotationBySpeedModule rotation;
        SetLinear(rotation.GetCurve(), 1.0f, 2.0f);
        rotation.SetRange(range);
        rotation.CheckConsistency();
        ColorBySpeedModule color;
        color.GetGradient().maxGradient.SetKeys(keys, 2, alphas, 2);
        color.GetGradient().minMaxState = kMinMaxGradientGradient;
        color.SetRange(range);
        color.CheckConsistency();
        for (const Vector2f& module : {size.GetRange(), rotation.GetRange(), color.GetRange()})
            EXPECT_TRUE(IsFinite(module)) << range.x << "," << range.y;

        const struct
        {
            float speed;
            float factor;
            ColorRGBA32 color;
        } ends[] = {{0.0f, 1.0f, ColorRGBA32(255, 0, 0, 255)}, {50000.0f, 2.0f, ColorRGBA32(0, 0, 255, 255)}};
        for (const auto& end : ends)
        {
            ModuleRun run;
            run.particles.SetUsesRotationalSpeed();
            MakeParticles(run.particles, 1, 0.5f, Vector3f(end.speed, 0, 0));
            float s = 3.0f;
            size.Update(run.particles, &s, 0, 1);
            EXPECT_NEAR(s, 3.0f * end.factor, 1e-3f) << range.x << "," << range.y << " at " << end.speed;
            rotation.Update(run.settings, run.state, run.particles, 0, 1);
            EXPECT_NEAR(run.particles.rotationalSpeed[0], end.factor, 1e-3f) << range.x << "," << range.y << " at " << end.speed;
            ColorRGBA32 c(255, 255, 255, 255);
            color.Update(run.particles, &c, 0, 1);
            EXPECT_EQ(c, end.color) << range.x << "," << range.y << " at " << end.speed;
        }
    }
}
