#pragma once
// The instance-ID map: a paged table indexed by the ID itself, no allocation
// and no key comparison on lookup.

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

// A hash map of IDs to objects: the loading thread's waiting objects, and the
// odd numbers that the ID table leaves aside.
class InstanceIDHashMap
    : public google::dense_hash_map<SInt32, Object*, InstanceIDHashFunctor, std::equal_to<SInt32>,
                                    InstanceIDMapAllocator<std::pair<const SInt32, Object*>>>
{
public:
    explicit InstanceIDHashMap(size_t expectedItems, SInt32 emptyKey = -1, SInt32 deletedKey = -2)
        : dense_hash_map(expectedItems)
    {
        set_empty_key(emptyKey);
        set_deleted_key(deletedKey);
    }
};

// Instance IDs are even and handed out in runs on both sides of 0 (run-time
// objects downwards from -12, objects of files upwards from 2), so half the
// ID indexes a table directly: one load per lookup, 8 bytes per object and no
// key kept. The table is paged, one directory per sign, pages made when an ID
// of theirs arrives and freed when their last object leaves; absent pages
// share one empty page, so a lookup tests only the directory's bound. Odd
// numbers (which no object gets) live in a hash map beside it.
//
// Like the map it replaces: the main thread reads without the creation lock
// and writes under it; other threads read only under it.
class InstanceIdToObjectPtrHashMap
{
public:
    explicit InstanceIdToObjectPtrHashMap(size_t expectedItems);
    ~InstanceIdToObjectPtrHashMap();
    InstanceIdToObjectPtrHashMap(const InstanceIdToObjectPtrHashMap&) = delete;
    InstanceIdToObjectPtrHashMap& operator=(const InstanceIdToObjectPtrHashMap&) = delete;

    Object* Find(SInt32 id) const
    {
        if (__builtin_expect(id & 1, 0))
            return FindOdd(id);
        const UInt32 half = UInt32(id >> 1);
        const UInt32 side = half >> 31;          // 1 for negative IDs
        const UInt32 index = half ^ (0u - side); // -2 -> 0, -4 -> 1, ...
        const Directory& directory = m_Directories[side];
        const UInt32 page = index >> kPageBits;
        if (page >= directory.count)
            return nullptr;
        return directory.pages[page][index & kPageMask];
    }

    // A null object or an ID already present is left alone; false then.
    bool Insert(SInt32 id, Object* obj);
    // Number of entries removed (0 or 1).
    size_t Erase(SInt32 id);
    size_t Size() const { return m_Size; }

    // Every entry as (ID, object), in ascending ID order (odd numbers last).
    template<class Visitor>
    void ForEach(Visitor visit) const
    {
        const Directory& negative = m_Directories[1];
        for (UInt32 page = negative.count; page-- > 0;)
            if (negative.pages[page] != kEmptyPage)
                for (UInt32 slot = kPageSize; slot-- > 0;)
                    if (Object* obj = negative.pages[page][slot])
                        visit(IDOf(1, page, slot), obj);
        const Directory& positive = m_Directories[0];
        for (UInt32 page = 0; page < positive.count; ++page)
            if (positive.pages[page] != kEmptyPage)
                for (UInt32 slot = 0; slot < kPageSize; ++slot)
                    if (Object* obj = positive.pages[page][slot])
                        visit(IDOf(0, page, slot), obj);
        if (m_Odd != nullptr)
            for (const auto& entry : *m_Odd)
                visit(entry.first, entry.second);
    }

private:
    static constexpr UInt32 kPageBits = 12;
    static constexpr UInt32 kPageSize = 1u << kPageBits; // 32 KB of pointers
    static constexpr UInt32 kPageMask = kPageSize - 1;
    static Object* const kEmptyPage[kPageSize];

    struct Directory
    {
        Object* const** pages = nullptr; // count entries; kEmptyPage where none
        UInt16* used = nullptr;          // objects on each page (a page holds at most 4096)
        UInt32 count = 0;
        UInt32 capacity = 0;
    };

    static SInt32 IDOf(UInt32 side, UInt32 page, UInt32 slot)
    {
        const UInt32 index = page << kPageBits | slot;
        return SInt32((side ? ~index : index) << 1);
    }
    Object* FindOdd(SInt32 id) const;
    void Grow(Directory& directory, UInt32 pages);

    Directory m_Directories[2]; // [0]: IDs 0 and up; [1]: negative IDs
    InstanceIDHashMap* m_Odd = nullptr;
    size_t m_Size = 0;
};
