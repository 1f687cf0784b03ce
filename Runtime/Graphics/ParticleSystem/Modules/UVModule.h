#pragma once
// Texture-sheet animation: which part of a texture cut into tiles each
// particle shows, as a fraction of the whole sheet, animated over the whole
// sheet or within one row (fixed, or random per particle). Works on the
// per-draw sheet-index copy.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;

class UVModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kFrameRandomOffset = 326370691u;
    static constexpr uint32_t kRowRandomOffset = uint32_t(-1353703356);
    enum AnimationType
    {
        kWholeSheet = 0,
        kSingleRow = 1
    };

    UVModule();

    void Update(const ParticleSystemParticles& particles, float* sheetIndex, size_t fromIndex, size_t toIndex) const;
    void GetNumTiles(int& tilesX, int& tilesY) const;

    // "animationType" into 0..1, tiles at least 1, "cycles" a whole number
    // of at least 1, "rowIndex" into 0..tilesY-1, the scalar of
    // "frameOverTime" into 0..1 (curves rebuilt).
    void CheckConsistency();

    MinMaxCurve& GetFrameOverTime() { return m_FrameOverTime; }
    void SetNumTiles(int tilesX, int tilesY);
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    int GetRowIndex() const { return m_RowIndex; }
    void SetRowIndex(int row) { m_RowIndex = row; }
    float GetCycles() const { return m_Cycles; }
    void SetCycles(float cycles) { m_Cycles = cycles; }
    bool GetRandomRow() const { return m_RandomRow; }
    void SetRandomRow(bool random) { m_RandomRow = random; }

    // The base, "frameOverTime", "tilesX", "tilesY", "animationType",
    // "rowIndex", "cycles", "randomRow", aligned to 4.
    static const char* GetTypeString() { return "UVModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    MinMaxCurve m_FrameOverTime;
    int m_TilesX, m_TilesY;
    int m_AnimationType;
    int m_RowIndex;
    float m_Cycles;
    bool m_RandomRow;
};

template<class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_FrameOverTime, "frameOverTime");
    transfer.Transfer(m_TilesX, "tilesX");
    transfer.Transfer(m_TilesY, "tilesY");
    transfer.Transfer(m_AnimationType, "animationType");
    transfer.Transfer(m_RowIndex, "rowIndex");
    transfer.Transfer(m_Cycles, "cycles");
    transfer.Transfer(m_RandomRow, "randomRow");
    transfer.Align();
}
