/*
 * Multiplies each particle's size by a curve read at its speed; Update relies on CheckConsistency
 * having left a usable speed range.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SizeByVelocityModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include <algorithm>

SizeBySpeedModule::SizeBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f)
{
}

void SizeBySpeedModule::CheckConsistency()
{
    m_Range = FiniteSpeedRange(m_Range);
    // Keeps x below y, so the mapping has a width to divide by: (2, 2) becomes (1.999, 2).
    m_Range.x = std::min(m_Range.x, m_Range.y - 0.001f);
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const
{
    const Vector2f scaleOffset = CalculateInverseLerpOffsetScale(m_Range);
    // A negative factor counts as 0, so it cannot flip a size's sign.
    ForEachParticleValue(m_Curve, fromIndex, toIndex, particles, kRandomOffset,
                         [&](size_t i) { return SpeedFraction(particles, i, scaleOffset); },
                         [&](size_t i, float factor) { sizes[i] = std::max(0.0f, factor) * sizes[i]; });
}
