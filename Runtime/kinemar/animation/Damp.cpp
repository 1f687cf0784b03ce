#include "Runtime/kinemar/animation/Damp.h"

namespace kinemar
{
namespace dynamics
{
namespace
{
// value (1 - k) + target k with k = |dt| / (damp time + |dt|), taken in
// double: k lies in 0..1 (a huge |dt| gives 1, never inf / inf), so the
// result stays between the value and the target however large and however
// far apart they are. A difference of the two would overflow.
float Damped(float value, float target, float dampTime, float deltaTime)
{
    const double dt = std::fabs(double(deltaTime));
    if (!(dt > 0.0))
        return value;
    const double k = std::isinf(dt) ? 1.0 : dt / (double(dampTime) + dt);
    return float(double(value) * (1.0 - k) + double(target) * k);
}
} // namespace

void ScalDamp::Evaluate(float target, float deltaTime)
{
    if (m_DampTime > 0.0f)
        m_Value = Damped(m_Value, target, m_DampTime, deltaTime);
    else
        m_Value = target;
}

void VectorDamp::Evaluate(const math::float4& target, float deltaTime)
{
    if (m_DampTime > 0.0f)
        m_Value = math::float4(Damped(m_Value.x, target.x, m_DampTime, deltaTime),
                               Damped(m_Value.y, target.y, m_DampTime, deltaTime),
                               Damped(m_Value.z, target.z, m_DampTime, deltaTime),
                               Damped(m_Value.w, target.w, m_DampTime, deltaTime));
    else
        m_Value = target;
}
} // namespace dynamics
} // namespace kinemar
