/*
 * Spins particles by a curve over their age: Update adds its value to the rotational speed of an
 * index range, while UpdateProcedural adds the whole angle since birth to the rotation of every
 * particle.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"

RotationModule::RotationModule() : ParticleSystemModule(false)
{
}

void RotationModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&, ParticleSystemParticles& particles,
                            size_t fromIndex, size_t toIndex) const
{
    if (!particles.usesRotationalSpeed)
        return;
    float* speed = particles.rotationalSpeed.data();
    ForEachParticleValueOverAge(m_Curve, fromIndex, toIndex, particles, kRandomOffset,
                                [&](size_t i, float omega) { speed[i] += omega; });
}

void RotationModule::UpdateProcedural(const ParticleSystemState&, ParticleSystemParticles& particles) const
{
    const IntegratedCurve angle(m_Curve, m_Curve.usesOptimizedCurves, false);
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float r = GenerateRandom(particles.randomSeed[i], kRandomOffset);
        // The curve is integrated over normalised age, so the start lifetime brings it back to
        // seconds: a constant 2 rad/s at half of 4 s gives 4 * 1 = 4 radians.
        particles.rotation[i] += particles.startLifetime[i] * angle.Evaluate(NormalizedAge(particles, i), r);
    }
}
