#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleLoops.h"

#include <algorithm>
#include <cmath>

UVModule::UVModule()
    : ParticleSystemModule(false), m_TilesX(1), m_TilesY(1), m_AnimationType(kWholeSheet), m_RowIndex(0), m_Cycles(1.0f), m_RandomRow(true)
{
}

void UVModule::SetNumTiles(int tilesX, int tilesY)
{
    m_TilesX = tilesX;
    m_TilesY = tilesY;
}

void UVModule::GetNumTiles(int& tilesX, int& tilesY) const
{
    tilesX = m_TilesX;
    tilesY = m_TilesY;
}

void UVModule::CheckConsistency()
{
    m_AnimationType = std::clamp(m_AnimationType, 0, int(kSingleRow));
    m_TilesX = std::max(m_TilesX, 1);
    m_TilesY = std::max(m_TilesY, 1);
    // Truncated as a float: a whole number of cycles, never converted past an int.
    const float cycles = std::trunc(m_Cycles);
    // An infinite count makes the sheet index NaN: one cycle instead.
    m_Cycles = cycles > 1.0f && std::isfinite(cycles) ? cycles : 1.0f;
    m_RowIndex = std::clamp(m_RowIndex, 0, m_TilesY - 1);
    const float scalar = m_FrameOverTime.scalar;
    m_FrameOverTime.scalar = scalar > 0.0f ? std::min(scalar, 1.0f) : 0.0f;
    m_FrameOverTime.BuildCurves();
}

void UVModule::Update(const ParticleSystemParticles& particles, float* sheetIndex, size_t fromIndex, size_t toIndex) const
{
    if (m_AnimationType != kWholeSheet && m_AnimationType != kSingleRow)
        return;
    const float cycles = m_Cycles;
    // The fraction of the sheet one row covers; the product is formed in 64
    // bits, so large tile counts cannot overflow.
    const float rowShare = (1.0f / float(int64_t(m_TilesX) * int64_t(m_TilesY))) * float(m_TilesX);
    const float fixedRow = std::floor(float(m_TilesY) * (float(m_RowIndex) * rowShare));
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const uint32_t seed = particles.randomSeed[i];
        // In double: a curve key above 1 times a stored count near
        // float.MaxValue overflowed float, and the fraction of infinity is NaN.
        const double v = double(Evaluate(m_FrameOverTime, NormalizedAge(particles, i), GenerateRandom(seed, kFrameRandomOffset))) * double(cycles);
        const float w = float(v - std::floor(v));
        if (m_AnimationType == kWholeSheet)
        {
            sheetIndex[i] = w;
        }
        else if (!m_RandomRow)
        {
            sheetIndex[i] = fixedRow * rowShare * (1.0f - w) + (fixedRow * rowShare + rowShare) * w;
        }
        else
        {
            // A factor of exactly 1 would name the row past the last.
            const float row = std::min(std::floor(GenerateRandom(seed, kRowRandomOffset) * float(m_TilesY)), float(m_TilesY - 1));
            sheetIndex[i] = (row * rowShare + rowShare) * w + row * rowShare * (1.0f - w);
        }
    }
}
