#pragma once
// Node evaluation: one row of a node's RGBA image (floats, 0..1 unclamped)
// at a given output size. Pure arithmetic on the values given, so that an
// output is the same on every x86-64 machine for the same values.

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

// 0..1 to a byte, rounded; NaN gives 0.
inline uint8_t UnitToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}
} // namespace substancekit
