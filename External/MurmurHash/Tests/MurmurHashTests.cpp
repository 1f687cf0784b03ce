/*
 * Tests the hash functions against fixed verification values, on input at an odd address, and in
 * the inline 12-byte form against the general function. For the first test, Hash32 and Hash64 wrap
 * the functions that return their hash, so that they share the output-pointer signature of the
 * MurmurHash3 functions and fit in one table.
 */
#include "External/MurmurHash/MurmurHash1.h"
#include "External/MurmurHash/MurmurHash2.h"
#include "External/MurmurHash/MurmurHash3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The algorithm author's verification procedure: hash the keys {}, {0},
// {0,1}, ... {0..254} with seed 256 - length, hash the concatenated results
// with seed 0, and read the first four bytes little-endian.
template <typename HashFn>
uint32_t Verification(int hashBytes, HashFn hash)
{
    // Pass i stores key[i] but hashes only the i bytes before it, so the array needs no
    // initialising and key[255] is never hashed.
    unsigned char key[256];
    std::vector<unsigned char> hashes(hashBytes * 256);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = (unsigned char)i;
        hash(key, i, (uint32_t)(256 - i), &hashes[i * hashBytes]);
    }
    // hashBytes must be at least 4 for the read below. Wider hashes are compared by their first
    // four bytes only, though every byte of the 256 earlier results feeds this last hash.
    std::vector<unsigned char> final(hashBytes);
    hash(hashes.data(), hashBytes * 256, 0, final.data());
    return (uint32_t)final[0] | ((uint32_t)final[1] << 8) | ((uint32_t)final[2] << 16) | ((uint32_t)final[3] << 24);
}

template <uint32_t (*Fn)(const void*, int, uint32_t)>
void Hash32(const void* key, int len, uint32_t seed, void* out)
{
    const uint32_t h = Fn(key, len, seed);
    std::memcpy(out, &h, 4);
}

// The 32-bit seed is widened, so the upper half of the 64-bit seed is zero here.
template <uint64_t (*Fn)(const void*, int, uint64_t)>
void Hash64(const void* key, int len, uint32_t seed, void* out)
{
    const uint64_t h = Fn(key, len, seed);
    std::memcpy(out, &h, 8);
}
} // namespace

TEST(MurmurHash, PublishedVerificationValues)
{
    // bytes sizes the buffers in Verification and must equal what fn writes; a smaller value would
    // let fn write past the end.
    struct Case { const char* name; int bytes; void (*fn)(const void*, int, uint32_t, void*); uint32_t expected; };
    const Case cases[] = {
        {"MurmurHash1", 4, Hash32<MurmurHash1>, 0x9EA7D056},
        {"MurmurHash1Aligned", 4, Hash32<MurmurHash1Aligned>, 0x9EA7D056},
        {"MurmurHash2", 4, Hash32<MurmurHash2>, 0x27864C1E},
        {"MurmurHash2A", 4, Hash32<MurmurHash2A>, 0x7FBD4396},
        {"MurmurHashNeutral2", 4, Hash32<MurmurHashNeutral2>, 0x27864C1E},
        {"MurmurHashAligned2", 4, Hash32<MurmurHashAligned2>, 0x27864C1E},
        {"MurmurHash64A", 8, Hash64<MurmurHash64A>, 0x1F0D3804},
        {"MurmurHash64B", 8, Hash64<MurmurHash64B>, 0xDD537C05},
        {"MurmurHash3_x86_32", 4, MurmurHash3_x86_32, 0xB0F57EE3},
        {"MurmurHash3_x86_128", 16, MurmurHash3_x86_128, 0xB3ECE62A},
        {"MurmurHash3_x64_128", 16, MurmurHash3_x64_128, 0x6384BA69},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Verification(c.bytes, c.fn)) << c.name;
}

TEST(MurmurHash, UnalignedInputGivesSameResult)
{
    // The alignment makes buffer + 1 certain to be misaligned; the extra byte leaves room for 64
    // bytes from there.
    alignas(8) unsigned char buffer[64 + 1];
    for (int i = 0; i < 65; ++i)
        buffer[i] = (unsigned char)(i * 7 + 1);
    std::vector<unsigned char> copy(buffer + 1, buffer + 65);
    EXPECT_EQ(MurmurHash2A(copy.data(), 64, 9), MurmurHash2A(buffer + 1, 64, 9));
    // 61 bytes are seven 8-byte words and a tail of 5, so both paths are covered.
    EXPECT_EQ(MurmurHash64A(copy.data(), 61, 9), MurmurHash64A(buffer + 1, 61, 9));
}

TEST(MurmurHash, TheTwelveByteFormMatchesTheGeneralOne)
{
    // Bytes 7 and 11 are 128 or more and become the top bytes of the two words, so a sign
    // extension of last4 (0xFF0B0A09) would show up as a mismatch.
    const uint8_t bytes[12] = {1, 2, 3, 250, 5, 6, 7, 128, 9, 10, 11, 255};
    uint64_t first8 = 0;
    for (int i = 0; i < 8; ++i)
        first8 |= uint64_t(bytes[i]) << (8 * i);
    const uint32_t last4 = uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
    // The second seed has bits set in its upper half, so a seed cut to 32 bits would be noticed.
    for (uint64_t seed : {uint64_t(0), uint64_t(0xDEADBEEF186726FEull)})
        EXPECT_EQ(MurmurHash64A(bytes, 12, seed), MurmurHash64A_12Bytes(first8, last4, seed));
}
