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
// What a block holds, for the memory-usage details: each kind is one member
// of FMOD_MEMORY_USAGE_DETAILS. A block keeps its kind for its whole life.
enum KitMemoryKind
{
    kKitMemoryOther,
    kKitMemorySystem,
    kKitMemoryOutput,
    kKitMemoryChannel,
    kKitMemoryChannelGroup,
    kKitMemoryCodec,
    kKitMemoryFile,
    kKitMemorySound,
    kKitMemoryStreamBuffer,
    kKitMemoryDSPConnection,
    kKitMemoryDSP,
    kKitMemoryRecordBuffer,
    kKitMemoryReverb,
    kKitMemoryKindCount
};

void* KitAlloc(size_t size, unsigned type, const char* where, KitMemoryKind kind = kKitMemoryOther);
void* KitRealloc(void* ptr, size_t size, unsigned type, const char* where);
void KitFree(void* ptr, unsigned type, const char* where);
// The bytes of live blocks of one kind, over every system.
size_t KitMemoryOfKind(KitMemoryKind kind);

template<KitMemoryKind kKind>
struct KitObjectOf
{
    static void* operator new(size_t size) { return KitAlloc(size, FMOD_MEMORY_NORMAL, "kit object", kKind); }
    static void operator delete(void* ptr) { KitFree(ptr, FMOD_MEMORY_NORMAL, "kit object"); }
};
typedef KitObjectOf<kKitMemoryOther> KitObject;

template<class T, unsigned kType = FMOD_MEMORY_NORMAL, KitMemoryKind kKind = kKitMemoryOther>
struct KitAllocator
{
    typedef T value_type;
    KitAllocator() = default;
    template<class U> KitAllocator(const KitAllocator<U, kType, kKind>&) {}
    template<class U> struct rebind { typedef KitAllocator<U, kType, kKind> other; };
    T* allocate(size_t n) { return static_cast<T*>(KitAlloc(n * sizeof(T), kType, "kit array", kKind)); }
    void deallocate(T* p, size_t) { KitFree(p, kType, "kit array"); }
    bool operator==(const KitAllocator&) const { return true; }
    bool operator!=(const KitAllocator&) const { return false; }
};

template<class T, unsigned kType = FMOD_MEMORY_NORMAL, KitMemoryKind kKind = kKitMemoryOther>
using KitVector = std::vector<T, KitAllocator<T, kType, kKind>>;

// Growing leaves new elements unset instead of zeroing them: for buffers
// that are written before they are read (a sample decoded in place), where
// clearing them first would cost a pass over every byte.
template<class T, unsigned kType>
struct KitUnsetAllocator : KitAllocator<T, kType>
{
    KitUnsetAllocator() = default;
    template<class U> KitUnsetAllocator(const KitUnsetAllocator<U, kType>&) {}
    template<class U> struct rebind { typedef KitUnsetAllocator<U, kType> other; };
    template<class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template<class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
};

template<class T, unsigned kType>
using KitUnsetVector = std::vector<T, KitUnsetAllocator<T, kType>>;
} // namespace FMOD
