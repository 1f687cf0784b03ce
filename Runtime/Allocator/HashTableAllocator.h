#pragma once
// Bucket storage of the sparsehash tables under a label. Those tables ask an
// allocator for the older member typedefs and max_size, which stl_allocator
// leaves out.
#include <cstddef>
#include "Runtime/Allocator/STLAllocator.h"

template <class T, MemLabelIdentifier LabelId = kMemSTLId>
class hash_table_allocator : public stl_allocator<T, LabelId>
{
public:
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template <class U> struct rebind { typedef hash_table_allocator<U, LabelId> other; };

    hash_table_allocator() = default;
    template <class U>
    hash_table_allocator(const hash_table_allocator<U, LabelId>& other) : stl_allocator<T, LabelId>(other) {}

    size_t max_size() const { return size_t(-1) / sizeof(T); }
};
