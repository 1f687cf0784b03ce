#pragma once
// Damping filters: each moves its value toward a target by |dt| / (damp time
// + |dt|) of the gap, so a longer damp time or a shorter step moves it less
// and it never overshoots; a damp time of 0 or less jumps to the target.
#include "Runtime/kinemar/math/float4.h"

namespace kinemar
{
namespace dynamics
{
struct ScalDamp
{
    float m_DampTime = 0;
    float m_Value = 0;

    void Evaluate(float target, float deltaTime);
};

struct VectorDamp
{
    float m_DampTime = 0;
    math::float4 m_Value;

    void Evaluate(const math::float4& target, float deltaTime);
};
} // namespace dynamics
} // namespace kinemar
