#pragma once
// The heap behind every label but the temporary one. Takes pools of system
// memory (pool size each, halved while the system refuses), manages each pool
// with TLSF, keeps small and large requests in separate pool lists (split
// limit), moves the pool that served a miss to the front, gives a pool back
// the moment it is empty, and serves requests of a quarter of the pool size or
// more straight from the system. Finding the pool or large block of an address
// is a hash lookup, independent of the number of pools and blocks.
//
// Locking on (worker heaps, the initial heap): every call locks, any thread
// may use the heap. Locking off (main-thread heaps): only the main thread
// allocates and frees; list changes still lock, and Contains locks when called
// off the main thread.
#include <cstddef>
#include "Runtime/Allocator/AddressMap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/HeapBlockHeader.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

template <class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolIncrementSize, size_t splitLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;

    size_t GetPtrSize(const void* p) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override;

    // TLSF's own checks over every pool, and the block counts against the
    // pools' and large blocks' records. True when all hold.
    bool CheckIntegrity() override;
    bool ValidatePointer(void* p) override { return true; }
    void GetFreeBlockCount(int* counts, int bucketCount) override;
    void GetUsedBlockCount(int* counts, int bucketCount) override;

    // Hands the blocks kept for reuse back to their pools.
    void FrameMaintenance(bool cleanup) override;

    // The memory manager's main-thread path (locking off): the pool holding a
    // block is looked up once, then the block is freed into it. Null when the
    // block is not in one of this heap's pools. By the address itself, as
    // Contains does: nothing is read before the block is known to be ours.
    void* FindPoolOfBlock(const void* p) const { return FindPoolFromPtr(p); }
    void DeallocateInPool(void* p, void* pool)
    {
        if (!KeepFreedBlock(p, pool))
            FreeInPool(p, static_cast<PoolElement*>(pool));
    }
    // The hot case of DeallocateInPool: the block goes to the free cache.
    // False, with nothing done, when it cannot be kept there.
    bool KeepFreedBlock(void* p, void* poolHandle)
    {
        PoolElement* pool = static_cast<PoolElement*>(poolHandle);
        // Only heaps with a free cache make class-sized blocks; the last
        // block of a pool goes back so that the pool can.
        if (!HeapBlock::IsClassSized(p) || pool->allocationCount == 1)
            return false;
        size_t size = HeapBlock::GetSize(p);
        if (!KeepInCache(HeapBlock::GetRawOfClassSized(p), pool, ClassOfCacheable(size)))
            return false;
        CountBlockOut(size);
        pool->allocationCount--;
        return true;
    }
    // The same path's allocation: a kept block of 16-byte alignment, or null
    // when none of the request's class is kept (then Allocate).
    void* AllocateCached(size_t size)
    {
        size_t sizeClass = CacheClass(size);
        if (sizeClass >= kCacheClasses || m_CacheCount[sizeClass] == 0)
            return nullptr;
        return TakeCached(sizeClass, size, 16);
    }

    // Inspection for tests and statistics.
    int GetPoolCount() const;
    int GetLargeAllocationCount() const;

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* tlsf;
        void* memory;
        size_t size;
        int allocationCount;
        PoolElement** list; // the list head it belongs to
        bool Contains(const void* p) const
        {
            return p >= memory && static_cast<const char*>(p) < static_cast<const char*>(memory) + size;
        }
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        LargeAllocation* prev;
        void* raw;
        void* user;
        size_t size;
    };
    typedef PoolElement* PoolList;

    // Pool lookup goes through 1 MB chunks: every chunk a pool overlaps maps to it.
    enum { kChunkShift = 20 };

    static size_t RoundedTotal(size_t size, int align);
    PoolList& GetPoolList(size_t roundedTotal);
    PoolElement* FindPoolFromPtr(const void* raw) const
    {
        uintptr_t chunk = reinterpret_cast<uintptr_t>(raw) >> kChunkShift;
        return static_cast<PoolElement*>(
            m_PoolChunks.Find(chunk + 1, [raw](void* pool) { return static_cast<PoolElement*>(pool)->Contains(raw); }));
    }
    LargeAllocation* FindLargeAllocation(const void* user) const;

    void* AllocateFromPools(PoolList& list, size_t rawSize, size_t size, PoolElement** outPool);
    PoolElement* CreatePool(PoolList& list, size_t rawSize);
    void ReleasePool(PoolList& list, PoolElement* pool);
    bool RegisterPoolChunks(PoolElement* pool);
    void UnregisterPoolChunks(PoolElement* pool);
    void MoveToFront(PoolList& list, PoolElement* pool);
    static void Unlink(PoolList& list, PoolElement* pool);
    static void LinkFront(PoolList& list, PoolElement* pool);

    // Freed small blocks of a heap without locking are kept per size class
    // (16-byte steps of the raw size) and reused before TLSF is asked. They
    // stay allocated in TLSF but are not counted as live anywhere; the cache
    // is emptied before a pool could be given back or a new one is made, and
    // at frame maintenance and inspection. Each class is a stack of slots
    // outside the blocks, so that taking one reads nothing of the block.
    enum { kCacheClassShift = 4, kCacheClasses = 128, kCacheDepth = 32, kCacheBudget = 1 << 20 };
    struct CacheSlot
    {
        void* raw;
        PoolElement* pool;
    };
    // A heap made while freed blocks are poisoned keeps none: every free
    // then takes FreeInPool, which fills the block, and the hot path stays as it is.
    bool UsesCache(int align) const { return m_UsesCache && align <= 16; }
    // The class of a request, kCacheClasses when it is too large for one.
    static size_t CacheClass(size_t size)
    {
        const size_t largestRaw = size_t(kCacheClasses - 1) << kCacheClassShift;
        if (size > largestRaw - HeapBlock::GetRawSize(0, 16))
            return kCacheClasses;
        return ClassOfCacheable(size);
    }
    // The same for a size known to have a class (a class-sized block's).
    static size_t ClassOfCacheable(size_t size)
    {
        return (HeapBlock::GetRawSize(size, 16) + (size_t(1) << kCacheClassShift) - 1) >> kCacheClassShift;
    }
    // For a class below kCacheClasses, once the slots exist (they do when
    // class-sized blocks do).
    bool KeepInCache(void* raw, PoolElement* pool, size_t sizeClass)
    {
        size_t bytes = sizeClass << kCacheClassShift;
        if (m_CacheCount[sizeClass] >= kCacheDepth || m_CachedBytes + bytes > kCacheBudget)
            return false;
        CacheSlot& slot = m_CacheSlots[sizeClass * kCacheDepth + m_CacheCount[sizeClass]++];
        slot.raw = raw;
        slot.pool = pool;
        m_CachedBytes += bytes;
        return true;
    }
    void* TakeCached(size_t sizeClass, size_t size, int align)
    {
        CacheSlot* slot = &m_CacheSlots[sizeClass * kCacheDepth + --m_CacheCount[sizeClass]];
        m_CachedBytes -= sizeClass << kCacheClassShift;
        slot->pool->allocationCount++;
        CountBlockIn(size);
        return HeapBlock::Write(slot->raw, size, align, true);
    }
    // The rest of DeallocateInPool.
    void FreeInPool(void* p, PoolElement* pool);
    void FlushCache();

    void CountBlockIn(size_t size) { CountIn(size, HeapBlock::kOverhead); }
    void CountBlockOut(size_t size) { CountOut(size, HeapBlock::kOverhead); }

    size_t m_SplitLimit;
    PoolList m_SmallBlocks = nullptr;
    PoolList m_LargeBlocks = nullptr;
    mutable Mutex m_DHAMutex;
    bool m_UseLocking;
    bool m_UsesCache;
    size_t m_RequestedPoolSize;
    LargeAllocation* m_FirstLargeAllocation = nullptr;
    AddressMap m_PoolChunks;
    AddressMap m_LargeAllocations;
    int m_LargeAllocationCount = 0;
    // kCacheClasses stacks of kCacheDepth, system memory, made with the first class-sized block.
    CacheSlot* m_CacheSlots = nullptr;
    unsigned char m_CacheCount[kCacheClasses] = {};
    size_t m_CachedBytes = 0;
};

struct ReservedRangeLowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
extern template class DynamicHeapAllocator<ReservedRangeLowLevelAllocator>;
