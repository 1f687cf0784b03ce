#pragma once
// Whether a value can be simulated or drawn. Values from scripts, files and
// peers are checked with these at the boundary, before they reach a solver,
// a broad phase or a neighbour: one NaN spreads to everything it touches.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <climits>
#include <cmath>
#include <cstddef>

inline bool IsFinite(float f) { return std::isfinite(f); }
inline bool IsFinite(double d) { return std::isfinite(d); }
inline bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Vector4f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
inline bool IsFinite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool IsFinite(const ColorRGBAf& c)
{
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
inline bool IsFinite(const ColorRGBA32&) { return true; }

// Clamps into [lo, hi]; NaN takes the low end, where std::clamp would keep it.
inline float ClampOrLow(float value, float lo, float hi) { return !(value > lo) ? lo : (value > hi ? hi : value); }

// Clamps into [lo, hi]; NaN takes the fallback.
inline float ClampOr(float value, float fallback, float lo, float hi)
{
    if (std::isnan(value))
        return fallback;
    return value < lo ? lo : (value > hi ? hi : value);
}

// A float as an int without the undefined conversion: NaN gives 0, values
// beyond the int range the nearest end.
inline int FloatToIntSaturated(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// A double as an int without the undefined conversion: NaN gives 0, values
// beyond the int range the nearest end.
inline int DoubleToIntSaturated(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

// A double as a float without leaving the finite range: beyond it the
// nearest end, NaN 0. For results worked out in double because the float
// form overflows.
inline float DoubleToFloatSaturated(double value)
{
    constexpr double kLargest = 3.4028234663852886e38; // FLT_MAX
    if (!(value == value))
        return 0.0f;
    return value > kLargest ? float(kLargest) : (value < -kLargest ? -float(kLargest) : float(value));
}

// Below this length a quaternion has no direction to normalise to: a zero
// quaternion would become NaN.
constexpr float kMinRotationLength = 1e-6f;

// Finite and long enough to be normalised into a rotation.
inline bool IsUsableRotation(const Quaternionf& q)
{
    if (!IsFinite(q))
        return false;
    const double lengthSquared = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    return lengthSquared >= double(kMinRotationLength) * kMinRotationLength;
}

// The largest magnitude among the components.
inline float MaxAbsComponent(float f) { return std::fabs(f); }
inline float MaxAbsComponent(const Vector2f& v) { return std::fmax(std::fabs(v.x), std::fabs(v.y)); }
inline float MaxAbsComponent(const Vector3f& v) { return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z))); }

// Whether every element of a run of values is finite.
template<class T>
inline bool AllFinite(const T* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!IsFinite(values[i]))
            return false;
    return true;
}
