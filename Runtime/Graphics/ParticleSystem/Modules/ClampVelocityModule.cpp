/*
 * Pulls particle speeds that exceed a limit back towards it, either for the whole speed or for
 * each axis. Update limits the sum of a particle's own and animated velocity but writes only the
 * own velocity. The pull is applied once per call and takes no account of the step length. The
 * setters store values unchecked, so CheckConsistency has to run after a change to bring dampen
 * and the curve scalars into range and rebuild the curves.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
// At least lo; not a number becomes lo.
float AtLeast(float v, float lo)
{
    // A comparison with NaN is false, so NaN falls through to lo; std::max(v, lo) would return the
    // NaN.
    return v > lo ? v : lo;
}

// A speed above the limit moves towards it by the dampen share of the excess.
float Limit(float speed, float limit, float dampen)
{
    // With speed 10, limit 4 and dampen 0.25 the result is 0.75 * 10 + 0.25 * 4 = 8.5; dampen 1
    // gives the limit itself.
    return speed > limit ? (1.0f - dampen) * speed + dampen * limit : speed;
}

void ClampScalar(MinMaxCurve& curve)
{
    curve.scalar = AtLeast(curve.scalar, 0.0f);
    curve.BuildCurves();
}
}

ClampVelocityModule::ClampVelocityModule() : ParticleSystemModule(false), m_SeparateAxis(false), m_InWorldSpace(false), m_Dampen(1.0f)
{
}

void ClampVelocityModule::CheckConsistency()
{
    m_Dampen = std::min(AtLeast(m_Dampen, 0.0f), 1.0f);
    ClampScalar(m_X);
    ClampScalar(m_Y);
    ClampScalar(m_Z);
    ClampScalar(m_Magnitude);
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                 ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    const float dampen = m_Dampen;
    Vector3f* velocity = particles.velocity.data();
    const Vector3f* animatedVelocity = particles.animatedVelocity.data();
    if (!m_SeparateAxis)
    {
        ForEachParticleValueOverAge(m_Magnitude, fromIndex, toIndex, particles, kRandomOffset, [&](size_t i, float limit) {
            const Vector3f total = velocity[i] + animatedVelocity[i];
            const float speed = Magnitude(total);
            // At 1e-5 or less the direction is taken as zero, which avoids dividing by zero.
            const Vector3f direction = speed > 1e-5f ? total / speed : Vector3f::zero;
            velocity[i] = direction * Limit(speed, limit, dampen) - animatedVelocity[i];
        });
        return;
    }

    Matrix4x4f toLimitSpace, back;
    const bool transform = GetTransformationMatrices(toLimitSpace, back, !readOnlyState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = NormalizedAge(particles, i);
        float r[3];
        // Seeded by the particle and a fixed offset, so its three random values stay the same from
        // one update to the next.
        GenerateRandom3(r, particles.randomSeed[i], kRandomOffset);
        const Vector3f limit(Evaluate(m_X, t, r[0]), Evaluate(m_Y, t, r[1]), Evaluate(m_Z, t, r[2]));
        Vector3f total = velocity[i] + animatedVelocity[i];
        if (transform)
            total = toLimitSpace.MultiplyVector3(total);
        Vector3f limited;
        for (int k = 0; k < 3; ++k)
        {
            // Zero counts as positive.
            const float sign = total[k] < 0.0f ? -1.0f : 1.0f;
            limited[k] = sign * Limit(std::fabs(total[k]), limit[k], dampen);
        }
        const Vector3f result = limited - animatedVelocity[i];
        velocity[i] = transform ? back.MultiplyVector3(result) : result;
    }
}
