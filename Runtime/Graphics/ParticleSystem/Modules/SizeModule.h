#pragma once
// Size over lifetime: scales the per-draw size copy (never the stored start
// size) by a curve over the normalised age.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;

class SizeModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = uint32_t(-1926462415);

    SizeModule();

    // sizes[i] *= max(0, curve(age)) for particles fromIndex..toIndex-1.
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const;

    MinMaxCurve& GetCurve() { return m_Curve; }
    const MinMaxCurve& GetCurve() const { return m_Curve; }

    // The base, "curve".
    static const char* GetTypeString() { return "SizeModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    MinMaxCurve m_Curve;
};

template<class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Curve, "curve");
}
