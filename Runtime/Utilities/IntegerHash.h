#pragma once
// Robert Jenkins' 32-bit integer mix, for hash tables keyed by small
// sequential integers (texture IDs), whose low bits alone would
// crowd a few buckets.

#include <cstdint>

inline uint32_t JenkinsIntegerHash(uint32_t a)
{
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    return a;
}
