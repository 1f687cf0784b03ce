#pragma once
// The published MurmurHash2 family. Non-cryptographic: for hash-table keys and
// change detection only, never for anything stored in files. Words are read
// little-endian; the results are those of the published algorithms.
#include <cstdint>

uint32_t MurmurHash2(const void* key, int length, uint32_t seed);
uint32_t MurmurHash2A(const void* key, int length, uint32_t seed);
uint32_t MurmurHashNeutral2(const void* key, int length, uint32_t seed);
uint32_t MurmurHashAligned2(const void* key, int length, uint32_t seed);
uint64_t MurmurHash64A(const void* key, int length, uint64_t seed);
uint64_t MurmurHash64B(const void* key, int length, uint64_t seed);

// MurmurHash64A of 12 bytes given as an 8-byte word and a 4-byte word (both
// little-endian): the same result as MurmurHash64A over those bytes, inline
// and constexpr for look-ups whose whole cost is the key.
constexpr uint64_t MurmurHash64A_12Bytes(uint64_t first8, uint32_t last4, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ULL;
    const int r = 47;
    uint64_t h = seed ^ (12u * m);
    uint64_t k = first8;
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
    h ^= uint64_t(last4);
    h *= m;
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
