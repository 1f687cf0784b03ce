// One frame of the player on an empty scene, rendering off: the fixed cost
// every frame pays before any content.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_EmptyPlayerLoop(benchmark::State& state)
{
    PlayerFrameManagers managers;
    // Vertical sync paces the frames, so no frame waits for a target rate;
    // with rendering off nothing is presented either.
    Object* quality = Object::Produce(GetManagerContext().m_ManagerClassIDs[ManagerContext::kQualitySettings], 0,
                                      kMemBaseObject, kCreateObjectDefault);
    quality->Reset();
    for (QualitySettings::QualitySetting& level : static_cast<QualitySettings*>(quality)->GetLevels())
        level.vSyncCount = 1;
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    gGraphicsCaps.maxSwapInterval = 1;

    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerLoop(true, false, nullptr));

    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}
BENCHMARK(BM_EmptyPlayerLoop);
} // namespace

BENCHMARK_MAIN();
