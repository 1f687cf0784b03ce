/*
 * Turns three curves over the normalised age into particle motion. The stepped path only adds to
 * the animated velocity and leaves positions alone, while the procedural path adds the integrated
 * distance to the position as well. Both convert the curve vector when GetTransformationMatrix
 * asks for it, and the bounds come from the same integrals.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

VelocityModule::VelocityModule() : ParticleSystemModule(false), m_InWorldSpace(false)
{
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    Matrix4x4f matrix;
    // The matrix is read only when this returns true; otherwise the curve values are added as they
    // are.
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    Vector3f* animatedVelocity = particles.animatedVelocity.data();
    if (transform)
        ForEachParticleValue3D(m_X, m_Y, m_Z, particles, fromIndex, toIndex, kRandomOffset,
                               [&](size_t i, const Vector3f& v) { animatedVelocity[i] += matrix.MultiplyVector3(v); });
    else
        AddParticleValues3D<false>(m_X, m_Y, m_Z, particles, fromIndex, toIndex, kRandomOffset, animatedVelocity, 1.0f);
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                      ParticleSystemParticles& particles) const
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    // The integral runs over normalised age, so the loop multiplies it by the lifetime. A constant
    // speed of 2 with lifetime 5 at t = 0.5 integrates to 1, giving a distance of 5, which is 2
    // per second for 2.5 seconds.
    const IntegratedCurves3D distance(m_X, m_Y, m_Z, false);
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = NormalizedAge(particles, i);
        float r[3];
        // One set of factors serves both displacement and velocity, so the two follow the same
        // blend of the min and max curves.
        GenerateRandom3(r, particles.randomSeed[i], kRandomOffset);
        const float lifetime = particles.startLifetime[i];
        Vector3f displacement = distance.Evaluate(t, r) * lifetime;
        Vector3f velocity(Evaluate(m_X, t, r[0]), Evaluate(m_Y, t, r[1]), Evaluate(m_Z, t, r[2]));
        if (transform)
        {
            displacement = matrix.MultiplyVector3(displacement);
            velocity = matrix.MultiplyVector3(velocity);
        }
        // Added, not assigned: the position must already hold the particle's place without this
        // module.
        particles.position[i] += displacement;
        particles.animatedVelocity[i] += velocity;
    }
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    const Vector2f x = m_X.FindMinMaxIntegrated(), y = m_Y.FindMinMaxIntegrated(), z = m_Z.FindMinMaxIntegrated();
    // In each range x is the minimum and y the maximum: -1..2 with a maxLifetime of 3 gives -3..6
    // on that axis.
    bounds = MinMaxAABB(Vector3f(x.x, y.x, z.x) * maxLifetime, Vector3f(x.y, y.y, z.y) * maxLifetime);
    // World-space curves give a world-space box, so it is brought into local space; otherwise the
    // box is local already.
    if (m_InWorldSpace)
    {
        Matrix4x4f worldToLocal;
        InvertMatrix4x4_General3D(localToWorld.GetPtr(), worldToLocal.GetPtr());
        bounds = RotateBounds(bounds, worldToLocal);
    }
}
