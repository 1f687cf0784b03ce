// The receive memory of downloads: what was received survives every move
// (heap growth, the move to a mapping, the mapping's growth).
#include "Runtime/Export/WWW/WWWReceiveBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void Fill(WWWReceiveBuffer& buffer, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        buffer.GetData()[i] = std::uint8_t(i * 7 + 3);
}

// The first mismatching offset, or `to` when all match.
size_t FirstWrong(const WWWReceiveBuffer& buffer, size_t to)
{
    for (size_t i = 0; i < to; ++i)
        if (buffer.GetData()[i] != std::uint8_t(i * 7 + 3))
            return i;
    return to;
}

TEST(WWWReceiveBuffer, ReceivedBytesSurviveEveryMove)
{
    const size_t kMapped = WWWReceiveBuffer::kMappedFrom;
    struct Step
    {
        size_t capacity;
        bool mapped;
    };
    // Heap, heap grown, into a mapping, the mapping grown twice.
    const Step steps[] = {{1000, false}, {300000, false}, {kMapped + 1, true}, {3 * kMapped, true}, {9 * kMapped + 5, true}};
    WWWReceiveBuffer buffer;
    size_t used = 0;
    for (const Step& step : steps)
    {
        ASSERT_TRUE(buffer.Reserve(step.capacity, used));
        EXPECT_GE(buffer.GetCapacity(), step.capacity);
        EXPECT_EQ(step.mapped, buffer.IsMapped()) << "at " << step.capacity;
        EXPECT_EQ(used, FirstWrong(buffer, used)) << "after the move to " << step.capacity;
        Fill(buffer, used, step.capacity);
        used = step.capacity;
    }
    // Asking for less never shrinks.
    const size_t capacity = buffer.GetCapacity();
    ASSERT_TRUE(buffer.Reserve(10, used));
    EXPECT_EQ(capacity, buffer.GetCapacity());
}

// Chunks of every size class at odd offsets (the large ones bypass the
// caches, with unaligned heads and tails) land byte for byte.
TEST(WWWReceiveBuffer, WrittenChunksLandWhereTheyAreWritten)
{
    const size_t lengths[] = {1, 63, 4096, (64u << 10) - 1, 64u << 10, (64u << 10) + 17, (1u << 20) + 3};
    size_t total = 0;
    for (size_t length : lengths)
        total += length;
    std::vector<std::uint8_t> source(total + 64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = std::uint8_t(i * 7 + 3);
    WWWReceiveBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(total + 1, 0));
    size_t at = 1;
    buffer.GetData()[0] = std::uint8_t(3);
    for (size_t length : lengths)
    {
        buffer.Write(at, source.data() + at, length);
        at += length;
    }
    EXPECT_EQ(at, FirstWrong(buffer, at));
}
} // namespace
