#pragma once
// The four generators all legacy particle randomness comes from. Each starts
// from its seed at program start and returns to it after every level load
// (its class's reset function), so a level plays the same particles every
// time it is loaded, given the same frame times.

#include "Runtime/Math/Rand.h"

extern Rand gEmitterRand;          // seed 5: emission counts
extern Rand gEllipsoidEmitterRand; // seed 3: ellipsoid emitters
extern Rand gMeshEmitterRand;      // seed 4: mesh emitters
extern Rand gParticleAnimRand;     // seed 2: animators

// "Random between a and b": one draw r in [0, 1), a * r + b * (1 - r).
inline float RangedRandom(Rand& rand, float a, float b)
{
    const float r = rand.GetFloatBelowOne();
    return a * r + b * (1.0f - r);
}
