#pragma once
// The per-frame copy of one sub-emitter's emission settings.

#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"

class ParticleSystem;

struct ParticleSystemSubEmitterData
{
    ParticleSystemEmissionData emissionData; // the target's
    float startLifetime;  // birth sub-emitters only, else 0
    float startDelay;     // birth only
    float lengthInSec;    // birth only; the largest float when the target loops
    ParticleSystem* emitter; // the target

    ParticleSystemSubEmitterData() : startLifetime(0.0f), startDelay(0.0f), lengthInSec(0.0f), emitter(nullptr) {}
};
