#pragma once
// A registry of components: an array of pointers where each member keeps its
// index as its handle (-1 when not registered). Removal moves the last member
// into the hole and rewrites that member's handle, so members stay packed.
#include <cstddef>
#include <vector>

template<class T>
class NavMeshRegistry
{
public:
    // Capacity doubles from 1 when full.
    void Add(T* member, int& handle)
    {
        if (m_Members.size() == m_Members.capacity())
            m_Members.reserve(m_Members.empty() ? 1 : m_Members.capacity() * 2);
        handle = int(m_Members.size());
        m_Members.push_back(member);
    }

    // handle names a member; the moved member learns its new index through
    // the handle reference it gives out (T::GetManagerHandle).
    void Remove(int& handle)
    {
        if (handle < 0 || handle >= int(m_Members.size()))
        {
            handle = -1;
            return;
        }
        const int last = int(m_Members.size()) - 1;
        if (handle != last)
        {
            m_Members[std::size_t(handle)] = m_Members[std::size_t(last)];
            m_Members[std::size_t(handle)]->GetManagerHandle() = handle;
        }
        m_Members.pop_back();
        handle = -1;
    }

    int Size() const { return int(m_Members.size()); }
    std::size_t Capacity() const { return m_Members.capacity(); }
    T* operator[](int i) const { return m_Members[std::size_t(i)]; }
    const std::vector<T*>& Members() const { return m_Members; }

private:
    std::vector<T*> m_Members;
};
