#include "Runtime/kinemar/math/float4.h"

namespace math
{
float halfTan(float a)
{
    const float kHalfPi = 1.57079637f;
    // (|a| * 0.5 + pi/2) - pi/2 quantises the half angle as the runtime does;
    // the build's -ffp-contract=off keeps the compiler from folding it.
    const float magnitude = (std::fabs(a) * 0.5f + kHalfPi) - kHalfPi;
    float h = a < 0.0f ? -magnitude : magnitude;
    h = h < nM_PI_2 ? nM_PI_2 : (h > pM_PI_2 ? pM_PI_2 : h);
    return rationalTan(h);
}

float rationalTan(float h)
{
    const float c1 = -0.0957823023f;
    const float c2 = -0.429116189f;
    const float c3 = 0.00970993657f;
    const float h2 = h * h;
    return h * (1.0f + c1 * h2) / (1.0f + c2 * h2 + c3 * h2 * h2);
}

void sinCos(float a, float& s, float& c)
{
    // a = k pi/2 + r with |r| <= pi/4, then Taylor series to r^15 (error
    // below 1e-13, far under a float's rounding).
    if (!(std::fabs(a) < 1e8f)) // no angle of a pose; NaN stays NaN
    {
        s = std::sin(a);
        c = std::cos(a);
        return;
    }
    const double kHalfPi = 1.5707963267948966;
    const double x = a;
    const double k = std::nearbyint(x / kHalfPi);
    const double r = x - k * kHalfPi;
    const double r2 = r * r;
    const double sr = r * (1.0 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 +
                      r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0))))))));
    const double cr = 1.0 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 +
                      r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600.0 + r2 * (-1.0 / 87178291200.0)))))));
    // Quadrant of k (k may be negative).
    switch (static_cast<long long>(k) & 3)
    {
        case 0: s = float(sr); c = float(cr); break;
        case 1: s = float(cr); c = float(-sr); break;
        case 2: s = float(-sr); c = float(-cr); break;
        default: s = float(-cr); c = float(sr); break;
    }
}

float4 halfTan(const float4& a)
{
    return float4(halfTan(a.x), halfTan(a.y), halfTan(a.z), halfTan(a.w));
}
} // namespace math
