// Jumps in time: Simulate for scripts, prewarm and culled systems that
// become visible again, and the procedural mode, in which a system whose
// motion depends on time alone records its emissions and computes its
// particles in closed form.

#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemUpdate.h"

#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRendererLink.h"
#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Jumps a system through time in one call. A restarting Simulate reseeds, clears and plays the
// system, uses up its start delay, lets ComputePrewarmStartParameters choose a start time and a
// stretch to step, and runs the three update stages over that stretch; without restart it steps on
// from the current state. In procedural mode the steps only record and age entries in
// state.emitReplay, and UpdateProcedural then builds the particles from them. A jump that
// completes leaves the system not playing and off the update list.
const ProfilerInformation gPrewarmProfile("ParticleSystem.Prewarm", kProfilerParticles);

// Matches what ParticleSubStep returns for a fixed time step, so the remainder
// ComputePrewarmStartParameters splits off fits the steps that Update1 takes.
float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

float MaxLifetime(const ParticleSystem& system)
{
    const MinMaxCurve& curve = system.GetInitialModule().GetLifeTimeCurve();
    const float longest = curve.FindMinMax().y;
    // Written as a negated comparison, so a NaN maximum is returned as it is.
    if (!(longest > InitialModule::kMaxLifetime))
        return longest;
    // Keys times the scalar beyond any lifetime a particle can have: the
    // prewarm and the culled catch-up would step through all of it. A
    // constant lifetime is the scalar itself; any other is held at the longest.
    if (curve.minMaxState == kMinMaxScalar)
        return std::min(curve.scalar, InitialModule::kMaxLifetime);
    return InitialModule::kMaxLifetime;
}

// Longest sum of lifetimes along a path of sub-emitters, on top of parentLifeTime. With a parent
// of 5 s, a sub-emitter of 2 s and below it one of 1 s, the result is 8. A system without
// sub-emitters gives 0, not parentLifeTime, so the caller takes the maximum with its own lifetime.
float SubEmitterLifeTime(const ParticleSystem& system, float parentLifeTime, std::vector<const ParticleSystem*>& chain)
{
    chain.push_back(&system);
    ParticleSystem* subEmitters[SubModule::kMaxSubEmitters];
    const int count = system.GetSubModule().GetSubEmitterPtrs(subEmitters);
    float result = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystem* sub = subEmitters[i];
        // The chain holds the path from the root to here, so sub-emitters that refer back to each
        // other end the recursion. A system reached by two separate branches still counts in both,
        // because it is popped on return.
        if (sub == &system || std::find(chain.begin(), chain.end(), sub) != chain.end())
            continue;
        const float q = MaxLifetime(*sub) + parentLifeTime;
        result = std::max({result, q, 0.0f, SubEmitterLifeTime(*sub, q, chain)});
    }
    chain.pop_back();
    return result;
}
} // namespace

float ParticleSystem::CalculateSubEmitterMaximumLifeTime(float parentLifeTime) const
{
    std::vector<const ParticleSystem*> chain;
    return SubEmitterLifeTime(*this, parentLifeTime, chain);
}

// The closed form needs a particle's state to follow from its seed and its age. World space and
// distance emission depend on the path the emitter took, so they rule the mode out.
bool ParticleSystem::DetermineSupportsProcedural(const ParticleSystem& system)
{
    const int lifetimeMode = system.m_InitialModule.GetLifeTimeCurve().minMaxState;
    if (!system.m_ReadOnlyState->useLocalSpace || (lifetimeMode != kMinMaxScalar && lifetimeMode != kMinMaxCurve) || system.GetIsDistanceEmitter())
        return false;
    // These modules rule the mode out whatever their curves hold. Rotation, velocity and force
    // have an UpdateProcedural and are let through when their curves qualify.
    if (system.m_ExternalForcesModule->GetEnabled() || system.m_ClampVelocityModule->GetEnabled() || system.m_RotationBySpeedModule->GetEnabled() ||
        system.m_CollisionModule->GetEnabled() || system.m_SubModule->GetEnabled())
        return false;
    auto supports = [](const MinMaxCurve& curve) { return CurvesSupportProcedural(curve.keyedCurves, curve.minMaxState); };
    if (system.m_RotationModule->GetEnabled() && !supports(system.m_RotationModule->GetCurve()))
        return false;
    if (system.m_VelocityModule->GetEnabled() &&
        !(supports(system.m_VelocityModule->GetXCurve()) && supports(system.m_VelocityModule->GetYCurve()) &&
          supports(system.m_VelocityModule->GetZCurve())))
        return false;
    if (system.m_ForceModule->GetEnabled() &&
        (system.m_ForceModule->GetRandomizePerFrame() || !supports(system.m_ForceModule->GetXCurve()) ||
         !supports(system.m_ForceModule->GetYCurve()) || !supports(system.m_ForceModule->GetZCurve())))
        return false;
    return true;
}

// Stretched particles are refused because UpdateBounds needs their live velocities to include the
// tails. invalidateProcedural is set on sub-emitter targets, whose particles come from commands
// and leave no replays.
bool ParticleSystem::CheckSupportsProcedural() const
{
    if (m_RendererRenderMode == kParticleRenderModeStretch)
        return false;
    return m_State->supportsProcedural && !m_State->invalidateProcedural;
}

// A time of 0 still steps a whole lifetime here: the prewarm start lies before zero, so the system
// looks as if it had been looping already.
void ParticleSystem::AutoPrewarm()
{
    if (m_ReadOnlyState->prewarm && m_ReadOnlyState->looping)
        Simulate(0.0f, true);
}

void ParticleSystem::Simulate(float time, bool restart)
{
    // Refused before any state is touched, since fmod of an infinite time is NaN and would end up
    // in state.t.
    if (!std::isfinite(time))
    {
        ErrorStringObject("ParticleSystem.Simulate: the time must be finite (not NaN or infinite)", GetInstanceID());
        return;
    }
    ProfilerScope sample(gPrewarmProfile, this);
    ParticleSystemState& state = *m_State;
    if (restart)
    {
        m_InitialModule.ResetSeed(*m_ReadOnlyState);
        m_ShapeModule.ResetSeed(*m_ReadOnlyState);
        state.needRestart = true;
        state.stopEmitting = true;
        Clear(true);
        Play(false);
        if (state.delayT > 0.0f)
        {
            // The start delay uses up the time first. A delay of 2 with a time of 5 leaves no
            // delay and 3 s to simulate; with a time of 0.5 it leaves a delay of 1.5 and nothing
            // to simulate.
            const float r = state.delayT - time;
            state.delayT = std::max(0.0f, r);
            time = r > 0.0f ? 0.0f : -r;
        }
        float prewarmTime = 0.0f;
        if (!ParticleSystemUpdater::ComputePrewarmStartParameters(*this, prewarmTime, time))
        {
            state.needRestart = true;
            state.stopEmitting = true;
            Clear(true);
            return;
        }
        // Has to come before CheckSupportsProcedural, which reads the cached render mode; Update0
        // refreshes it too late for that.
        RefreshRendererSettings();
        const bool procedural = CheckSupportsProcedural();
        // With the flag off Update0 allocates no command buffer. BeginUpdateAll switches it on
        // again for normal frames.
        state.recordSubEmitterCommands = false;
        ParticleSystemUpdater::Update0(*this, prewarmTime, true);
        ParticleSystemUpdater::Update1(*this, m_Particles, prewarmTime, true, procedural, 0);
        ParticleSystemUpdater::Update2(*this);
    }
    else
    {
        // Update1 steps a system only while it is playing. The particles already there are stepped
        // on, also those an earlier restart computed in closed form, so procedural is false.
        state.playing = true;
        state.recordSubEmitterCommands = false;
        ParticleSystemUpdater::Update0(*this, time, true);
        ParticleSystemUpdater::Update1(*this, m_Particles, time, true, false, 0);
        ParticleSystemUpdater::Update2(*this);
    }
    state.playing = false;
    state.needRestart = false;
    RemoveFromManager();
}

// Only particles born within the last lifetime can still be alive at t, so only that stretch is
// stepped. With t 10.01, a step of 0.02, a lifetime of 3, a duration of 5 and no prewarm,
// prewarmTime is 3.01 and the start is 7, which makes state.t 2. Returns false when there is
// nothing to simulate or the floats are too coarse.
bool ParticleSystemUpdater::ComputePrewarmStartParameters(ParticleSystem& system, float& prewarmTime, float t)
{
    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    ParticleSystemState& state = system.GetState();
    const float h = FixedDeltaTime();
    const float lifetime = MaxLifetime(system);
    const float duration = settings.lengthInSec;
    // By then the last particle emitted has died, and Simulate leaves the system cleared.
    if (!settings.looping && t > duration + lifetime)
        return false;
    float life = lifetime;
    // Sub-emitter particles can outlive the parent's, so the stretch covers the longest chain.
    if (system.GetSubModule().GetEnabled())
        life = std::max(lifetime, system.CalculateSubEmitterMaximumLifeTime(lifetime));

    const float frac = std::fmod(t, h);
    prewarmTime = life + frac;
    float start = t - life - frac;
    float span;
    float sign = 1.0f;
    if (settings.prewarm)
    {
        // A prewarmed system has a past before time zero. With t 0, a lifetime of 3 and a duration
        // of 5 the start is -3, moved up by one duration to 2; stepping 3 s from there ends on the
        // loop boundary.
        sign = start < 0.0f ? -1.0f : 1.0f;
        span = std::fabs(start);
        // Stops where the float no longer moves (a start far below zero); the
        // precision check below then refuses it.
        while (start < 0.0f && start + duration != start)
            start += duration;
    }
    else
    {
        // Without prewarm nothing existed before zero, so the stretch is no longer than t and the
        // start is at least 0.
        prewarmTime = std::min(prewarmTime, t);
        start = std::max(0.0f, start);
        span = start;
    }
    state.t = std::fmod(start, duration);

    // The loop below ends only if adding h still changes the value at both ends. The negated
    // comparisons also refuse NaN.
    if (!(start + h > start) || !((start + span) + h > start + span))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.",
                          system.GetInstanceID());
        return false;
    }

    // A dry run over the skipped time; only the leftover fraction of a particle is kept from it.
    ParticleSystemEmissionState scratch;
    const float end = start + span;
    const EmissionModule& emission = system.GetEmissionModule();
    for (; end > start + 0.0001f; start += h)
    {
        if (!emission.GetEnabled())
            continue;
        size_t count = 0, continuous = 0;
        EmissionModule::Emit(scratch, count, continuous, emission.GetEmissionDataRef(), Vector3f::zero, std::fmod(start, duration),
                             std::fmod(start + h, duration), h, duration);
    }
    // For a start before zero the fraction is mirrored: 0.3 left over becomes 0.7, so at a
    // constant rate the steps reach time zero on a whole particle.
    state.emissionState.toEmitAccumulator = (sign == 1.0f ? scratch.toEmitAccumulator : 1.0f - scratch.toEmitAccumulator) + 0.0001f;
    return true;
}

// Records an emission in place of making its particles. The total comes from the replays because
// the arrays stay unfilled until UpdateProcedural. With a maximum of 100, 90 recorded and 20 asked
// for, 10 are recorded.
void ParticleSystemUpdater::StartParticlesProcedural(ParticleSystem& system, float t, float dt, size_t numContinuous, size_t count)
{
    ParticleSystemState& state = system.GetState();
    size_t total = 0;
    for (const ParticleSystemEmitReplay& replay : state.emitReplay)
        total += replay.particlesToEmit;
    const size_t limit = LimitParticleCount(system, total + count);
    const size_t n = limit > total ? limit - total : 0;
    if (n == 0)
        return;
    ParticleSystemEmitReplay replay;
    replay.t = t;
    replay.aliveTime = 0.0f;
    replay.emissionOffset = state.emissionState.toEmitAccumulator;
    // particleSpacing is a fraction of the step, so the gap is in seconds: 0.25 of a 0.02 step is
    // 0.005.
    replay.emissionGap = state.emissionState.particleSpacing * dt;
    replay.particlesToEmit = uint32_t(std::min<size_t>(n, UINT32_MAX));
    replay.numContinuous = uint32_t(std::min<size_t>(numContinuous, UINT32_MAX));
    state.emitReplay.push_back(replay);
}

void ParticleSystemUpdater::UpdateProcedural(ParticleSystem& system, ParticleSystemParticles& particles)
{
    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    ParticleSystemState& state = system.GetState();
    particles.array_resize(0);
    const Matrix4x4f matrix = SimulationSpaceMatrix(system);
    const MinMaxCurve& speed = system.GetInitialModule().GetSpeedCurve();
    dynamic_array<ParticleSystemEmitReplay>& replays = state.emitReplay;
    for (size_t r = 0; r < replays.size();)
    {
        const ParticleSystemEmitReplay replay = replays[r];
        const size_t before = particles.array_size();
        system.GetInitialModule().GenerateProcedural(settings, state, particles, replay);
        if (system.GetShapeModule().GetEnabled())
            system.GetShapeModule().Start(settings, state, particles, matrix, before, replay.t);
        const Vector3f gravity = system.GetInitialModule().GetGravity(settings, state);
        const float normalizedTime = replay.t / settings.lengthInSec;
        const size_t count = particles.array_size();
        for (size_t i = before; i < count; ++i)
        {
            const size_t k = i - before;
            // The same seed offset as in StartModules, so a seed draws the same random value for
            // its speed in both modes.
            const float random = GenerateRandom(particles.randomSeed[i], InitialModule::kStartSpeedRandomOffset);
            particles.velocity[i] *= Evaluate(speed, normalizedTime, random);
            float age = replay.aliveTime;
            // Continuous particles were born inside the step, the rest at its end. With aliveTime
            // 0.1, offset 0.5, gap 0.005 and k 2 the age is 0.1125.
            if (k < replay.numContinuous)
                age += (replay.emissionOffset + float(k)) * replay.emissionGap;
            // The position must use the start velocity; adding gravity to the velocity first would
            // count it twice.
            particles.position[i] += particles.velocity[i] * age + gravity * (age * age * 0.5f);
            particles.velocity[i] += gravity * age;
        }
        if (count == before)
        {
            // A replay that yields no particles is replaced by the last one, and r stays put to
            // visit the moved entry.
            replays[r] = replays.back();
            replays.resize_uninitialized(replays.size() - 1);
        }
        else
        {
            ++r;
        }
    }
    if (system.GetRotationModule().GetEnabled())
        system.GetRotationModule().UpdateProcedural(state, particles);
    if (system.GetVelocityModule().GetEnabled())
        system.GetVelocityModule().UpdateProcedural(settings, state, particles);
    if (system.GetForceModule().GetEnabled())
        system.GetForceModule().UpdateProcedural(settings, state, particles);
}

// Works from the settings alone: how far a particle can get within the longest lifetime. Speeds of
// 2 to 5 over 3 s reach from 0 to 15 along z.
void ParticleSystemUpdater::CalculateProceduralBounds(ParticleSystem& system, MinMaxAABB& bounds)
{
    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    const ParticleSystemState& state = system.GetState();
    const float lifetime = MaxLifetime(system);
    const Vector2f speed = system.GetInitialModule().GetSpeedCurve().FindMinMax();
    bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
    bounds.Encapsulate(Vector3f::zAxis * (speed.x * lifetime));
    bounds.Encapsulate(Vector3f::zAxis * (speed.y * lifetime));
    if (system.GetShapeModule().GetEnabled())
        system.GetShapeModule().CalculateProceduralBounds(bounds, state.emitterScale, Vector2f(speed.x * lifetime, speed.y * lifetime));
    const Vector3f drop = system.GetInitialModule().GetGravity(settings, state) * (lifetime * lifetime * 0.5f);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Gravity widens one side only, since a newborn particle has not fallen yet. A gravity of
        // -9.81 over 2 s lowers the minimum by 19.62.
        if (drop[axis] > 0.0f)
            bounds.m_Max[axis] += drop[axis];
        else
            bounds.m_Min[axis] += drop[axis];
    }
    // These displacements come on top of the motion so far, so the sides are added. A range of 0
    // to 15 and an extra of -2 to 4 give -2 to 19, where encapsulating would stop at 15.
    auto addExtra = [&](const MinMaxAABB& extra) {
        bounds.m_Min += extra.m_Min;
        bounds.m_Max += extra.m_Max;
    };
    if (system.GetVelocityModule().GetEnabled())
    {
        MinMaxAABB extra(Vector3f::zero, Vector3f::zero);
        system.GetVelocityModule().CalculateProceduralBounds(extra, state.localToWorld, lifetime);
        addExtra(extra);
    }
    if (system.GetForceModule().GetEnabled())
    {
        MinMaxAABB extra(Vector3f::zero, Vector3f::zero);
        system.GetForceModule().CalculateProceduralBounds(extra, state.localToWorld, lifetime);
        addExtra(extra);
    }
}
