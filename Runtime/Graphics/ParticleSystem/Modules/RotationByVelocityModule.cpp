/*
 * Adds a speed-driven angular velocity to the particles of the given index range:
 * CalculateInverseLerpOffsetScale turns the range into a scale and offset, SpeedFraction uses them
 * to place each particle's speed on the curve, and the curve's value is added to the rotational
 * speed.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/RotationByVelocityModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include <algorithm>

RotationBySpeedModule::RotationBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f)
{
}

void RotationBySpeedModule::CheckConsistency()
{
    m_Range = FiniteSpeedRange(m_Range);
    // Keeps the range wider than zero, as the inverse lerp divides by its width: (2, 2) becomes
    // (2, 2.001).
    m_Range.y = std::max(m_Range.y, m_Range.x + 0.001f);
}

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& particles,
                                   size_t fromIndex, size_t toIndex) const
{
    if (!particles.usesRotationalSpeed)
        return;
    const Vector2f scaleOffset = CalculateInverseLerpOffsetScale(m_Range);
    float* speed = particles.rotationalSpeed.data();
    ForEachParticleValue(m_Curve, fromIndex, toIndex, particles, kRandomOffset,
                         [&](size_t i) { return SpeedFraction(particles, i, scaleOffset); },
                         [&](size_t i, float omega) { speed[i] += omega; });
}
