#pragma once
// The instance-ID map: open addressing, no allocation on lookup.

#include "Runtime/Interfaces/ObjectCoreServices.h"
#include <sparsehash/dense_hash_map>
#include <sys/mman.h>

class Object;

// Instance IDs are even and given out in runs: half the ID times an odd
// constant is one-to-one on the table's low bits, so a run of IDs fills
// distinct buckets (one probe per hit) spread over the table (short probes
// for IDs that are absent). A full mix costs more and collides more.
struct InstanceIDHashFunctor
{
    size_t operator()(SInt32 key) const { return size_t((UInt32(key) >> 1) * 0x9E3779B1u); }
};

// Bucket tables under kMemSTL. Large tables ask for transparent huge pages:
// lookups hit random buckets, and with 4 KB pages nearly every one of them
// would also miss the address-translation cache.
template<class T>
class InstanceIDMapAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template<class U> struct rebind { typedef InstanceIDMapAllocator<U> other; };

    InstanceIDMapAllocator() {}
    template<class U> InstanceIDMapAllocator(const InstanceIDMapAllocator<U>&) {}

    T* allocate(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        T* table = static_cast<T*>(TOVIX_MALLOC(kMemSTL, bytes));
        const uintptr_t kHugePage = uintptr_t(2) << 20;
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(table) + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(table) + bytes) & ~(kHugePage - 1);
        if (table != nullptr && end > begin)
        {
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
            // The heap may hand back pages already touched, which the advice
            // alone leaves small: have them collapsed now (Linux 6.1 on;
            // older kernels refuse the request and nothing changes).
            constexpr int kMadviseCollapse = 25;
            madvise(reinterpret_cast<void*>(begin), end - begin, kMadviseCollapse);
        }
        return table;
    }
    void deallocate(T* table, size_t) { TOVIX_FREE(kMemSTL, table); }
    size_t max_size() const { return size_t(-1) / sizeof(T); }
    bool operator==(const InstanceIDMapAllocator&) const { return true; }
    bool operator!=(const InstanceIDMapAllocator&) const { return false; }
};

typedef google::dense_hash_map<SInt32, Object*, InstanceIDHashFunctor, std::equal_to<SInt32>,
                               InstanceIDMapAllocator<std::pair<const SInt32, Object*>>>
    InstanceIdToObjectPtrHashMapBase;

class InstanceIdToObjectPtrHashMap : public InstanceIdToObjectPtrHashMapBase
{
public:
    enum { kEmptyKey = -1, kDeletedKey = -2 };
    explicit InstanceIdToObjectPtrHashMap(size_t expectedItems)
        : InstanceIdToObjectPtrHashMapBase(expectedItems)
    {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
    }
};
