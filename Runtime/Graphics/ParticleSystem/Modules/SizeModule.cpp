#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"

SizeModule::SizeModule() : ParticleSystemModule(false)
{
}

void SizeModule::Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const
{
    // A negative factor gives size 0, never a negative size.
    ScaleByParticleValueOverAge(m_Curve, fromIndex, toIndex, particles, kRandomOffset, sizes);
}
