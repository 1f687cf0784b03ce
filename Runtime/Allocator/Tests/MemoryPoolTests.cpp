/*
 * Checks the block pool through returned addresses, bubble counts and the memory manager's
 * figures. A pool carves each bubble into equal blocks and opens another when no free block is
 * left, so the tests use up one bubble exactly and then ask for one more block. The rest covers
 * refused sizes, registered pools and a 32-bit pattern fill.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"

TEST(MemoryPool, ThreadsBlocksInAddressOrderAndReusesFreedOnes)
{
    // 100 / 32 gives 3 blocks; the last 4 bytes of the bubble stay unused.
    MemoryPool pool(false, "test", 32, 100, kMemPoolAlloc);
    EXPECT_EQ(3, pool.GetBlocksPerBubble());
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    char* c = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(a + 32, b);
    EXPECT_EQ(b + 32, c);
    EXPECT_EQ(1u, pool.GetBubbleCount());
    pool.Deallocate(b);
    // All three blocks were handed out, so b is the only free one.
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_NE(nullptr, pool.Allocate()); // a second bubble
    EXPECT_EQ(2u, pool.GetBubbleCount());
    pool.DeallocateAll();
    EXPECT_EQ(0u, pool.GetBubbleCount());
}

TEST(MemoryPool, SizesAndGrowthLimits)
{
    // A free block holds a pointer to the next: small blocks are widened to
    // whole pointers, and a bubble's blocks stay apart, aligned and inside it.
    for (int requested : {1, 4, 6, 8, 12})
    {
        MemoryPool small(false, "test", requested, 64, kMemPoolAlloc);
        // With 8-byte pointers a request for 12 bytes needs a block of at least 16, so at most 4
        // fit in the bubble.
        const int block = small.GetBlockSize();
        EXPECT_GE(block, requested);
        EXPECT_EQ(0, block % int(sizeof(void*))) << requested;
        char* first = static_cast<char*>(small.Allocate(size_t(requested)));
        ASSERT_NE(nullptr, first) << requested;
        char* previous = first;
        for (int i = 1; i < small.GetBlocksPerBubble(); ++i)
        {
            char* next = static_cast<char*>(small.Allocate(size_t(requested)));
            ASSERT_NE(nullptr, next) << requested;
            EXPECT_GE(next, previous + block) << requested << ": block " << i;
            EXPECT_LE(next + block, first + 64) << requested << ": block " << i;
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(next) % sizeof(void*)) << requested;
            // Overwrites any link left in the handed-out block: a pool that still read it would
            // fail on a later turn.
            std::memset(next, 0xA5, size_t(requested));
            previous = next;
        }
        EXPECT_EQ(1u, small.GetBubbleCount()) << requested;
        EXPECT_NE(nullptr, small.Allocate(size_t(requested)));
        EXPECT_EQ(2u, small.GetBubbleCount()) << requested;
    }

    MemoryPool pool(false, "test", 16, 160, kMemPoolAlloc);
    EXPECT_EQ(nullptr, pool.Allocate(17));
    EXPECT_NE(nullptr, pool.Allocate(16));
    // Even 0 bytes adds a bubble, taking the count from 1 to 2.
    pool.PreallocateMemory(0);
    EXPECT_EQ(2u, pool.GetBubbleCount());
    pool.PreallocateMemory(320); // two whole bubbles and one more
    EXPECT_EQ(5u, pool.GetBubbleCount());

    MemoryPool fixed(false, "test", 16, 32, kMemPoolAlloc);
    // Set before the first allocation: no bubble exists yet, so even the first request would need
    // growth.
    fixed.SetAllowGrowing(false);
    EXPECT_EQ(nullptr, fixed.Allocate());
    fixed.Reset();
}

TEST(MemoryPool, RefusesBubblesThatHoldNoBlock)
{
    // Block size 0 and bubbles smaller than a block would divide by zero or
    // wrap the block count: the pool refuses and hands out nothing.
    struct Case { int block; int bubble; };
    const Case cases[] = {{0, 64}, {64, 32}, {16, 0}, {-8, 64}};
    for (const Case& c : cases)
    {
        MemoryPool pool(false, "test", c.block, c.bubble, kMemPoolAlloc);
        EXPECT_EQ(nullptr, pool.Allocate(1)) << c.block << " " << c.bubble;
        pool.PreallocateMemory(1000);
        EXPECT_EQ(0u, pool.GetBubbleCount());
    }
}

TEST(MemoryPool, StaticPoolsAreDestroyedAtCleanup)
{
#if !TOVIX_USE_SYSTEM_MALLOC
    MemoryManager::StaticInitialize();
#endif
    MemoryManager& mm = GetMemoryManager();
    // Taken before the pool object is created under this label; nothing here deletes that object,
    // so the figure returns only if StaticDestroy does.
    size_t before = mm.GetAllocatedMemory(kMemPoolAlloc);
    MemoryPool::StaticInitialize();
    MemoryPool* pool = new (kMemPoolAlloc, false, 16, __FILE__, __LINE__) MemoryPool(false, "static", 32, 1024, kMemPoolAlloc);
    MemoryPool::RegisterStaticMemoryPool(pool);
    EXPECT_NE(nullptr, pool->Allocate());
    MemoryPool::StaticDestroy();
    EXPECT_EQ(before, mm.GetAllocatedMemory(kMemPoolAlloc));
}

TEST(Memset32, FillsWordsThenThePatternsFirstBytes)
{
    unsigned char buffer[12];
    std::memset(buffer, 0xEE, sizeof(buffer));
    const uint32_t value = 0x44332211;
    // 7 bytes are one whole word and 3 bytes of the next, low byte first; bytes 7 to 11 must keep
    // 0xEE.
    memset32(buffer, value, 7);
    const unsigned char expected[12] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(expected, buffer, sizeof(buffer)));
}
