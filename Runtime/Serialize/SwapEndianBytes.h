/*
 * Copies a value into an unsigned integer of its size, reverses that with a compiler builtin and
 * copies it back.
 */
#pragma once
// Byte reversal of 2-, 4- and 8-byte values for the byte-swapping visitors;
// 1-byte values are left alone.

#include <cstdint>
#include <cstring>

template<class T>
inline void SwapEndianBytes(T& value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "only 1, 2, 4 and 8 byte values swap");
    if constexpr (sizeof(T) == 2)
    {
        // Going through memcpy lets T be a float or an enum: its bits are swapped as an integer
        // without breaking the aliasing rules.
        std::uint16_t bits;
        std::memcpy(&bits, &value, 2);
        bits = __builtin_bswap16(bits);
        std::memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        bits = __builtin_bswap32(bits);
        std::memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        bits = __builtin_bswap64(bits);
        std::memcpy(&value, &bits, 8);
    }
}
