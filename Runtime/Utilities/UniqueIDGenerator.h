#pragma once
// Hands out small reusable integer IDs, starting at 1; the most recently
// removed ID is handed out first. ID 0 is never handed out. Not thread-safe.

#include <cstdint>
#include <vector>

class UniqueIDGenerator
{
public:
    UniqueIDGenerator();
    uint32_t AllocateID();
    // The ID must be in use.
    void RemoveID(uint32_t id);

private:
    // Entry i holds the ID that becomes free next after i is handed out.
    std::vector<uint32_t> m_Free;
    uint32_t m_NextFree;
};
