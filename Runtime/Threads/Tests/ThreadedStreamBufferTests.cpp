/*
 * Exercises the stream buffer as a ring between two threads, as a growable list and as a read-only
 * view. A writer reserves space, fills it and submits; a reader makes matching calls with the same
 * sizes and alignments in the same order and, on a ring, releases what it has read so that the
 * space can be used again. Growable lists are written first and then replayed through a view of
 * their memory.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/Tests/ExpectLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
typedef ThreadedStreamBuffer TSB;

// p must point into this buffer's memory; the result is its distance in bytes from the start.
size_t Offset(const TSB& buffer, const void* p)
{
    return static_cast<const char*>(p) - buffer.GetBuffer();
}

// Reserves `size` bytes at `alignment` and writes a pattern; returns the offset.
size_t WriteBytes(TSB& buffer, size_t size, size_t alignment, uint8_t seed)
{
    uint8_t* data = static_cast<uint8_t*>(buffer.GetWriteDataPointer(size, alignment));
    // The pattern wraps at 256, so with seed 7 byte 99 holds 106 and byte 249 holds 0.
    for (size_t i = 0; i < size; ++i)
        data[i] = (uint8_t)(seed + i);
    return Offset(buffer, data);
}
} // namespace

TEST(ThreadedStreamBuffer, DefaultIsAnEmptyReadOnlyView)
{
    TSB buffer;
    EXPECT_EQ(TSB::kModeReadOnly, buffer.GetMode());
    EXPECT_EQ(nullptr, buffer.GetBuffer());
    EXPECT_EQ(0u, buffer.GetCurrentSize());
}

TEST(ThreadedStreamBuffer, HasDataOnlyAfterSubmit)
{
    TSB buffer(TSB::kModeThreaded, 1024);
    EXPECT_FALSE(buffer.HasDataToRead());
    buffer.WriteValueType<int>(5);
    // A value that is written but not submitted stays invisible to the reader.
    EXPECT_FALSE(buffer.HasDataToRead());
    buffer.WriteSubmitData();
    EXPECT_TRUE(buffer.HasDataToRead());
    EXPECT_EQ(5, buffer.ReadValueType<int>());
    buffer.ReadReleaseData();
    EXPECT_FALSE(buffer.HasDataToRead());
}

TEST(ThreadedStreamBuffer, BothSidesWrapAtTheSamePoint)
{
    // With 1024 bytes, the first record of 1000 leaves 24 at the end, too few for the second one.
    TSB buffer(TSB::kModeThreaded, 1024);
    EXPECT_EQ(0u, WriteBytes(buffer, 1000, 4, 1));
    buffer.WriteSubmitData();
    const void* first = buffer.GetReadDataPointer(1000, 4);
    // The reader works out its position from its own calls, so this also checks that it lands
    // where the writer did.
    EXPECT_EQ(0u, Offset(buffer, first));
    buffer.ReadReleaseData();

    // 1000 + 100 does not fit: both place it at the start of the next wrap.
    EXPECT_EQ(0u, WriteBytes(buffer, 100, 4, 7));
    buffer.WriteSubmitData();
    const uint8_t* second = static_cast<const uint8_t*>(buffer.GetReadDataPointer(100, 4));
    EXPECT_EQ(0u, Offset(buffer, second));
    EXPECT_EQ(7, second[0]);
    EXPECT_EQ(106, second[99]);
    buffer.ReadReleaseData();
}

namespace
{
// stage is 1 once the first record is submitted and 2 once the second reservation has returned.
struct AheadWriter
{
    TSB* buffer;
    std::atomic<int> stage{0};
};

void* WriteOneWrapAhead(void* data)
{
    AheadWriter* writer = static_cast<AheadWriter*>(data);
    WriteBytes(*writer->buffer, 1000, 4, 0);
    writer->buffer->WriteSubmitData();
    writer->stage.store(1);
    // Wraps: the reader has released nothing, so this waits.
    WriteBytes(*writer->buffer, 100, 4, 0);
    // Set before the submit, so 2 shows that the reservation itself came back, whether or not the
    // data is visible yet.
    writer->stage.store(2);
    writer->buffer->WriteSubmitData();
    return nullptr;
}
} // namespace

TEST(ThreadedStreamBuffer, WriterOneWrapAheadWaitsForTheReader)
{
    TSB buffer(TSB::kModeThreaded, 1024);
    AheadWriter writer;
    writer.buffer = &buffer;
    Thread thread;
    thread.Run(&WriteOneWrapAhead, &writer);
    while (writer.stage.load() < 1)
        Thread::Sleep(0.0005);
    // Gives the writer time to reach its second reservation. If that did not block, stage would
    // already be 2 by the check below.
    Thread::Sleep(0.05);
    EXPECT_EQ(1, writer.stage.load());

    buffer.GetReadDataPointer(1000, 4);
    buffer.ReadReleaseData(); // frees the first 1000 bytes
    // The second record is never read; the writer needs only the space, so it can finish and be
    // joined.
    thread.WaitForExit(false);
    EXPECT_EQ(2, writer.stage.load());
    EXPECT_GT(buffer.GetWriteWaitTime(), 0.0);
}

TEST(ThreadedStreamBuffer, GrowableGrowsByStepOrByRequest)
{
    // Starts without capacity: the first 4 bytes make it grow by a whole step, to 8192.
    TSB buffer(TSB::kModeGrowable, 0);
    buffer.WriteValueType<int>(1);
    EXPECT_EQ(8192u, buffer.GetBufferSize());
    EXPECT_EQ(4u, buffer.GetCurrentSize());

    // 4 + 8188 = 8192, so the buffer is full but must not grow yet.
    buffer.GetWriteDataPointer(8188, 4); // fills it exactly
    EXPECT_EQ(8192u, buffer.GetBufferSize());
    // 20000 is more than one step, so the buffer grows by the request instead, to 8192 + 20000 =
    // 28192.
    WriteBytes(buffer, 20000, 4, 3);
    EXPECT_EQ(8192u + 20000u, buffer.GetBufferSize());
    EXPECT_EQ(8192u + 20000u, buffer.GetCurrentSize());
}

static void WriteFiveGigabytes()
{
    TSB buffer(TSB::kModeGrowable, 0);
    buffer.WriteValueType<int>(1);
    // 5 << 30 is 5 GiB, more than a 32-bit position can express. The refusal must return null and
    // leave the buffer usable: the next int still fits, giving 8 bytes written in an unchanged
    // 8192.
    const bool refused = buffer.GetWriteDataPointer(size_t(5) << 30, 4) == nullptr;
    buffer.WriteValueType<int>(2);
    std::printf("refused %d, size %zu, written %zu\n", int(refused), size_t(buffer.GetBufferSize()),
                size_t(buffer.GetCurrentSize()));
}

TEST(ThreadedStreamBuffer, GrowableRefusesWritesPastWhatItsPositionsAddress)
{
    EXPECT_LOGS(WriteFiveGigabytes(), "cannot grow past 4 GB(.|\n)*refused 1, size 8192, written 8");
}

TEST(ThreadedStreamBuffer, GrowableCoversAnAlignedStartPastItsSize)
{
    TSB buffer(TSB::kModeGrowable, 0);
    buffer.GetWriteDataPointer(10000, 1); // grows to exactly 10000
    EXPECT_EQ(10000u, buffer.GetBufferSize());
    // Aligned to 64 the next start is 10048: the old size + the request
    // would end 48 bytes short of the reservation.
    const size_t kSize = 20000;
    size_t offset = WriteBytes(buffer, kSize, 64, 9);
    EXPECT_EQ(10048u, offset);
    EXPECT_EQ(10048u + kSize, buffer.GetCurrentSize());
    EXPECT_GE(buffer.GetBufferSize(), 10048u + kSize);

    buffer.WriteSubmitData();
    TSB view;
    view.CreateReadOnly(buffer.GetBuffer(), buffer.GetCurrentSize());
    // Repeats the first reservation to move the view to 10000, so the aligned read that follows
    // starts at 10048 like the write did.
    view.GetReadDataPointer(10000, 1);
    const uint8_t* data = static_cast<const uint8_t*>(view.GetReadDataPointer(kSize, 64));
    ASSERT_NE(nullptr, data);
    // The last byte is 9 + 19999 = 20008, which is 40 once cut to eight bits.
    EXPECT_EQ((uint8_t)(9 + kSize - 1), data[kSize - 1]);
}

TEST(ThreadedStreamBuffer, GrowableReplaysThroughAReadOnlyView)
{
    TSB list(TSB::kModeGrowable, 0);
    // The second round writes doubled values into the reused list, so anything left over from the
    // first would show up as a mismatch.
    for (int round = 0; round < 2; ++round)
    {
        list.ResetGrowable();
        for (int i = 0; i < 3000; ++i)
            list.WriteValueType<int>(i * (round + 1));
        list.WriteSubmitData();
        // 3000 ints of 4 bytes each. A reset that kept the old position would give 24000 in the
        // second round.
        EXPECT_EQ(12000u, list.GetCurrentSize());

        TSB view;
        view.CreateReadOnly(list.GetBuffer(), list.GetCurrentSize());
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(i * (round + 1), view.ReadValueType<int>());
    }
}

TEST(ThreadedStreamBuffer, ReadPastAReadOnlyBlockFails)
{
    // The view covers 8 bytes, so two ints use it up and the third read must return null.
    int values[2] = {1, 2};
    EXPECT_LOGS(
        {
            TSB view;
            view.CreateReadOnly(values, sizeof(values));
            view.ReadValueType<int>();
            view.ReadValueType<int>();
            if (view.GetReadDataPointer(4, 4) != nullptr)
                std::_Exit(1);
        },
        "read past the end of a read-only buffer");
}

// One byte more than the ring holds can never fit, however much the reader releases, so the call
// has to return null instead of waiting.
TEST(ThreadedStreamBuffer, ReservationLargerThanTheRingFails)
{
    EXPECT_LOGS(
        {
            TSB buffer(TSB::kModeThreaded, 256);
            if (buffer.GetWriteDataPointer(257, 4) != nullptr)
                std::_Exit(1);
        },
        "a reservation of 257 bytes does not fit a ring of 256 bytes");
}

TEST(ThreadedStreamBuffer, ExternalMemoryHoldsTheStatesAndStaysTheCallers)
{
    // The first 40 bytes hold the reader and writer states and the remaining 256 are the ring,
    // which is why the buffer starts at memory + 40 and reports 256.
    alignas(16) static char memory[40 + 256];
    // Both ring modes have to lay out the caller's memory in the same way.
    for (TSB::Mode mode : {TSB::kModeExternalRing, TSB::kModeThreaded})
    {
        {
            TSB buffer;
            buffer.CreateFromMemory(mode, sizeof(memory), memory);
            EXPECT_EQ(memory + 40, buffer.GetBuffer());
            EXPECT_EQ(256u, buffer.GetCurrentSize());
            buffer.WriteValueType<uint32_t>(0xabcd);
            buffer.WriteSubmitData();
            // The writer's committed position, at the head of the memory.
            uint32_t writerCommitted;
            // The position lies at byte 32 of the memory. One submitted 4-byte value moves it from
            // 0 to 4.
            std::memcpy(&writerCommitted, memory + 20 + 12, 4);
            EXPECT_EQ(4u, writerCommitted);
            EXPECT_EQ(0xabcdu, buffer.ReadValueType<uint32_t>());
            buffer.ReadReleaseData();
        } // destroying must not free the caller's memory
        memory[40] = 1;
    }
}

TEST(ThreadedStreamBuffer, ChunkedCopyWithOrWithoutDestination)
{
    std::vector<uint8_t> source(5000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (uint8_t)(i * 7);

    TSB buffer(TSB::kModeGrowable, 0);
    // 5000 is not a multiple of 1024: after four times 1024 there are 904 bytes left, so the
    // shorter tail is covered too.
    buffer.WriteStreamingData(source.data(), source.size(), 16, 1024);
    // The plain ints after each stream act as markers: they read back correctly only if the stream
    // moved the reader exactly as far as the writer.
    buffer.WriteValueType<int>(42);
    buffer.WriteStreamingData(source.data(), source.size(), 16, 1024);
    buffer.WriteValueType<int>(43);
    buffer.WriteSubmitData();

    TSB view;
    view.CreateReadOnly(buffer.GetBuffer(), buffer.GetCurrentSize());
    std::vector<uint8_t> copy(source.size());
    view.ReadStreamingData(copy.data(), copy.size(), 16, 1024);
    EXPECT_EQ(source, copy);
    EXPECT_EQ(42, view.ReadValueType<int>());
    view.ReadStreamingData(nullptr, source.size(), 16, 1024); // skips the same bytes
    EXPECT_EQ(43, view.ReadValueType<int>());
}

namespace
{
struct Producer
{
    std::vector<unsigned int> blockSizes;
    size_t next = 0;
};

// Fills one block per call with its number, counted from 1, and reports its size. blockSizes must
// not be empty, and no entry may exceed the size offered, since the fill does not check it.
bool Produce(void* data, unsigned int size, unsigned int& written, void* userData)
{
    Producer* producer = static_cast<Producer*>(userData);
    written = producer->blockSizes[producer->next];
    std::memset(data, (int)(producer->next + 1), written);
    // Counts the block just written before comparing: with a single block, next becomes 1, 1 < 1
    // is false, and the stream ends after that block.
    return ++producer->next < producer->blockSizes.size();
}

struct Consumer
{
    std::vector<std::pair<unsigned int, int>> blocks; // size, first byte
};

void Consume(const void* data, unsigned int size, void* userData)
{
    // An empty block is recorded with -1, so data is not read when there are no bytes behind it.
    static_cast<Consumer*>(userData)->blocks.push_back({size, size ? *static_cast<const uint8_t*>(data) : -1});
}
} // namespace

TEST(ThreadedStreamBuffer, CallbackStreamingDeliversEveryBlock)
{
    struct Case
    {
        std::vector<unsigned int> sizes;
    };
    // The first case is a lone empty block, which must still reach the consumer. The second mixes
    // partial blocks with one that fills the whole 256 bytes.
    const Case cases[] = {{{0}}, {{100, 256, 3}}};
    for (const Case& c : cases)
    {
        Producer producer;
        producer.blockSizes = c.sizes;
        TSB buffer(TSB::kModeGrowable, 0);
        buffer.WriteStreamingData(&Produce, &producer, 16, 256);
        buffer.WriteValueType<int>(99);
        buffer.WriteSubmitData();

        TSB view;
        view.CreateReadOnly(buffer.GetBuffer(), buffer.GetCurrentSize());
        Consumer consumer;
        size_t total = view.ReadStreamingData(&Consume, &consumer, 16, 256);
        ASSERT_EQ(c.sizes.size(), consumer.blocks.size());
        size_t expectedTotal = 0;
        for (size_t i = 0; i < c.sizes.size(); ++i)
        {
            EXPECT_EQ(c.sizes[i], consumer.blocks[i].first);
            expectedTotal += c.sizes[i];
        }
        EXPECT_EQ(expectedTotal, total);
        EXPECT_EQ(99, view.ReadValueType<int>());
    }
}

namespace
{
// Random sizes and alignments from a seed both sides share; every byte is a
// function of the running offset, and both sides sum what they saw.
struct RingRun
{
    // Points to the ring that the test reads at the same time. checksum is a plain field, so the
    // test reads it after the join.
    TSB* buffer;
    uint64_t totalBytes;
    uint64_t checksum = 0;
};

size_t NextSize(std::mt19937& random)
{
    return 1 + random() % 200;
}

size_t NextAlignment(std::mt19937& random)
{
    return (size_t)1 << (random() % 7); // 1 to 64
}

void* WriteRandomRecords(void* data)
{
    RingRun* run = static_cast<RingRun*>(data);
    std::mt19937 random(1234);
    uint64_t counter = 0;
    // done counts payload without alignment gaps, so the last record may pass totalBytes by up to
    // 199 bytes. The reader counts the same way and stops after the same record.
    for (uint64_t done = 0; done < run->totalBytes;)
    {
        size_t size = NextSize(random);
        // Size first, then alignment: the reader must draw in this order too, or the two
        // generators give different records.
        size_t alignment = NextAlignment(random);
        uint8_t* bytes = static_cast<uint8_t*>(run->buffer->GetWriteDataPointer(size, alignment));
        // The alignment is a power of two, so alignment - 1 masks the low bits: for 64 the mask is
        // 63, and offset 128 passes while 100 fails. Offsets are tested, not addresses.
        if (bytes == nullptr || (Offset(*run->buffer, bytes) & (alignment - 1)) != 0)
            return reinterpret_cast<void*>(1);
        for (size_t i = 0; i < size; ++i)
        {
            bytes[i] = (uint8_t)(counter * 131 + (counter >> 8));
            // Each byte is weighted by its position, counted from 1, so swapped bytes change the
            // sum even though the values are the same. Overflow wraps equally on both sides.
            run->checksum += bytes[i] * (counter + 1);
            ++counter;
        }
        run->buffer->WriteSubmitData();
        done += size;
    }
    return nullptr;
}

uint64_t ReadRandomRecords(TSB& buffer, uint64_t totalBytes)
{
    std::mt19937 random(1234);
    uint64_t checksum = 0;
    uint64_t counter = 0;
    for (uint64_t done = 0; done < totalBytes;)
    {
        size_t size = NextSize(random);
        size_t alignment = NextAlignment(random);
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer.GetReadDataPointer(size, alignment));
        if (bytes == nullptr)
            return 0;
        for (size_t i = 0; i < size; ++i)
            checksum += bytes[i] * (++counter);
        buffer.ReadReleaseData();
        done += size;
    }
    return checksum;
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// 4 MiB under a sanitizer, where each access costs far more; 100 MiB otherwise.
const uint64_t kRingStressBytes = 4ull << 20;
#else
const uint64_t kRingStressBytes = 100ull << 20;
#endif
} // namespace

TEST(ThreadedStreamBuffer, SmallRingCarriesManyMegabytesIntact)
{
    TSB buffer(TSB::kModeThreaded, 1024);
    RingRun run;
    run.buffer = &buffer;
    run.totalBytes = kRingStressBytes;
    Thread writer;
    writer.Run(&WriteRandomRecords, &run);
    // Has to read while the writer runs: the ring holds 1024 bytes, so a writer joined first would
    // wait for space forever.
    uint64_t readChecksum = ReadRandomRecords(buffer, kRingStressBytes);
    writer.WaitForExit(false);
    EXPECT_NE(0u, readChecksum);
    EXPECT_EQ(run.checksum, readChecksum);
}

namespace
{
// Requests one way, replies the other: the graphics thread's pattern.
struct ReplyServer
{
    // Each ring has one writing and one reading thread; the two threads swap these roles between
    // the rings.
    TSB requests{TSB::kModeThreaded, 512};
    TSB replies{TSB::kModeThreaded, 512};
};

void* ServeSquares(void* data)
{
    ReplyServer* server = static_cast<ReplyServer*>(data);
    for (;;)
    {
        // Copied into a local before the release, since the writer may reuse the space after it.
        int value = server->requests.ReadValueType<int>();
        server->requests.ReadReleaseData();
        // A negative request ends the loop and gets no reply.
        if (value < 0)
            return nullptr;
        server->replies.WriteValueType<int>(value * value);
        server->replies.WriteSubmitData();
    }
}
} // namespace

TEST(ThreadedStreamBuffer, RepliesFlowInTheOtherDirection)
{
    ReplyServer server;
    Thread thread;
    thread.Run(&ServeSquares, &server);
    // One request is in flight at a time. The largest reply, 1999 * 1999 = 3996001, fits an int.
    for (int i = 0; i < 2000; ++i)
    {
        server.requests.WriteValueType<int>(i);
        server.requests.WriteSubmitData();
        ASSERT_EQ(i * i, server.replies.ReadValueType<int>());
        server.replies.ReadReleaseData();
    }
    // Without this the server would wait for another request and the join below would never
    // return.
    server.requests.WriteValueType<int>(-1);
    server.requests.WriteSubmitData();
    thread.WaitForExit(false);
}
