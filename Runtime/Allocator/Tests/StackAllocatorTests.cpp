#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Thread.h"

namespace
{
class StackAllocatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if TOVIX_USE_SYSTEM_MALLOC
        GTEST_SKIP() << "engine heaps are bypassed";
#endif
        MemoryManager::StaticInitialize(); // the overflow allocator
    }
};
}

TEST_F(StackAllocatorTest, FreedBlocksBelowTheTopAreReclaimedWithIt)
{
    StackAllocator stack(4096, "TEST_STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    EXPECT_EQ(c, stack.GetTop());
    stack.Deallocate(b);
    EXPECT_EQ(c, stack.GetTop());
    EXPECT_EQ(200u, stack.GetAllocatedMemorySize());
    stack.Deallocate(c);
    EXPECT_EQ(a, stack.GetTop());
    EXPECT_EQ(static_cast<char*>(a) + 112, stack.GetFreeStart()); // rounded up to 16

    void* d = stack.Allocate(50, 16);
    stack.Deallocate(a); // below the top: only marked
    EXPECT_EQ(d, stack.GetTop());
    EXPECT_TRUE(stack.Contains(a));
    stack.Deallocate(d);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
}

// The fast pop leaves the popped header in place for the next block at the
// same spot; a top that grows over that spot, or a padded block, must not let
// a later block inherit a stale link.
TEST_F(StackAllocatorTest, TopLinksSurvivePopsReallocationAndPaddedBlocks)
{
    StackAllocator stack(4096, "TEST_STACK");
    void* a = stack.Allocate(32, 16);
    void* b = stack.Allocate(32, 16);
    stack.Deallocate(b);                        // fast pop
    void* grown = stack.Reallocate(a, 200, 16); // grows over b's old header
    ASSERT_EQ(a, grown);
    std::memset(a, 0x5A, 200);
    ASSERT_EQ(a, stack.Reallocate(a, 32, 16)); // the free start is back at b's spot
    void* c = stack.Allocate(32, 16);
    void* padded = stack.Allocate(40, 64);
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(padded) & 63);
    void* d = stack.Allocate(24, 16);
    EXPECT_EQ(4, stack.GetNumberOfAllocations());
    EXPECT_EQ(32u + 32 + 40 + 24, stack.GetAllocatedMemorySize());

    stack.Deallocate(d);
    stack.Deallocate(padded);
    EXPECT_EQ(c, stack.GetTop());
    stack.Deallocate(c);
    EXPECT_EQ(a, stack.GetTop());
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_GE(stack.GetPeakAllocatedMemorySize(), 200u);
}

TEST_F(StackAllocatorTest, OverflowGoesToTheOverflowHeapAndCountsAShortfall)
{
    StackAllocator stack(1024, "TEST_STACK");
    void* inStack = stack.Allocate(512, 16);
    void* over = stack.Allocate(2048, 16);
    ASSERT_NE(nullptr, over);
    EXPECT_FALSE(stack.InBlock(over));
    EXPECT_TRUE(stack.IsOverflowAllocation(over));
    EXPECT_EQ(2048, stack.GetCurrentShortfall());

    // Reallocating an overflow block moves the shortfall by the size change.
    std::memset(over, 9, 2048);
    over = stack.Reallocate(over, 100000, 16);
    ASSERT_NE(nullptr, over);
    EXPECT_EQ(9, static_cast<char*>(over)[2047]);
    EXPECT_EQ(100000, stack.GetCurrentShortfall());
    EXPECT_EQ(102048, stack.GetPeakShortfall()); // the new size is counted before the old one goes

    stack.Deallocate(over);
    EXPECT_EQ(0, stack.GetCurrentShortfall());
    EXPECT_EQ(102048, stack.GetPeakShortfall());

    // Not empty yet: no resize.
    stack.FrameMaintenance(false);
    EXPECT_EQ(1024u, stack.GetBlockSize());
    stack.Deallocate(inStack);
    stack.FrameMaintenance(false);
    EXPECT_EQ(131072u, stack.GetBlockSize()); // 1024 + 102048 rounded up to a power of two
    EXPECT_EQ(0, stack.GetPeakShortfall());
    EXPECT_EQ(131072u, stack.GetReservedSizeTotal());
}

TEST_F(StackAllocatorTest, GrowthPolicyDoublesThenStepsByAMegabyte)
{
    struct Case { size_t block; size_t peak; size_t expected; };
    const Case cases[] = {
        {64 << 10, 100 << 10, 256 << 10},
        {512 << 10, 1536 << 10, 2 << 20},
        {512 << 10, 2 << 20, 3 << 20},
    };
    for (const Case& c : cases)
    {
        StackAllocator stack(c.block, "TEST_STACK");
        void* over = stack.Allocate(c.peak, 16); // larger than the block: never fits
        ASSERT_NE(nullptr, over);
        stack.Deallocate(over);
        ASSERT_EQ((long long)c.peak, stack.GetPeakShortfall());
        stack.ManageSize();
        EXPECT_EQ(c.expected, stack.GetBlockSize()) << c.peak;
    }
}

TEST_F(StackAllocatorTest, ReallocateInPlaceOnlyWhileItFits)
{
    StackAllocator stack(4096, "TEST_STACK");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* top = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(top, 4, 100);
    EXPECT_EQ(top, stack.Reallocate(top, 1000, 16)); // the top grows in place
    EXPECT_EQ(1000u, stack.GetPtrSize(top));
    EXPECT_EQ(a, stack.Reallocate(a, 50, 16));       // shrinking in place
    char* moved = static_cast<char*>(stack.Reallocate(a, 200, 16)); // not the top: moves
    EXPECT_NE(a, moved);
    EXPECT_EQ(moved, stack.GetTop());
    char* bigger = static_cast<char*>(stack.Reallocate(top, 3500, 16)); // no room left behind it
    EXPECT_NE(top, bigger);
    EXPECT_EQ(4, bigger[99]);
    stack.Deallocate(bigger);
    stack.Deallocate(moved);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, TempAllocatorServesOnlyItsOwnThread)
{
    MemoryManager& mm = GetMemoryManager();
    TLSAllocator<StackAllocator>* temp = mm.GetTempAllocator();
    ASSERT_NE(nullptr, temp);
    void* p = TOVIX_MALLOC(kMemTempAlloc, 256);
    EXPECT_TRUE(temp->GetCurrentAllocator()->InBlock(p));
    EXPECT_EQ(256u, temp->GetPtrSize(p));
    EXPECT_GE(temp->GetAllocatedMemorySize(), 256u);
    p = TOVIX_REALLOC(kMemTempAlloc, p, 512);
    EXPECT_TRUE(temp->GetCurrentAllocator()->InBlock(p));
    TOVIX_FREE(kMemTempAlloc, p);
    EXPECT_TRUE(temp->GetCurrentAllocator()->IsEmpty());

    // A request larger than the stack overflows into the default heap.
    void* big = TOVIX_MALLOC(kMemTempAlloc, 1 << 20);
    ASSERT_NE(nullptr, big);
    EXPECT_GT(temp->GetCurrentAllocator()->GetCurrentShortfall(), 0);
    TOVIX_FREE(kMemTempAlloc, big);
    EXPECT_EQ(0, temp->GetCurrentAllocator()->GetCurrentShortfall());

    // An overflow block freed under another label goes through the profiler safely.
    void* stray = TOVIX_MALLOC(kMemTempAlloc, 2 << 20);
    TOVIX_FREE(kMemDefault, stray);

    // The thread-local allocator's frame maintenance never resizes a stack.
    size_t blockSize = temp->GetCurrentAllocator()->GetBlockSize();
    mm.FrameMaintenance(false);
    EXPECT_EQ(blockSize, temp->GetCurrentAllocator()->GetBlockSize());
}

namespace
{
// The thread's whole life: its stack is made on entry and given back on exit.
void* ReturnAtOnce(void*)
{
    return nullptr;
}
} // namespace

// The statistics add up the stacks of other threads, which give theirs back
// when they end: reading them while threads start and end must never touch a
// stack already given back (ThreadSanitizer and AddressSanitizer builds see
// it), and the ended threads' stacks drop out of the sums.
TEST_F(StackAllocatorTest, StatisticsStayReadableWhileThreadsStartAndEnd)
{
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(nullptr, temp);
    const size_t reservedBefore = temp->GetReservedSizeTotal();
    std::atomic<bool> done{false};
    std::atomic<size_t> reads{0}, lastSum{0};
    std::thread reader([&] {
        while (!done.load())
        {
            const size_t sum = temp->GetAllocatedMemorySize() + temp->GetAllocatorSizeTotalUsed() +
                               temp->GetReservedSizeTotal();
            lastSum.store(sum);
            reads.fetch_add(1);
        }
    });
    while (reads.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 300; ++round)
    {
        Thread threads[3];
        for (Thread& thread : threads)
            thread.Run(&ReturnAtOnce, nullptr);
        for (Thread& thread : threads)
            thread.WaitForExit(false);
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(reservedBefore, temp->GetReservedSizeTotal());
}

namespace
{
struct WorkingThread
{
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<bool> stop{false};
};

// Holds 1000 bytes of its stack until released, then allocates and frees
// on its stack until stopped.
void* AllocateUntilStopped(void* data)
{
    WorkingThread& work = *static_cast<WorkingThread*>(data);
    void* held = TOVIX_MALLOC(kMemTempAlloc, 1000);
    work.holding.store(true);
    while (!work.release.load())
        std::this_thread::yield();
    TOVIX_FREE(kMemTempAlloc, held);
    const size_t sizes[4] = {16, 200, 48, 1000};
    for (unsigned i = 0; !work.stop.load(); ++i)
    {
        void* a = TOVIX_MALLOC(kMemTempAlloc, sizes[i & 3]);
        void* b = TOVIX_MALLOC(kMemTempAlloc, sizes[(i + 1) & 3]);
        TOVIX_FREE(kMemTempAlloc, (i & 4) ? a : b); // below the top, then the top
        TOVIX_FREE(kMemTempAlloc, (i & 4) ? b : a);
    }
    return nullptr;
}
} // namespace

// Another thread's stack is counted while that thread works on it, without
// reading what it writes (its block headers): only its free start, an
// atomic. ThreadSanitizer saw the old walk of the other thread's headers.
TEST_F(StackAllocatorTest, StatisticsCountAnotherThreadsStackWhileItWorks)
{
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator();
    ASSERT_NE(nullptr, temp);
    const size_t before = temp->GetAllocatedMemorySize();
    WorkingThread work;
    Thread thread;
    thread.Run(&AllocateUntilStopped, &work);
    while (!work.holding.load())
        std::this_thread::yield();
    EXPECT_GE(temp->GetAllocatedMemorySize(), before + 1000);
    EXPECT_GE(temp->GetAllocatorSizeTotalUsed(), before + 1000);
    work.release.store(true);
    size_t largest = 0;
    for (int i = 0; i < 20000; ++i)
        largest = std::max(largest, temp->GetAllocatedMemorySize() + temp->GetAllocatorSizeTotalUsed());
    work.stop.store(true);
    thread.WaitForExit(false);
    EXPECT_LT(largest, 2 * temp->GetReservedSizeTotal()) << "a figure beyond the stacks' blocks";
    EXPECT_EQ(before, temp->GetAllocatedMemorySize());
}
