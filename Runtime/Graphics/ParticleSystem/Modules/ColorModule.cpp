/*
 * Tints the caller's colours by age: Update hands its gradient, the particle range and a fixed
 * random offset to a shared loop.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ColorModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"

ColorModule::ColorModule() : ParticleSystemModule(false)
{
}

void ColorModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const
{
    MultiplyByGradientOverAge(m_Gradient, particles, colors, fromIndex, toIndex, kRandomOffset);
}
