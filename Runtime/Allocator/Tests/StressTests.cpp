// Random allocate, reallocate and free traffic over several labels, with
// contents and heap integrity checked along the way.
#include <gtest/gtest.h>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
typedef DualThreadAllocator<Heap> Pair;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int kOperations = 200000;
#else
const int kOperations = 1000000;
#endif

struct Block
{
    unsigned char* p;
    size_t size;
    int align;
    int label;
    unsigned char seed;
};

// Only the ends and a few points inside are written and checked: the sizes
// reach 4 MB and a full fill would dominate the run.
void Fill(const Block& b)
{
    if (b.size == 0)
        return;
    size_t step = b.size > 4096 ? b.size / 61 : 1;
    for (size_t i = 0; i < b.size; i += (i < 64 || i + 64 >= b.size) ? 1 : step)
        b.p[i] = (unsigned char)(b.seed + i);
}

bool Check(const Block& b, size_t upTo)
{
    size_t n = upTo < b.size ? upTo : b.size;
    if (n == 0)
        return true;
    size_t step = b.size > 4096 ? b.size / 61 : 1;
    for (size_t i = 0; i < n; i += (i < 64 || i + 64 >= b.size) ? 1 : step)
        if (b.p[i] != (unsigned char)(b.seed + i))
            return false;
    return true;
}

size_t RandomSize(std::mt19937& rng)
{
    unsigned r = rng() % 1000;
    if (r == 0)
        return rng() % (4u << 20); // up to 4 MB: straight from the system
    if (r < 20)
        return rng() % (256u << 10);
    if (r < 100)
        return rng() % 8192;
    return rng() % 512; // 0 included
}
}

TEST(AllocatorStress, RandomTrafficLeavesNothingBehind)
{
#if TOVIX_USE_SYSTEM_MALLOC
    GTEST_SKIP() << "engine heaps are bypassed";
#endif
    MemoryManager::StaticInitialize();
    MemoryManager& mm = GetMemoryManager();
    const MemLabelId* labels[] = {&kMemTexture, &kMemVertexData, &kMemTypeTree, &kMemSerialization, &kMemFile};
    const int kLabels = sizeof(labels) / sizeof(labels[0]);
    const int alignments[] = {1, 2, 4, 8, 16, 32, 64};

    size_t labelBefore[kLabels];
    for (int i = 0; i < kLabels; i++)
        labelBefore[i] = mm.GetAllocatedMemory(*labels[i]);

    std::mt19937 rng(12345);
    std::vector<Block> live;
    live.reserve(5000);
    for (int op = 0; op < kOperations; op++)
    {
        unsigned action = rng() % 100;
        if (live.size() < 4000 && (live.empty() || action < 45))
        {
            Block b;
            b.size = RandomSize(rng);
            b.align = alignments[rng() % 7];
            b.label = int(rng() % kLabels);
            b.seed = (unsigned char)rng();
            b.p = static_cast<unsigned char*>(TOVIX_MALLOC_ALIGNED(*labels[b.label], b.size, b.align));
            ASSERT_NE(nullptr, b.p);
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(b.p) % (b.align < 16 ? 16 : b.align));
            Fill(b);
            live.push_back(b);
        }
        else if (action < 70)
        {
            Block& b = live[rng() % live.size()];
            size_t newSize = RandomSize(rng);
            // Under its own label: a reallocation under another label moves the
            // block but leaves the old label's statistics as they were.
            void* p = TOVIX_REALLOC_ALIGNED(*labels[b.label], b.p, newSize, b.align);
            ASSERT_NE(nullptr, p);
            b.p = static_cast<unsigned char*>(p);
            ASSERT_TRUE(Check(b, newSize)) << "op " << op;
            b.size = newSize;
            Fill(b);
        }
        else
        {
            size_t k = rng() % live.size();
            ASSERT_TRUE(Check(live[k], live[k].size)) << "op " << op;
            TOVIX_FREE(*labels[live[k].label], live[k].p);
            live[k] = live.back();
            live.pop_back();
        }
        if (op % 1000 == 0)
        {
            for (int i = 0; i < kLabels; i++)
                ASSERT_TRUE(ValidateAllocatorIntegrity(*labels[i])) << "op " << op;
        }
    }
    for (Block& b : live)
    {
        ASSERT_TRUE(Check(b, b.size));
        TOVIX_FREE(*labels[b.label], b.p);
    }

    for (int i = 0; i < kLabels; i++)
        EXPECT_EQ(labelBefore[i], mm.GetAllocatedMemory(*labels[i])) << MemoryManager::GetMemcatName(*labels[i]);
    // These pairs serve only the labels above: every pool went back.
    const MemLabelId* pairLabels[] = {&kMemTexture, &kMemTypeTree, &kMemSerialization};
    for (const MemLabelId* label : pairLabels)
    {
        Pair* pair = static_cast<Pair*>(mm.GetAllocator(*label));
        Heap* mainHeap = static_cast<Heap*>(pair->GetMainAllocator());
        EXPECT_EQ(0, mainHeap->GetPoolCount()) << pair->GetName();
        EXPECT_EQ(0, mainHeap->GetLargeAllocationCount()) << pair->GetName();
        EXPECT_EQ(0u, pair->GetReservedSizeTotal()) << pair->GetName();
        EXPECT_EQ(0u, pair->GetAllocatedMemorySize()) << pair->GetName();
    }
}

// The profiler and the unload log read the totals on the main thread while a
// loading thread allocates under the allocator's lock: every figure read must
// be one the counters really held (a thread checker run also sees no race).
TEST(AllocatorStress, TotalsReadWhileAnotherThreadAllocatesAreFiguresTheyHeld)
{
#if TOVIX_USE_SYSTEM_MALLOC
    GTEST_SKIP() << "engine heaps are bypassed";
#endif
    MemoryManager::StaticInitialize();
    MemoryManager& mm = GetMemoryManager();
    const size_t kBlock = 4096;
    const int kLive = 16;
    // The engine's own records of the new thread (its temporary allocator's
    // bookkeeping and the like) come on top of the blocks and stay.
    const size_t kThreadRecords = 16384;
    const size_t before = mm.GetTotalAllocatedMemory();

    std::atomic<bool> done{false};
    std::thread loader([&] {
        void* blocks[kLive] = {};
        for (int round = 0; round < 2000; round++)
            for (int i = 0; i < kLive; i++)
            {
                TOVIX_FREE(kMemSerialization, blocks[i]);
                blocks[i] = TOVIX_MALLOC(kMemSerialization, kBlock);
            }
        for (void* p : blocks)
            TOVIX_FREE(kMemSerialization, p);
        done = true;
    });
    size_t lowest = before, highest = before;
    while (!done)
    {
        const size_t total = mm.GetTotalAllocatedMemory();
        lowest = std::min(lowest, total);
        highest = std::max(highest, total);
    }
    loader.join();
    EXPECT_GE(lowest, before);
    EXPECT_LE(highest, before + kLive * kBlock + kThreadRecords);
    EXPECT_LE(mm.GetTotalAllocatedMemory(), before + kThreadRecords);
}
