/*
 * Applies the force curves in two ways. Update adds one step's acceleration to the velocities of a
 * range of particles, while UpdateProcedural adds the integrals since birth to both position and
 * velocity. CalculateProceduralBounds takes its box from the same double integrals. Update is not
 * const because the per-frame random mode advances the module's generator.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

ForceModule::ForceModule() : ParticleSystemModule(false), m_InWorldSpace(false), m_RandomizePerFrame(false), m_Random(0)
{
}

void ForceModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                         ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt)
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    Vector3f* velocity = particles.velocity.data();
    if (m_RandomizePerFrame)
    {
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            const float t = NormalizedAge(particles, i);
            // Three separate statements fix the draw order, which C++ leaves open for function
            // arguments. Each particle uses up three numbers whatever its curves need, so the
            // results depend on the order and number of particles updated before.
            const float rx = m_Random.GetFloat();
            const float ry = m_Random.GetFloat();
            const float rz = m_Random.GetFloat();
            Vector3f f(Evaluate(m_X, t, rx), Evaluate(m_Y, t, ry), Evaluate(m_Z, t, rz));
            if (transform)
                f = matrix.MultiplyVector3(f);
            velocity[i] += f * dt;
        }
        return;
    }
    if (transform)
        ForEachParticleValue3D(m_X, m_Y, m_Z, particles, fromIndex, toIndex, kRandomOffset,
                               [&](size_t i, const Vector3f& f) { velocity[i] += matrix.MultiplyVector3(f) * dt; });
    else
        AddParticleValues3D<true>(m_X, m_Y, m_Z, particles, fromIndex, toIndex, kRandomOffset, velocity, dt);
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                   ParticleSystemParticles& particles) const
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    const IntegratedCurves3D twice(m_X, m_Y, m_Z, true), once(m_X, m_Y, m_Z, false);
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float lifetime = particles.startLifetime[i];
        const float t = NormalizedAge(particles, i);
        float r[3];
        GenerateRandom3(r, particles.randomSeed[i], kRandomOffset);
        // The integrals run over normalised age, so seconds come back as lifetime squared and
        // lifetime. For a constant force 2, lifetime 4 and t 0.5, displacement is 0.25 * 16 = 4
        // and velocity change 1 * 4 = 4.
        Vector3f displacement = twice.Evaluate(t, r) * (lifetime * lifetime);
        Vector3f velocityChange = once.Evaluate(t, r) * lifetime;
        if (transform)
        {
            displacement = matrix.MultiplyVector3(displacement);
            velocityChange = matrix.MultiplyVector3(velocityChange);
        }
        // Adds the whole effect since birth, so a second call on the same values would count it
        // twice.
        particles.position[i] += displacement;
        particles.velocity[i] += velocityChange;
    }
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    const Vector2f x = m_X.FindMinMaxDoubleIntegrated(), y = m_Y.FindMinMaxDoubleIntegrated(), z = m_Z.FindMinMaxDoubleIntegrated();
    const float squared = maxLifetime * maxLifetime;
    // Overwrites whatever bounds held. An x range of -1 to 3 with maxLifetime 2 becomes -4 to 12.
    bounds = MinMaxAABB(Vector3f(x.x, y.x, z.x) * squared, Vector3f(x.y, y.y, z.y) * squared);
    if (m_InWorldSpace)
    {
        Matrix4x4f worldToLocal;
        InvertMatrix4x4_General3D(localToWorld.GetPtr(), worldToLocal.GetPtr());
        bounds = RotateBounds(bounds, worldToLocal);
    }
}
