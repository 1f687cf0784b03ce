// The engine's heaps against glibc. Each pair runs in one process so the
// figures compare directly.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"

namespace
{
// Through a const copy: GCC 12 can lose the caller's store when
// DoNotOptimize takes a non-const reference.
inline void Keep(void* p)
{
    void* const kept = p;
    benchmark::DoNotOptimize(kept);
}

const int kLiveBlocks = 10000;
const int kSequence = 1 << 16;

struct MixedSequence
{
    std::vector<unsigned> sizes;
    std::vector<unsigned> slots;
    MixedSequence()
    {
        std::mt19937 rng(42);
        for (int i = 0; i < kSequence; i++)
        {
            sizes.push_back(16 + rng() % (1024 - 16 + 1));
            slots.push_back(rng() % kLiveBlocks);
        }
    }
};

const MixedSequence& Sequence()
{
    static MixedSequence s;
    return s;
}

void EnsureEngineHeaps()
{
    MemoryManager::StaticInitialize();
}

// Replaces a random one of 10,000 live blocks with a block of random size.
template <class Alloc, class Free>
void SmallMixed(benchmark::State& state, Alloc alloc, Free free)
{
    const MixedSequence& seq = Sequence();
    std::vector<void*> live(kLiveBlocks);
    for (int i = 0; i < kLiveBlocks; i++)
        live[i] = alloc(seq.sizes[i]);
    unsigned i = 0;
    for (auto _ : state)
    {
        unsigned k = i & (kSequence - 1);
        void*& slot = live[seq.slots[k]];
        free(slot);
        slot = alloc(seq.sizes[k]);
        Keep(slot);
        i++;
    }
    for (void* p : live)
        free(p);
    state.SetItemsProcessed(state.iterations());
}
}

static void BM_Engine_SmallMixed(benchmark::State& state)
{
    EnsureEngineHeaps();
    SmallMixed(state, [](size_t size) { return TOVIX_MALLOC(kMemDefault, size); },
               [](void* p) { TOVIX_FREE(kMemDefault, p); });
}
BENCHMARK(BM_Engine_SmallMixed);

static void BM_Malloc_SmallMixed(benchmark::State& state)
{
    SmallMixed(state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_Malloc_SmallMixed);

// One free (and the allocation that replaces it) with range(0) blocks live;
// the oldest block goes first, so the figure is the lookup, not cache misses.
static void BM_Engine_FreeWithManyLive(benchmark::State& state)
{
    EnsureEngineHeaps();
    const size_t live = size_t(state.range(0));
    std::vector<void*> ring(live);
    for (size_t i = 0; i < live; i++)
        ring[i] = TOVIX_MALLOC(kMemDefault, 32);
    size_t oldest = 0;
    for (auto _ : state)
    {
        TOVIX_FREE(kMemDefault, ring[oldest]);
        ring[oldest] = TOVIX_MALLOC(kMemDefault, 32);
        Keep(ring[oldest]);
        if (++oldest == live)
            oldest = 0;
    }
    for (void* p : ring)
        TOVIX_FREE(kMemDefault, p);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Engine_FreeWithManyLive)->Arg(1000)->Arg(1000000);

namespace
{
const int kPoolBatch = 1000;
}

// Allocates a batch of 32-byte records and frees them again.
static void BM_Engine_Pool(benchmark::State& state)
{
    EnsureEngineHeaps();
    MemoryPool pool(false, "bench", 32, 32 * 1024, kMemPoolAlloc);
    std::vector<void*> records(kPoolBatch);
    for (auto _ : state)
    {
        for (int i = 0; i < kPoolBatch; i++)
            records[i] = pool.Allocate();
        Keep(records.data());
        for (int i = 0; i < kPoolBatch; i++)
            pool.Deallocate(records[i]);
    }
    state.SetItemsProcessed(state.iterations() * kPoolBatch);
}
BENCHMARK(BM_Engine_Pool);

static void BM_Malloc_Pool(benchmark::State& state)
{
    std::vector<void*> records(kPoolBatch);
    for (auto _ : state)
    {
        for (int i = 0; i < kPoolBatch; i++)
            records[i] = std::malloc(32);
        Keep(records.data());
        for (int i = 0; i < kPoolBatch; i++)
            std::free(records[i]);
    }
    state.SetItemsProcessed(state.iterations() * kPoolBatch);
}
BENCHMARK(BM_Malloc_Pool);


BENCHMARK_MAIN();
