// Temporary-stack allocation against glibc for the same request sizes.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Through a const copy: GCC 12 can lose the caller's value when
// DoNotOptimize takes a non-const reference.
inline void Keep(void* p)
{
    void* const kept = p;
    benchmark::DoNotOptimize(kept);
}

// Short-lived request sizes, cycled through by both benchmarks.
const size_t kTempSizes[8] = {16, 48, 100, 256, 24, 512, 64, 1000};
}

static void BM_TempAlloc(benchmark::State& state)
{
    MemoryManager::StaticInitialize(); // the main thread's temporary stack
    unsigned i = 0;
    for (auto _ : state)
    {
        void* p = TOVIX_MALLOC(kMemTempAlloc, kTempSizes[i++ & 7]);
        Keep(p);
        TOVIX_FREE(kMemTempAlloc, p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TempAlloc);

static void BM_Malloc_SameSizes(benchmark::State& state)
{
    unsigned i = 0;
    for (auto _ : state)
    {
        void* p = std::malloc(kTempSizes[i++ & 7]);
        Keep(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Malloc_SameSizes);
