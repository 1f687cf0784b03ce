#pragma once
// Allocator for standard containers that routes their storage through the
// memory manager under a label: std::vector<int, stl_allocator<int, kMemSTLId>>.
#include <cstddef>
#include "Runtime/Allocator/MemoryMacros.h"

template <class T, MemLabelIdentifier LabelId = kMemSTLId, int Align = 16>
class stl_allocator
{
public:
    typedef T value_type;
    template <class U> struct rebind { typedef stl_allocator<U, LabelId, Align> other; };

    stl_allocator() = default;
    // Charges the container's storage to a root (the label's root reference).
    explicit stl_allocator(const MemLabelId& label) : m_Label(label) {}
    template <class U> stl_allocator(const stl_allocator<U, LabelId, Align>& other) : m_Label(other.m_Label) {}

    T* allocate(size_t n)
    {
        return static_cast<T*>(malloc_internal(n * sizeof(T), Align, m_Label, 0, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { free_alloc_internal(p, m_Label); }

    template <class U> bool operator==(const stl_allocator<U, LabelId, Align>&) const { return true; }
    template <class U> bool operator!=(const stl_allocator<U, LabelId, Align>&) const { return false; }

    MemLabelId m_Label = MemLabelId(LabelId);
};
