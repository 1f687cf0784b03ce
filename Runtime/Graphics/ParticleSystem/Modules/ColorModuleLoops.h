#pragma once
// The colour loop both colour modules run.

#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/GradientBlocks.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Rand.h"

// Multiplies colors[i] by the gradient at time(i) for particles
// fromIndex..toIndex-1, on the path chosen once for the gradient's mode; the
// random byte comes from the particle's seed plus randomOffset. The gradient
// paths take a block's times from fillTimes(first, n, out), padded to whole
// groups of four.
template<class FillTimes, class Time>
void MultiplyByGradientInBlocks(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors,
                                size_t fromIndex, size_t toIndex, uint32_t randomOffset, FillTimes&& fillTimes, Time&& time)
{
    // The merged key tables are built on the stack once per call.
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    const MinMaxGradientEvalMode mode = GetGradientEvalMode(gradient);
    const bool random = mode == kGradientEvalOptimizedRandom;
    // The min table is filled only for the random mode.
    const GradientTable4 max(optimized.max), min(random ? optimized.min : optimized.max);
    if ((mode == kGradientEvalOptimized && max.IsUsable()) || (random && max.IsUsable() && min.IsUsable()))
    {
        alignas(16) float t[kModuleBlock];
        alignas(16) uint32_t bytes[kModuleBlock];
        for (size_t first = fromIndex; first < toIndex; first += kModuleBlock)
        {
            const size_t n = std::min(kModuleBlock, toIndex - first);
            fillTimes(first, n, t);
            if (random)
            {
                for (size_t k = 0; k < n; ++k)
                    bytes[k] = GenerateRandomByte(particles.randomSeed[first + k], randomOffset);
                for (size_t k = n; (k & 3) != 0; ++k)
                    bytes[k] = 0;
            }
            ColorRGBA32* out = colors + first;
            size_t k = 0;
            for (; k < n; k += 4)
            {
                ColorBytes4 tint = max.Evaluate(_mm_loadu_ps(t + k));
                if (random)
                    tint = BlendColors4(min.Evaluate(_mm_loadu_ps(t + k)), tint, _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + k)));
                if (k + 4 <= n)
                {
                    __m128i* group = reinterpret_cast<__m128i*>(out + k);
                    _mm_storeu_si128(group, MultiplyColors4(_mm_loadu_si128(group), tint));
                    continue;
                }
                // The last, partial group: only its particles' colours are touched.
                alignas(16) uint32_t tints[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(tints), NarrowColors4(tint));
                for (size_t m = k; m < n; ++m)
                    out[m] = out[m] * ColorRGBA32(tints[m - k]);
            }
        }
        return;
    }
    switch (mode)
    {
        case kGradientEvalOptimized:
            for (size_t i = fromIndex; i < toIndex; ++i)
                colors[i] = colors[i] * EvaluateOptimizedGradient(optimized.max, time(i));
            break;
        case kGradientEvalOptimizedRandom:
            for (size_t i = fromIndex; i < toIndex; ++i)
                colors[i] = colors[i] * EvaluateRandomGradient(optimized, time(i), GenerateRandomByte(particles.randomSeed[i], randomOffset));
            break;
        default:
            if (gradient.minMaxState == kMinMaxGradientRandomBetweenTwoColors)
            {
                const uint32_t low = gradient.minColor.GetUInt32(), high = gradient.maxColor.GetUInt32();
                for (size_t i = fromIndex; i < toIndex; ++i)
                    colors[i] = colors[i] * ColorRGBA32(BlendColorsPacked(low, high, GenerateRandomByte(particles.randomSeed[i], randomOffset)));
            }
            else
            {
                for (size_t i = fromIndex; i < toIndex; ++i)
                    colors[i] = colors[i] * gradient.maxColor;
            }
            break;
    }
}

// MultiplyByGradient at time(i), which reads particle i only.
template<class Time>
void MultiplyByGradient(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex,
                        size_t toIndex, uint32_t randomOffset, Time&& time)
{
    MultiplyByGradientInBlocks(
        gradient, particles, colors, fromIndex, toIndex, randomOffset,
        [&](size_t first, size_t n, float* out) {
            for (size_t k = 0; k < n; ++k)
                out[k] = time(first + k);
            PadGroup(out, n);
        },
        time);
}

// MultiplyByGradient at the particle's normalised age.
inline void MultiplyByGradientOverAge(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors,
                                      size_t fromIndex, size_t toIndex, uint32_t randomOffset)
{
    MultiplyByGradientInBlocks(
        gradient, particles, colors, fromIndex, toIndex, randomOffset,
        [&](size_t first, size_t n, float* out) { FillNormalizedAges(particles, first, n, out); },
        [&](size_t i) { return NormalizedAge(particles, i); });
}
