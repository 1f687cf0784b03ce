#pragma once
// How many particles each simulation step brings: a continuous rate per
// second of playback or per unit of distance moved, plus up to four bursts at
// fixed times of the cycle. Fractions carry over to the next step.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

// What Emit reads; sub-emitters copy it from their target.
struct ParticleSystemEmissionData
{
    enum { kEmissionTypeTime = 0, kEmissionTypeDistance = 1, kMaxNumBursts = 4 };

    int type;                  // 0: per second of playback; any other value: per unit of distance
    MinMaxCurve rate;          // over normalised playback time
    float burstTime[kMaxNumBursts];
    uint16_t burstParticleCount[kMaxNumBursts];
    uint8_t burstCount;        // bursts in use, 0 to 4

    ParticleSystemEmissionData();
};

class EmissionModule : public ParticleSystemModule
{
public:
    // No step ever brings more particles than this.
    static constexpr size_t kMaxParticlesPerStep = 1u << 30;

    EmissionModule();

    // The particles due in the step from fromTime to toTime (cycle times) of
    // length dt, for a cycle of length seconds: amount includes the bursts,
    // numContinuous only the continuous particles. Updates the spacing and
    // the carried fraction in state.
    static void Emit(ParticleSystemEmissionState& state, size_t& amountOfParticlesToEmit, size_t& numContinuous,
                     const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity, float fromTime, float toTime,
                     float dt, float length);

    // Rate scalar at least 0 (curves rebuilt, their flag kept), burst times
    // of the bursts in use at least 0.
    void CheckConsistency();

    const ParticleSystemEmissionData& GetEmissionDataRef() const { return m_EmissionData; }
    ParticleSystemEmissionData& GetEmissionData() { return m_EmissionData; }

    // The base, "m_Type", "rate", "cnt0".."cnt3", "time0".."time3",
    // "m_BurstCount", aligned to 4 bytes. A stored burst count above 4 reads
    // as 4: there are only four burst slots.
    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    ParticleSystemEmissionData m_EmissionData;
};

template<class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    static const char* const kCountNames[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kTimeNames[] = {"time0", "time1", "time2", "time3"};
    transfer.Transfer(m_EmissionData.type, "m_Type");
    transfer.Transfer(m_EmissionData.rate, "rate");
    for (int i = 0; i < ParticleSystemEmissionData::kMaxNumBursts; ++i)
        transfer.Transfer(m_EmissionData.burstParticleCount[i], kCountNames[i]);
    for (int i = 0; i < ParticleSystemEmissionData::kMaxNumBursts; ++i)
        transfer.Transfer(m_EmissionData.burstTime[i], kTimeNames[i]);
    transfer.Transfer(m_EmissionData.burstCount, "m_BurstCount");
    transfer.Align();
    if (transfer.IsReading() && m_EmissionData.burstCount > ParticleSystemEmissionData::kMaxNumBursts)
        m_EmissionData.burstCount = ParticleSystemEmissionData::kMaxNumBursts;
}
