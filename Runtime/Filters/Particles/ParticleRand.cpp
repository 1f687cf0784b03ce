/*
 * Defines the shared particle generators, each starting from a fixed seed.
 */
#include "Runtime/Filters/Particles/ParticleRand.h"

Rand gEmitterRand(5);
Rand gEllipsoidEmitterRand(3);
Rand gMeshEmitterRand(4);
Rand gParticleAnimRand(2);
