/*
 * Evaluates min-max gradients along two paths: by mode straight from the keyed gradients, or from
 * merged key tables that InitializeOptimized fills beforehand. Both random paths blend packed
 * colours from the min side towards the max side by one byte.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

#include <algorithm>

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMinMaxGradientColor)
{
}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& target) const
{
    // The min table stays untouched outside mode 3, so EvaluateRandomGradient needs a target that
    // was filled in that mode.
    maxGradient.InitializeOptimized(target.max);
    if (minMaxState == kMinMaxGradientRandomBetweenTwoGradients)
        minGradient.InitializeOptimized(target.min);
}

ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradient, float t, uint8_t randomByte)
{
    const ColorRGBA32 low = EvaluateOptimizedGradient(gradient.min, t);
    const ColorRGBA32 high = EvaluateOptimizedGradient(gradient.max, t);
    return ColorRGBA32(BlendColorsPacked(low.GetUInt32(), high.GetUInt32(), randomByte));
}

ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint8_t randomByte)
{
    switch (gradient.minMaxState)
    {
        case kMinMaxGradientGradient:
            return gradient.maxGradient.Evaluate(t);
        case kMinMaxGradientRandomBetweenTwoColors:
            return ColorRGBA32(BlendColorsPacked(gradient.minColor.GetUInt32(), gradient.maxColor.GetUInt32(), randomByte));
        case kMinMaxGradientRandomBetweenTwoGradients:
            return ColorRGBA32(BlendColorsPacked(gradient.minGradient.Evaluate(t).GetUInt32(), gradient.maxGradient.Evaluate(t).GetUInt32(), randomByte));
        // Mode 0 lands here, and so does a stored mode outside 0..3.
        default:
            return gradient.maxColor;
    }
}
