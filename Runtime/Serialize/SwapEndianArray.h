#pragma once
// Byte reversal of every value of a block of 2-, 4- or 8-byte values, many
// bytes at a time: arrays of the other byte order are swapped in place after
// one block read, and a value at a time costs more than the read itself.

#include <cstddef>

void SwapEndianBlock(void* values, std::size_t count, std::size_t valueSize);

template<class T>
inline void SwapEndianBytesArray(T* values, std::size_t count)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "only 1, 2, 4 and 8 byte values swap");
    if constexpr (sizeof(T) != 1)
        SwapEndianBlock(values, count, sizeof(T));
}
