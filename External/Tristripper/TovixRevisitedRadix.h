#pragma once
// Stable LSD radix sort that sorts ranks (indices into the input), not the
// values. Ranks survive between calls on inputs of the same count, so sorting
// by key C, then B, then A orders by (A, B, C).
#include <cstdint>
#include <vector>

class RadixSorter
{
public:
    // signedValues: negative numbers first.
    RadixSorter& Sort(const uint32_t* values, uint32_t count, bool signedValues);
    const uint32_t* GetRanks() const { return m_Ranks.data(); }
    void ResetIndices();

private:
    std::vector<uint32_t> m_Ranks;
    std::vector<uint32_t> m_Scratch;
};
