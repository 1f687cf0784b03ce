#pragma once
// Conversion of one colour component between gamma (sRGB) and linear space,
// in single precision. Colours convert red, green and blue; alpha is coverage,
// not light, and never converts.

#include <cmath>

inline float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return powf((value + 0.055f) / 1.055f, 2.4f);
    return powf(value, 2.4f);
}

inline float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value <= 1.0f)
        return 1.055f * powf(value, 0.41666f) - 0.055f;
    return powf(value, 0.41666f);
}
