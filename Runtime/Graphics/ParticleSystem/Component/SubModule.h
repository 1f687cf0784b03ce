#pragma once
// Names up to two particle systems for each occasion in a particle's life
// (birth, collision, death) and drives the birth emissions: while a particle
// lives, each birth sub-system emits from it for the sub-system's own
// duration. Collision and death emissions are started by the collision
// module and KillParticle; the recorded commands are played back by the
// particle system.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"

#include <cstddef>

class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class SubModule : public ParticleSystemModule
{
public:
    enum { kMaxSubEmittersPerType = 2, kMaxSubEmitters = 6 };

    SubModule();

    // The references that resolve (a deleted or missing object counts as
    // absent), packed at the front; the count is returned. A system named
    // twice is listed twice. Main thread.
    int GetSubEmitterPtrs(ParticleSystem* subEmitters[kMaxSubEmitters]) const;
    int GetSubEmitterPtrsBirth(ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const;
    int GetSubEmitterPtrsCollision(ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const;
    int GetSubEmitterPtrsDeath(ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const;
    int GetSubEmitterTypeCount(ParticleSystemSubType type) const;
    // Keeps only the last occurrence of each system (others become null).
    static void RemoveDuplicatePtrs(ParticleSystem* subEmitters[kMaxSubEmitters]);

    // Birth emission of particles fromIndex..toIndex-1 for the step dt, from
    // the state's per-frame birth list; entry k keeps its fraction in the
    // particle's emit accumulator k. Runs in the system's job.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex, float dt) const;

    void SetSubEmitter(ParticleSystemSubType type, int slot, ParticleSystem* system);
    PPtr<ParticleSystem> GetSubEmitter(ParticleSystemSubType type, int slot) const { return m_SubEmitters[int(type) * 2 + slot]; }

    // The base, "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
    // "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1". The
    // reference remapping visits the six references.
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    int ResolvePair(int first, ParticleSystem* subEmitters[kMaxSubEmittersPerType]) const;

    PPtr<ParticleSystem> m_SubEmitters[kMaxSubEmitters];
};

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[kMaxSubEmitters] = {"subEmitterBirth",     "subEmitterBirth1", "subEmitterCollision",
                                                        "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
    ParticleSystemModule::Transfer(transfer);
    for (int i = 0; i < kMaxSubEmitters; ++i)
        transfer.Transfer(m_SubEmitters[i], kNames[i]);
}
