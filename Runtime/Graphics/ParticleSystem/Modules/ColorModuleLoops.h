#pragma once
// The colour loop both colour modules run.

#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Rand.h"

// Multiplies colors[i] by the gradient at time(i) for particles
// fromIndex..toIndex-1, on the path chosen once for the gradient's mode; the
// random byte comes from the particle's seed plus randomOffset.
template<class Time>
void MultiplyByGradient(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex,
                        size_t toIndex, uint32_t randomOffset, Time&& time)
{
    // The merged key tables are built on the stack once per call.
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    switch (GetGradientEvalMode(gradient))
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
