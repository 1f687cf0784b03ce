#pragma once
// Layer weighting of the legacy blend. States come highest layer first; each
// run of taking-part states on one layer is a group. Higher groups take
// weight first: a group whose weights sum to 1 or more takes all that is
// left and normalises its states among themselves; a lighter group keeps its
// weights and passes on the rest. The result sums to 1, or is all zero.
#include <cstddef>
#include <cstdint>

class AnimationState;

// State k takes part when bit k of the mask is set (the active states).
void CalculateMaskedLayerWeights(AnimationState* const* states, int count, std::uint32_t mask, float* outWeights);
// A state takes part when it has a clip, is enabled, its weight is above
// 0.0001, it has a curve at `curveIndex` and it blends (not additive).
void CalculateGenericLayerWeights(AnimationState* const* states, int count, size_t curveIndex, float* outWeights);
