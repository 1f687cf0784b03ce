/*
 * Keeps a particle system's sub-emitter references in one array, grouped in pairs by event: birth
 * at index 0, collision at 2, death at 4. Lookups resolve the references at call time and skip
 * those that yield null. For living particles, the update walks the birth entries prepared in the
 * state and hands each particle inside its emission window to RecordEmit.
 */
#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"

#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSubEmitterData.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include <algorithm>

SubModule::SubModule() : ParticleSystemModule(false)
{
}

int SubModule::GetSubEmitterPtrs(ParticleSystem* subEmitters[kMaxSubEmitters]) const
{
    // Clearing first leaves null in the entries past the returned count.
    std::fill(subEmitters, subEmitters + kMaxSubEmitters, nullptr);
    int count = 0;
    for (const PPtr<ParticleSystem>& reference : m_SubEmitters)
        if (ParticleSystem* system = reference)
            subEmitters[count++] = system;
    return count;
}

// Results are packed: with only the second slot of a pair set, its system lands at index 0 and the
// count is 1. Entries past the count are not written, so callers must stay below it.
int SubModule::ResolvePair(int first, ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const
{
    int count = 0;
    for (int i = first; i < first + kMaxSubEmittersPerType; ++i)
        if (ParticleSystem* system = m_SubEmitters[i])
            subEmitters[count++] = system;
    return count;
}

int SubModule::GetSubEmitterPtrsBirth(ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const
{
    return ResolvePair(0, subEmitters);
}

int SubModule::GetSubEmitterPtrsCollision(ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const
{
    return ResolvePair(2, subEmitters);
}

int SubModule::GetSubEmitterPtrsDeath(ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const
{
    return ResolvePair(4, subEmitters);
}

int SubModule::GetSubEmitterTypeCount(ParticleSystemSubType type) const
{
    if (type < kParticleSystemSubTypeBirth || type > kParticleSystemSubTypeDeath)
        return 0;
    ParticleSystem* found[kMaxSubEmittersPerType];
    return ResolvePair(int(type) * 2, found);
}

// Keeps the last occurrence and nulls earlier ones without packing: A, B, A becomes null, B, A.
// Callers must therefore test every entry, not stop at the first null.
void SubModule::RemoveDuplicatePtrs(ParticleSystem* subEmitters[kMaxSubEmitters])
{
    for (int i = 0; i < kMaxSubEmitters - 1; ++i)
        if (subEmitters[i] != nullptr && std::find(subEmitters + i + 1, subEmitters + kMaxSubEmitters, subEmitters[i]) != subEmitters + kMaxSubEmitters)
            subEmitters[i] = nullptr;
}

void SubModule::SetSubEmitter(ParticleSystemSubType type, int slot, ParticleSystem* system)
{
    // The slot is clamped into the pair, so type value 1 with slot 5 writes index 1 * 2 + 1 = 3.
    m_SubEmitters[int(type) * 2 + std::clamp(slot, 0, 1)] = PPtr<ParticleSystem>(system);
}

void SubModule::Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                       size_t fromIndex, size_t toIndex, float dt) const
{
    // Accumulator k exists for entry k (the update sizes them per frame).
    const int entries = std::min(state.numBirthSubEmitters, particles.numEmitAccumulators);
    for (int k = 0; k < entries; ++k)
    {
        const ParticleSystemSubEmitterData& data = state.birthSubEmitterData[k];
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            // Age at the start of the step, less the delay: 5 - 3.9 - 0.1 = 1, and a delay of 0.25
            // gives 0.75. Still negative during the delay, so the particle is skipped.
            const float age = std::max(0.0f, particles.startLifetime[i] - particles.lifetime[i] - dt) - data.startDelay;
            if (!(age >= 0.0f && age < data.lengthInSec))
                continue;
            ParticleSystemEmissionState emission;
            // The accumulator belongs to one particle and one entry, so it is loaded here and
            // stored back after the call.
            emission.toEmitAccumulator = particles.emitAccumulator[k][i];
            RecordEmit(emission, data, readOnlyState, state, particles, kParticleSystemSubTypeBirth, k, i, age, dt, data.lengthInSec);
            particles.emitAccumulator[k][i] = emission.toEmitAccumulator;
        }
    }
}
