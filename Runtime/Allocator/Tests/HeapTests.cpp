// TLSF pools, the dynamic heap and the default allocator's block registry.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/FreedBlockPoison.h"
#include "Runtime/Allocator/HeapBlockHeader.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TovixDefaultAllocator.h"
#include "Runtime/Allocator/tlsf/tlsf.h"

// The constructor takes the pool size, a split limit between small and large requests (with 0 they
// share pools), whether to lock, and a name.
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

TEST(Tlsf, RefusesPoolsOutsideItsRange)
{
    // Eight bytes less than the bookkeeping plus one smallest block, so the pool could not hold
    // even a single block.
    std::vector<char> small(tlsf_overhead() + tlsf_block_size_min() - 8);
    EXPECT_EQ(nullptr, tlsf_create(small.data(), small.size()));
}

TEST(Tlsf, MergesFreedNeighboursAndKeepsItsInvariants)
{
    const size_t poolSize = 256 * 1024;
    void* mem = MemoryManager::LowLevelAllocate(poolSize);
    tlsf_t tlsf = tlsf_create(mem, poolSize);
    ASSERT_NE(nullptr, tlsf);
    EXPECT_EQ(0, tlsf_check_heap(tlsf));

    // The fixed seed repeats the same sequence on every run, so a failure at step i can be
    // reproduced.
    std::mt19937 rng(7);
    std::vector<void*> live;
    for (int i = 0; i < 2000; i++)
    {
        // About two steps in three allocate, so the pool fills up over the run. An empty list
        // forces an allocation, which also keeps the modulo by its size below from dividing by
        // zero.
        if (live.empty() || rng() % 3 != 0)
        {
            size_t size = 1 + rng() % 2000;
            void* p = (i % 5 == 0) ? tlsf_memalign(tlsf, 64, size) : tlsf_malloc(tlsf, size);
            // A full pool is an expected outcome: 256 KB holds roughly 260 blocks of the average
            // 1000 bytes, fewer than the run tries to keep.
            if (p == nullptr)
                continue;
            if (i % 5 == 0)
            {
                EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 64);
            }
            EXPECT_GE(tlsf_block_size(p), size);
            // Writing the whole requested size would damage a neighbour's header if the block were
            // too short, and the heap check below would then report it.
            std::memset(p, 0xAB, size);
            live.push_back(p);
        }
        else
        {
            size_t k = rng() % live.size();
            if (rng() % 2)
            {
                void* p = tlsf_realloc(tlsf, live[k], 1 + rng() % 4000);
                // A failed reallocation leaves the old block allocated, so its pointer must stay
                // in the list.
                if (p != nullptr)
                    live[k] = p;
            }
            else
            {
                tlsf_free(tlsf, live[k]);
                // The last entry fills the gap, which is cheap and fine here because the order of
                // the list does not matter.
                live[k] = live.back();
                live.pop_back();
            }
        }
        ASSERT_EQ(0, tlsf_check_heap(tlsf)) << i;
    }
    for (void* p : live)
        tlsf_free(tlsf, p);
    EXPECT_EQ(0, tlsf_check_heap(tlsf));

    // Everything merged back: one free block spans the pool.
    int freeBlocks = 0;
    size_t freeBytes = 0;
    struct Count { int* blocks; size_t* bytes; } count = {&freeBlocks, &freeBytes};
    // The walker takes a plain function, so the lambda cannot capture; both counters travel
    // through the user pointer instead.
    tlsf_walk_heap(tlsf, [](void*, size_t size, int used, void* user) {
        Count* c = static_cast<Count*>(user);
        if (!used) { (*c->blocks)++; *c->bytes += size; }
    }, &count);
    EXPECT_EQ(1, freeBlocks);
    // TLSF rounds a request up to its next size class when it searches, so asking for the full
    // free size could fail although the block fits. Nine tenths leaves room for that.
    EXPECT_NE(nullptr, tlsf_malloc(tlsf, freeBytes / 10 * 9));
    MemoryManager::LowLevelFree(mem);
}

TEST(DynamicHeap, PoolsComeOnDemandAndGoBackWhenEmpty)
{
    const size_t poolSize = 4 << 20;
    Heap heap(poolSize, 0, true, "TEST_HEAP");
    // Building the heap reserves nothing; the first allocation fetches the first pool.
    EXPECT_EQ(0u, heap.GetReservedSizeTotal());
    void* p = heap.Allocate(100, 16);
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_EQ(poolSize, heap.GetReservedSizeTotal());
    // The heap reports the size that was asked for, not the rounded size of the block.
    EXPECT_EQ(100u, heap.GetPtrSize(p));
    EXPECT_TRUE(heap.Contains(p));
    heap.Deallocate(p);
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0u, heap.GetReservedSizeTotal());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
}

TEST(DynamicHeap, AQuarterOfThePoolGoesStraightToTheSystem)
{
    const size_t poolSize = 4 << 20;
    Heap heap(poolSize, 0, true, "TEST_HEAP");
    // The limit is inclusive: a quarter of 4 MB is 1048576 bytes, and a request of exactly that
    // size bypasses the pools.
    void* large = heap.Allocate(poolSize / 4, 16);
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(1, heap.GetLargeAllocationCount());
    EXPECT_EQ(poolSize / 4, heap.GetReservedSizeTotal());
    EXPECT_TRUE(heap.Contains(large));
    // A large block is recognised by its start address alone, so a pointer 16 bytes into it is not
    // found.
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    // One byte below the limit, 1048575, is served from a pool. That pool also has to exist before
    // the reallocation below, which moves the large block into it.
    void* pooled = heap.Allocate(poolSize / 4 - 1, 16);
    EXPECT_EQ(1, heap.GetPoolCount());

    // A large block always moves on reallocation, keeping its contents.
    std::memset(large, 0x5A, 1000);
    void* moved = heap.Reallocate(large, poolSize / 4 + 100, 16);
    EXPECT_NE(large, moved);
    EXPECT_EQ(0x5A, static_cast<unsigned char*>(moved)[999]);
    EXPECT_EQ(0, heap.GetLargeAllocationCount()); // the active pool had room for it
    heap.Deallocate(moved);
    heap.Deallocate(pooled);
    EXPECT_EQ(0u, heap.GetReservedSizeTotal());
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DynamicHeap, SplitLimitSeparatesSmallAndLargeRequests)
{
    Heap heap(4 << 20, 1024, false, "TEST_HEAP");
    void* small = heap.Allocate(900 - 64, 16); // rounded total below 1024
    void* large = heap.Allocate(2000, 16);
    // The two sides of the limit do not share a pool, so two live blocks need two pools, and
    // freeing either one gives back its own.
    EXPECT_EQ(2, heap.GetPoolCount());
    heap.Deallocate(small);
    EXPECT_EQ(1, heap.GetPoolCount());
    heap.Deallocate(large);
    EXPECT_EQ(0, heap.GetPoolCount());
}

TEST(DynamicHeap, ReallocateKeepsContentsAcrossAlignments)
{
    Heap heap(1 << 20, 0, true, "TEST_HEAP");
    const int alignments[] = {16, 32, 64};
    for (int align : alignments)
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(300, align));
        // The values wrap after 255, so byte 256 holds 0 again; the comparison below casts its
        // index in the same way.
        for (int i = 0; i < 300; i++)
            p[i] = (unsigned char)i;
        p = static_cast<unsigned char*>(heap.Reallocate(p, 5000, align));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % align);
        for (int i = 0; i < 300; i++)
            ASSERT_EQ((unsigned char)i, p[i]);
        p = static_cast<unsigned char*>(heap.Reallocate(p, 10, align));
        // Byte 9 is the last one that survives the shrink to 10 bytes.
        EXPECT_EQ(9, p[9]);
        EXPECT_EQ(10u, heap.GetPtrSize(p));
        heap.Deallocate(p);
    }
    EXPECT_EQ(0, heap.GetNumberOfAllocations());
    EXPECT_TRUE(heap.CheckIntegrity());
}

namespace
{
// Shrinks blocks of a large alignment to a small one: their contents move
// down to the smaller padding and must all arrive.
template<class Allocator>
void ShrinkToASmallerAlignment(Allocator& allocator)
{
    for (int align : {32, 64, 128})
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(4000, align));
            ASSERT_NE(nullptr, p);
            // Since 7 is odd, the pattern repeats only after 256 bytes, so contents that arrive
            // shifted by a smaller padding cannot match. A shift of 64, for example, changes each
            // value by 448 mod 256 = 192.
            for (int i = 0; i < 4000; i++)
                p[i] = (unsigned char)(i * 7 + 1);
            // Shrinking and lowering the alignment in one call makes the allocator change the
            // padding and keep the data at the same time.
            p = static_cast<unsigned char*>(allocator.Reallocate(p, 2000, 8));
            ASSERT_NE(nullptr, p);
            for (int i = 0; i < 2000; i++)
                ASSERT_EQ((unsigned char)(i * 7 + 1), p[i]) << align << " byte " << i;
            allocator.Deallocate(p);
        }
}
} // namespace

TEST(DynamicHeap, ShrinkingToASmallerAlignmentKeepsContents)
{
    Heap heap(1 << 20, 0, true, "TEST_HEAP");
    ShrinkToASmallerAlignment(heap);
    EXPECT_EQ(0, heap.GetNumberOfAllocations());
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DefaultAllocator, ShrinkingToASmallerAlignmentKeepsContents)
{
    TovixDefaultAllocator<LowLevelAllocator> alloc("TEST_DEFAULT");
    ShrinkToASmallerAlignment(alloc);
    EXPECT_TRUE(alloc.RegistryIsEmpty());
}

// A heap without locking keeps freed small blocks for reuse. Blocks of both
// 8-byte phases, reused ones and aligned ones must all free to the right place.
TEST(DynamicHeap, MainThreadHeapReusesKeptBlocksAndStillGivesPoolsBack)
{
    Heap heap(1 << 20, 0, false, "TEST_HEAP");
    std::mt19937 rng(7);
    // Remembers what was asked for, so that size, alignment and contents can be checked later
    // without relying on the heap.
    struct Block
    {
        unsigned char* p;
        size_t size;
        int align;
    };
    std::vector<Block> live;
    // Returns nothing, as the ASSERT macros need; a failure in here leaves only the lambda.
    auto allocate = [&]() {
        const int alignments[] = {16, 16, 16, 64};
        // Sizes run from 16 to 1024 bytes, and about one block in four is aligned to 64, so kept
        // blocks are reused by requests of both kinds.
        Block b = {nullptr, 16 + rng() % 1009, alignments[rng() % 4]};
        b.p = static_cast<unsigned char*>(heap.Allocate(b.size, b.align));
        ASSERT_NE(nullptr, b.p);
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(b.p) % b.align);
        // The fill value comes from the size, so a block overwritten by one of another size
        // usually shows: 300 bytes are filled with 300 - 256 = 44.
        std::memset(b.p, int(b.size & 0xff), b.size);
        live.push_back(b);
    };
    auto check = [&](const Block& b) {
        ASSERT_EQ(b.size, heap.GetPtrSize(b.p));
        for (size_t i = 0; i < b.size; i++)
            ASSERT_EQ(b.size & 0xff, b.p[i]) << i;
    };
    for (int i = 0; i < 500; i++)
        allocate();
    for (int round = 0; round < 4000; round++)
    {
        size_t k = rng() % live.size();
        // Checked before the free, because the heap may write into the block once it has it back.
        check(live[k]);
        heap.Deallocate(live[k].p);
        live[k] = live.back();
        live.pop_back();
        allocate();
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(500, heap.GetNumberOfAllocations());
    for (const Block& b : live)
    {
        check(b);
        heap.Deallocate(b.p);
    }
    EXPECT_EQ(0, heap.GetNumberOfAllocations());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    // Freed blocks kept for reuse must not hold their pools once the last live block has gone.
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0u, heap.GetReservedSizeTotal());
}

TEST(DynamicHeap, BlockCountHistograms)
{
    Heap heap(1 << 20, 0, true, "TEST_HEAP");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(1000, 16);
    int used[32] = {};
    heap.GetUsedBlockCount(used, 32);
    // The test adds up the buckets and so does not depend on which bucket a size falls into.
    int total = 0;
    for (int c : used)
        total += c;
    EXPECT_EQ(2, total);
    heap.GetUsedBlockCount(used, 32); // adds again: not cleared first
    total = 0;
    for (int c : used)
        total += c;
    EXPECT_EQ(4, total);
    // The nines show that this call overwrites the array: were it to add as GetUsedBlockCount
    // does, the sum would be 37 and not 1.
    int freeCounts[4] = {9, 9, 9, 9};
    heap.GetFreeBlockCount(freeCounts, 4);
    EXPECT_EQ(1, freeCounts[0] + freeCounts[1] + freeCounts[2] + freeCounts[3]);
    EXPECT_EQ(1, freeCounts[3]); // the big rest of the pool lands in the last bucket
    heap.Deallocate(a);
    heap.Deallocate(b);
}

TEST(DynamicHeap, AllocatorIdentifiersAreConsecutive)
{
    Heap first(1 << 20, 0, true, "A");
    Heap second(1 << 20, 0, true, "B");
    EXPECT_EQ(first.GetAllocatorIdentifier() + 1, second.GetAllocatorIdentifier());
}

TEST(DefaultAllocator, RegistryMarksBlockStartsAndEmptiesItself)
{
    TovixDefaultAllocator<LowLevelAllocator> alloc("TEST_DEFAULT");
    EXPECT_TRUE(alloc.RegistryIsEmpty());
    char* a = static_cast<char*>(alloc.Allocate(64, 16));
    // A request for zero bytes still yields a registered block with an address of its own, which
    // has to be freed like any other.
    char* empty = static_cast<char*>(alloc.Allocate(0, 16));
    EXPECT_TRUE(alloc.Contains(a));
    EXPECT_FALSE(alloc.Contains(a + 32));
    EXPECT_TRUE(alloc.Contains(empty));
    EXPECT_EQ(0u, alloc.GetPtrSize(empty));
    int local;
    EXPECT_FALSE(alloc.Contains(&local));
    EXPECT_EQ(64u, alloc.GetAllocatedMemorySize());
    EXPECT_GT(alloc.GetBookKeepingMemoryUsage(), 2 * HeapBlock::kOverhead);

    std::memset(a, 3, 64);
    // Size and alignment both grow here, from 64 bytes at 16 to 100000 bytes at 64, and the old
    // contents must follow.
    char* b = static_cast<char*>(alloc.Reallocate(a, 100000, 64));
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 64);
    EXPECT_EQ(3, b[63]);
    EXPECT_TRUE(alloc.Contains(b));
    alloc.Deallocate(b);
    alloc.Deallocate(empty);
    EXPECT_TRUE(alloc.RegistryIsEmpty());
    EXPECT_EQ(0u, alloc.GetBookKeepingMemoryUsage());
    EXPECT_EQ(0u, alloc.GetReservedSizeTotal());
}

namespace
{
// System memory that runs dry after a given number of requests.
struct RunsDry
{
    static inline int requestsLeft = -1; // -1: never
    static bool Take()
    {
        if (requestsLeft == 0)
            return false;
        // With 1 left, this request is served and the next one is refused.
        if (requestsLeft > 0)
            --requestsLeft;
        return true;
    }
    static void* Malloc(size_t size) { return Take() ? LowLevelAllocator::Malloc(size) : nullptr; }
    static void* Realloc(void* p, size_t size) { return Take() ? LowLevelAllocator::Realloc(p, size) : nullptr; }
    static void Free(void* p) { LowLevelAllocator::Free(p); }
};
}

// A reallocation the system cannot serve, whether the block itself or the
// registry's record of where it went, leaves the old block as it was.
TEST(DefaultAllocator, AFailedReallocationKeepsTheOldBlock)
{
    // Each row stops the reallocation at a different stage: before it has a new block, or after it
    // has one that cannot be registered.
    const struct
    {
        int requestsLeft;
        const char* what;
    } rows[] = {
        {0, "no memory for the block"},
        {1, "memory for the block, none for the registry's table of its new page"},
    };
    for (const auto& row : rows)
    {
        TovixDefaultAllocator<RunsDry> alloc("TEST_DEFAULT");
        // The first block needs memory for itself and for the registry, so the limit is set only
        // after it exists.
        RunsDry::requestsLeft = -1;
        char* block = static_cast<char*>(alloc.Allocate(64, 16));
        ASSERT_NE(nullptr, block);
        std::memset(block, 7, 64);
        RunsDry::requestsLeft = row.requestsLeft;
        // A megabyte lands far from a small block, in a page the registry has no table for.
        EXPECT_EQ(nullptr, alloc.Reallocate(block, 1 << 20, 16)) << row.what;
        // Lifted again before the checks, so that the clean-up and the next row start without a
        // limit.
        RunsDry::requestsLeft = -1;
        EXPECT_TRUE(alloc.Contains(block)) << row.what;
        EXPECT_EQ(64u, alloc.GetPtrSize(block)) << row.what;
        EXPECT_EQ(64u, alloc.GetAllocatedMemorySize()) << row.what;
        EXPECT_EQ(std::vector<char>(64, 7), std::vector<char>(block, block + 64)) << row.what;
        alloc.Deallocate(block);
        EXPECT_TRUE(alloc.RegistryIsEmpty()) << row.what;
        EXPECT_EQ(0u, alloc.GetReservedSizeTotal()) << row.what;
    }
}

TEST(DefaultAllocator, ManyBlocksAcrossPages)
{
    TovixDefaultAllocator<LowLevelAllocator> alloc("TEST_DEFAULT");
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; i++)
        blocks.push_back(alloc.Allocate(16 + i % 300, 16));
    for (void* p : blocks)
        ASSERT_TRUE(alloc.Contains(p));
    // Freeing every other block shows that clearing one mark in the registry leaves the marks of
    // its neighbours alone.
    for (size_t i = 0; i < blocks.size(); i += 2)
        alloc.Deallocate(blocks[i]);
    for (size_t i = 0; i < blocks.size(); i++)
        ASSERT_EQ(i % 2 == 1, alloc.Contains(blocks[i])) << i;
    for (size_t i = 1; i < blocks.size(); i += 2)
        alloc.Deallocate(blocks[i]);
    EXPECT_TRUE(alloc.RegistryIsEmpty());
    EXPECT_EQ(0, alloc.GetNumberOfAllocations());
}

// The poison option fills a freed block as the heap takes it back, on each
// way a block goes back (a heap made while it is on keeps no freed blocks for
// reuse); off, the freed bytes stay as they were, which hides a use of freed
// memory in the default build. A neighbour kept alive keeps the pool, so the
// freed bytes stay readable; the first 16 may carry the free list's links.
TEST(FreedBlockPoison, FillsFreedBlocksOnlyWhenTurnedOn)
{
    for (bool enabled : {false, true})
    {
        // Set before the heap is built, because the heap settles at construction whether it keeps
        // freed blocks for reuse.
        FreedBlockPoison::SetEnabledForTesting(enabled);
        for (bool locking : {false, true})
        {
            SCOPED_TRACE(std::string(locking ? "locked heap" : "main-thread heap") + (enabled ? ", on" : ", off"));
            Heap heap(1 << 20, 0, locking, "TEST_HEAP");
            void* neighbour = heap.Allocate(200, 16);
            unsigned char* block = static_cast<unsigned char*>(heap.Allocate(200, 16));
            ASSERT_NE(nullptr, block);
            std::memset(block, 0xAB, 200);
            heap.Deallocate(block);
            const unsigned char expected = enabled ? FreedBlockPoison::kPattern : 0xAB;
            for (size_t i = 16; i < 200; ++i)
                ASSERT_EQ(expected, block[i]) << i;
            // A block taken again is whole.
            void* again = heap.Allocate(200, 16);
            // The same address comes back in all four combinations, so neither the fill nor the
            // kept list loses the block.
            EXPECT_EQ(static_cast<void*>(block), again);
            heap.Deallocate(again);
            heap.Deallocate(neighbour);
            EXPECT_TRUE(heap.CheckIntegrity());
        }
    }
    // The switch is global, so it is turned off again for the tests that follow.
    FreedBlockPoison::SetEnabledForTesting(false);
}
