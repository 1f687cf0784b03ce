// Sub-emitters: the per-frame copies of the targets' emission settings, the
// size of the command buffer, its playback after the jobs, and a target's
// emission from one command.

#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemUpdate.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSubEmitterData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
// Lets the particles of one system set off emissions in others. SetupSubEmitters copies the
// targets' emission settings into the parent's state before its update, and the recorded commands
// name a target just by kind and index. Update2 then calls PlaybackSubEmitterCommandBuffer, which
// turns these back into systems and has ParticleSystem::Emit add the particles and age them to the
// present. Both ends list the targets through GetSubEmittersOfKind, so its order must stay the
// same between them.
const float kMinCatchUpStep = 0.0001f;

// The sub-emitters of one kind: 0 birth, 1 collision, 2 death. A plain switch:
// GCC's bounds sanitizer misreads a call through an array of member pointers.
int GetSubEmittersOfKind(const SubModule& sub, int kind, ParticleSystem* subEmitters[SubModule::kMaxSubEmittersPerType])
{
    switch (kind)
    {
        case 0: return sub.GetSubEmitterPtrsBirth(subEmitters);
        case 1: return sub.GetSubEmitterPtrsCollision(subEmitters);
        default: return sub.GetSubEmitterPtrsDeath(subEmitters);
    }
}

// Makes one entry per target, in the order of the targets, since commands refer to them by index.
// The memory is raw, so each entry is constructed in place. No targets give a null pointer.
ParticleSystemSubEmitterData* MakeSubEmitterData(ParticleSystem* const* targets, int count, bool birth)
{
    if (count == 0)
        return nullptr;
    auto* data = static_cast<ParticleSystemSubEmitterData*>(
        TOVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ParticleSystemSubEmitterData) * size_t(count), 16));
    for (int i = 0; i < count; ++i)
    {
        ParticleSystem& target = *targets[i];
        ParticleSystemSubEmitterData* entry = new (&data[i]) ParticleSystemSubEmitterData();
        entry->emissionData = target.GetEmissionModule().GetEmissionDataRef();
        entry->emitter = &target;
        if (birth)
        {
            entry->startLifetime = target.GetInitialModule().GetLifeTimeCurve().scalar;
            entry->startDelay = target.GetStartDelay();
            // A looping target gets the largest float as its length, so its emission does not run
            // out.
            entry->lengthInSec = target.GetLoop() ? std::numeric_limits<float>::max() : target.GetLengthInSec();
        }
        // It never emits on its own.
        ParticleSystemState& targetState = target.GetState();
        targetState.stopEmitting = true;
        // Its particles come from commands, so there are no replays to compute them from.
        targetState.invalidateProcedural = true;
        targetState.isSubEmitter = true;
    }
    return data;
}
} // namespace

// Writes to the state of other systems, so it runs in Update0, before the update jobs start. The
// returned count over the three kinds is what Update0 multiplies by the bound per target to size
// the command buffer.
int ParticleSystemUpdater::SetupSubEmitters(ParticleSystem& system)
{
    const SubModule& sub = system.GetSubModule();
    if (!sub.GetEnabled())
        return 0;
    ParticleSystemState& state = system.GetState();
    ParticleSystem* targets[3][SubModule::kMaxSubEmittersPerType];
    int counts[3];
    for (int type = 0; type < 3; ++type)
        counts[type] = GetSubEmittersOfKind(sub, type, targets[type]);
    state.birthSubEmitterData = MakeSubEmitterData(targets[0], counts[0], true);
    state.numBirthSubEmitters = counts[0];
    state.collisionSubEmitterData = MakeSubEmitterData(targets[1], counts[1], false);
    state.numCollisionSubEmitters = counts[1];
    state.deathSubEmitterData = MakeSubEmitterData(targets[2], counts[2], false);
    state.numDeathSubEmitters = counts[2];
    return counts[0] + counts[1] + counts[2];
}

// Upper bound on the commands for one target: each particle that may exist counts once per
// sub-step, then once more, plus 5 spare. Ten particles, no emission and a dt of 0.06 in two steps
// of 0.03 give 20 + 10 + 5 = 35.
int ParticleSystemUpdater::CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, float dt, bool fixedTimeStep)
{
    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    const ParticleSystemState& state = system.GetState();
    const float h = ParticleSubStep(dt, fixedTimeStep);
    size_t count = system.GetParticles().array_size();
    size_t sum = 0;
    // A step of zero would never use up the remaining time. Update1 does nothing below the same
    // threshold.
    if (h >= 0.00001f)
    {
        float from = state.t;
        // The dry run works on its own emission state, so the system's real accumulator does not
        // advance.
        ParticleSystemEmissionState scratch;
        for (float remaining = dt; remaining >= h; remaining -= h)
        {
            float to = from + h;
            to = settings.looping ? std::fmod(to, settings.lengthInSec) : std::min(to, settings.lengthInSec);
            // A system that does not loop is held at its end, so its last step may be shorter than
            // h.
            const float length = settings.looping ? h : to - from;
            if (system.GetEmissionModule().GetEnabled())
            {
                size_t amount = 0, continuous = 0;
                EmissionModule::Emit(scratch, amount, continuous, system.GetEmissionModule().GetEmissionDataRef(), state.emitterVelocity, from, to,
                                     length, settings.lengthInSec);
                // Deaths are not subtracted, which keeps the count an upper bound.
                count += amount;
            }
            sum += count;
            from = to;
            // The buffer never holds more than kMaxSubEmitterCommandCount.
            if (sum > size_t(kMaxSubEmitterCommandCount))
                break;
        }
    }
    return int(std::min<size_t>(count + sum + 5, size_t(std::numeric_limits<int>::max())));
}

// Runs after the system's own update, as part of Update2. The targets are looked up anew, so a
// command whose kind or index no longer fits, or whose slot is empty, is skipped.
void ParticleSystemUpdater::PlaybackSubEmitterCommandBuffer(ParticleSystem& system)
{
    ParticleSystemState& state = system.GetState();
    ParticleSystem* targets[3][SubModule::kMaxSubEmittersPerType];
    int counts[3];
    for (int type = 0; type < 3; ++type)
        counts[type] = GetSubEmittersOfKind(system.GetSubModule(), type, targets[type]);
    for (int c = 0; c < state.subEmitterCommandCount; ++c)
    {
        const SubEmitterEmitCommand& command = state.subEmitterCommands[c];
        if (command.subEmitterType < 0 || command.subEmitterType > 2)
            continue;
        const int type = command.subEmitterType;
        if (command.subEmitterIndex >= 0 && command.subEmitterIndex < counts[type] && targets[type][command.subEmitterIndex] != nullptr)
            ParticleSystem::Emit(*targets[type][command.subEmitterIndex], command, kParticleSystemEmitLive);
    }
    state.subEmitterCommandCount = 0;
}

// The command's position and velocity are in world space and are converted when the target
// simulates in local space.
void ParticleSystem::Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode)
{
    if (command.particlesToEmit < 1)
        return;
    const float speed = Magnitude(command.velocity);
    const Vector3f direction = speed > 0.00001f ? command.velocity / speed : Vector3f::zero;
    const float m = std::fabs(Dot(direction, Vector3f::zAxis));
    // Keeps up from being parallel to the direction: a direction along z gives the y axis, one
    // along y gives the z axis.
    const Vector3f up = Vector3f::zAxis * (1.0f - m) + Vector3f::yAxis * m;
    Matrix3x3f rotation;
    // A particle at rest has a zero direction and no rotation to build, so the identity stands in.
    if (!LookRotationToMatrix(direction, up, &rotation))
        rotation.SetIdentity();
    Matrix4x4f matrix(rotation);
    matrix.Get(0, 3) = command.position.x;
    matrix.Get(1, 3) = command.position.y;
    matrix.Get(2, 3) = command.position.z;
    Vector3f velocity = command.velocity;

    ParticleSystemState& state = *target.m_State;
    const ParticleSystemReadOnlyState& settings = *target.m_ReadOnlyState;
    if (settings.useLocalSpace)
    {
        Matrix4x4f local;
        MultiplyMatrices3x4(state.worldToLocal, matrix, local);
        matrix = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    float t = command.t;
    if (settings.looping)
        t = std::fmod(t, settings.lengthInSec);

    // Live mode writes straight into the target's arrays and needs the target's update job to be
    // finished, as it is in Update2. Otherwise the particles wait in the staging arrays for
    // AddStagingBuffer.
    ParticleSystemParticles& particles = mode == kParticleSystemEmitLive ? target.m_Particles : target.m_ParticlesStaging;
    const size_t first = ParticleSystemUpdater::AddNewParticles(target, particles, size_t(command.particlesToEmit));
    ParticleSystemUpdater::StartModules(target, command.emissionState, velocity, matrix, particles, first, command.deltaTime, t,
                                        size_t(std::max(command.numContinuous, 0)), 0.0f);
    // A target that had no particles may have left the update list, so it is asked to keep
    // updating.
    if (first == 0)
        target.KeepUpdating();

    TimeManager* time = GetTimeManagerPtr();
    const float h = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    // Steps just the new particles through the time since their emission. A timeAlive of 0.05 with
    // a step of 0.02 takes two steps and drops the remaining 0.01. Without a time manager h is 0
    // and the loop, which could not end, is skipped.
    if (h > kMinCatchUpStep)
        for (float remaining = command.timeAlive; remaining >= h; remaining -= h)
            ParticleSystemUpdater::UpdateModulesIncremental(target, particles, first, h);
}
