#pragma once
// Two-dimensional improved gradient noise, the plane z = 0 of the published
// three-dimensional noise. Inputs are mirrored (Noise(-x, y) = Noise(x, y));
// the result lies in [-1, 1] and is 0 on every integer point. Pure function,
// any thread.

namespace PerlinNoise
{
float Noise(float x, float y);
}
