#include "Runtime/kinemar/math/quaternion.h"

namespace math
{
float4 normalizeWide(const float4& v)
{
    const double x = v.x, y = v.y, z = v.z, w = v.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    return float4(float(x / length), float(y / length), float(z / length), float(w / length));
}

float4 quatArc(const float4& u, const float4& v)
{
    const float uu = dot(u, u);
    const float vv = dot(v, v);
    if (!(uu >= FLT_MIN) || !(vv >= FLT_MIN))
        return quatIdentity();
    const float4 c = cross(u, v);
    const float4 q(c.x, c.y, c.z, std::sqrt(uu * vv) + dot(u, v));
    if (dot(q, q) >= FLT_MIN)
        return normalize(q);
    // Opposite directions: a half turn about any axis across u.
    return across(u);
}

float4 across(const float4& v)
{
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const float4 e = ax <= ay && ax <= az ? float4(1, 0, 0, 0) : (ay <= az ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0));
    return normalize(cross(v, e));
}

float4 quatFromBasis(const float4& x, const float4& y, const float4& z)
{
    // m[row][column], the columns being x, y, z. The branch picks the largest
    // of 4w^2, 4x^2, 4y^2, 4z^2 closely enough to stay well conditioned.
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    if (m00 >= 0.0f)
    {
        if (m11 + m22 >= 0.0f)
            q = float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
        else
            q = float4(1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
    }
    else
    {
        if (m11 - m22 >= 0.0f)
            q = float4(m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20);
        else
            q = float4(m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01);
    }
    return normalize(q);
}
} // namespace math
