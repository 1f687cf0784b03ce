#pragma once
// Quaternions as float4 (x, y, z, w; w the real part).
#include <bit>
#include <cfloat>
#include <cstdint>
#include "Runtime/kinemar/math/float4.h"

namespace math
{
inline float4 quatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }
inline float4 quatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }

// The Hamilton product a * b.
inline float4 quatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                  a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Outside these bounds on q.q the float normalisation is not safe: from
// components of about 1.8e19, q.q overflows to infinity and rsqrt(inf) is
// NaN; near either end the refining step's r*r leaves the normal range. A
// quaternion from a script or a file may lie there; every pose quaternion the
// runtime makes itself lies near 1 and takes the fast path.
constexpr float kFastNormalizeMin = 1e-30f;
constexpr float kFastNormalizeMax = 1e30f;

// Whether a q.q lies within [kFastNormalizeMin, kFastNormalizeMax], as one
// unsigned comparison of its bits (positive floats order as their bits; NaN
// and negative values fall outside): normalize runs in every pose pass.
inline bool inFastNormalizeRange(float d)
{
    const std::uint32_t low = std::bit_cast<std::uint32_t>(kFastNormalizeMin);
    const std::uint32_t high = std::bit_cast<std::uint32_t>(kFastNormalizeMax);
    return std::bit_cast<std::uint32_t>(d) - low <= high - low;
}

// v / |v| with the length taken in double: the same direction for any finite
// v, NaN for a zero or non-finite one.
[[gnu::cold]] float4 normalizeWide(const float4& v);

// q scaled by the refined reciprocal square root of q.q.
inline float4 normalize(const float4& q)
{
    const float d = dot(q, q);
    if (inFastNormalizeRange(d)) [[likely]]
        return q * rsqrt(d);
    return normalizeWide(q);
}

// v normalised, or fallback when v has no usable length (a zero vector would
// give NaN) or is not finite.
inline float4 normalizeOr(const float4& v, const float4& fallback)
{
    const float d = dot(v, v);
    if (d >= FLT_MIN && d <= kFastNormalizeMax)
        return v * rsqrt(d);
    if (!(d > kFastNormalizeMax))
        return fallback;
    const float4 unit = normalizeWide(v);
    return std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z) && std::isfinite(unit.w) ? unit
                                                                                                           : fallback;
}

// a towards b by k, b taken in a's hemisphere (by the sign bit of a.b).
inline float4 quatNLerp(const float4& a, const float4& b, float k)
{
    const float4 near = std::signbit(dot(a, b)) ? -b : b;
    return normalize(a + (near - a) * k);
}

// A unit vector across v (not zero): v crossed with the basis vector it leans
// on least.
float4 across(const float4& v);

// The shortest rotation turning the direction u into the direction v:
// normalize(u x v, sqrt(|u|^2 |v|^2) + u.v). A zero u or v gives identity;
// opposite directions a half turn about an axis across u.
float4 quatArc(const float4& u, const float4& v);

// The rotation whose matrix has the columns x, y, z (an orthonormal basis).
float4 quatFromBasis(const float4& x, const float4& y, const float4& z);

// v rotated by the unit quaternion q: 2w^2 v + 2w (q x v) + 2 (q.v) q - v on
// the vector part; w of the result 0.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float4 u(q.x, q.y, q.z, 0.0f);
    const float4 vec(v.x, v.y, v.z, 0.0f);
    const float4 c = cross(u, vec);
    const float ww = 2.0f * q.w * q.w;
    const float d = 2.0f * dot3(u, vec);
    const float w2 = 2.0f * q.w;
    return float4(ww * vec.x + w2 * c.x + d * u.x - vec.x,
                  ww * vec.y + w2 * c.y + d * u.y - vec.y,
                  ww * vec.z + w2 * c.z + d * u.z - vec.z,
                  0.0f);
}
} // namespace math
