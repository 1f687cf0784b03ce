#pragma once
// Unaligned little-endian word reads shared by the hash functions (x86-64 is
// little-endian, so a memcpy is the whole read).
#include <cstdint>
#include <cstring>

inline uint32_t MurmurRead32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint64_t MurmurRead64(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
