/*
 * Gives new particles their start values and adds gravity to live ones each step. Start fills
 * slots that already exist in the arrays, while GenerateProcedural grows the arrays itself and
 * keeps only particles that outlive their emission. Both draw through DrawStartValues and write
 * through StoreParticle, so they advance the same generator and their results depend on the order
 * of calls. Update is const and draws nothing, so stepping particles does not disturb that
 * sequence.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"

#include <algorithm>

#include <xmmintrin.h>

namespace
{
// At least lo; not a number becomes lo.
float AtLeast(float v, float lo)
{
    // The comparison is written this way round because std::max(v, lo) would return a NaN v.
    return v > lo ? v : lo;
}

// Gravity steps this small are not applied.
const float kMinGravityStepSqr = 9.999999e-9f;
}

InitialModule::InitialModule()
    : ParticleSystemModule(true), m_GravityModifier(0.0f), m_InheritVelocity(0.0f), m_MaxNumParticles(1000), m_Random(0)
{
}

void InitialModule::AwakeFromLoad(ParticleSystem*, const ParticleSystemReadOnlyState& readOnlyState)
{
    ResetSeed(readOnlyState);
}

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    // A nonzero stored seed restarts the same sequence on each reset; with 0 the sequence depends
    // on what the global source returns.
    const uint32_t seed = readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed();
    m_Random.SetSeed(seed);
}

InitialModule::StartValues InitialModule::DrawStartValues(float normalizedTime)
{
    // The colour blend and the curve factor come from one draw.
    const uint32_t w = m_Random.Get();
    const float u = Rand::GetFloatFromInt(w);
    StartValues values;
    // Size, lifetime and rotation share u, so their random parts are correlated within a particle.
    // A separate draw for one of them would shift all later draws and change what a given seed
    // produces.
    values.color = Evaluate(m_Color, normalizedTime, Rand::GetByteFromInt(w));
    values.size = Evaluate(m_Size, normalizedTime, u);
    values.lifetime = Evaluate(m_Lifetime, normalizedTime, u);
    values.rotation = Evaluate(m_Rotation, normalizedTime, u);
    return values;
}

void InitialModule::StoreParticle(ParticleSystemParticles& particles, size_t i, const Matrix4x4f& matrix, const StartValues& values,
                                  float lifetime, float startLifetime)
{
    particles.position[i] = matrix.GetPosition();
    // Unit length for a rigid matrix; the update multiplies the speed in.
    particles.velocity[i] = matrix.GetAxisZ();
    particles.animatedVelocity[i] = Vector3f::zero;
    // lifetime is the time remaining, and age is derived from the pair: 3 left of 5 gives (5 - 3)
    // / 5 = 0.4.
    particles.lifetime[i] = lifetime;
    particles.startLifetime[i] = startLifetime;
    particles.size[i] = AtLeast(values.size, 0.0f);
    particles.rotation[i] = values.rotation;
    if (particles.usesRotationalSpeed)
        particles.rotationalSpeed[i] = 0.0f;
    particles.color[i] = values.color;
    // Second draw for a stored particle, after the one for its start values. The module loops add
    // their own offsets to this seed to get repeatable factors per particle.
    particles.randomSeed[i] = m_Random.Get();
    if (particles.usesAxisOfRotation)
        particles.axisOfRotation[i] = Vector3f::zAxis;
    for (int k = 0; k < particles.numEmitAccumulators; ++k)
        particles.emitAccumulator[k][i] = 0.0f;
}

void InitialModule::Start(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState&, ParticleSystemParticles& particles,
                          const Matrix4x4f& matrix, size_t fromIndex, float t)
{
    const float normalizedTime = t / readOnlyState.lengthInSec;
    const size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        const StartValues values = DrawStartValues(normalizedTime);
        // The curve's keys can leave the range that CheckConsistency gives the scalar, so the
        // result is bounded here too; NaN becomes 0.
        const float lifetime = std::min(AtLeast(values.lifetime, 0.0f), kMaxLifetime);
        StoreParticle(particles, i, matrix, values, lifetime, lifetime);
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state) const
{
    Vector3f gravity = state.physicsGravity * m_GravityModifier;
    if (readOnlyState.useLocalSpace)
    {
        Matrix4x4f worldToLocal;
        // Velocities of a local-space system are kept in its own frame, so world gravity has to go
        // through the inverse before it can be added to them.
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), worldToLocal.GetPtr());
        gravity = worldToLocal.MultiplyVector3(gravity);
    }
    return gravity;
}

void InitialModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                           ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const
{
    const Vector3f step = GetGravity(readOnlyState, state) * dt;
    Vector3f* velocity = particles.velocity.data();
    Vector3f* animatedVelocity = particles.animatedVelocity.data();
    // One pass over the particles, on their floats four at a time: four
    // particles are three groups, and the step repeats every three.
    const bool gravity = SqrMagnitude(step) >= kMinGravityStepSqr;
    // The twelve floats run x y z x, y z x y, z x y z, which relies on Vector3f being three packed
    // floats.
    const __m128 s0 = _mm_setr_ps(step.x, step.y, step.z, step.x), s1 = _mm_setr_ps(step.y, step.z, step.x, step.y),
                 s2 = _mm_setr_ps(step.z, step.x, step.y, step.z);
    const __m128 zero = _mm_setzero_ps();
    size_t i = fromIndex;
    // Particles 0 to 9 take two groups, 0-3 and 4-7, and leave 8 and 9 to the loop below. Writing
    // i + 4 avoids the unsigned wrap of toIndex - 4 in short ranges.
    for (; i + 4 <= toIndex; i += 4)
    {
        if (gravity)
        {
            float* v = reinterpret_cast<float*>(velocity + i);
            _mm_storeu_ps(v, _mm_add_ps(_mm_loadu_ps(v), s0));
            _mm_storeu_ps(v + 4, _mm_add_ps(_mm_loadu_ps(v + 4), s1));
            _mm_storeu_ps(v + 8, _mm_add_ps(_mm_loadu_ps(v + 8), s2));
        }
        float* a = reinterpret_cast<float*>(animatedVelocity + i);
        // Cleared even when gravity is skipped, or values from the previous step would carry over.
        _mm_storeu_ps(a, zero);
        _mm_storeu_ps(a + 4, zero);
        _mm_storeu_ps(a + 8, zero);
    }
    for (; i < toIndex; ++i)
    {
        if (gravity)
            velocity[i] += step;
        animatedVelocity[i] = Vector3f::zero;
    }
    if (particles.usesRotationalSpeed)
        for (size_t i = fromIndex; i < toIndex; ++i)
            particles.rotationalSpeed[i] = 0.0f;
}

void InitialModule::GenerateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                       ParticleSystemParticles& particles, const ParticleSystemEmitReplay& emit)
{
    const float normalizedTime = emit.t / readOnlyState.lengthInSec;
    const Matrix4x4f matrix = readOnlyState.useLocalSpace ? Matrix4x4f::identity : state.localToWorld;
    // Room for all at once (growth is exact, so one at a time would copy the
    // arrays per particle); the dead ones are trimmed at the end.
    size_t count = particles.array_size();
    particles.array_resize(count + emit.particlesToEmit);
    for (uint32_t i = 0; i < emit.particlesToEmit; ++i)
    {
        const StartValues values = DrawStartValues(normalizedTime);
        const float startLifetime = std::min(AtLeast(values.lifetime, 0.0f), kMaxLifetime);
        // Continuous particles are spread back in time, while the rest share one age. With offset
        // 0.5 and gap 0.1 the first three get 0.05, 0.15 and 0.25.
        const float spacing = i < emit.numContinuous ? (float(i) + emit.emissionOffset) * emit.emissionGap : 0.0f;
        // With a start lifetime of 1 and aliveTime 0.8, those three have 0.15, 0.05 and -0.05
        // left, so the third is dropped.
        const float lifetime = startLifetime - emit.aliveTime - spacing;
        if (lifetime < 0.0f)
            continue; // already dead: the next particle takes the next draw
        // count advances only for survivors, so they stay contiguous and never pass the reserved
        // room. A dropped particle has used one draw, not two.
        StoreParticle(particles, count++, matrix, values, lifetime, startLifetime);
    }
    particles.array_resize(count);
}

void InitialModule::CheckConsistency()
{
    // The lower bound keeps a constant lifetime above zero, since ages are divided by it. The
    // curves are rebuilt after the scalar is bounded so that they match it.
    m_Lifetime.scalar = std::min(AtLeast(m_Lifetime.scalar, 0.05f), kMaxLifetime);
    m_Lifetime.BuildCurves();
    m_Size.scalar = AtLeast(m_Size.scalar, 0.0f);
    m_Size.BuildCurves();
    m_MaxNumParticles = std::max(m_MaxNumParticles, 0);
    // Gravity is scaled by the lifetime squared in the bounds: kept within
    // the setting limit, NaN (no such gravity) as none.
    m_GravityModifier = FiniteSettingOr(m_GravityModifier, 0.0f);
    m_InheritVelocity = FiniteSettingOr(m_InheritVelocity, 0.0f);
}
