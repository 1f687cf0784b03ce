#pragma once
// A fixed set of N bits in 32-bit words, bit k in word k / 32 at position
// k mod 32 (the human mask is a bitset<59>).
#include <cstdint>

namespace kinemar
{
template<unsigned N>
struct bitset
{
    enum { kWords = (N + 31) / 32 };
    std::uint32_t word[kWords] = {};

    bool test(unsigned bit) const { return bit < N && (word[bit / 32] >> (bit % 32) & 1u) != 0; }
    void set(unsigned bit, bool value = true)
    {
        if (bit >= N)
            return;
        if (value)
            word[bit / 32] |= 1u << (bit % 32);
        else
            word[bit / 32] &= ~(1u << (bit % 32));
    }
    void set_all()
    {
        for (unsigned bit = 0; bit < N; ++bit)
            set(bit);
    }
};
} // namespace kinemar
