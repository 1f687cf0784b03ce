#pragma once
// Small records shared by the particle system's update, its sub-emitters and
// its procedural replay.

#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2
};

enum ParticleSystemEmitMode
{
    kParticleSystemEmitLive = 0,    // into the target's live particles (playback after the jobs)
    kParticleSystemEmitStaging = 1  // into the target's staging particles (immediate emission)
};

// The running state of one emission: the spacing of the last step's
// continuous particles (a fraction of the step) and the fractional particle
// carried to the next step.
struct ParticleSystemEmissionState
{
    float particleSpacing;
    float toEmitAccumulator;

    ParticleSystemEmissionState() : particleSpacing(0.0f), toEmitAccumulator(0.0f) {}
    void Clear() { particleSpacing = toEmitAccumulator = 0.0f; }
};

// One emission recorded in procedural mode.
struct ParticleSystemEmitReplay
{
    float t;              // playback time at the end of the emitting sub-step
    float aliveTime;      // grown by each later sub-step
    float emissionOffset; // the accumulator at recording
    float emissionGap;    // particle spacing times the sub-step length
    uint32_t particlesToEmit;
    uint32_t numContinuous;
};

// One sub-emission waiting for playback on the main thread after the jobs.
struct SubEmitterEmitCommand
{
    ParticleSystemEmissionState emissionState; // after the emission that made the command
    Vector3f position; // world position of the source particle
    Vector3f velocity; // world velocity (velocity plus animated velocity)
    int subEmitterType; // ParticleSystemSubType
    int subEmitterIndex;
    int particlesToEmit;
    int numContinuous;
    float deltaTime;
    float t;           // emission time in the target's cycle
    float timeAlive;   // grown by every later sub-step of the source

    SubEmitterEmitCommand() : subEmitterType(0), subEmitterIndex(0), particlesToEmit(0), numContinuous(0), deltaTime(0.0f), t(0.0f), timeAlive(0.0f) {}
};

static_assert(sizeof(SubEmitterEmitCommand) == 60, "fifteen four-byte fields");
static_assert(offsetof(SubEmitterEmitCommand, position) == 8);
static_assert(offsetof(SubEmitterEmitCommand, velocity) == 20);
static_assert(offsetof(SubEmitterEmitCommand, subEmitterType) == 32);
static_assert(offsetof(SubEmitterEmitCommand, particlesToEmit) == 40);
static_assert(offsetof(SubEmitterEmitCommand, deltaTime) == 48);
static_assert(offsetof(SubEmitterEmitCommand, timeAlive) == 56);

// The most commands one frame's buffer holds.
enum { kMaxSubEmitterCommandCount = 1024 };
