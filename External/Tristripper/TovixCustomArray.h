#pragma once
// An append-only byte store of 32-bit values: grows by doubling, hands out one
// contiguous block at the end.
#include <cstddef>
#include <cstdint>
#include <vector>

class CustomArray
{
public:
    explicit CustomArray(uint32_t startBytes = 4096) { m_Bytes.reserve(startBytes / 4); }
    void StoreU32(uint32_t value) { m_Bytes.push_back(value); }
    void Store(const uint32_t* values, size_t count) { m_Bytes.insert(m_Bytes.end(), values, values + count); }
    void Reserve(size_t values) { m_Bytes.reserve(values); }
    // The stored values, contiguous; null when empty.
    const uint32_t* Collapse() const { return m_Bytes.empty() ? nullptr : m_Bytes.data(); }
    uint32_t GetOffset() const { return uint32_t(m_Bytes.size() * 4); } // bytes stored

private:
    std::vector<uint32_t> m_Bytes;
};
