#pragma once
// The silent clamps of the 2D physics components: a value below the lower
// bound becomes the bound, otherwise the smaller of the value and the upper
// bound, so a NaN passes through unchanged: values from scripts are checked
// for finiteness before they reach a clamp.

#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Math/FiniteChecks.h"

namespace physics2d
{
inline float Clamp(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return value < upper ? value : (value == value ? upper : value);
}

constexpr float kGeneralLimit = 1000000.0f;
// Squared distance from the body beyond which a collider point or a joint
// anchor is refused: farther out, products in the solver overflow.
constexpr float kFarthestSquared = kGeneralLimit * kGeneralLimit;
constexpr float kMinimumMass = 0.0001f;
using ::kDegreesToRadians;
using ::kRadiansToDegrees;

// Stored values the solver cannot hold (NaN, infinite) take the fallback,
// usually the default, before any clamp.
inline float FiniteOr(float value, float fallback)
{
    return IsFinite(value) ? value : fallback;
}

inline float ClampGeneral(float value) { return Clamp(value, -kGeneralLimit, kGeneralLimit); }
inline float ClampNonNegative(float value) { return Clamp(value, 0.0f, kGeneralLimit); }
inline float ClampMass(float value) { return Clamp(value, kMinimumMass, kGeneralLimit); }
} // namespace physics2d
