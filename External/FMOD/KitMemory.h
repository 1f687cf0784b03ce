#pragma once
// Every block of the kit goes through the memory callbacks that
// FMOD_Memory_Initialize installed (malloc and free until then), with the
// kit's memory type. Kit objects derive from KitObject; kit containers use
// KitAllocator.

#include "External/FMOD/FMODTypes.h"

#include <cstddef>
#include <new>
#include <vector>

namespace FMOD
{
void* KitAlloc(size_t size, unsigned type, const char* where);
void* KitRealloc(void* ptr, size_t size, unsigned type, const char* where);
void KitFree(void* ptr, unsigned type, const char* where);

struct KitObject
{
    static void* operator new(size_t size) { return KitAlloc(size, FMOD_MEMORY_NORMAL, "kit object"); }
    static void operator delete(void* ptr) { KitFree(ptr, FMOD_MEMORY_NORMAL, "kit object"); }
};

template<class T, unsigned kType = FMOD_MEMORY_NORMAL>
struct KitAllocator
{
    typedef T value_type;
    KitAllocator() = default;
    template<class U> KitAllocator(const KitAllocator<U, kType>&) {}
    template<class U> struct rebind { typedef KitAllocator<U, kType> other; };
    T* allocate(size_t n) { return static_cast<T*>(KitAlloc(n * sizeof(T), kType, "kit array")); }
    void deallocate(T* p, size_t) { KitFree(p, kType, "kit array"); }
    bool operator==(const KitAllocator&) const { return true; }
    bool operator!=(const KitAllocator&) const { return false; }
};

template<class T, unsigned kType = FMOD_MEMORY_NORMAL>
using KitVector = std::vector<T, KitAllocator<T, kType>>;
} // namespace FMOD
