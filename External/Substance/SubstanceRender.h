#pragma once
// Node evaluation: one row of a node's RGBA image (floats, 0..1 unclamped)
// at a given output size. Pure arithmetic on the values given, so that an
// output is the same on every x86-64 machine for the same values.

#include <cstddef>
#include <cstdint>

namespace substancekit
{
struct NodeInstance
{
    uint32_t kind = 0;
    float parameters[4][4] = {};
    const uint8_t* image = nullptr; // image tint: RGBA8 at the output size, rows top first; null: black
    int32_t seed = 0;
    float time = 0;
};

// rgba receives width x 4 floats for row y (0: the top row) of a width x height image.
void EvaluateNodeRow(const NodeInstance& node, int y, int width, int height, float* rgba);

// 0..1 to bytes: clamped (NaN gives 0), times 255, rounded half up.
void UnitsToBytes(const float* values, size_t count, uint8_t* bytes);
} // namespace substancekit
