#pragma once
// Rotation by speed: an angular velocity over the particle's speed within a
// range, added to the rotational speed of every step.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = uint32_t(-557535583);

    RotationBySpeedModule();

    // Nothing unless the particles use rotational speed.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex) const;

    // "range" y = max(y, x + 0.001).
    void CheckConsistency();

    MinMaxCurve& GetCurve() { return m_Curve; }
    const Vector2f& GetRange() const { return m_Range; }
    void SetRange(const Vector2f& range) { m_Range = range; }

    // The base, "curve", "range".
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    MinMaxCurve m_Curve;
    Vector2f m_Range;
};

template<class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Curve, "curve");
    transfer.Transfer(m_Range, "range");
}
