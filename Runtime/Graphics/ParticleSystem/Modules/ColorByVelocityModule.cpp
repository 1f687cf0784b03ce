/*
 * Multiplies the caller's colours by a gradient read at each particle's speed, taken as a fraction
 * of a range that CheckConsistency repairs.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ColorByVelocityModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ColorModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include <algorithm>

ColorBySpeedModule::ColorBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f)
{
}

void ColorBySpeedModule::CheckConsistency()
{
    m_Range = FiniteSpeedRange(m_Range);
    // A range of (5, 5) becomes (4.999, 5). The repair comes first, since std::min would hand back
    // a NaN x.
    m_Range.x = std::min(m_Range.x, m_Range.y - 0.001f);
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const
{
    const Vector2f scaleOffset = CalculateInverseLerpOffsetScale(m_Range);
    MultiplyByGradient(m_Gradient, particles, colors, fromIndex, toIndex, kRandomOffset,
                       [&](size_t i) { return SpeedFraction(particles, i, scaleOffset); });
}
