#pragma once
// Two-dimensional improved gradient noise, the plane z = 0 of the published
// three-dimensional noise. Inputs are mirrored (Noise(-x, y) = Noise(x, y));
// the result lies in [-1, 1] and is 0 on every integer point. Pure function,
// any thread.

namespace PerlinNoise
{
float Noise(float x, float y);
// Noise at four points at once (x[i], y[i]), each result equal to Noise of
// its point.
void Noise4(const float* x, const float* y, float* out);
}
