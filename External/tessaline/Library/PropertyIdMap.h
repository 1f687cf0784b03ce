#pragma once
// Ordered map from property-name id to a value, for property sheets.
//
// Look-ups run on every draw, so the ids sit in one sorted array (a binary
// search touches a single cache line or two for a typical sheet). Values live
// in a deque and never move: other structures keep pointers to them for as
// long as the entry exists. Entries are never removed one by one.

#include <algorithm>
#include <deque>
#include <vector>

namespace Tessaline
{
template<class T>
class PropertyIdMap
{
public:
    PropertyIdMap() {}
    PropertyIdMap(const PropertyIdMap& other) { CopyFrom(other); }
    PropertyIdMap& operator=(const PropertyIdMap& other)
    {
        if (this != &other)
        {
            clear();
            CopyFrom(other);
        }
        return *this;
    }

    T* Find(int id)
    {
        const int i = IndexOf(id);
        return i < 0 ? nullptr : m_Values[i];
    }
    const T* Find(int id) const
    {
        const int i = IndexOf(id);
        return i < 0 ? nullptr : m_Values[i];
    }

    // The value of id, inserted as a copy of initial when absent.
    T& FindOrInsert(int id, const T& initial, bool* inserted = nullptr)
    {
        std::vector<int>::iterator pos = std::lower_bound(m_Keys.begin(), m_Keys.end(), id);
        const size_t i = size_t(pos - m_Keys.begin());
        if (pos != m_Keys.end() && *pos == id)
        {
            if (inserted)
                *inserted = false;
            return *m_Values[i];
        }
        m_Storage.push_back(initial);
        m_Keys.insert(pos, id);
        m_Values.insert(m_Values.begin() + i, &m_Storage.back());
        if (inserted)
            *inserted = true;
        return m_Storage.back();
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
    }

private:
    int IndexOf(int id) const
    {
        std::vector<int>::const_iterator pos = std::lower_bound(m_Keys.begin(), m_Keys.end(), id);
        if (pos == m_Keys.end() || *pos != id)
            return -1;
        return int(pos - m_Keys.begin());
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
    }

    std::vector<int> m_Keys;   // sorted, signed
    std::vector<T*> m_Values;  // parallel to m_Keys
    std::deque<T> m_Storage;   // stable addresses
};
}
