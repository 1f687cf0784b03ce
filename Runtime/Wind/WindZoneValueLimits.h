#pragma once
// Bounds for a wind zone's settings, shared by the script setters (which
// refuse a value beyond them) and the load repair (which clamps it). Within
// them a zone's force, main strength x pulse x fade, stays below about
// 1e12 and the sum over any number of zones finite; a main strength or pulse
// magnitude of float.MaxValue made every tree's wind infinite or NaN.

#include "Runtime/Math/FiniteChecks.h"

// Main strength, turbulence, pulse magnitude and pulse frequency, either sign.
constexpr float kMaxWindSetting = 1e6f;
// A spherical zone's radius, either sign (only its square is used): the
// transform's own range, so that any zone in the world can reach any other point.
constexpr float kMaxWindZoneRadius = 1e9f;

// A stored setting: NaN becomes the default, anything else is clamped into +-limit.
inline float WindSettingOr(float value, float fallback, float limit = kMaxWindSetting)
{
    return ClampOr(value, fallback, -limit, limit);
}
