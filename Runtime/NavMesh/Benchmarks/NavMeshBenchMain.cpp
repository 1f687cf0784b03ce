// The navigation benchmarks' start: the managed runtime over the benchmark
// scripts' data folder and the scene support, for the script benchmarks; the
// native ones run also when the runtime does not start.
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"

#include <benchmark/benchmark.h>

extern MonoImage* gNavigationBenchScripts;

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const bool managed = StartTestManagedRuntime(TOVIX_BENCH_DATA_DIR, argc, argv);
    StartSceneForTests();
    MonoManager* manager = managed ? LoadTestScriptAssembly(TOVIX_BENCH_DATA_DIR, "NavigationBenchmarks.dll") : nullptr;
    if (manager != nullptr)
        gNavigationBenchScripts = manager->GetImage(2);
    benchmark::RunSpecifiedBenchmarks();
    if (manager != nullptr)
        manager->MainThreadCleanup();
    if (managed)
        CleanupMono();
    return 0;
}
