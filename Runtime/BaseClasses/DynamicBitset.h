#pragma once
// A growable bit set over 32-bit words (the class registry's derivation matrix
// and registered set, the message support matrix).

#include <cstddef>
#include <cstdint>
#include <vector>

class dynamic_bitset
{
public:
    typedef uint32_t block_type;
    enum { bits_per_block = 32 };

    size_t size() const { return m_NumBits; }
    size_t num_blocks() const { return m_Words.size(); }
    const block_type* blocks() const { return m_Words.data(); }

    // Keeps the old bits, sets every new bit to value; bits past the count are clear.
    void resize(size_t numBits, bool value = false);

    bool test(size_t pos) const { return (m_Words[pos / bits_per_block] >> (pos % bits_per_block)) & 1u; }
    void set(size_t pos, bool value = true)
    {
        block_type mask = block_type(1) << (pos % bits_per_block);
        if (value)
            m_Words[pos / bits_per_block] |= mask;
        else
            m_Words[pos / bits_per_block] &= ~mask;
    }
    void reset(size_t pos) { set(pos, false); }

private:
    size_t m_NumBits = 0;
    std::vector<block_type> m_Words;
};
