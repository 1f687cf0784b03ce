#pragma once
// The text mesh cache's look-up index: entries by the hash of their settings
// in one open-addressed table (linear probing, a power-of-two size), so that
// a hit reads one run of slots instead of following list nodes. Several
// entries may share a hash; callers compare the settings themselves.

#include <cstddef>
#include <cstdint>
#include <vector>

template<class Entry>
class TextMeshIndex
{
public:
    void Insert(size_t key, Entry* entry)
    {
        if ((m_Used + 1) * 2 > m_Slots.size())
            Rehash(m_Slots.empty() ? 64 : (m_Count + 1) * 4 > m_Slots.size() ? m_Slots.size() * 2 : m_Slots.size());
        Slot* slot = &m_Slots[key & Mask()];
        while (slot->entry != nullptr && slot->entry != Tombstone())
            slot = Next(slot);
        if (slot->entry == nullptr)
            ++m_Used;
        slot->key = key;
        slot->entry = entry;
        ++m_Count;
    }
    // Calls visit(entry) for every entry under the key.
    template<class Visit> void ForEach(size_t key, Visit&& visit) const
    {
        if (m_Slots.empty())
            return;
        for (const Slot* slot = &m_Slots[key & Mask()]; slot->entry != nullptr; slot = Next(slot))
            if (slot->key == key && slot->entry != Tombstone())
                visit(slot->entry);
    }
    void Remove(size_t key, Entry* entry)
    {
        if (m_Slots.empty())
            return;
        for (Slot* slot = &m_Slots[key & Mask()]; slot->entry != nullptr; slot = Next(slot))
            if (slot->entry == entry)
            {
                slot->entry = Tombstone();
                --m_Count;
                return;
            }
    }
    void Clear()
    {
        m_Slots.clear();
        m_Count = m_Used = 0;
    }

private:
    struct Slot
    {
        size_t key = 0;
        Entry* entry = nullptr; // null: never used; Tombstone(): removed
    };

    static Entry* Tombstone() { return reinterpret_cast<Entry*>(uintptr_t(1)); }
    size_t Mask() const { return m_Slots.size() - 1; }
    Slot* Next(Slot* slot) { return slot + 1 == m_Slots.data() + m_Slots.size() ? m_Slots.data() : slot + 1; }
    const Slot* Next(const Slot* slot) const { return slot + 1 == m_Slots.data() + m_Slots.size() ? m_Slots.data() : slot + 1; }

    void Rehash(size_t size)
    {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.resize(size);
        m_Count = m_Used = 0;
        for (const Slot& slot : old)
            if (slot.entry != nullptr && slot.entry != Tombstone())
                Insert(slot.key, slot.entry);
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0; // live entries
    size_t m_Used = 0;  // live entries and tombstones
};
