/*
 * Exercises an allocator that pairs a main-thread heap with a heap for the other threads and picks
 * between them by the calling thread. Main-heap blocks freed by a worker stay allocated in a
 * delayed deletion queue until the main thread allocates through the pair or runs frame
 * maintenance, while worker blocks freed on the main thread go at once. Three tests build a small
 * pair of their own; the last one loads the manager's default pair with eight threads.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
typedef DualThreadAllocator<Heap> Pair;

namespace
{
// The test body runs on the main thread (the one that built the manager).
class DualThreadAllocatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if TOVIX_USE_SYSTEM_MALLOC
        GTEST_SKIP() << "engine heaps are bypassed";
#endif
        MemoryManager::StaticInitialize();
    }
    // The third argument turns locking on: the main heap goes without it, as worker frees are
    // queued for the main thread, while the other heap is shared between threads. The pair is
    // declared last, so it is destroyed before the heaps it points to.
    Heap mainHeap{1 << 20, 0, false, "TEST_MAIN"};
    Heap threadHeap{1 << 20, 0, true, "TEST_THREAD"};
    Pair pair{"TEST_PAIR", &mainHeap, &threadHeap};
};
}

TEST_F(DualThreadAllocatorTest, WorkerFreesOfMainBlocksWaitForTheMainThread)
{
    void* block = pair.Allocate(100, 16);
    EXPECT_TRUE(mainHeap.Contains(block));
    std::thread worker([&] { pair.Deallocate(block); });
    worker.join();
    // Still live: queued, not freed.
    EXPECT_EQ(100u, mainHeap.GetAllocatedMemorySize());
    ASSERT_NE(nullptr, pair.GetDelayedDeletionManager());
    EXPECT_EQ(1u, pair.GetDelayedDeletionManager()->GetPendingCount());
    EXPECT_EQ(128u, pair.GetDelayedDeletionManager()->GetCapacity());

    // The main thread's next allocation through the pair flushes the queue.
    void* other = pair.Allocate(10, 16);
    // The 100 queued bytes are gone and only the new 10-byte block is left.
    EXPECT_EQ(10u, mainHeap.GetAllocatedMemorySize());
    pair.Deallocate(other);
    pair.ThreadCleanup();
    EXPECT_EQ(nullptr, pair.GetDelayedDeletionManager());
}

TEST_F(DualThreadAllocatorTest, WorkerBlocksFreedOnTheMainThreadGoAtOnce)
{
    void* block = nullptr;
    std::thread worker([&] { block = pair.Allocate(300, 16); });
    worker.join();
    EXPECT_TRUE(threadHeap.Contains(block));
    pair.Deallocate(block);
    EXPECT_EQ(0u, threadHeap.GetAllocatedMemorySize());
    // The queue is created by the first free that has to wait, and here none did.
    EXPECT_EQ(nullptr, pair.GetDelayedDeletionManager());
}

TEST_F(DualThreadAllocatorTest, WorkerReallocateOfAMainBlockCopiesAndQueues)
{
    char* block = static_cast<char*>(pair.Allocate(64, 16));
    std::memset(block, 0x33, 64);
    char* moved = nullptr;
    bool refused = false;
    // An address on the test's own stack belongs to neither heap, so TryDeallocate has to turn it
    // down.
    int local = 0;
    std::thread worker([&] {
        moved = static_cast<char*>(pair.Reallocate(block, 128, 16));
        refused = !pair.TryDeallocate(&local);
    });
    worker.join();
    EXPECT_TRUE(threadHeap.Contains(moved));
    EXPECT_EQ(0x33, moved[63]);
    EXPECT_TRUE(refused);
    // The contents were copied to the worker heap, but the old 64 bytes wait in the queue until
    // frame maintenance.
    EXPECT_EQ(64u, mainHeap.GetAllocatedMemorySize());
    pair.FrameMaintenance(false);
    EXPECT_EQ(0u, mainHeap.GetAllocatedMemorySize());
    pair.Deallocate(moved);
    pair.FrameMaintenance(true);
    pair.ThreadCleanup();
}

TEST_F(DualThreadAllocatorTest, EightWorkersFreeMainBlocksUntilFrameMaintenance)
{
    MemoryManager& mm = GetMemoryManager();
    Pair* defaultPair = static_cast<Pair*>(mm.GetAllocator(kMemDefault));
    BaseAllocator* mainSide = defaultPair->GetMainAllocator();
    const int kWorkers = 8, kPerWorker = 2000;
    std::vector<void*> blocks;
    // Both vectors reserve their arrays before the starting figures are read, so that their growth
    // cannot shift the main heap's total.
    blocks.reserve(kWorkers * kPerWorker);
    std::vector<std::thread> workers;
    workers.reserve(kWorkers);
    size_t labelBefore = mm.GetAllocatedMemory(kMemAudioData);
    size_t mainBefore = mainSide->GetAllocatedMemorySize();

    for (int i = 0; i < kWorkers * kPerWorker; i++)
        blocks.push_back(TOVIX_MALLOC(kMemAudioData, 16 + i % 200));
    for (int w = 0; w < kWorkers; w++)
        workers.emplace_back([&, w] {
            mm.ThreadInitialize();
            for (int i = 0; i < kPerWorker; i++)
            {
                // Each worker frees its own slice, so no block is freed twice: worker 3 takes
                // indices 6000 to 7999.
                TOVIX_FREE(kMemAudioData, blocks[w * kPerWorker + i]);
                void* own = TOVIX_MALLOC(kMemAudioData, 40); // worker heap, freed at once
                TOVIX_FREE(kMemAudioData, own);
            }
            mm.ThreadCleanup();
        });
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(labelBefore, mm.GetAllocatedMemory(kMemAudioData)); // bookkeeping is done at once
    EXPECT_GT(mainSide->GetAllocatedMemorySize(), mainBefore);      // the release waits
    mm.FrameMaintenance(false);
    EXPECT_EQ(mainBefore, mainSide->GetAllocatedMemorySize());
    mm.FrameMaintenance(true); // also drops the queue's own array
    EXPECT_EQ(0u, defaultPair->GetDelayedDeletionManager()->GetPendingCount());
    EXPECT_EQ(0u, defaultPair->GetDelayedDeletionManager()->GetCapacity());
    EXPECT_TRUE(defaultPair->CheckIntegrity());
}
