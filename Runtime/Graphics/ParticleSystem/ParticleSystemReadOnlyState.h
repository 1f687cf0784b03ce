#pragma once
// The main settings of a particle system, stored at the top level of the
// component and unchanged while its update runs.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemTransfer.h"

#include <cstdint>

struct ParticleSystemReadOnlyState
{
    static constexpr float kMaxStartDelay = 100000.0f; // as the longest duration
    // As the time scale: faster, a frame would simulate minutes of particles.
    static constexpr float kMaxPlaybackSpeed = 100.0f;

    float lengthInSec; // one cycle, seconds
    float startDelay;
    float speed;       // simulated time per frame is delta time times this
    uint32_t randomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool useLocalSpace; // stored "moveWithTransform": particles move with the transform

    ParticleSystemReadOnlyState();

    // Duration into [0.1, 100000], start delay into [0, kMaxStartDelay],
    // speed into [0, kMaxPlaybackSpeed]; a value that is not a number takes
    // the lower bound.
    void CheckConsistency();

    // The eight fields in order, no alignment after the booleans; every
    // transfer, read or write, ends with CheckConsistency.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(lengthInSec, "lengthInSec");
    transfer.Transfer(startDelay, "startDelay");
    transfer.Transfer(speed, "speed");
    transfer.Transfer(randomSeed, "randomSeed");
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useLocalSpace, "moveWithTransform");
    CheckConsistency();
}
