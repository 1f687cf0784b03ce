#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"

#include <algorithm>

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState()
    : lengthInSec(5.0f), startDelay(0.0f), speed(1.0f), randomSeed(0), looping(true), prewarm(false), playOnAwake(true),
      useLocalSpace(true)
{
}

namespace
{
// At least lo; not a number becomes lo.
float AtLeast(float v, float lo)
{
    return v > lo ? v : lo;
}
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    lengthInSec = std::min(AtLeast(lengthInSec, 0.1f), 100000.0f);
    // An infinite delay or speed is no setting a system can play: the delay
    // is counted down by the scaled step, and a huge speed overflows the
    // accumulated time within a few frames.
    startDelay = std::min(AtLeast(startDelay, 0.0f), kMaxStartDelay);
    speed = std::min(AtLeast(speed, 0.0f), kMaxPlaybackSpeed);
}
