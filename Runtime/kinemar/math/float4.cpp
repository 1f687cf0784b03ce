#include "Runtime/kinemar/math/float4.h"

namespace math
{
float halfTan(float a)
{
    // The clamp limits: -pi/2 and +pi/2, each moved by 1e-6 and rounded to
    // single precision (they are not symmetric).
    static const float nM_PI_2 = -1.5707954f;
    static const float pM_PI_2 = 1.5707973f;
    const float kHalfPi = 1.57079637f;
    // (|a| * 0.5 + pi/2) - pi/2 quantises the half angle as the runtime does.
    const float magnitude = (std::fabs(a) * 0.5f + kHalfPi) - kHalfPi;
    float h = a < 0.0f ? -magnitude : magnitude;
    h = h < nM_PI_2 ? nM_PI_2 : (h > pM_PI_2 ? pM_PI_2 : h);
    const float c1 = -0.0957823023f;
    const float c2 = -0.429116189f;
    const float c3 = 0.00970993657f;
    const float h2 = h * h;
    return h * (1.0f + c1 * h2) / (1.0f + c2 * h2 + c3 * h2 * h2);
}

float4 halfTan(const float4& a)
{
    return float4(halfTan(a.x), halfTan(a.y), halfTan(a.z), halfTan(a.w));
}
} // namespace math
