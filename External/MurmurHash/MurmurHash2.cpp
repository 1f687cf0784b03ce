/*
 * A family of hashes that take whole words first, then the left-over bytes, then a finishing
 * scramble. The 32-bit functions and the two-lane 64-bit one share a mixing step, while the other
 * 64-bit one does the same work inline on 64-bit words. They differ in how length, seed and tail
 * enter the state, so values from different functions must not be mixed in one table unless one
 * merely forwards to the other.
 */
#include "External/MurmurHash/MurmurHash2.h"

#include "External/MurmurHash/MurmurHashRead.h"

static const uint32_t kM = 0x5bd1e995;
static const int kR = 24;

// Scrambles the word by itself before folding it into the state; multiplying the state first makes
// the order of words matter.
static inline void Mix(uint32_t& h, uint32_t k)
{
    k *= kM;
    k ^= k >> kR;
    k *= kM;
    h *= kM;
    h ^= k;
}

uint32_t MurmurHash2(const void* key, int length, uint32_t seed)
{
    uint32_t h = seed ^ (uint32_t)length;
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (length >= 4)
    {
        Mix(h, MurmurRead32(data));
        data += 4;
        length -= 4;
    }
    switch (length)
    {
        case 3: h ^= (uint32_t)data[2] << 16; [[fallthrough]];
        case 2: h ^= (uint32_t)data[1] << 8; [[fallthrough]];
        case 1:
            h ^= data[0];
            h *= kM;
    }
    // The last bytes have had little mixing so far; these shifts and the multiply spread them over
    // the whole result.
    h ^= h >> 13;
    h *= kM;
    h ^= h >> 15;
    return h;
}

// Starts from the seed alone and mixes the length in last, unlike MurmurHash2, which puts it into
// the initial state.
uint32_t MurmurHash2A(const void* key, int length, uint32_t seed)
{
    const uint32_t l = (uint32_t)length;
    uint32_t h = seed;
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (length >= 4)
    {
        Mix(h, MurmurRead32(data));
        data += 4;
        length -= 4;
    }
    uint32_t t = 0;
    switch (length)
    {
        case 3: t ^= (uint32_t)data[2] << 16; [[fallthrough]];
        case 2: t ^= (uint32_t)data[1] << 8; [[fallthrough]];
        case 1: t ^= data[0];
    }
    // Runs even without left-over bytes. A missing tail and a tail of zero bytes both give t = 0,
    // and only the length mixed in next tells them apart.
    Mix(h, t);
    Mix(h, l);
    h ^= h >> 13;
    h *= kM;
    h ^= h >> 15;
    return h;
}

uint32_t MurmurHashNeutral2(const void* key, int length, uint32_t seed)
{
    uint32_t h = seed ^ (uint32_t)length;
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (length >= 4)
    {
        // Built from single bytes, so the word is the same on any byte order: 01 02 03 04 gives
        // 0x04030201.
        const uint32_t k = (uint32_t)data[0] | ((uint32_t)data[1] << 8) | ((uint32_t)data[2] << 16) |
                           ((uint32_t)data[3] << 24);
        Mix(h, k);
        data += 4;
        length -= 4;
    }
    switch (length)
    {
        case 3: h ^= (uint32_t)data[2] << 16; [[fallthrough]];
        case 2: h ^= (uint32_t)data[1] << 8; [[fallthrough]];
        case 1:
            h ^= data[0];
            h *= kM;
    }
    h ^= h >> 13;
    h *= kM;
    h ^= h >> 15;
    return h;
}

// Same results as MurmurHash2; unaligned reads are cheap on this platform.
uint32_t MurmurHashAligned2(const void* key, int length, uint32_t seed)
{
    return MurmurHash2(key, length, seed);
}

uint64_t MurmurHash64A(const void* key, int length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ULL;
    const int r = 47;
    uint64_t h = seed ^ ((uint64_t)(uint32_t)length * m);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    // For 20 bytes the end lies at 16, and length & 7 leaves 4 bytes for the switch.
    const unsigned char* end = data + (length / 8) * 8;
    for (; data != end; data += 8)
    {
        uint64_t k = MurmurRead64(data);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    switch (length & 7)
    {
        case 7: h ^= (uint64_t)data[6] << 48; [[fallthrough]];
        case 6: h ^= (uint64_t)data[5] << 40; [[fallthrough]];
        case 5: h ^= (uint64_t)data[4] << 32; [[fallthrough]];
        case 4: h ^= (uint64_t)data[3] << 24; [[fallthrough]];
        case 3: h ^= (uint64_t)data[2] << 16; [[fallthrough]];
        case 2: h ^= (uint64_t)data[1] << 8; [[fallthrough]];
        case 1:
            h ^= (uint64_t)data[0];
            h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

// Gets 64 bits from two 32-bit lanes, each seeded with one half of the seed; the length enters the
// first lane only.
uint64_t MurmurHash64B(const void* key, int length, uint64_t seed)
{
    uint32_t h1 = (uint32_t)seed ^ (uint32_t)length;
    uint32_t h2 = (uint32_t)(seed >> 32);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (length >= 8)
    {
        Mix(h1, MurmurRead32(data));
        Mix(h2, MurmurRead32(data + 4));
        data += 8;
        length -= 8;
    }
    // A 15-byte key gives 8 bytes to the pair of lanes, 4 to h1 here and the last 3 to h2.
    if (length >= 4)
    {
        Mix(h1, MurmurRead32(data));
        data += 4;
        length -= 4;
    }
    switch (length)
    {
        case 3: h2 ^= (uint32_t)data[2] << 16; [[fallthrough]];
        case 2: h2 ^= (uint32_t)data[1] << 8; [[fallthrough]];
        case 1:
            h2 ^= data[0];
            h2 *= kM;
    }
    // Each lane is now stirred into the other. For keys under 4 bytes only h2 has seen data, so
    // without this the upper half of the result would not depend on the content.
    h1 ^= h2 >> 18;
    h1 *= kM;
    h2 ^= h1 >> 22;
    h2 *= kM;
    h1 ^= h2 >> 17;
    h1 *= kM;
    h2 ^= h1 >> 19;
    h2 *= kM;
    return ((uint64_t)h1 << 32) | h2;
}
