#pragma once
// Min-max gradients: particle colours as a colour, a gradient over normalised
// time, a random blend of two colours or of two gradients. The colour loops
// evaluate the merged key tables (OptimizedGradient) of the gradients.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <cstdint>

enum MinMaxGradientState
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientRandomBetweenTwoColors = 2,
    kMinMaxGradientRandomBetweenTwoGradients = 3
};

// How a colour loop evaluates a gradient.
enum MinMaxGradientEvalMode
{
    kGradientEvalOptimized = 0,
    kGradientEvalOptimizedRandom = 1,
    kGradientEvalKeyed = 2
};

struct OptimizedMinMaxGradient
{
    OptimizedGradient max;
    OptimizedGradient min;
};

struct MinMaxGradient
{
    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;

    MinMaxGradient();

    // The max gradient's table, and in mode 3 the min gradient's too.
    void InitializeOptimized(OptimizedMinMaxGradient& target) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Mode 3 uses the random path, mode 1 the optimized one, modes 0 and 2 the keyed one.
inline MinMaxGradientEvalMode GetGradientEvalMode(const MinMaxGradient& gradient)
{
    if (gradient.minMaxState == kMinMaxGradientRandomBetweenTwoGradients)
        return kGradientEvalOptimizedRandom;
    if (gradient.minMaxState == kMinMaxGradientGradient)
        return kGradientEvalOptimized;
    return kGradientEvalKeyed;
}

// The colour of a merged key table at normalised time t (inline: once per
// particle in the colour loops).
inline ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t)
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
// The min table's colour moved towards the max table's by randomByte / 256.
ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradient, float t, uint8_t randomByte);
// By mode, with the keyed gradients: the max colour, the max gradient, a
// blend of the two colours, or a blend of the two gradients.
ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint8_t randomByte);

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return; // no references inside
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
}
