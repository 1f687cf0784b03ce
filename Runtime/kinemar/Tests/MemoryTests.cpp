// The kinemar allocators: the chained arena's block rules, the in-place
// allocator, and the reach of relative pointers across the kinemar heap.

#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/memory/InPlaceAllocator.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/memory/KinemarHeap.h"
#include "Runtime/kinemar/memory/OffsetPtr.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using kinemar::memory::ChainedAllocator;

namespace
{
bool IsAligned(const void* p, size_t align)
{
    // Works for any non-zero alignment, not just powers of two.
    return reinterpret_cast<std::uintptr_t>(p) % align == 0;
}
} // namespace

TEST(ChainedAllocator, BlockRules)
{
    // Allocate(16, 4) on a full 16-byte block: the fit test counts the
    // alignment slack, so a default-sized block is chained.
    {
        ChainedAllocator arena;
        arena.Reserve(16);
        // Leaves 4 of the 16 bytes, so the next request for 16 cannot fit with or without slack.
        void* first = arena.Allocate(12, 4);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(IsAligned(first, 16)); // the data start
        EXPECT_NE(arena.Allocate(16, 4), nullptr);
        // ASSERT and not EXPECT, since the lines below index block 1.
        ASSERT_EQ(arena.GetBlockCount(), 2u);
        EXPECT_EQ(arena.GetBlockCapacity(0), 16u);
        EXPECT_EQ(arena.GetBlockCapacity(1), 4096u);
    }
    {
        ChainedAllocator arena;
        arena.Reserve(16);
        EXPECT_NE(arena.Allocate(16, 4), nullptr);
        EXPECT_EQ(arena.GetBlockCount(), 2u) << "16 + 3 bytes do not fit 16 even when aligned";
    }
    // Allocate(5000, 4) on an empty arena: a default block, left empty, then 5000.
    {
        ChainedAllocator arena;
        EXPECT_NE(arena.Allocate(5000, 4), nullptr);
        ASSERT_EQ(arena.GetBlockCount(), 2u);
        EXPECT_EQ(arena.GetBlockCapacity(0), 4096u);
        EXPECT_EQ(arena.GetBlockUsed(0), 0u);
        EXPECT_EQ(arena.GetBlockCapacity(1), 5000u);
        EXPECT_EQ(arena.GetBlockUsed(1), 5000u);
    }
    // Reserve(0) keeps it empty; the first Allocate takes the default size.
    {
        ChainedAllocator arena;
        arena.Reserve(0);
        EXPECT_EQ(arena.GetBlockCount(), 0u);
        EXPECT_NE(arena.Allocate(8, 4), nullptr);
        ASSERT_EQ(arena.GetBlockCount(), 1u);
        EXPECT_EQ(arena.GetBlockCapacity(0), 4096u);
    }
    // Reserve on an arena with blocks continues in max(size, default).
    {
        ChainedAllocator arena;
        arena.Allocate(8, 4);
        // The first block still has 4088 bytes free, but Reserve chains a new one all the same:
        // 100 is raised to 4096, and 10000 is taken as it is.
        arena.Reserve(100);
        arena.Reserve(10000);
        ASSERT_EQ(arena.GetBlockCount(), 3u);
        EXPECT_EQ(arena.GetBlockCapacity(1), 4096u);
        EXPECT_EQ(arena.GetBlockCapacity(2), 10000u);
        EXPECT_EQ(arena.GetBlockUsed(0), 8u);
    }
    // A custom default size (the avatar builder's, the animator's).
    {
        ChainedAllocator arena(30720);
        arena.Allocate(8, 4);
        EXPECT_EQ(arena.GetBlockCapacity(0), 30720u);
    }
}

TEST(ChainedAllocator, AlignmentsAndRelease)
{
    ChainedAllocator arena;
    arena.Reserve(64);
    // One byte at 0, then 3 bytes of padding put the next piece at 4; it ends at 8, and 8 more put
    // the third at 16. It ends at 32, so the used size counts padding too.
    char* a = static_cast<char*>(arena.Allocate(1, 1));
    char* b = static_cast<char*>(arena.Allocate(4, 4));
    char* c = static_cast<char*>(arena.Allocate(16, 16));
    EXPECT_EQ(b - a, 4);
    EXPECT_EQ(c - a, 16);
    EXPECT_EQ(arena.GetBlockUsed(0), 32u);

    // Alignments above 16 (the block's own) and non-powers of two are refused.
    {
        // The capture lives only in this block, so the count of two covers just the two refused
        // requests.
        LogMessageCapture log;
        EXPECT_EQ(arena.Allocate(8, 32), nullptr);
        EXPECT_EQ(arena.Allocate(8, 3), nullptr);
        EXPECT_EQ(log.MessagesOfType(kLogTypeError).size(), 2u);
    }
    // A size whose block length would wrap is refused, not truncated.
    {
        LogMessageCapture log;
        // Seven below the largest size_t, so adding any slack or header of 8 bytes or more would
        // wrap to a small number.
        EXPECT_EQ(arena.Allocate(size_t(-8), 4), nullptr);
        EXPECT_TRUE(log.Contains("cannot be made"));
    }

    arena.Release();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    // A released arena can be used again, and starts with the default block size, not with the 64
    // reserved earlier.
    EXPECT_NE(arena.Allocate(8, 4), nullptr);
    EXPECT_EQ(arena.GetBlockCapacity(0), 4096u);
}

TEST(KinemarHeap, ArenaLinksItsFirstRecordToItsLastAcrossManyBlocks)
{
    struct Link
    {
        // Stores a distance from its own address, so it can only link to a target within its
        // reach.
        OffsetPtr<std::int32_t> target;
    };
    ChainedAllocator arena;
    Link* first = static_cast<Link*>(arena.Allocate(sizeof(Link), alignof(Link)));
    ASSERT_NE(first, nullptr);
    // Allocate returns raw storage; the pointer has to be constructed before Set is called on it.
    new (first) Link();
    // Other heaps allocate in between, so the system would spread the blocks.
    std::vector<void*> others;
    // Two pieces of 4000 bytes never share a 4096-byte block. The first fits beside the Link and
    // each of the other 299 chains a block, which gives the 300 expected below.
    for (int i = 0; i < 300; ++i)
    {
        others.push_back(std::malloc(size_t(1) << 20));
        ASSERT_NE(arena.Allocate(4000, 4), nullptr);
    }
    std::int32_t* last = static_cast<std::int32_t*>(arena.Allocate(sizeof(std::int32_t), 4));
    ASSERT_NE(last, nullptr);
    *last = 0x5eed;
    EXPECT_GE(arena.GetBlockCount(), 300u);
    EXPECT_TRUE(kinemar::memory::KinemarHeapContains(first));
    EXPECT_TRUE(kinemar::memory::KinemarHeapContains(last));
    // Set reports whether the distance could be stored, so this fails if the first and last blocks
    // lie too far apart.
    EXPECT_TRUE(first->target.Set(last));
    EXPECT_EQ(*first->target, 0x5eed);
    for (void* p : others)
        std::free(p);
}

TEST(KinemarHeap, KinemarAllocatorBlocksAreAlignedAndReusable)
{
    kinemar::memory::KinemarAllocator alloc(kMemTempAlloc);
    std::vector<void*> blocks;
    // From one byte to about three megabytes, so that small and large requests are both covered.
    for (size_t size : {1u, 16u, 100u, 5000u, 300000u, 3000000u})
    {
        void* p = alloc.Allocate(size, 16);
        ASSERT_NE(p, nullptr) << size;
        EXPECT_TRUE(IsAligned(p, 16));
        EXPECT_TRUE(kinemar::memory::KinemarHeapContains(p));
        // Writes each block to its last byte while the earlier ones are still held; damage to the
        // heap's own data would show when they are given back.
        std::memset(p, 0xab, size);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        alloc.Deallocate(p);
    // Giving back a null pointer has to be accepted.
    alloc.Deallocate(nullptr);
}

TEST(OffsetPtr, RefusesATargetBeyondItsReach)
{
    struct Record
    {
        OffsetPtr<int> link;
    } record;
    int near = 3;
    EXPECT_TRUE(record.link.Set(&near));
    EXPECT_EQ(*record.link, 3);

    // Addresses only: nothing is read there.
    const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(&record.link);
    // The sum is formed in unsigned integers, where a negative distance wraps to the right address
    // without signed overflow.
    auto at = [self](std::int64_t distance) { return reinterpret_cast<int*>(self + std::uintptr_t(distance)); };
    // The first two lie one past each end of the 32-bit range. The low 32 bits of 3 * 2^40 are all
    // zero, so a cut-off distance would look like null. Distance 0 is refused because a link to
    // itself could not be told from null.
    for (std::int64_t distance : {std::int64_t(1) << 31, -(std::int64_t(1) << 31) - 1, std::int64_t(3) << 40, std::int64_t(0)})
    {
        LogMessageCapture log;
        EXPECT_FALSE(record.link.Set(at(distance))) << distance;
        // A refused target clears the link: on the first pass it still pointed at `near`, and must
        // not go on doing so.
        EXPECT_TRUE(record.link.IsNull());
        EXPECT_EQ(log.MessagesOfType(kLogTypeError).size(), 1u);
    }
    // Both ends of the range are themselves allowed.
    EXPECT_TRUE(record.link.Set(at(INT32_MAX)));
    EXPECT_EQ(record.link.GetOffset(), INT32_MAX);
    EXPECT_TRUE(record.link.Set(at(INT32_MIN)));
    EXPECT_EQ(record.link.GetOffset(), INT32_MIN);
    record.link = nullptr;
    EXPECT_TRUE(record.link.IsNull());
    // A null link has to give nullptr, not its own address plus 0.
    EXPECT_EQ(record.link.Get(), nullptr);
}

TEST(InPlaceAllocator, ConsecutiveAlignedPiecesUntilTheEnd)
{
    // Aligned to 16 so that offsets into the buffer tell the alignment of the addresses.
    alignas(16) unsigned char buffer[64];
    kinemar::memory::InPlaceAllocator alloc(buffer, sizeof(buffer));
    EXPECT_EQ(alloc.Allocate(3, 1), buffer);
    EXPECT_EQ(alloc.Allocate(4, 4), buffer + 4);
    EXPECT_EQ(alloc.Allocate(16, 16), buffer + 16);
    // 32 bytes are left, so 33 are refused. The refusal must use nothing up, as the next request
    // takes exactly those 32.
    EXPECT_EQ(alloc.Allocate(33, 1), nullptr);
    EXPECT_EQ(alloc.Allocate(32, 1), buffer + 32);
    EXPECT_EQ(alloc.Allocate(1, 1), nullptr);
    // The pieces add up to 55 bytes; the other 9 are the padding before the second and third.
    EXPECT_EQ(alloc.GetUsedSize(), 64u);
}
