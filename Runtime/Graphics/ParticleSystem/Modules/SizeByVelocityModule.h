#pragma once
// Size by speed: scales the per-draw size copy by a curve over the
// particle's speed within a range.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = uint32_t(-209354897);

    SizeBySpeedModule();

    // Speeds at or below "range" x read the curve's start, at or above
    // "range" y its end.
    void Update(const ParticleSystemParticles& particles, float* sizes, size_t fromIndex, size_t toIndex) const;

    // "range" x = min(x, y - 0.001).
    void CheckConsistency();

    MinMaxCurve& GetCurve() { return m_Curve; }
    const MinMaxCurve& GetCurve() const { return m_Curve; }
    const Vector2f& GetRange() const { return m_Range; }
    void SetRange(const Vector2f& range) { m_Range = range; }

    // The base, "curve", "range".
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    MinMaxCurve m_Curve;
    Vector2f m_Range;
};

template<class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Curve, "curve");
    transfer.Transfer(m_Range, "range");
}
