#pragma once
// Rotation over lifetime: an angular velocity (radians per second) over the
// normalised age, added to the rotational speed of every step (which the
// initial module clears first). Also its closed form for the procedural path.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x6AED452Eu;

    RotationModule();

    // Nothing unless the particles use rotational speed.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex) const;
    // The angle turned since birth, added to every particle's rotation.
    void UpdateProcedural(const ParticleSystemState& state, ParticleSystemParticles& particles) const;

    MinMaxCurve& GetCurve() { return m_Curve; }
    const MinMaxCurve& GetCurve() const { return m_Curve; }

    // The base, "curve".
    static const char* GetTypeString() { return "RotationModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    MinMaxCurve m_Curve;
};

template<class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Curve, "curve");
}
