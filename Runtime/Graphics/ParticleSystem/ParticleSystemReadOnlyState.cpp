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
    startDelay = AtLeast(startDelay, 0.0f);
    speed = AtLeast(speed, 0.0f);
}
