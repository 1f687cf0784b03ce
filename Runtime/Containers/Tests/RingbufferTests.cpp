/*
 * Exercises GrowingRingbuffer, a byte queue of chained blocks with one producer end and one
 * consumer end. Both ends work in two steps: ask for a pointer and a contiguous length, then
 * publish or release that length with the matching update call. The tests follow block growth, the
 * capacity limit, wrapping inside a block, two threads at once and reads that span several blocks.
 */
#include "Runtime/Containers/Ringbuffer.h"

#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Writes count bytes of value through the producer side; returns how many fit.
uint32_t Write(GrowingRingbuffer& queue, uint32_t count, char value = 'a')
{
    // room goes in as the wanted length and comes back as what fits contiguously, so the result
    // can be smaller than count even when more space is free elsewhere.
    uint32_t room = count;
    char* target = queue.WritePtr(&room);
    memset(target, value, room);
    queue.WritePtrUpdate(target, room);
    return room;
}

// Consumes one contiguous run and returns its length. The tests pass 0 to take the whole run,
// without a limit of their own.
uint32_t Read(GrowingRingbuffer& queue, uint32_t count)
{
    uint32_t available = count;
    const char* source = queue.ReadPtr(&available);
    queue.ReadPtrUpdate(source, available);
    return available;
}
} // namespace

TEST(GrowingRingbuffer, BlocksDoubleWhileTheConsumerLags)
{
    GrowingRingbuffer queue(kMemDefault, 1 << 20);
    EXPECT_EQ(1, queue.GetBlockCount());
    EXPECT_EQ(1024u, queue.GetCapacity());
    EXPECT_EQ(1024u, Write(queue, 1024));
    EXPECT_EQ(1024u, Write(queue, 1024));
    // Each new block is as large as the capacity so far: 1024, then 1024, 2048 and 4096. Filling a
    // block already appends the next one, hence four blocks after three writes.
    EXPECT_EQ(2048u, Write(queue, 2048));
    ASSERT_EQ(4, queue.GetBlockCount());
    const uint32_t expected[] = {1024, 1024, 2048, 4096};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], queue.GetBlockSize(i)) << i;
    EXPECT_EQ(8192u, queue.GetCapacity());
    EXPECT_EQ(4096u, queue.GetFill());

    // Drained blocks go at once; the last one stays.
    EXPECT_EQ(1024u, Read(queue, 0));
    EXPECT_EQ(1024u, Read(queue, 0));
    EXPECT_EQ(2048u, Read(queue, 0));
    EXPECT_EQ(1, queue.GetBlockCount());
    EXPECT_EQ(4096u, queue.GetCapacity());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(GrowingRingbuffer, AtTheMaximumNothingFitsUntilTheConsumerReads)
{
    GrowingRingbuffer queue(kMemDefault, 2048);
    EXPECT_EQ(1024u, Write(queue, 1024));
    // Only 1024 of the 4096 bytes fit, because the two blocks together then reach the maximum of
    // 2048.
    EXPECT_EQ(1024u, Write(queue, 4096)); // fills to the maximum: no third block
    EXPECT_EQ(2, queue.GetBlockCount());
    EXPECT_TRUE(queue.IsFull());
    EXPECT_EQ(0u, Write(queue, 10));

    EXPECT_EQ(1024u, Read(queue, 0));
    // The write block is still full: a zero-length publish appends its successor.
    EXPECT_EQ(0u, Write(queue, 0));
    EXPECT_EQ(2, queue.GetBlockCount());
    EXPECT_EQ(1024u, Write(queue, 4096));
    EXPECT_TRUE(queue.IsFull());
}

TEST(GrowingRingbuffer, WrapsInsideABlockWithoutLosingBytes)
{
    GrowingRingbuffer queue(kMemDefault, 1024);
    EXPECT_EQ(700u, Write(queue, 700, 'x'));
    EXPECT_EQ(700u, Read(queue, 0));
    // 324 bytes up to the block's end, then the wrapped part up to the maximum.
    EXPECT_EQ(324u, Write(queue, 1000, 'y'));
    // The read position stands at 700, so the space before it is free again: 1024 - 324 = 700
    // bytes.
    EXPECT_EQ(700u, Write(queue, 1000, 'z'));
    uint32_t available = 0;
    const char* first = queue.ReadPtr(&available);
    ASSERT_EQ(324u, available);
    EXPECT_EQ('y', first[323]);
    queue.ReadPtrUpdate(first, available);
    // The assignment yields available itself, so it is reset to 0 and passed by address in one
    // expression.
    const char* second = queue.ReadPtr(&(available = 0));
    ASSERT_EQ(700u, available);
    EXPECT_EQ('z', second[0]);
}

TEST(GrowingRingbuffer, OneProducerAndOneConsumerThreadAgreeOnEveryByte)
{
    GrowingRingbuffer queue(kMemDefault, 64 * 1024);
    // The total is 64 times the queue's maximum, so storage has to be reused while both threads
    // run.
    const uint32_t total = 4 * 1024 * 1024;
    std::thread producer([&] {
        uint32_t written = 0;
        while (written < total)
        {
            uint32_t room = total - written;
            char* target = queue.WritePtr(&room);
            // The value depends on the position in the whole stream, not in the run, so a lost or
            // repeated byte shifts the pattern and shows up as mismatches.
            for (uint32_t i = 0; i < room; ++i)
                target[i] = char((written + i) * 7);
            queue.WritePtrUpdate(target, room);
            written += room;
            if (room == 0)
                std::this_thread::yield();
        }
    });
    uint32_t read = 0, mismatches = 0;
    while (read < total)
    {
        uint32_t available = 0;
        const char* source = queue.ReadPtr(&available);
        for (uint32_t i = 0; i < available; ++i)
            mismatches += source[i] != char((read + i) * 7);
        queue.ReadPtrUpdate(source, available);
        read += available;
        if (available == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(0u, mismatches);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(GrowingRingbuffer, ReadPartsSpanBlocksAndReleaseFreesThem)
{
    GrowingRingbuffer queue(kMemDefault, 1 << 20);
    EXPECT_EQ(1024u, Write(queue, 1024, 'a'));
    EXPECT_EQ(1024u, Write(queue, 1024, 'b'));
    EXPECT_EQ(100u, Write(queue, 100, 'c'));
    const char* parts[4];
    uint32_t sizes[4];
    ASSERT_EQ(3, queue.ReadParts(parts, sizes, 4));
    EXPECT_EQ(1024u, sizes[0]);
    EXPECT_EQ('a', parts[0][0]);
    EXPECT_EQ('b', parts[1][1023]);
    EXPECT_EQ(100u, sizes[2]);
    EXPECT_EQ('c', parts[2][99]);
    // The earlier ReadParts call consumed nothing, so the data is still there to be listed again.
    EXPECT_EQ(1, queue.ReadParts(parts, sizes, 1)); // bounded by the caller's room

    // 1500 bytes cover the first block (1024) and 476 of the second, leaving 548 + 100 = 648.
    queue.ReleaseBytes(1500);
    EXPECT_EQ(648u, queue.GetFill());
    EXPECT_EQ(2, queue.GetBlockCount()); // the first block is gone
    ASSERT_EQ(2, queue.ReadParts(parts, sizes, 4));
    EXPECT_EQ(548u, sizes[0]);
    queue.ReleaseBytes(648);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(0, queue.ReadParts(parts, sizes, 4));
}
