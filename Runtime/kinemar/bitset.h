#pragma once
// A fixed set of N bits in 32-bit words, bit k in word k / 32 at position
// k mod 32 (the human mask is a bitset<59>). Usable in constant expressions,
// so fixed masks are data.
#include <cstdint>

namespace kinemar
{
template<unsigned N>
struct bitset
{
    enum { kWords = (N + 31) / 32 };
    std::uint32_t word[kWords] = {};

    constexpr bool test(unsigned bit) const { return bit < N && (word[bit / 32] >> (bit % 32) & 1u) != 0; }
    constexpr void set(unsigned bit, bool value = true)
    {
        if (bit >= N)
            return;
        if (value)
            word[bit / 32] |= 1u << (bit % 32);
        else
            word[bit / 32] &= ~(1u << (bit % 32));
    }
    constexpr void set_all()
    {
        for (unsigned bit = 0; bit < N; ++bit)
            set(bit);
    }
    constexpr bool operator==(const bitset& other) const
    {
        for (int i = 0; i < kWords; ++i)
            if (word[i] != other.word[i])
                return false;
        return true;
    }
};
} // namespace kinemar
