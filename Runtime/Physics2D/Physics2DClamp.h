#pragma once
// The silent clamps of the 2D physics components: a value below the lower
// bound becomes the bound, otherwise the smaller of the value and the upper
// bound, so a NaN passes through unchanged.

namespace physics2d
{
inline float Clamp(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return value < upper ? value : (value == value ? upper : value);
}

constexpr float kGeneralLimit = 1000000.0f;
constexpr float kMinimumMass = 0.0001f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

inline float ClampGeneral(float value) { return Clamp(value, -kGeneralLimit, kGeneralLimit); }
inline float ClampNonNegative(float value) { return Clamp(value, 0.0f, kGeneralLimit); }
inline float ClampMass(float value) { return Clamp(value, kMinimumMass, kGeneralLimit); }
} // namespace physics2d
