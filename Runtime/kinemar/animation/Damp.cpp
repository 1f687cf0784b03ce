#include "Runtime/kinemar/animation/Damp.h"

namespace kinemar
{
namespace dynamics
{
void ScalDamp::Evaluate(float target, float deltaTime)
{
    if (m_DampTime > 0.0f)
    {
        const float dt = std::fabs(deltaTime);
        m_Value = (target - m_Value) * dt / (m_DampTime + dt) + m_Value;
    }
    else
        m_Value = target;
}

void VectorDamp::Evaluate(const math::float4& target, float deltaTime)
{
    if (m_DampTime > 0.0f)
    {
        const math::float4 dt(std::fabs(deltaTime));
        const math::float4 gap = (target - m_Value) * dt;
        const math::float4 denominator = math::float4(m_DampTime) + dt;
        m_Value = math::float4(gap.x / denominator.x, gap.y / denominator.y, gap.z / denominator.z,
                               gap.w / denominator.w) + m_Value;
    }
    else
        m_Value = target;
}
} // namespace dynamics
} // namespace kinemar
