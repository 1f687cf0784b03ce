#pragma once
// Everything about a particle system that changes while it plays. Never
// stored: its transfer does nothing for every visitor.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemSubEmitterData;
struct ParticleSystemExternalCachedForce;
class Plane;

struct ParticleSystemState
{
    float accumulatedDt;  // simulated time not yet consumed by whole sub-steps
    float delayT;         // start delay still to elapse
    bool playing;
    bool needRestart;     // with playing false: stopped
    bool stopEmitting;
    int rayBudget;
    int nextParticleToTrace;
    bool isSubEmitter;
    bool recordSubEmitterCommands; // sub-emissions go to the command buffer
    bool supportsProcedural;
    bool invalidateProcedural;
    bool culled;
    // Not stored: the update removed a non-finite particle this frame (the
    // jobs set it, the main-thread stage reports it once per system).
    bool removedNonFinite = false;
    bool warnedNonFinite = false;
    double cullTime;
    int numLoops;
    Matrix4x4f localToWorld; // without scale
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity;
    Vector3f emitterScale;
    MinMaxAABB minMaxAABB;
    float maxSize;
    float t;              // playback time within the cycle

    // Read by the main-thread stage for the frame, so the jobs never call
    // into the physics module or the time manager: the physics gravity in
    // world space (zero without a physics module) and the time manager's
    // current time in seconds.
    Vector3f physicsGravity;
    double currentTime;

    // Per-frame copies of the sub-emitters' emission settings, from the
    // temporary allocator.
    ParticleSystemSubEmitterData* birthSubEmitterData;
    int numBirthSubEmitters;
    ParticleSystemSubEmitterData* collisionSubEmitterData;
    int numCollisionSubEmitters;
    ParticleSystemSubEmitterData* deathSubEmitterData;
    int numDeathSubEmitters;

    ParticleSystemExternalCachedForce* cachedForces;
    int numCachedForces;
    Plane* cachedCollisionPlanes;
    int numCachedCollisionPlanes;

    SubEmitterEmitCommand* subEmitterCommands;
    int subEmitterCommandCount;
    int maxSubEmitterCommandCount;

    dynamic_array<ParticleSystemEmitReplay> emitReplay;
    ParticleSystemEmissionState emissionState;

    ParticleSystemState();
    ~ParticleSystemState();
    ParticleSystemState(const ParticleSystemState&) = delete;
    ParticleSystemState& operator=(const ParticleSystemState&) = delete;

    // One sub-step: t and every pending command's timeAlive grow by dt; a
    // looping cycle wraps once past its length, else t stops at it.
    void Tick(const ParticleSystemReadOnlyState& readOnlyState, float dt);

    // Room for maxCommands (at most 1024) commands from the temporary
    // allocator; an earlier buffer is released first.
    void AllocateSubEmitterCommandBuffer(int maxCommands);
    // Releases the three sub-emitter arrays and the command buffer and sets
    // their pointers and counts to null and 0.
    void ClearSubEmitterCommandBuffer();

    template<class TransferFunction> void Transfer(TransferFunction&) {}
};
