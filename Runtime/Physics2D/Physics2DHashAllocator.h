#pragma once
// Bucket storage of the module's open-addressing tables (ignored pairs and
// contact records) under the "STL" label, in the form the sparsehash tables
// ask of an allocator.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>

template<class T>
class Physics2DHashAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template<class U> struct rebind { typedef Physics2DHashAllocator<U> other; };

    Physics2DHashAllocator() {}
    template<class U> Physics2DHashAllocator(const Physics2DHashAllocator<U>&) {}

    T* allocate(size_t count) { return static_cast<T*>(TOVIX_MALLOC(kMemSTL, count * sizeof(T))); }
    void deallocate(T* table, size_t) { TOVIX_FREE(kMemSTL, table); }
    size_t max_size() const { return size_t(-1) / sizeof(T); }
    bool operator==(const Physics2DHashAllocator&) const { return true; }
    bool operator!=(const Physics2DHashAllocator&) const { return false; }
};
