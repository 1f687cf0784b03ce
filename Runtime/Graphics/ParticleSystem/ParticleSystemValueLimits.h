#pragma once
// Bounds for stored particle settings. The bounds and the simulation multiply
// a few settings together (a speed curve times the lifetime, gravity times the
// lifetime squared, three size curves, a shape radius times the emitter
// scale); within these limits such products stay finite, where a stored 3e38
// or infinity would make the bounds NaN.

#include "Runtime/Math/FiniteChecks.h"

// A curve's scalar, a key's value or slope, or a plain module setting.
constexpr float kMaxParticleSetting = 1e6f;

// NaN becomes fallback; anything else is clamped to [lo, hi].
inline float FiniteSettingOr(float value, float fallback, float lo = -kMaxParticleSetting, float hi = kMaxParticleSetting)
{
    return ClampOr(value, fallback, lo, hi);
}
