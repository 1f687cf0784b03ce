#include "Runtime/BaseClasses/DynamicBitset.h"

void dynamic_bitset::resize(size_t numBits, bool value)
{
    if (numBits == 0)
    {
        m_NumBits = 0;
        std::vector<block_type>().swap(m_Words);
        return;
    }
    const size_t oldBits = m_NumBits;
    m_Words.resize((numBits + bits_per_block - 1) / bits_per_block, value ? ~block_type(0) : 0);
    // Bits between the old count and the end of the old last word were clear.
    if (value)
        for (size_t i = oldBits; i < numBits && i % bits_per_block != 0; ++i)
            set(i, true);
    m_NumBits = numBits;
    if (numBits % bits_per_block != 0)
        m_Words.back() &= (block_type(1) << (numBits % bits_per_block)) - 1;
}
