// SpookyHash V2 against the author's published results, and the incremental
// form against the one-shot one.
#include "Runtime/Shaders/GpuPrograms/SpookyV2.h"
#include "Runtime/Shaders/GpuPrograms/Tests/SpookyPublishedResults.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
uint32_t Hash32(const uint8_t* message, size_t length, uint32_t seed)
{
    // The seed goes into both halves, and the result is the low 32 bits of the first half.
    uint64_t h1 = seed, h2 = seed;
    SpookyHash::Hash128(message, length, &h1, &h2);
    return uint32_t(h1);
}
} // namespace

TEST(SpookyHashTest, MatchesThePublishedResults)
{
    // The table has one result for each message length, starting at 0, so its size also sets the
    // longest message.
    const size_t count = sizeof(kSpookyPublishedResults) / sizeof(kSpookyPublishedResults[0]);
    // The 8 spare bytes leave room for the message at each offset up to 7.
    std::vector<uint8_t> message(count + 8);
    // Also unaligned: the same bytes one to seven bytes on.
    for (size_t offset = 0; offset < 8; ++offset)
    {
        for (size_t i = 0; i < count; ++i)
            message[offset + i] = uint8_t(i + 128);
        // Each length hashes a prefix of the same bytes, whose values start at 128 and wrap to 0
        // after 255.
        for (size_t length = 0; length < count; ++length)
            ASSERT_EQ(kSpookyPublishedResults[length], Hash32(message.data() + offset, length, 0)) << length << " at " << offset;
    }
}

TEST(SpookyHashTest, ShortPathEndsAt192Bytes)
{
    std::vector<uint8_t> message(192);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = uint8_t(i * 7);
    uint64_t a1 = 1, a2 = 2, b1 = 1, b2 = 2;
    SpookyHash::Hash128(message.data(), 191, &a1, &a2);
    SpookyHash::Short(message.data(), 191, &b1, &b2);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    // The seeds must be set again, since the calls above replaced them with results.
    a1 = b1 = 1;
    a2 = b2 = 2;
    SpookyHash::Hash128(message.data(), 192, &a1, &a2);
    SpookyHash::Short(message.data(), 192, &b1, &b2);
    // At 192 bytes the two must differ, which shows that Hash128 has left the short path.
    EXPECT_NE(a1, b1);
}

TEST(SpookyHashTest, PiecesOfAnySizeGiveTheOneShotResult)
{
    std::mt19937 random(28);
    std::vector<uint8_t> message(1200);
    for (uint8_t& b : message)
        b = uint8_t(random());
    // The lengths sit at and around multiples of the 96-byte block and the 192-byte limit, where
    // buffering is most likely to go wrong.
    for (size_t length : {0u, 1u, 95u, 96u, 191u, 192u, 193u, 287u, 288u, 500u, 1200u})
    {
        uint64_t expected1 = 3, expected2 = 4;
        SpookyHash::Hash128(message.data(), length, &expected1, &expected2);
        for (int trial = 0; trial < 20; ++trial)
        {
            SpookyHash hash;
            // The same seeds as in the one-shot call, without which the results could not match.
            hash.Init(3, 4);
            size_t at = 0;
            while (at < length)
            {
                // Pieces of 0 to 250 bytes, some straddling the 192-byte buffer.
                const size_t piece = std::min<size_t>(length - at, random() % 251);
                hash.Update(message.data() + at, piece);
                at += piece;
            }
            // An empty update at the end must change nothing. For length 0 it is the only update,
            // as the loop does not run.
            hash.Update(message.data(), 0);
            uint64_t h1 = 0, h2 = 0;
            hash.Final(&h1, &h2);
            ASSERT_EQ(expected1, h1) << length << " trial " << trial;
            ASSERT_EQ(expected2, h2) << length << " trial " << trial;
        }
    }
}
