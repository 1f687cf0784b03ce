#pragma once
// Open-addressing hash multimap from address keys to pointers, on system
// memory (MemoryManager::LowLevelAllocate), for the heaps' constant-time
// owner lookups. A key may map to several values. Not thread-safe: the owner
// locks. Key 0 is reserved.
#include <cstddef>
#include <cstdint>

class AddressMap
{
public:
    AddressMap() = default;
    ~AddressMap();
    AddressMap(const AddressMap&) = delete;
    AddressMap& operator=(const AddressMap&) = delete;

    // False when the table could not grow (out of system memory).
    bool Insert(uintptr_t key, void* value);
    // Removes one entry with exactly this key and value; false when absent.
    bool Remove(uintptr_t key, void* value);

    // Calls match(value) for each value under key until it returns true;
    // returns that value, or null.
    template <class Match>
    void* Find(uintptr_t key, Match match) const
    {
        if (m_Count == 0)
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_Mask)
        {
            const Entry& e = m_Entries[i];
            if (e.key == 0)
                return nullptr;
            if (e.key == key && match(e.value))
                return e.value;
        }
    }
    void* Find(uintptr_t key) const { return Find(key, [](void*) { return true; }); }

    size_t GetCount() const { return m_Count; }
    // Bytes of system memory the table holds.
    size_t GetMemoryUsage() const { return m_Entries ? (m_Mask + 1) * sizeof(Entry) : 0; }

private:
    struct Entry
    {
        uintptr_t key;
        void* value;
    };

    size_t Home(uintptr_t key) const
    {
        uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & m_Mask;
    }
    bool Grow();

    Entry* m_Entries = nullptr;
    size_t m_Mask = 0;
    size_t m_Count = 0;
};
