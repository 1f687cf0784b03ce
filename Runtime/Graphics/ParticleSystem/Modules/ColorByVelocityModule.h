#pragma once
// Colour by speed: tints the per-draw colour copy by a gradient over the
// particle's speed within a range.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Vector2.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x40EB95E4u;

    ColorBySpeedModule();

    // Speeds at or below "range" x read the gradient's start, at or above
    // "range" y its end.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;

    // "range" x = min(x, y - 0.001).
    void CheckConsistency();

    MinMaxGradient& GetGradient() { return m_Gradient; }
    const Vector2f& GetRange() const { return m_Range; }
    void SetRange(const Vector2f& range) { m_Range = range; }

    // The base, "gradient", "range".
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    MinMaxGradient m_Gradient;
    Vector2f m_Range;
};

template<class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Gradient, "gradient");
    transfer.Transfer(m_Range, "range");
}
