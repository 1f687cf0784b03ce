#pragma once
// Bounds for the legacy particles' settings, shared by the script setters
// (which refuse a value beyond them) and the stored-data repair (which
// clamps it). Within them each frame's products (force x dt, the emitter's
// speed times its velocity scale, a rotation axis crossed with a velocity)
// stay far from the float range, where a force of 3e38 made every velocity
// infinite within a frame and every position and the renderer's bounds NaN.

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector3.h"

// A velocity, force or rotation-axis component, an angular speed (degrees
// per second) or the emitter's velocity scale.
constexpr float kMaxLegacyParticleSetting = 1e6f;
// The size a particle is emitted with or grows to: a million units across.
constexpr float kMaxLegacyParticleSize = 1e6f;

// A stored setting: NaN becomes the fallback, anything else is clamped into
// +-kMaxLegacyParticleSetting.
inline float LegacySettingOr(float value, float fallback)
{
    return ClampOr(value, fallback, -kMaxLegacyParticleSetting, kMaxLegacyParticleSetting);
}

inline Vector3f LegacySettingOr(const Vector3f& value, const Vector3f& fallback)
{
    return Vector3f(LegacySettingOr(value.x, fallback.x), LegacySettingOr(value.y, fallback.y), LegacySettingOr(value.z, fallback.z));
}

// A stored size: NaN becomes the fallback, anything else is clamped into
// 0 ... kMaxLegacyParticleSize.
inline float LegacySizeOr(float value, float fallback)
{
    return ClampOr(value, fallback, 0.0f, kMaxLegacyParticleSize);
}
