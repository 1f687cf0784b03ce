/*
 * Turns the raw weights of a list of animation states into blend weights. The two public functions
 * differ only in the test that decides which states take part, and both hand it to one shared
 * template. That template sums the weights per group, turns each sum into a factor from the weight
 * still left, and scales the result to a total of 1.
 */
#include "Runtime/Animation/AnimationLayerWeights.h"

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationTempArray.h"

#include <algorithm>

namespace
{
template<class TakesPart>
void CalculateWeights(AnimationState* const* states, int count, float* outWeights, TakesPart takesPart)
{
    // The first state is read below, so an empty list must leave here; outWeights is then
    // untouched.
    if (count <= 0)
        return;
    // One group more than states at most (an empty group 0 changes nothing).
    // The sums and factors are in double: two weights of 2e38 sum to
    // infinity in float, which made the layer's factor, and so every
    // weight, 0.
    AnimationTempArray<double> sums(size_t(count) + 1);
    AnimationTempArray<int> groups{size_t(count)};
    int group = 0;
    sums[0] = 0.0f;
    int previousLayer = states[0]->GetLayer();
    for (int i = 0; i < count; ++i)
    {
        const AnimationState& state = *states[i];
        if (takesPart(i))
        {
            if (state.GetLayer() != previousLayer)
                sums[size_t(++group)] = 0.0f;
            outWeights[i] = state.GetWeight();
            groups[size_t(i)] = group;
            sums[size_t(group)] += outWeights[i];
        }
        else
        {
            outWeights[i] = 0.0f;
            groups[size_t(i)] = 0;
        }
        previousLayer = state.GetLayer();
    }
    // With group sums 0.3 and 2, the first factor is 1 / max(0.3, 1) = 1 and leaves 0.7. The
    // second is 0.7 / 2 = 0.35, and the rest, 0.7 - 1.4, is clamped to 0, so later groups get
    // nothing.
    double remaining = 1.0;
    for (int g = 0; g <= group; ++g)
    {
        const double sum = sums[size_t(g)];
        sums[size_t(g)] = remaining / std::max(sum, 1.0); // the group's factor from here on
        remaining = remaining - sum * remaining;
        if (remaining <= 0.0)
            remaining = 0.0;
    }
    double total = 0.0;
    for (int i = 0; i < count; ++i)
    {
        outWeights[i] = float(outWeights[i] * sums[size_t(groups[size_t(i)])]);
        total += outWeights[i];
    }
    // A lone state of weight 0.5 ends at 1. A total of 0.0001 or less gives zeros instead of a
    // division by almost nothing.
    for (int i = 0; i < count; ++i)
        outWeights[i] = total > 0.0001 ? float(outWeights[i] / total) : 0.0f;
}
} // namespace

void CalculateMaskedLayerWeights(AnimationState* const* states, int count, std::uint32_t mask, float* outWeights)
{
    // The mask has bits for states 0 to 31, so count must not exceed 32: a wider shift is
    // undefined.
    CalculateWeights(states, count, outWeights, [mask](int k) { return (mask & (1u << k)) != 0; });
}

void CalculateGenericLayerWeights(AnimationState* const* states, int count, size_t curveIndex, float* outWeights)
{
    CalculateWeights(states, count, outWeights, [states, curveIndex](int i) {
        const AnimationState& state = *states[i];
        return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > 0.0001f &&
               state.GetCurves() != nullptr && state.GetCurves()[curveIndex] != nullptr &&
               state.GetBlendMode() == AnimationState::kBlend;
    });
}
