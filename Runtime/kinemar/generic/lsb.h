#pragma once
// Linear scale blending: scales are weighted, blended and looped linearly,
// not in logarithmic space. The xform forms are in math/xform.h.
#include "Runtime/kinemar/math/xform.h"

namespace kinemar
{
namespace lsb
{
inline math::float4 scaleInit() { return math::float4(0.0f); }
inline math::float4 scaleAdd(const math::float4& acc, const math::float4& scale, const math::float1& w)
{
    return acc + scale * w;
}
inline math::float4 scaleLerp(const math::float4& a, const math::float4& b, const math::float1& w)
{
    return a + (b - a) * w;
}
inline math::float4 scaleSub(const math::float4& value, const math::float4& reference) { return value - reference; }
inline math::float4 scaleLoop(const math::float4& value, const math::float4& start, const math::float4& stop,
                              const math::float1& t)
{
    return value + (start - stop) * t;
}
} // namespace lsb
} // namespace kinemar
