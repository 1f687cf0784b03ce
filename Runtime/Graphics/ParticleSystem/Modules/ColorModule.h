#pragma once
// Colour over lifetime: tints the per-draw colour copy (never the stored
// start colour) by a gradient over the normalised age.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;

class ColorModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x591BC05Cu;

    ColorModule();

    // colors[i] = colors[i] * gradient(age) for particles fromIndex..toIndex-1.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;

    MinMaxGradient& GetGradient() { return m_Gradient; }
    const MinMaxGradient& GetGradient() const { return m_Gradient; }

    // The base, "gradient".
    static const char* GetTypeString() { return "ColorModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    MinMaxGradient m_Gradient;
};

template<class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Gradient, "gradient");
}
