/*
 * Hashes a byte range into one 32-bit value or a 128-bit value, in three independent functions
 * that keep no state between calls. Each one mixes whole blocks into its running words, folds in
 * the leftover bytes through a fall-through switch, then stirs in the length and finishes with
 * Fmix32 or Fmix64. Input is read through the MurmurRead helpers and results leave through memcpy,
 * so neither key nor out needs any alignment.
 */
#include "External/MurmurHash/MurmurHash3.h"

#include "External/MurmurHash/MurmurHashRead.h"

// r must lie between 1 and 31 here, and between 1 and 63 in Rotl64: at 0 the right shift would
// equal the word width, which is undefined. The callers pass constants from 13 to 33.
static inline uint32_t Rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
static inline uint64_t Rotl64(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Both the xor-shifts and the multiplications by odd constants are reversible, so distinct inputs
// stay distinct. Zero maps to zero, so an empty key with seed 0 hashes to 0.
static inline uint32_t Fmix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

static inline uint64_t Fmix64(uint64_t k)
{
    // Multiplication carries influence only towards higher bits; the right shifts bring it back
    // down to the low ones.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

// Writes 4 bytes to out. With length 0 no key byte is read and the result is Fmix32(seed).
void MurmurHash3_x86_32(const void* key, int length, uint32_t seed, void* out)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    const int nblocks = length / 4;
    const uint32_t c1 = 0xcc9e2d51, c2 = 0x1b873593;
    uint32_t h1 = seed;
    for (int i = 0; i < nblocks; ++i)
    {
        uint32_t k1 = MurmurRead32(data + i * 4);
        k1 *= c1;
        k1 = Rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
        h1 = Rotl32(h1, 13);
        h1 = h1 * 5 + 0xe6546b64;
    }
    const unsigned char* tail = data + nblocks * 4;
    uint32_t k1 = 0;
    // The leftover bytes take the places they would have in a little-endian word. Length 7 gives
    // one block and enters at case 3 with tail at byte 4; a multiple of 4 matches no case and
    // leaves h1 alone.
    switch (length & 3)
    {
        case 3: k1 ^= (uint32_t)tail[2] << 16; [[fallthrough]];
        case 2: k1 ^= (uint32_t)tail[1] << 8; [[fallthrough]];
        case 1:
            k1 ^= tail[0];
            k1 *= c1;
            k1 = Rotl32(k1, 15);
            k1 *= c2;
            h1 ^= k1;
    }
    // The length separates keys that differ only in trailing zeros: {5} and {5, 0} both give k1 =
    // 5 and the same h1 up to this line.
    h1 ^= (uint32_t)length;
    h1 = Fmix32(h1);
    std::memcpy(out, &h1, sizeof(h1));
}

void MurmurHash3_x86_128(const void* key, int length, uint32_t seed, void* out)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    const int nblocks = length / 16;
    uint32_t h1 = seed, h2 = seed, h3 = seed, h4 = seed;
    const uint32_t c1 = 0x239b961b, c2 = 0xab0e9789, c3 = 0x38b34ae5, c4 = 0xa1e38b93;

    for (int i = 0; i < nblocks; ++i)
    {
        const unsigned char* block = data + i * 16;
        uint32_t k1 = MurmurRead32(block), k2 = MurmurRead32(block + 4);
        uint32_t k3 = MurmurRead32(block + 8), k4 = MurmurRead32(block + 12);

        // The order of the lanes is part of the result: h1 adds h2 as the previous block left it,
        // while h4 below adds the h1 already updated by this block.
        k1 *= c1; k1 = Rotl32(k1, 15); k1 *= c2; h1 ^= k1;
        h1 = Rotl32(h1, 19); h1 += h2; h1 = h1 * 5 + 0x561ccd1b;
        k2 *= c2; k2 = Rotl32(k2, 16); k2 *= c3; h2 ^= k2;
        h2 = Rotl32(h2, 17); h2 += h3; h2 = h2 * 5 + 0x0bcaa747;
        k3 *= c3; k3 = Rotl32(k3, 17); k3 *= c4; h3 ^= k3;
        h3 = Rotl32(h3, 15); h3 += h4; h3 = h3 * 5 + 0x96cd1c35;
        k4 *= c4; k4 = Rotl32(k4, 18); k4 *= c1; h4 ^= k4;
        h4 = Rotl32(h4, 13); h4 += h1; h4 = h4 * 5 + 0x32ac3b17;
    }

    const unsigned char* tail = data + nblocks * 16;
    uint32_t k1 = 0, k2 = 0, k3 = 0, k4 = 0;
    // A 6-byte tail enters at case 6, builds k2 from bytes 5 and 4 and mixes it into h2, then
    // falls on to build k1 from bytes 3 to 0. The mixing sits under the lowest byte of each word,
    // so it runs once the word is complete.
    switch (length & 15)
    {
        case 15: k4 ^= (uint32_t)tail[14] << 16; [[fallthrough]];
        case 14: k4 ^= (uint32_t)tail[13] << 8; [[fallthrough]];
        case 13: k4 ^= (uint32_t)tail[12];
            k4 *= c4; k4 = Rotl32(k4, 18); k4 *= c1; h4 ^= k4;
            [[fallthrough]];
        case 12: k3 ^= (uint32_t)tail[11] << 24; [[fallthrough]];
        case 11: k3 ^= (uint32_t)tail[10] << 16; [[fallthrough]];
        case 10: k3 ^= (uint32_t)tail[9] << 8; [[fallthrough]];
        case 9: k3 ^= (uint32_t)tail[8];
            k3 *= c3; k3 = Rotl32(k3, 17); k3 *= c4; h3 ^= k3;
            [[fallthrough]];
        case 8: k2 ^= (uint32_t)tail[7] << 24; [[fallthrough]];
        case 7: k2 ^= (uint32_t)tail[6] << 16; [[fallthrough]];
        case 6: k2 ^= (uint32_t)tail[5] << 8; [[fallthrough]];
        case 5: k2 ^= (uint32_t)tail[4];
            k2 *= c2; k2 = Rotl32(k2, 16); k2 *= c3; h2 ^= k2;
            [[fallthrough]];
        case 4: k1 ^= (uint32_t)tail[3] << 24; [[fallthrough]];
        case 3: k1 ^= (uint32_t)tail[2] << 16; [[fallthrough]];
        case 2: k1 ^= (uint32_t)tail[1] << 8; [[fallthrough]];
        case 1: k1 ^= (uint32_t)tail[0];
            k1 *= c1; k1 = Rotl32(k1, 15); k1 *= c2; h1 ^= k1;
    }

    const uint32_t len = (uint32_t)length;
    h1 ^= len; h2 ^= len; h3 ^= len; h4 ^= len;
    // Makes each word depend on all four: 1, 2, 3, 4 become 10, 12, 13, 14.
    h1 += h2; h1 += h3; h1 += h4;
    h2 += h1; h3 += h1; h4 += h1;
    h1 = Fmix32(h1); h2 = Fmix32(h2); h3 = Fmix32(h3); h4 = Fmix32(h4);
    // Fmix32 treated the words separately, so they are combined once more.
    h1 += h2; h1 += h3; h1 += h4;
    h2 += h1; h3 += h1; h4 += h1;
    const uint32_t result[4] = {h1, h2, h3, h4};
    std::memcpy(out, result, sizeof(result));
}

void MurmurHash3_x64_128(const void* key, int length, uint32_t seed, void* out)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    const int nblocks = length / 16;
    uint64_t h1 = seed, h2 = seed;
    const uint64_t c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;

    for (int i = 0; i < nblocks; ++i)
    {
        uint64_t k1 = MurmurRead64(data + i * 16), k2 = MurmurRead64(data + i * 16 + 8);
        k1 *= c1; k1 = Rotl64(k1, 31); k1 *= c2; h1 ^= k1;
        h1 = Rotl64(h1, 27); h1 += h2; h1 = h1 * 5 + 0x52dce729;
        k2 *= c2; k2 = Rotl64(k2, 33); k2 *= c1; h2 ^= k2;
        h2 = Rotl64(h2, 31); h2 += h1; h2 = h2 * 5 + 0x38495ab5;
    }

    const unsigned char* tail = data + nblocks * 16;
    uint64_t k1 = 0, k2 = 0;
    switch (length & 15)
    {
        // The cast must come before the shift: a byte promotes to int, which is too narrow for a
        // shift by 48.
        case 15: k2 ^= (uint64_t)tail[14] << 48; [[fallthrough]];
        case 14: k2 ^= (uint64_t)tail[13] << 40; [[fallthrough]];
        case 13: k2 ^= (uint64_t)tail[12] << 32; [[fallthrough]];
        case 12: k2 ^= (uint64_t)tail[11] << 24; [[fallthrough]];
        case 11: k2 ^= (uint64_t)tail[10] << 16; [[fallthrough]];
        case 10: k2 ^= (uint64_t)tail[9] << 8; [[fallthrough]];
        case 9: k2 ^= (uint64_t)tail[8];
            k2 *= c2; k2 = Rotl64(k2, 33); k2 *= c1; h2 ^= k2;
            [[fallthrough]];
        case 8: k1 ^= (uint64_t)tail[7] << 56; [[fallthrough]];
        case 7: k1 ^= (uint64_t)tail[6] << 48; [[fallthrough]];
        case 6: k1 ^= (uint64_t)tail[5] << 40; [[fallthrough]];
        case 5: k1 ^= (uint64_t)tail[4] << 32; [[fallthrough]];
        case 4: k1 ^= (uint64_t)tail[3] << 24; [[fallthrough]];
        case 3: k1 ^= (uint64_t)tail[2] << 16; [[fallthrough]];
        case 2: k1 ^= (uint64_t)tail[1] << 8; [[fallthrough]];
        case 1: k1 ^= (uint64_t)tail[0];
            k1 *= c1; k1 = Rotl64(k1, 31); k1 *= c2; h1 ^= k1;
    }

    h1 ^= (uint64_t)(uint32_t)length;
    h2 ^= (uint64_t)(uint32_t)length;
    h1 += h2;
    h2 += h1;
    h1 = Fmix64(h1);
    h2 = Fmix64(h2);
    // h2 adds the new h1, not the old one: 3 and 4 become 7 and 11.
    h1 += h2;
    h2 += h1;
    const uint64_t result[2] = {h1, h2};
    std::memcpy(out, result, sizeof(result));
}
