#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

#include <algorithm>

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMinMaxGradientColor)
{
}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& target) const
{
    maxGradient.InitializeOptimized(target.max);
    if (minMaxState == kMinMaxGradientRandomBetweenTwoGradients)
        minGradient.InitializeOptimized(target.min);
}

ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t)
{
    const uint32_t count = std::min<uint32_t>(gradient.keyCount, 16u);
    if (count < 2)
        return ColorRGBA32(0xFFFFFFFFu);
    const uint32_t time = std::clamp(GradientTimeToFixed(t), gradient.times[0], gradient.times[count - 1]);
    uint32_t j = 0;
    while (j + 2 < count && gradient.times[j + 1] < time)
        ++j;
    // The segment's factor is kept with its later entry.
    const uint32_t f = ((time - gradient.times[j]) * gradient.rcpTimes[j + 1]) >> 16;
    return ColorRGBA32(BlendColorsPacked(gradient.colors[j].GetUInt32(), gradient.colors[j + 1].GetUInt32(), f));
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
        default:
            return gradient.maxColor;
    }
}
