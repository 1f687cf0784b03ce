// The module loops take particles in blocks, four at a time: for counts that
// leave partial groups and span blocks, and for ages outside 0..1 or not a
// number, each particle ends with exactly the bits of evaluating its own
// curve or gradient one particle at a time.

#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/GradientBlocks.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// 1 and 3 leave a group of four unfilled, 4 fills one exactly, and 7 is one group and three over.
// 256 is 64 full groups, 261 is 65 groups and one over, and 519 is 129 groups and three over.
const size_t kCounts[] = {1, 3, 4, 7, 256, 261, 519};

// Ages spread over 0..1 with, every few particles, one past its life, one
// not yet born, one with no life at all (0 / 0) and a size below 0.
void MakeOddParticles(ParticleSystemParticles& particles, size_t n)
{
    MakeParticles(particles, n);
    // The fixed seed gives the same particles on every run, so a failing index can be reproduced.
    Rand rand(77);
    for (size_t i = 0; i < n; ++i)
    {
        // A start lifetime of at least 0.5 keeps the age a plain division. Only the case for 8
        // below sets it to zero.
        const float start = 0.5f + 3.0f * rand.GetFloat();
        particles.startLifetime[i] = start;
        particles.lifetime[i] = start * rand.GetFloat();
        particles.velocity[i] = Vector3f(rand.GetSignedFloat(), rand.GetSignedFloat(), rand.GetSignedFloat());
        particles.animatedVelocity[i] = Vector3f(rand.GetSignedFloat(), rand.GetSignedFloat(), rand.GetSignedFloat());
        particles.color[i] = ColorRGBA32(rand.Get());
        particles.randomSeed[i] = rand.Get();
        // These cases overwrite values already drawn, so they don't shift the random sequence.
        // Eleven shares no factor with four, so each odd case wanders through all four lanes:
        // indices 2, 13, 24 and 35 sit in lanes 2, 1, 0 and 3.
        switch (i % 11)
        {
            case 2: particles.lifetime[i] = -0.25f * start; break;
            case 5: particles.lifetime[i] = 1.5f * start; break;
            case 8: particles.startLifetime[i] = particles.lifetime[i] = 0.0f; break;
            default: break;
        }
    }
}

// Rises, peaks at 0.4, falls: two different segments.
void SetPeak(MinMaxCurve& curve, float height, int16_t mode)
{
    // Three keys still fit the optimized form, while four would not. The min curve changes segment
    // at 0.7 and this one at 0.4, so at age 0.5 the two are read from different segments. The
    // negative last key also gives the size module a factor below zero to clamp.
    curve.keyedCurves.max = MakeCurve({{0, 0.2f * height, 0, 3}, {0.4f, height, 0, 0}, {1, -0.3f * height, -2, 0}});
    curve.keyedCurves.min = MakeCurve({{0, -height, 1, 1}, {0.7f, 0.5f * height, 0, 0}, {1, 0.1f, 0, 0}});
    curve.scalar = 1.5f;
    curve.minMaxState = mode;
    // Keys, scalar and mode have to be set before this call, because the optimized polynomials are
    // built from them with the scalar multiplied in.
    curve.RebuildCurves();
    // Draw reads the optimized polynomials without checking the flag. A failure here leaves only
    // this helper, not the calling test.
    ASSERT_TRUE(curve.usesOptimizedCurves);
}

// Names the optimized path outright instead of going through Evaluate: the comparison is bit for
// bit, and the keyed path may round differently. A mode other than kMinMaxCurve takes the
// two-curve path, so callers pass only modes that have an optimized form.
float Draw(const MinMaxCurve& curve, float t, float random)
{
    return curve.minMaxState == kMinMaxCurve ? EvaluateCurve<kCurveEvalOptimized>(curve, t, random)
                                             : EvaluateCurve<kCurveEvalOptimizedMinMax>(curve, t, random);
}

// Comparing bytes lets a NaN match the same NaN and tells -0 from 0, neither of which == would do.
// The expected vector sets the length, so actual must hold at least that many elements.
template<class T>
void ExpectSameBits(const std::vector<T>& expected, const T* actual, const char* what)
{
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&expected[i], &actual[i], sizeof(T))) << what << " of particle " << i << " of " << expected.size();
}

TEST(ModuleBlocks, VelocityForceAndSizeCurvesGiveEachParticleItsOwnValue)
{
    for (int16_t mode : {int16_t(kMinMaxCurve), int16_t(kMinMaxRandomBetweenTwoCurves)})
        for (size_t n : kCounts)
        {
            ModuleRun run;
            // The expected values below add the curve vectors as they are, with no transform, so
            // the run has to be in local space.
            run.settings.useLocalSpace = true;
            MakeOddParticles(run.particles, n);
            VelocityModule velocity;
            ForceModule force;
            SizeModule size;
            // Each axis gets its own height, so a swapped axis shows up as a wrong value. A
            // negative height turns the peak into a trough.
            SetPeak(velocity.GetXCurve(), 1.0f, mode);
            SetPeak(velocity.GetYCurve(), -2.0f, mode);
            SetPeak(velocity.GetZCurve(), 0.5f, mode);
            SetPeak(force.GetXCurve(), 3.0f, mode);
            SetPeak(force.GetYCurve(), 1.0f, mode);
            SetPeak(force.GetZCurve(), -4.0f, mode);
            SetPeak(size.GetCurve(), 2.0f, mode);

            const float dt = 0.02f;
            std::vector<Vector3f> animated(n), velocities(n);
            std::vector<float> sizes(n), expectedSizes(n);
            // The expected values must be worked out before the updates, which overwrite
            // animatedVelocity, velocity and sizes in place.
            for (size_t i = 0; i < n; ++i)
            {
                const float t = NormalizedAgeOf(run.particles, i);
                float rv[3], rf[3];
                // The three numbers, one for each axis, depend only on the particle's seed and the
                // module's offset, so they don't depend on which block or lane the particle falls
                // in.
                GenerateRandom3(rv, run.particles.randomSeed[i], VelocityModule::kRandomOffset);
                GenerateRandom3(rf, run.particles.randomSeed[i], ForceModule::kRandomOffset);
                animated[i] = run.particles.animatedVelocity[i] +
                              Vector3f(Draw(velocity.GetXCurve(), t, rv[0]), Draw(velocity.GetYCurve(), t, rv[1]), Draw(velocity.GetZCurve(), t, rv[2]));
                const Vector3f f(Draw(force.GetXCurve(), t, rf[0]), Draw(force.GetYCurve(), t, rf[1]), Draw(force.GetZCurve(), t, rf[2]));
                // The force is scaled by dt before it is added. Another grouping of the same terms
                // could round to other bits.
                velocities[i] = run.particles.velocity[i] + f * dt;
                // Starting sizes differ from particle to particle, so a result written to the
                // wrong lane is noticed even where two factors agree.
                sizes[i] = 0.25f + 0.01f * float(i);
                const float factor = Draw(size.GetCurve(), t, GenerateRandom(run.particles.randomSeed[i], SizeModule::kRandomOffset));
                // The argument order matters: std::max returns its first argument when the
                // comparison is false, so a factor that is NaN gives 0 here, and would give NaN
                // with the two swapped.
                expectedSizes[i] = std::max(0.0f, factor) * sizes[i];
            }
            velocity.Update(run.settings, run.state, run.particles, 0, n);
            force.Update(run.settings, run.state, run.particles, 0, n, dt);
            size.Update(run.particles, sizes.data(), 0, n);
            ExpectSameBits(animated, run.particles.animatedVelocity.data(), "animated velocity");
            ExpectSameBits(velocities, run.particles.velocity.data(), "velocity");
            ExpectSameBits(expectedSizes, sizes.data(), "size");
        }
}

TEST(ModuleBlocks, ARangeStartingMidwayLeavesTheParticlesBeforeIt)
{
    ModuleRun run;
    run.settings.useLocalSpace = true;
    MakeOddParticles(run.particles, 40);
    SizeModule size;
    SetPeak(size.GetCurve(), 2.0f, kMinMaxCurve);
    std::vector<float> sizes(40, 1.0f);
    // The range 5 to 38, end excluded, covers 33 particles: eight groups of four and one over,
    // starting off a multiple of four.
    size.Update(run.particles, sizes.data(), 5, 38);
    for (size_t i = 0; i < 40; ++i)
    {
        const float factor = EvaluateCurve<kCurveEvalOptimized>(size.GetCurve(), NormalizedAgeOf(run.particles, i), 1.0f);
        // Sizes start at 1, so inside the range the product is the clamped factor itself, and
        // outside it the 1 must survive.
        const float expected = i < 5 || i >= 38 ? 1.0f : std::max(0.0f, factor);
        EXPECT_EQ(0, std::memcmp(&expected, &sizes[i], sizeof(float))) << i;
    }
}

// Colour and alpha keys at different times: a merged table of many segments.
void SetManyKeys(GradientNEW& gradient, float shift)
{
    // With the alpha keys below, the seven keys have seven different times. The last lies at 0.9,
    // so later ages fall beyond the final key. The shift moves one colour and one alpha key, which
    // gives the min and max tables different segment borders.
    const GradientNEW::ColorKey keys[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0.5f, 0), 0.0f), GradientNEW::ColorKey(ColorRGBAf(0, 1, 0.2f), 0.15f + shift),
                                          GradientNEW::ColorKey(ColorRGBAf(0.3f, 0, 1), 0.5f), GradientNEW::ColorKey(ColorRGBAf(1, 1, 1), 0.9f)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(0.2f, 0.1f), GradientNEW::AlphaKey(1, 0.35f + shift), GradientNEW::AlphaKey(0, 0.8f)};
    gradient.SetKeys(keys, 4, alphas, 3);
}

TEST(ModuleBlocks, ColourGradientsGiveEachParticleItsOwnColour)
{
    struct Case
    {
        int16_t mode;
        bool manyKeys;
    };
    const Case cases[] = {{kMinMaxGradientGradient, false}, {kMinMaxGradientGradient, true}, {kMinMaxGradientRandomBetweenTwoGradients, true}};
    for (const Case& c : cases)
        for (size_t n : kCounts)
        {
            ModuleRun run;
            MakeOddParticles(run.particles, n);
            ColorModule color;
            MinMaxGradient& gradient = color.GetGradient();
            gradient.minMaxState = c.mode;
            if (c.manyKeys)
            {
                SetManyKeys(gradient.maxGradient, 0.0f);
                SetManyKeys(gradient.minGradient, 0.05f);
            }
            else
            {
                // Both key lists use only the times 0 and 1, so the merged table has a single
                // segment.
                const GradientNEW::ColorKey keys[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0.5f, 0), 0), GradientNEW::ColorKey(ColorRGBAf(0, 0, 1), 1)};
                const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0, 1)};
                gradient.maxGradient.SetKeys(keys, 2, alphas, 2);
            }
            OptimizedMinMaxGradient tables;
            // Has to follow the keys and the mode, since the table is a snapshot of the gradient.
            gradient.InitializeOptimized(tables);
            std::vector<ColorRGBA32> colors(n), expected(n);
            for (size_t i = 0; i < n; ++i)
            {
                colors[i] = ColorRGBA32(uint32_t(0x9F40C0FFu + 977u * i));
                const float t = NormalizedAgeOf(run.particles, i);
                const ColorRGBA32 tint =
                    c.mode == kMinMaxGradientGradient
                        ? EvaluateOptimizedGradient(tables.max, t)
                        : EvaluateRandomGradient(tables, t, GenerateRandomByte(run.particles.randomSeed[i], ColorModule::kRandomOffset));
                // The product is not symmetric, as each byte is (a * (b + 1)) >> 8: 128 times 1
                // gives 1, but 1 times 128 gives 0. The particle's colour must stay on the left.
                expected[i] = colors[i] * tint;
            }
            color.Update(run.particles, colors.data(), 0, n);
            ExpectSameBits(expected, colors.data(), "colour");
        }
}

// The 16-bit blend against the packed one for every byte pair and factor,
// each byte of a word with different partners.
TEST(ModuleBlocks, FourColourBlendsMatchThePackedBlendForEveryFactor)
{
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t y = 0; y < 256; ++y)
        {
            // Each byte position maps x and y one to one onto its own pair, so over both loops
            // every position meets all 65536 pairs while its neighbours hold other values that
            // could carry into it.
            const uint32_t a = x | (y << 8) | ((x ^ 0x5Au) << 16) | ((255u - y) << 24);
            const uint32_t b = y | (x << 8) | ((y ^ 0xA5u) << 16) | ((255u - x) << 24);
            const ColorBytes4 from = WidenColors4(_mm_set1_epi32(int32_t(a))), to = WidenColors4(_mm_set1_epi32(int32_t(b)));
            for (uint32_t f = 0; f <= 256; f += 4)
            {
                // Factors run to 256 inclusive, because 256 gives the second colour exactly and
                // 255 falls one step short. In the last round all four are capped at 256.
                const uint32_t factors[4] = {f, std::min(f + 1, 256u), std::min(f + 2, 256u), std::min(f + 3, 256u)};
                alignas(16) uint32_t blended[4];
                const __m128i lanes = _mm_setr_epi32(int32_t(factors[0]), int32_t(factors[1]), int32_t(factors[2]), int32_t(factors[3]));
                _mm_store_si128(reinterpret_cast<__m128i*>(blended), NarrowColors4(BlendColors4(from, to, lanes)));
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(BlendColorsPacked(a, b, factors[k]), blended[k]) << std::hex << a << " " << b << " " << factors[k];
            }
        }
}

// The split segment factor against the 32-bit one for every span, at its ends
// and inside.
TEST(ModuleBlocks, SegmentFactorsMatchTheFullProductForEverySpan)
{
    Rand rand(5);
    for (uint32_t span = 1; span <= 65535u; ++span)
    {
        // Adding one makes the full span reach 256. For span 3 the reciprocal is 5592406, and
        // three times that shifted down by 16 is 256; with 5592405 it would be 255. The product
        // exceeds 2^24 by at most the span, so it fits 32 bits and the factor never reaches 257.
        const uint32_t rcp = 16777216u / span + 1u;
        const uint32_t inner = rand.Get() % (span + 1);
        const __m128i offsets = _mm_setr_epi32(0, int32_t(span), int32_t(span / 2), int32_t(inner));
        alignas(16) uint32_t factors[4];
        // The reciprocal is passed as its upper part and its lower 16 bits: 5592406 becomes 85 and
        // 21846.
        _mm_store_si128(reinterpret_cast<__m128i*>(factors),
                        SegmentFactor4(offsets, _mm_set1_epi32(int32_t(rcp >> 16)), _mm_set1_epi32(int32_t(rcp & 0xFFFFu))));
        const uint32_t expected[4] = {0, (span * rcp) >> 16, ((span / 2) * rcp) >> 16, (inner * rcp) >> 16};
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(expected[k], factors[k]) << "span " << span << " lane " << k;
    }
}
} // namespace
