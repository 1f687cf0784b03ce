/*
 * Tests three memory helpers: the block allocator, which pools small sizes by class in chunks, the
 * stack allocator, which serves a fixed buffer and falls back to the heap, and a small stack that
 * starts in inline storage. The tests observe them through returned addresses, counters and fill
 * patterns. Stack allocator blocks are released in the reverse order of their allocation, and
 * blocks of the block allocator are freed with a size of their class.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Common/b2BlockAllocator.h"
#include "External/Box2D/Box2D/Common/b2SmallStack.h"
#include "External/Box2D/Box2D/Common/b2StackAllocator.h"

#include <cstring>
#include <memory>
#include <set>
#include <vector>

TEST(Box2DBlockAllocator, SizeClassRows)
{
    struct Row
    {
        int32 size, blockSize;
    };
    // The rows sit at class edges: 16 still fits the 16-byte class, while 17 moves on to 32.
    const Row rows[] = {{1, 16}, {16, 16}, {17, 32}, {65, 96}, {257, 320}, {639, 640}, {640, 640}};
    for (const Row& row : rows)
        EXPECT_EQ(b2BlockAllocator::BlockSizeOf(b2BlockAllocator::SizeClassOf(row.size)), row.blockSize) << row.size;

    // Every size gets the smallest class that holds it.
    for (int32 size = 1; size <= b2_maxBlockSize; ++size)
    {
        int32 sizeClass = b2BlockAllocator::SizeClassOf(size);
        ASSERT_GE(b2BlockAllocator::BlockSizeOf(sizeClass), size);
        if (sizeClass > 0)
        {
            // Together with the check above this pins the class from both sides: 17 fits 32 bytes
            // but not the 16 of the class below.
            ASSERT_LT(b2BlockAllocator::BlockSizeOf(sizeClass - 1), size);
        }
    }
}

TEST(Box2DBlockAllocator, PoolsUpTo640AndSendsLargerToTheHeap)
{
    b2BlockAllocator allocator;
    EXPECT_EQ(allocator.Allocate(0), nullptr);

    // 1 and 16 share the 16-byte class: neighbours in one chunk.
    char* a = static_cast<char*>(allocator.Allocate(1));
    char* b = static_cast<char*>(allocator.Allocate(16));
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ(allocator.GetChunkCount(), 1);

    char* c = static_cast<char*>(allocator.Allocate(17));
    char* d = static_cast<char*>(allocator.Allocate(32));
    // 17 and 32 share the 32-byte class, so they are neighbours in a second chunk, one chunk per
    // class in use.
    EXPECT_EQ(d - c, 32);
    EXPECT_EQ(allocator.GetChunkCount(), 2);

    void* pooled = allocator.Allocate(640);
    EXPECT_EQ(allocator.GetChunkCount(), 3);

    void* large = allocator.Allocate(641);
    ASSERT_NE(large, nullptr);
    // Writing the full length lets a sanitizer catch a block that is too short.
    memset(large, 0xAB, 641);
    EXPECT_EQ(allocator.GetChunkCount(), 3);
    allocator.Free(large, 641); // back to the heap: the leak check of the sanitizer build sees it

    allocator.Free(a, 1);
    allocator.Free(b, 16);
    allocator.Free(c, 17);
    allocator.Free(d, 32);
    allocator.Free(pooled, 640);
}

TEST(Box2DBlockAllocator, AFreedBlockIsTheNextOneOfItsClass)
{
    b2BlockAllocator allocator;
    void* first = allocator.Allocate(100);
    void* second = allocator.Allocate(128);
    allocator.Free(first, 100);
    // 97, 100 and 128 fall in one class, so a request for 97 reuses the block that was allocated
    // for 100.
    EXPECT_EQ(allocator.Allocate(97), first);
    allocator.Free(second, 128);
    allocator.Free(first, 97);
    // Last freed, first handed out.
    EXPECT_EQ(allocator.Allocate(128), first);
    EXPECT_EQ(allocator.Allocate(128), second);
}

TEST(Box2DBlockAllocator, TheChunkArrayGrowsKeepingItsChunks)
{
    b2BlockAllocator allocator;
    EXPECT_EQ(allocator.GetChunkCapacity(), 128);

    // 16 blocks of 640 bytes per chunk: 129 chunks' worth.
    const int32 perChunk = b2_chunkSize / 640;
    // With 16 blocks per chunk this is 2064 blocks, one chunk more than the initial array of 128
    // can record.
    const int32 count = 129 * perChunk;
    std::vector<unsigned char*> blocks;
    for (int32 i = 0; i < count; ++i)
    {
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(640));
        memset(block, i & 0xFF, 640);
        blocks.push_back(block);
        // Block 2047 is the last of chunk 128: the array is full but must not have grown yet. The
        // next block opens chunk 129 and doubles the capacity to 256.
        if (i == 128 * perChunk - 1)
        {
            EXPECT_EQ(allocator.GetChunkCapacity(), 128);
        }
    }
    EXPECT_EQ(allocator.GetChunkCount(), 129);
    EXPECT_EQ(allocator.GetChunkCapacity(), 256);
    // A set drops duplicates, so equal sizes mean that no address was handed out twice.
    EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (int32 i = 0; i < count; ++i)
    {
        // The first and last bytes still hold the block's own pattern, so neither a neighbour nor
        // the growth of the array wrote over them.
        ASSERT_EQ(blocks[size_t(i)][0], i & 0xFF) << i;
        ASSERT_EQ(blocks[size_t(i)][639], i & 0xFF) << i;
    }

    // Every block goes back to its free list and comes out again without new chunks.
    for (unsigned char* block : blocks)
        allocator.Free(block, 640);
    std::set<void*> again;
    for (int32 i = 0; i < count; ++i)
        again.insert(allocator.Allocate(640));
    EXPECT_EQ(again, std::set<void*>(blocks.begin(), blocks.end()));
    EXPECT_EQ(allocator.GetChunkCount(), 129);
}

TEST(Box2DBlockAllocator, ClearReturnsEveryChunk)
{
    b2BlockAllocator allocator;
    // Sizes run from 16 to 640 in steps of 16, five times over, and nothing is freed singly: Clear
    // has to release chunks whose blocks are still in use.
    for (int32 i = 0; i < 200; ++i)
        allocator.Allocate(16 + (i % 40) * 16);
    EXPECT_GT(allocator.GetChunkCount(), 0);
    allocator.Clear();
    EXPECT_EQ(allocator.GetChunkCount(), 0);
    EXPECT_EQ(allocator.GetChunkCapacity(), 128);
    EXPECT_NE(allocator.Allocate(48), nullptr);
    EXPECT_EQ(allocator.GetChunkCount(), 1);
}

TEST(Box2DStackAllocator, FillsTheBufferThenFallsBackToTheHeap)
{
    auto stack = std::make_unique<b2StackAllocator>();

    // Ends exactly at the buffer's end: still the buffer.
    char* head = static_cast<char*>(stack->Allocate(102392));
    char* tail = static_cast<char*>(stack->Allocate(8));
    EXPECT_EQ(tail - head, 102392);
    EXPECT_EQ(stack->GetBufferIndex(), 102400);

    // One byte more (rounded to 8) comes from the heap; its release leaves the buffer index alone.
    void* heap = stack->Allocate(1);
    memset(heap, 0x5A, 8);
    EXPECT_EQ(stack->GetBufferIndex(), 102400);
    // The peak counts buffer and heap together, 102400 + 8, and stays after the blocks are freed.
    EXPECT_EQ(stack->GetMaxAllocation(), 102408);
    stack->Free(heap);
    EXPECT_EQ(stack->GetBufferIndex(), 102400);

    stack->Free(tail);
    stack->Free(head);
    EXPECT_EQ(stack->GetBufferIndex(), 0);
    EXPECT_EQ(stack->GetEntryCount(), 0);
    EXPECT_EQ(stack->GetMaxAllocation(), 102408);
}

TEST(Box2DStackAllocator, ASizeWhoseRoundingOverflowsIsRefused)
{
    auto stack = std::make_unique<b2StackAllocator>();
    // Rounding 2147483647 or 2147483642 up to a multiple of 8 would need 2147483648, one more than
    // an int32 holds.
    EXPECT_EQ(nullptr, stack->Allocate(0x7FFFFFFF));
    EXPECT_EQ(nullptr, stack->Allocate(0x7FFFFFFA));
    EXPECT_EQ(stack->GetEntryCount(), 0) << "nothing to free";
    EXPECT_EQ(stack->GetMaxAllocation(), 0);
}

TEST(Box2DStackAllocator, MaxAllocationCountsHeapFallbacks)
{
    auto stack = std::make_unique<b2StackAllocator>();
    void* big = stack->Allocate(200000); // larger than the whole buffer
    // The oversized block leaves the buffer untouched, so the next 1000 bytes still start at its
    // beginning.
    EXPECT_EQ(stack->GetBufferIndex(), 0);
    void* small = stack->Allocate(1000);
    EXPECT_EQ(stack->GetBufferIndex(), 1000);
    EXPECT_EQ(stack->GetMaxAllocation(), 201000);
    stack->Free(small);
    stack->Free(big);
    EXPECT_EQ(stack->GetMaxAllocation(), 201000);
}

TEST(Box2DStackAllocator, BlocksStayAlignedForPointers)
{
    // Odd sizes before a pointer array: the sanitizer build checks every store's alignment.
    auto stack = std::make_unique<b2StackAllocator>();
    void* odd1 = stack->Allocate(3);
    void** pointers = static_cast<void**>(stack->Allocate(5 * int32(sizeof(void*))));
    void* odd2 = stack->Allocate(13);
    double* values = static_cast<double*>(stack->Allocate(4 * int32(sizeof(double))));

    // Without rounding, the 3-byte block would put the pointer array at offset 3.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers) % alignof(void*), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values) % alignof(double), 0u);
    for (int i = 0; i < 5; ++i)
        pointers[i] = &pointers[i];
    for (int i = 0; i < 4; ++i)
        values[i] = i * 0.5;
    EXPECT_EQ(pointers[3], &pointers[3]);
    EXPECT_EQ(values[3], 1.5);

    stack->Free(values);
    stack->Free(odd2);
    stack->Free(pointers);
    stack->Free(odd1);
}

#ifndef NDEBUG
// Compiled in debug builds only, as the expected messages come from assertions. Each statement
// runs in a child process that dies, so its allocator needs no release.
TEST(Box2DStackAllocatorDeathTest, MisuseIsAssertedNeverOverwritten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            b2StackAllocator* stack = new b2StackAllocator;
            for (int32 i = 0; i < b2_maxStackEntries + 1; ++i)
                stack->Allocate(8);
        },
        "m_entryCount < b2_maxStackEntries");
    EXPECT_DEATH(
        {
            b2StackAllocator* stack = new b2StackAllocator;
            stack->Free(nullptr);
        },
        "m_entryCount > 0");
}
#endif

TEST(Box2DSmallStack, MovesToTheHeapWhenFull)
{
    b2SmallStack<int32, 4> stack;
    for (int32 i = 0; i < 4; ++i)
        stack.Push(i);
    EXPECT_FALSE(stack.IsOnHeap());
    for (int32 i = 4; i < 20; ++i)
        stack.Push(i);
    EXPECT_TRUE(stack.IsOnHeap());
    // The fifth push leaves the inline storage; doubling from 4 through 8 and 16 reaches 32 for 20
    // values.
    EXPECT_EQ(stack.GetCapacity(), 32);
    // Popping in exact reverse order shows that the values survived each move to larger storage.
    for (int32 i = 19; i >= 0; --i)
        ASSERT_EQ(stack.Pop(), i);
    EXPECT_EQ(stack.GetCount(), 0);
}
