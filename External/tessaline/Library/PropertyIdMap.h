#pragma once
// Map from property-name id to a value, for property sheets.
//
// Look-ups run for every value of every draw, so they go through an
// open-addressed hash index (one multiply, usually one probe). The ids are
// also kept sorted, for walking the entries in id order. Values live in a
// deque and never move: other structures keep pointers to them for as long as
// the entry exists. Entries are never removed one by one.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace Tessaline
{
template<class T>
class PropertyIdMap
{
public:
    PropertyIdMap() : m_Table(EmptyTable()), m_Mask(0) {}
    PropertyIdMap(const PropertyIdMap& other) : m_Table(EmptyTable()), m_Mask(0) { CopyFrom(other); }
    PropertyIdMap& operator=(const PropertyIdMap& other)
    {
        if (this != &other)
        {
            clear();
            CopyFrom(other);
        }
        return *this;
    }

    T* Find(int id) const
    {
        // The table always has an empty slot, so the probe ends. The key is
        // tested first: a hit is one compare. An empty slot whose zero key
        // matches gives its null value, the right answer: with no removals an
        // entry never lies past an empty slot of its probe sequence.
        for (uint32_t i = Hash(id);; i = (i + 1) & m_Mask)
        {
            const Slot& slot = m_Table[i];
            if (slot.key == id || slot.value == nullptr)
                return slot.value;
        }
    }

    // The value of id, inserted as a copy of initial when absent.
    T& FindOrInsert(int id, const T& initial, bool* inserted = nullptr)
    {
        if (T* existing = Find(id))
        {
            if (inserted)
                *inserted = false;
            return *existing;
        }
        m_Storage.push_back(initial);
        T* value = &m_Storage.back();
        std::vector<int>::iterator pos = std::lower_bound(m_Keys.begin(), m_Keys.end(), id);
        m_Values.insert(m_Values.begin() + (pos - m_Keys.begin()), value);
        m_Keys.insert(pos, id);
        if (m_Keys.size() * 2 > m_Slots.size())
            Rehash(m_Slots.empty() ? 8 : m_Slots.size() * 2);
        else
            Place(id, value);
        if (inserted)
            *inserted = true;
        return *value;
    }

    size_t size() const { return m_Keys.size(); }
    bool empty() const { return m_Keys.empty(); }
    // Entries in id order.
    int KeyAt(size_t i) const { return m_Keys[i]; }
    T& ValueAt(size_t i) { return *m_Values[i]; }
    const T& ValueAt(size_t i) const { return *m_Values[i]; }

    void clear()
    {
        m_Keys.clear();
        m_Values.clear();
        m_Storage.clear();
        m_Slots.clear();
        m_Table = EmptyTable();
        m_Mask = 0;
    }

private:
    struct Slot
    {
        int key;
        T* value; // null: empty
    };

    // Multiplicative hashing; ids are mostly small consecutive numbers, and the
    // middle bits of the product spread them over the table.
    uint32_t Hash(int id) const { return ((uint32_t(id) * 2654435769u) >> 12) & m_Mask; }

    static Slot* EmptyTable()
    {
        static Slot s_Empty = {0, nullptr};
        return &s_Empty;
    }

    void Place(int id, T* value)
    {
        uint32_t i = Hash(id);
        while (m_Slots[i].value != nullptr)
            i = (i + 1) & m_Mask;
        m_Slots[i].key = id;
        m_Slots[i].value = value;
    }

    void Rehash(size_t slotCount) // a power of two
    {
        m_Slots.assign(slotCount, Slot{0, nullptr});
        m_Table = m_Slots.data();
        m_Mask = uint32_t(slotCount - 1);
        for (size_t i = 0; i < m_Keys.size(); ++i)
            Place(m_Keys[i], m_Values[i]);
    }

    void CopyFrom(const PropertyIdMap& other)
    {
        m_Keys = other.m_Keys;
        m_Values.reserve(other.m_Values.size());
        for (const T* value : other.m_Values)
        {
            m_Storage.push_back(*value);
            m_Values.push_back(&m_Storage.back());
        }
        if (!other.m_Slots.empty())
            Rehash(other.m_Slots.size());
    }

    std::vector<int> m_Keys;  // sorted, signed
    std::vector<T*> m_Values; // parallel to m_Keys
    std::deque<T> m_Storage;  // stable addresses
    std::vector<Slot> m_Slots; // hash index, at most half full
    Slot* m_Table;             // m_Slots, or one shared empty slot
    uint32_t m_Mask;
};
}
