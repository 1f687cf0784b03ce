/*
 * Grows, fills and empties a hash table that resolves collisions by stepping to the next slot.
 * Insert, Remove and Grow keep one rule that lookups rely on: no empty slot lies between an
 * entry's home slot and the entry. Key 0 marks an empty slot.
 */
#include "Runtime/Allocator/AddressMap.h"

#include "Runtime/Allocator/MemoryManager.h"

AddressMap::~AddressMap()
{
    MemoryManager::LowLevelFree(m_Entries);
}

bool AddressMap::Grow()
{
    size_t oldCapacity = m_Entries ? m_Mask + 1 : 0;
    size_t newCapacity = oldCapacity ? oldCapacity * 2 : 64;
    // Zeroed memory makes every new slot empty. On failure the old table is still in place and
    // usable.
    Entry* entries = static_cast<Entry*>(MemoryManager::LowLevelCAllocate(newCapacity, sizeof(Entry)));
    if (entries == nullptr)
        return false;
    Entry* old = m_Entries;
    m_Entries = entries;
    m_Mask = newCapacity - 1;
    for (size_t i = 0; i < oldCapacity; i++)
    {
        if (old[i].key == 0)
            continue;
        size_t j = Home(old[i].key);
        while (m_Entries[j].key != 0)
            j = (j + 1) & m_Mask;
        m_Entries[j] = old[i];
    }
    MemoryManager::LowLevelFree(old);
    return true;
}

bool AddressMap::Insert(uintptr_t key, void* value)
{
    // At most half full, so probe sequences stay short.
    if (m_Entries == nullptr || (m_Count + 1) * 2 > m_Mask + 1)
    {
        // With 64 slots the 33rd entry triggers growth, as 33 * 2 > 64. The free half also ends
        // every probe loop.
        if (!Grow())
            return false;
    }
    // Existing pairs are not looked for, so a pair inserted twice needs two removals.
    size_t i = Home(key);
    while (m_Entries[i].key != 0)
        i = (i + 1) & m_Mask;
    m_Entries[i].key = key;
    m_Entries[i].value = value;
    m_Count++;
    return true;
}

bool AddressMap::Remove(uintptr_t key, void* value)
{
    if (m_Count == 0)
        return false;
    size_t i = Home(key);
    for (;; i = (i + 1) & m_Mask)
    {
        if (m_Entries[i].key == 0)
            return false;
        if (m_Entries[i].key == key && m_Entries[i].value == value)
            break;
    }
    // Backward-shift deletion: move later entries of the cluster into the
    // hole when their home position allows it, so no tombstones are needed.
    size_t hole = i;
    for (size_t j = (hole + 1) & m_Mask; m_Entries[j].key != 0; j = (j + 1) & m_Mask)
    {
        size_t home = Home(m_Entries[j].key);
        // An entry may move only if the hole is not before its home. With the hole at 62 and j
        // wrapped to 1, home 60 moves but home 63 stays.
        bool movable = (hole <= j) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable)
        {
            m_Entries[hole] = m_Entries[j];
            hole = j;
        }
    }
    m_Entries[hole].key = 0;
    m_Entries[hole].value = nullptr;
    m_Count--;
    return true;
}
