#pragma once
// Approximate equality of UI values: setters ignore a value that differs
// from the stored one by less than a relative 1e-6 or an absolute 8e-5.
// NaN is never approximately equal to anything.

#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <cmath>

namespace UI
{
inline bool CompareApproximately(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8e-5f);
    return std::fabs(a - b) < tolerance;
}

inline bool CompareApproximately(const Vector2f& a, const Vector2f& b)
{
    return CompareApproximately(a.x, b.x) && CompareApproximately(a.y, b.y);
}
} // namespace UI
