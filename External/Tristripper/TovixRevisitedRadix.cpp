/*
 * Counts the bytes for all four passes in one read of the input, which also tests whether the kept
 * ranks already order it; if not, the ranks are scattered byte by byte, lowest first.
 */
#include "External/Tristripper/TovixRevisitedRadix.h"

#include <utility>

void RadixSorter::ResetIndices()
{
    for (uint32_t i = 0; i < m_Ranks.size(); ++i)
        m_Ranks[i] = i;
}

RadixSorter& RadixSorter::Sort(const uint32_t* values, uint32_t count, bool signedValues)
{
    // Ranks of another count would index outside this input.
    if (count != m_Ranks.size())
    {
        m_Ranks.resize(count);
        m_Scratch.resize(count);
        ResetIndices();
    }
    uint32_t histogram[4][256] = {};
    bool sorted = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t v = values[i];
        for (int b = 0; b < 4; ++b)
            ++histogram[b][(v >> (8 * b)) & 0xFF];
        if (i > 0)
        {
            const uint32_t prev = values[m_Ranks[i - 1]], cur = values[m_Ranks[i]];
            if (signedValues ? int32_t(cur) < int32_t(prev) : cur < prev)
                sorted = false;
        }
    }
    // Equal neighbours count as sorted. An empty input also leaves here, so values[0] below
    // exists.
    if (sorted)
        return *this;
    for (int b = 0; b < 4; ++b)
    {
        const uint32_t* counts = histogram[b];
        if (counts[(values[0] >> (8 * b)) & 0xFF] == count)
            continue; // one byte value holds everything
        uint32_t offsets[256];
        if (signedValues && b == 3)
        {
            // Top bytes 128 to 255 carry the sign bit and get the first slots: -1 (0xFF) lands
            // before 0 (0x00).
            uint32_t at = 0;
            for (int v = 128; v < 256; ++v)
                offsets[v] = at, at += counts[v];
            for (int v = 0; v < 128; ++v)
                offsets[v] = at, at += counts[v];
        }
        else
        {
            uint32_t at = 0;
            for (int v = 0; v < 256; ++v)
                offsets[v] = at, at += counts[v];
        }
        // Walking the current ranks in order keeps ties as earlier passes and calls left them.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t r = m_Ranks[i];
            m_Scratch[offsets[(values[r] >> (8 * b)) & 0xFF]++] = r;
        }
        // After an odd number of swaps, a pointer taken earlier from GetRanks points into the
        // scratch buffer.
        std::swap(m_Ranks, m_Scratch);
    }
    return *this;
}
