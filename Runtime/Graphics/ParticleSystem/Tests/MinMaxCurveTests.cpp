// Min-max curves and gradients: evaluation by mode, the optimized paths, the
// range queries and the gradient arithmetic.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// Max curve rising 1 -> 3, min curve falling 2 -> 0, both from 0 to 1.
MinMaxCurve TwoCurves(int16_t mode, float scalar)
{
    MinMaxCurve c;
    c.keyedCurves.max = MakeCurve({{0, 1, 2, 2}, {1, 3, 2, 2}});
    c.keyedCurves.min = MakeCurve({{0, 2, -2, -2}, {1, 0, -2, -2}});
    c.scalar = scalar;
    c.minMaxState = mode;
    c.RebuildCurves();
    return c;
}

// Every path a per-particle loop can take gives Evaluate's value.
float EvaluateByPath(const MinMaxCurve& c, float t, float r)
{
    switch (GetCurveEvalMode(c))
    {
        case kCurveEvalScalar: return EvaluateCurve<kCurveEvalScalar>(c, t, r);
        case kCurveEvalOptimized: return EvaluateCurve<kCurveEvalOptimized>(c, t, r);
        case kCurveEvalOptimizedMinMax: return EvaluateCurve<kCurveEvalOptimizedMinMax>(c, t, r);
        default: return EvaluateCurve<kCurveEvalKeyed>(c, t, r);
    }
}
} // namespace

TEST(MinMaxCurve, DefaultIsOneEverywhere)
{
    MinMaxCurve c;
    EXPECT_FALSE(c.UsesOptimizedCurves()); // until it is next read
    for (float t : {0.0f, 0.5f, 1.0f, 3.0f})
        for (float r : {0.0f, 0.3f, 1.0f})
            EXPECT_EQ(Evaluate(c, t, r), 1.0f);
    // The constructor built the optimized form of its flat keys already.
    EXPECT_EQ(c.optimizedCurves.max.Evaluate(0.4f), 1.0f);
    EXPECT_EQ(c.optimizedCurves.min.Evaluate(0.4f), 0.0f);
    EXPECT_EQ(GetCurveEvalMode(c), kCurveEvalScalar);
}

TEST(MinMaxCurve, ModesAndPaths)
{
    const float scalar = 2.0f;
    for (const bool optimized : {true, false})
    {
        for (int16_t mode = 0; mode < 4; ++mode)
        {
            MinMaxCurve c = TwoCurves(mode, scalar);
            if (!optimized)
                c.usesOptimizedCurves = false;
            for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
            {
                const float maxAt = c.keyedCurves.max.Evaluate(t) * scalar;
                const float minAt = c.keyedCurves.min.Evaluate(t) * scalar;
                for (float r : {0.0f, 0.5f, 1.0f})
                {
                    float expected;
                    switch (mode)
                    {
                        case kMinMaxScalar: expected = scalar; break;
                        case kMinMaxCurve: expected = maxAt; break;
                        case kMinMaxRandomBetweenTwoCurves: expected = minAt * (1 - r) + maxAt * r; break;
                        default: expected = 2.0f * scalar * (1 - r) + 1.0f * scalar * r; break; // first keys, whatever t
                    }
                    const float value = Evaluate(c, t, r);
                    EXPECT_NEAR(value, expected, 2e-6f) << "mode " << mode << " t " << t << " r " << r << " optimized " << optimized;
                    if (mode != kMinMaxRandomBetweenTwoScalars)
                    {
                        EXPECT_NEAR(EvaluateByPath(c, t, r), expected, 2e-6f) << "mode " << mode << " t " << t << " r " << r;
                    }
                }
            }
        }
    }
    // Mode 2 at the ends of r, with r = 1 coming from a real draw of exactly 1.
    const MinMaxCurve c = TwoCurves(kMinMaxRandomBetweenTwoCurves, 3.0f);
    Rand one(7597963);
    const float r1 = one.GetFloat();
    ASSERT_EQ(r1, 1.0f);
    EXPECT_FLOAT_EQ(Evaluate(c, 0.5f, 0.0f), 3.0f * c.keyedCurves.min.Evaluate(0.5f));
    EXPECT_FLOAT_EQ(Evaluate(c, 0.5f, r1), 3.0f * c.keyedCurves.max.Evaluate(0.5f));

    EXPECT_EQ(GetCurveEvalMode(TwoCurves(kMinMaxCurve, 1)), kCurveEvalOptimized);
    EXPECT_EQ(GetCurveEvalMode(TwoCurves(kMinMaxRandomBetweenTwoScalars, 1)), kCurveEvalOptimizedMinMax);
}

TEST(MinMaxCurve, BuildCurvesFollowsTheKeys)
{
    // Four keys in the max curve: not optimizable, the min curve untouched.
    MinMaxCurve c = TwoCurves(kMinMaxRandomBetweenTwoCurves, 1.0f);
    const OptimizedPolynomialCurve minBefore = c.optimizedCurves.min;
    c.keyedCurves.max = MakeCurve({{0, 1, 0, 0}, {0.3f, 2, 0, 0}, {0.6f, 1, 0, 0}, {1, 0, 0, 0}});
    c.RebuildCurves();
    EXPECT_FALSE(c.UsesOptimizedCurves());
    EXPECT_EQ(c.optimizedCurves.min.Evaluate(0.5f), minBefore.Evaluate(0.5f));
    EXPECT_EQ(GetCurveEvalMode(c), kCurveEvalKeyed);
    EXPECT_TRUE(CurvesSupportProcedural(c.keyedCurves, kMinMaxRandomBetweenTwoCurves));

    // Mode 1 builds the min from the max keyed curve.
    MinMaxCurve single = TwoCurves(kMinMaxCurve, 2.0f);
    EXPECT_EQ(single.optimizedCurves.min.Evaluate(0.3f), single.optimizedCurves.max.Evaluate(0.3f));

    // A new scalar rebuilds the curves but keeps the flag.
    single.SetScalar(4.0f);
    EXPECT_TRUE(single.UsesOptimizedCurves());
    EXPECT_NEAR(single.optimizedCurves.max.Evaluate(1.0f), 12.0f, 1e-5f);

    // Ten keys in the min curve fail the procedural test in mode 2 only.
    MinMaxCurve many = TwoCurves(kMinMaxRandomBetweenTwoCurves, 1.0f);
    many.keyedCurves.min = AnimationCurve();
    for (int i = 0; i < 10; ++i)
        many.keyedCurves.min.AddKey(AnimationCurve::Keyframe(i / 9.0f, 0.0f));
    EXPECT_FALSE(CurvesSupportProcedural(many.keyedCurves, kMinMaxRandomBetweenTwoCurves));
    EXPECT_TRUE(CurvesSupportProcedural(many.keyedCurves, kMinMaxCurve));
}

TEST(MinMaxCurve, FindMinMaxRows)
{
    // Mode 0 gives the max keyed curve's range times the scalar, not the scalar.
    MinMaxCurve scalarMode = TwoCurves(kMinMaxScalar, 2.0f);
    Vector2f range = scalarMode.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, 2.0f);
    EXPECT_FLOAT_EQ(range.y, 6.0f);
    // Modes 2 and 3 add the min curve.
    range = TwoCurves(kMinMaxRandomBetweenTwoScalars, 2.0f).FindMinMax();
    EXPECT_FLOAT_EQ(range.x, 0.0f);
    EXPECT_FLOAT_EQ(range.y, 6.0f);
    // A bump inside the segment: the extremum of the cubic, not only the keys.
    MinMaxCurve bump;
    bump.keyedCurves.max = MakeCurve({{0, 0, 4, 4}, {1, 0, -4, -4}});
    bump.minMaxState = kMinMaxCurve;
    bump.RebuildCurves();
    range = bump.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, 0.0f);
    EXPECT_NEAR(range.y, 1.0f, 1e-6f); // 4 x (1 - x) peaks at 1
    // No keys: (+inf, -inf) times the scalar.
    MinMaxCurve empty;
    empty.keyedCurves.max = AnimationCurve();
    empty.scalar = 3.0f;
    range = empty.FindMinMax();
    EXPECT_EQ(range.x, kInf);
    EXPECT_EQ(range.y, -kInf);
    // One key: its value.
    Vector2f one(kInf, -kInf);
    CalculateCurveRangesValue(one, MakeCurve({{0.5f, -2, 0, 0}}));
    EXPECT_EQ(one.x, -2.0f);
    EXPECT_EQ(one.y, -2.0f);
}

TEST(MinMaxCurve, IntegratedRangesByForm)
{
    // Through the optimized copies the range ends at 1; through the general
    // form (used when the keys do not fit the optimized one) its last segment
    // reaches 1.01. Both include 0.
    MinMaxCurve c = TwoCurves(kMinMaxRandomBetweenTwoCurves, 1.0f);
    ASSERT_TRUE(c.UsesOptimizedCurves());
    const Vector2f optimized = c.FindMinMaxIntegrated();
    const Vector2f optimizedTwice = c.FindMinMaxDoubleIntegrated();
    EXPECT_EQ(optimized.x, 0.0f);
    EXPECT_NEAR(optimized.y, 2.0f, 1e-5f); // the max curve 1 + 2t integrates to 2
    EXPECT_NEAR(optimizedTwice.y, 0.5f + 1.0f / 3.0f, 1e-5f);
    c.usesOptimizedCurves = false;
    const Vector2f general = c.FindMinMaxIntegrated();
    EXPECT_EQ(general.x, 0.0f);
    EXPECT_NEAR(general.y, 1.01f + 1.01f * 1.01f, 1e-5f);
    EXPECT_NEAR(c.FindMinMaxDoubleIntegrated().y, optimizedTwice.y, 1e-5f); // the last sample lies at 1.0000001
}

// A mode-3 curve whose keyed curves hold no key reads 0 for the missing key.
TEST(MinMaxCurve, RandomScalarsWithoutKeysReadZero)
{
    MinMaxCurve c;
    c.minMaxState = kMinMaxRandomBetweenTwoScalars;
    c.keyedCurves.max = MakeCurve({{0, 4, 0, 0}});
    c.keyedCurves.min = AnimationCurve();
    c.RebuildCurves();
    EXPECT_EQ(Evaluate(c, 0.5f, 0.25f), 1.0f);
    c.keyedCurves.max = AnimationCurve();
    EXPECT_EQ(Evaluate(c, 0.5f, 0.25f), 0.0f);
}

TEST(Gradient, EvaluationRows)
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(ColorRGBAf(0, 0, 0), 0), GradientNEW::ColorKey(ColorRGBAf(1, 1, 1), 1)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(0, 0), GradientNEW::AlphaKey(1, 1)};
    g.SetKeys(colors, 2, alphas, 2);
    // 0.5: 32767.5 + 0.5 truncates to 32768, weight ((32768 << 16) / 65535) >> 8
    // = 128, and 255 * 128 >> 8 = 127.
    EXPECT_EQ(GradientTimeToFixed(0.5f), 32768u);
    EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(127, 127, 127, 127));
    EXPECT_EQ(GradientTimeToFixed(1.5f), 65535u);
    EXPECT_EQ(GradientTimeToFixed(kInf), 65535u);
    EXPECT_EQ(GradientTimeToFixed(-kInf), 0u);
    EXPECT_EQ(GradientTimeToFixed(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(g.Evaluate(7.0f), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.Evaluate(std::numeric_limits<float>::quiet_NaN()), ColorRGBA32(0, 0, 0, 0));

    // One colour key: opaque white colour bytes; one alpha key: the alpha of
    // the colour blend stays.
    g.SetConstantColor(ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(g.Evaluate(0.3f), ColorRGBA32(255, 255, 255, 255));

    // The colour product: (a * (b + 1)) >> 8.
    EXPECT_EQ(ColorRGBA32(200, 100, 255, 0) * ColorRGBA32(255, 127, 0, 255), ColorRGBA32(200, 50, 0, 0));
}

TEST(Gradient, OptimizedAndRandomEvaluation)
{
    MinMaxGradient m;
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0), 0), GradientNEW::ColorKey(ColorRGBAf(0, 1, 0), 0.3f),
                                            GradientNEW::ColorKey(ColorRGBAf(0, 0, 1), 1)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0.2f, 0.6f), GradientNEW::AlphaKey(1, 1)};
    m.maxGradient.SetKeys(colors, 3, alphas, 3);
    m.minGradient.SetKeys(colors + 1, 2, alphas, 2);
    m.minMaxState = kMinMaxGradientRandomBetweenTwoGradients;
    OptimizedMinMaxGradient table;
    m.InitializeOptimized(table);
    ASSERT_EQ(table.max.keyCount, 4u);
    for (int i = 0; i <= 200; ++i)
    {
        const float t = i / 200.0f;
        const ColorRGBA32 keyed = m.maxGradient.Evaluate(t);
        const ColorRGBA32 fast = EvaluateOptimizedGradient(table.max, t);
        // The merged table's weights round differently by at most one step.
        EXPECT_NEAR(fast.r, keyed.r, 2) << t;
        EXPECT_NEAR(fast.g, keyed.g, 2) << t;
        EXPECT_NEAR(fast.b, keyed.b, 2) << t;
        EXPECT_NEAR(fast.a, keyed.a, 2) << t;
        EXPECT_EQ(EvaluateRandomGradient(table, t, 0), EvaluateOptimizedGradient(table.min, t)) << t;
    }
    for (uint32_t i = 0; i < table.max.keyCount; ++i)
        EXPECT_EQ(EvaluateOptimizedGradient(table.max, table.max.times[i] / 65535.0f), table.max.colors[i]);

    // Random byte 255 lands one step short of the max colour.
    const ColorRGBA32 a(0, 0, 0, 0), b(255, 255, 255, 255);
    EXPECT_EQ(ColorRGBA32(BlendColorsPacked(a.GetUInt32(), b.GetUInt32(), 255)), ColorRGBA32(254, 254, 254, 254));
    EXPECT_EQ(ColorRGBA32(BlendColorsPacked(a.GetUInt32(), b.GetUInt32(), 256)), b);

    // Keyed paths by mode.
    m.minColor = ColorRGBA32(0, 0, 0, 255);
    m.maxColor = ColorRGBA32(200, 100, 50, 255);
    m.minMaxState = kMinMaxGradientColor;
    EXPECT_EQ(Evaluate(m, 0.5f, 77), m.maxColor);
    EXPECT_EQ(GetGradientEvalMode(m), kGradientEvalKeyed);
    m.minMaxState = kMinMaxGradientRandomBetweenTwoColors;
    EXPECT_EQ(Evaluate(m, 0.5f, 128), ColorRGBA32(100, 50, 25, 255));
    m.minMaxState = kMinMaxGradientGradient;
    EXPECT_EQ(Evaluate(m, 0.5f, 128), m.maxGradient.Evaluate(0.5f));
    EXPECT_EQ(GetGradientEvalMode(m), kGradientEvalOptimized);

    // Fewer than two entries: opaque white.
    OptimizedGradient single = table.max;
    single.keyCount = 1;
    EXPECT_EQ(EvaluateOptimizedGradient(single, 0.5f), ColorRGBA32(255, 255, 255, 255));
}
