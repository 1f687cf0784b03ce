#pragma once
// A 128-bit hash value: sixteen bytes; text form two lowercase hex digits per byte.

#include <cstdint>
#include <cstring>
#include <string>

struct Hash128
{
    unsigned char bytes[16] = {};

    bool operator==(const Hash128& o) const { return std::memcmp(bytes, o.bytes, 16) == 0; }
    bool operator!=(const Hash128& o) const { return !(*this == o); }
};

std::string Hash128ToString(const Hash128& hash);
// Fills min(length / 2, 16) bytes; characters other than hex digits count as 0.
Hash128 StringToHash128(const std::string& text);
