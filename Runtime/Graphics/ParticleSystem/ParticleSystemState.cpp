/*
 * Sets a playing system's starting state, advances its playback clock one sub-step at a time and
 * manages its sub-emitter memory from the temporary allocator. Commands that RecordEmit appends to
 * the buffer age in Tick together with the clock. The buffer must be allocated before commands are
 * recorded, as those without room are dropped. Clearing releases it with the three sub-emitter
 * arrays, and the destructor does the same.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSubEmitterData.h"

#include <algorithm>

namespace
{
// The elements sit in raw allocator memory, so their destructors run by hand before the block is
// freed, and count must equal the number of constructed elements. Both references are reset, so a
// second call does nothing.
void ReleaseSubEmitterData(ParticleSystemSubEmitterData*& data, int& count)
{
    if (data != nullptr)
    {
        for (int i = 0; i < count; ++i)
            data[i].~ParticleSystemSubEmitterData(); // the emission curves own their keys
        TOVIX_FREE(kMemTempAlloc, data);
    }
    data = nullptr;
    count = 0;
}
}

ParticleSystemState::ParticleSystemState()
    : accumulatedDt(0.0f), delayT(0.0f), playing(false), needRestart(true), stopEmitting(false), rayBudget(0),
      nextParticleToTrace(0), isSubEmitter(false), recordSubEmitterCommands(false), supportsProcedural(true),
      invalidateProcedural(false), culled(false), cullTime(0.0), numLoops(0), localToWorld(Matrix4x4f::identity),
      worldToLocal(Matrix4x4f::identity), emitterVelocity(Vector3f::zero), emitterScale(Vector3f::one),
      minMaxAABB(Vector3f::zero, Vector3f::zero), maxSize(0.0f), t(0.0f), physicsGravity(Vector3f::zero), currentTime(0.0), birthSubEmitterData(nullptr),
      numBirthSubEmitters(0), collisionSubEmitterData(nullptr), numCollisionSubEmitters(0), deathSubEmitterData(nullptr),
      numDeathSubEmitters(0), cachedForces(nullptr), numCachedForces(0), cachedCollisionPlanes(nullptr),
      numCachedCollisionPlanes(0), subEmitterCommands(nullptr), subEmitterCommandCount(0), maxSubEmitterCommandCount(0)
{
}

ParticleSystemState::~ParticleSystemState()
{
    ClearSubEmitterCommandBuffer();
}

void ParticleSystemState::Tick(const ParticleSystemReadOnlyState& readOnlyState, float dt)
{
    t += dt;
    for (int i = 0; i < subEmitterCommandCount; ++i)
        subEmitterCommands[i].timeAlive += dt;
    if (readOnlyState.looping)
    {
        // With a length of 5, t = 4.9 and dt = 0.2, the clock reaches 5.1, wraps to 0.1 and counts
        // a loop. A t of exactly 5 does not wrap yet.
        if (t > readOnlyState.lengthInSec)
        {
            t -= readOnlyState.lengthInSec;
            ++numLoops;
        }
    }
    else
    {
        t = std::min(t, readOnlyState.lengthInSec);
    }
}

void ParticleSystemState::AllocateSubEmitterCommandBuffer(int maxCommands)
{
    TOVIX_FREE(kMemTempAlloc, subEmitterCommands);
    // A count of 0 or less ends as a null buffer with capacity 0, and RecordEmit then drops each
    // command it would have recorded.
    maxCommands = std::clamp(maxCommands, 0, int(kMaxSubEmitterCommandCount));
    subEmitterCommands = maxCommands > 0
                             ? static_cast<SubEmitterEmitCommand*>(TOVIX_MALLOC(kMemTempAlloc, sizeof(SubEmitterEmitCommand) * size_t(maxCommands)))
                             : nullptr;
    subEmitterCommandCount = 0;
    maxSubEmitterCommandCount = maxCommands;
}

void ParticleSystemState::ClearSubEmitterCommandBuffer()
{
    // Latest allocation first: the temporary allocator is a stack.
    TOVIX_FREE(kMemTempAlloc, subEmitterCommands);
    subEmitterCommands = nullptr;
    subEmitterCommandCount = 0;
    maxSubEmitterCommandCount = 0;
    ReleaseSubEmitterData(deathSubEmitterData, numDeathSubEmitters);
    ReleaseSubEmitterData(collisionSubEmitterData, numCollisionSubEmitters);
    ReleaseSubEmitterData(birthSubEmitterData, numBirthSubEmitters);
}
