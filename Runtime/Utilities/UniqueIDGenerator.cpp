#include "Runtime/Utilities/UniqueIDGenerator.h"

UniqueIDGenerator::UniqueIDGenerator() : m_Free{2}, m_NextFree(1)
{
}

uint32_t UniqueIDGenerator::AllocateID()
{
    const uint32_t id = m_NextFree;
    if (id == m_Free.size())
        m_Free.push_back(id + 1);
    m_NextFree = m_Free[id];
    return id;
}

void UniqueIDGenerator::RemoveID(uint32_t id)
{
    // An ID that was never handed out would write outside the free list.
    if (id == 0 || id >= m_Free.size())
        return;
    m_Free[id] = m_NextFree;
    m_NextFree = id;
}
