/*
 * Hashes a byte range to 32 bits: whole four-byte words first, then the bytes left over, then two
 * closing rounds.
 */
#include "External/MurmurHash/MurmurHash1.h"

#include "External/MurmurHash/MurmurHashRead.h"

uint32_t MurmurHash1(const void* key, int length, uint32_t seed)
{
    const uint32_t m = 0xc6a4a793;
    const int r = 16;
    uint32_t h = seed ^ ((uint32_t)length * m);
    const unsigned char* data = static_cast<const unsigned char*>(key);
    while (length >= 4)
    {
        h += MurmurRead32(data);
        h *= m;
        h ^= h >> 16;
        data += 4;
        length -= 4;
    }
    // Between 0 and 3 bytes remain. A 7-byte key enters at case 3 and falls through to add all
    // three; with none left, the extra multiply is skipped too.
    switch (length)
    {
        case 3: h += (uint32_t)data[2] << 16; [[fallthrough]];
        case 2: h += (uint32_t)data[1] << 8; [[fallthrough]];
        case 1:
            h += data[0];
            h *= m;
            h ^= h >> r;
    }
    h *= m;
    h ^= h >> 10;
    h *= m;
    h ^= h >> 17;
    return h;
}

// The aligned-read form gives the same results; unaligned reads cost nothing
// extra on this platform.
uint32_t MurmurHash1Aligned(const void* key, int length, uint32_t seed)
{
    return MurmurHash1(key, length, seed);
}
