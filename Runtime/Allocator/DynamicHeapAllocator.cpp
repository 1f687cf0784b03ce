/*
 * Serves blocks from TLSF pools held in two circular lists, chosen by size, and falls back to one
 * system allocation per block when no pool can serve. Allocate tries the front pool, then the
 * others, then a new one. Deallocate finds the pool again from the address, and a pool that loses
 * its last live block returns to the system. A heap built without locking can keep freed small
 * blocks in per-class caches; TLSF still sees these as used, so they are flushed before the pools
 * are inspected. Such a heap still takes the mutex to change its pool and large-block tables,
 * because other threads may look there.
 */
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <cstring>
#include <new>
#include "Runtime/Threads/Thread.h"
#include "Runtime/Allocator/FreedBlockPoison.h"
#include "Runtime/Allocator/HeapBlockHeader.h"
#include "Runtime/Allocator/ReservedAddressRange.h"
#include "Runtime/Allocator/tlsf/tlsf.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Holds the heap's lock for a scope when the condition is true.
class ConditionalLock
{
public:
    ConditionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex)
            m_Mutex->Lock();
    }
    ~ConditionalLock() { Release(); }
    void Release()
    {
        // A null pointer means nothing is held, so the destructor does nothing after an early
        // Release.
        if (m_Mutex)
            m_Mutex->Unlock();
        m_Mutex = nullptr;
    }

private:
    Mutex* m_Mutex;
};

// Floor of the base-two logarithm: 48 gives 5. Zero is handled apart because __builtin_clzll is
// undefined for it.
int Log2(size_t v) { return v ? 63 - __builtin_clzll(v) : 0; }
}

// Caching is settled at construction: it needs a heap without locking and poisoning switched off
// at this moment.
template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolIncrementSize, size_t splitLimit, bool useLocking,
                                                     const char* name)
    : BaseAllocator(name), m_SplitLimit(splitLimit), m_UseLocking(useLocking),
      m_UsesCache(!useLocking && !FreedBlockPoison::g_Enabled), m_RequestedPoolSize(poolIncrementSize)
{
}

// Live and kept blocks vanish with their pool's memory, so the cache needs no flush. Unlink
// advances the list head and sets it to null after the last pool, which ends the inner loop.
template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_DHAMutex);
    PoolList* lists[] = {&m_SmallBlocks, &m_LargeBlocks};
    for (PoolList* list : lists)
    {
        while (*list != nullptr)
        {
            PoolElement* pool = *list;
            Unlink(*list, pool);
            LLAlloc::Free(pool->memory);
            LLAlloc::Free(pool);
        }
    }
    while (m_FirstLargeAllocation != nullptr)
    {
        LargeAllocation* large = m_FirstLargeAllocation;
        m_FirstLargeAllocation = large->next;
        LLAlloc::Free(large->raw);
        LLAlloc::Free(large);
    }
    LLAlloc::Free(m_CacheSlots);
}

template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::RoundedTotal(size_t size, int align)
{
    // Rounded to TLSF's second-level granule, so equal requests pick equal lists.
    size_t total = HeapBlock::GetRawSize(size, align);
    if (total > 32)
    {
        // The granule is 1/32 of the power of two below the total. For 1100, Log2 is 10, the
        // granule 32 and the result 1120. Totals from 33 to 63 have a granule of 1 and stay
        // unchanged.
        size_t granule = size_t(1) << (Log2(total) - 5);
        total = (total + granule - 1) & ~(granule - 1);
    }
    return total;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolList& DynamicHeapAllocator<LLAlloc>::GetPoolList(size_t roundedTotal)
{
    // Returns a reference to the head itself, since callers relink it and pools store its address.
    // A total equal to the limit counts as large.
    return roundedTotal < m_SplitLimit ? m_SmallBlocks : m_LargeBlocks;
}

// The pool must be in this list. A pool that is its own neighbour is the last one, so the head
// becomes null; otherwise a removed head passes to the next pool.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, PoolElement* pool)
{
    if (pool->next == pool)
        list = nullptr;
    else
    {
        pool->prev->next = pool->next;
        pool->next->prev = pool->prev;
        if (list == pool)
            list = pool->next;
    }
    pool->prev = pool->next = pool;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::LinkFront(PoolList& list, PoolElement* pool)
{
    if (list == nullptr)
        pool->prev = pool->next = pool;
    else
    {
        pool->next = list;
        // The head's prev is the back of the ring, so the new pool goes between back and head, and
        // only then becomes the head.
        pool->prev = list->prev;
        list->prev->next = pool;
        list->prev = pool;
    }
    list = pool;
}

// The front pool is tried first by AllocateFromPools, so a pool that just had room is found at
// once by the next request.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::MoveToFront(PoolList& list, PoolElement* pool)
{
    if (list == pool)
        return;
    Mutex::AutoLock lock(m_DHAMutex);
    Unlink(list, pool);
    LinkFront(list, pool);
}

// Enters the pool under every address chunk it touches, or under none. The size - 1 keeps a pool
// that ends exactly on a chunk boundary from claiming the next chunk. If a pool spans chunks 7 to
// 9 and the insert for 9 fails, the entries for 7 and 8 are removed again.
template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::RegisterPoolChunks(PoolElement* pool)
{
    uintptr_t first = reinterpret_cast<uintptr_t>(pool->memory) >> kChunkShift;
    uintptr_t last = (reinterpret_cast<uintptr_t>(pool->memory) + pool->size - 1) >> kChunkShift;
    for (uintptr_t chunk = first; chunk <= last; chunk++)
    {
        if (!m_PoolChunks.Insert(chunk + 1, pool))
        {
            for (uintptr_t done = first; done < chunk; done++)
                m_PoolChunks.Remove(done + 1, pool);
            return false;
        }
    }
    return true;
}

// Must compute the same range and the same chunk + 1 keys as RegisterPoolChunks, so the pool's
// memory and size have to be intact when it runs.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::UnregisterPoolChunks(PoolElement* pool)
{
    uintptr_t first = reinterpret_cast<uintptr_t>(pool->memory) >> kChunkShift;
    uintptr_t last = (reinterpret_cast<uintptr_t>(pool->memory) + pool->size - 1) >> kChunkShift;
    for (uintptr_t chunk = first; chunk <= last; chunk++)
        m_PoolChunks.Remove(chunk + 1, pool);
}

// Keyed by the exact address Allocate handed out; a pointer into the middle of a large block is
// not found.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeAllocation* DynamicHeapAllocator<LLAlloc>::FindLargeAllocation(
    const void* user) const
{
    return static_cast<LargeAllocation*>(m_LargeAllocations.Find(reinterpret_cast<uintptr_t>(user)));
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list,
                                                                                               size_t rawSize)
{
    // Halve the pool while the system refuses, but never below twice the
    // request or TLSF's minimum.
    size_t minimum = tlsf_overhead() + tlsf_block_size_min();
    // With a pool size of 1024 KB and a request of 100 KB, the sizes tried are 1024, 512 and 256
    // KB; 128 KB is no longer above 200 KB. Only a refusal by Malloc leads to a smaller try, and
    // the other failures end the search.
    for (size_t candidate = m_RequestedPoolSize; candidate > 2 * rawSize && candidate >= minimum; candidate /= 2)
    {
        void* memory = LLAlloc::Malloc(candidate);
        if (memory == nullptr)
            continue;
        // Raw memory without a constructor run: each field has to be set below, including any
        // added later.
        PoolElement* pool = static_cast<PoolElement*>(LLAlloc::Malloc(sizeof(PoolElement)));
        void* tlsf = pool ? tlsf_create(memory, candidate) : nullptr;
        if (tlsf == nullptr)
        {
            LLAlloc::Free(pool);
            LLAlloc::Free(memory);
            return nullptr;
        }
        pool->prev = pool->next = pool;
        pool->tlsf = tlsf;
        pool->memory = memory;
        pool->size = candidate;
        pool->allocationCount = 0;
        // Lets FreeInPool release the pool from the right list without working out the size again.
        pool->list = &list;

        // A locking heap already holds this mutex in Allocate, so it must be recursive.
        Mutex::AutoLock lock(m_DHAMutex);
        if (!RegisterPoolChunks(pool))
        {
            LLAlloc::Free(pool);
            LLAlloc::Free(memory);
            return nullptr;
        }
        m_TotalReservedMemory += candidate;
        LinkFront(list, pool);
        return pool;
    }
    return nullptr;
}

// The pool must have neither live nor kept blocks. It leaves the list and the chunk table under
// the mutex before its memory goes back, so a lookup by another thread cannot return a pool that
// is already freed.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolList& list, PoolElement* pool)
{
    {
        Mutex::AutoLock lock(m_DHAMutex);
        Unlink(list, pool);
        UnregisterPoolChunks(pool);
        m_TotalReservedMemory -= pool->size;
    }
    tlsf_destroy(pool->tlsf);
    LLAlloc::Free(pool->memory);
    LLAlloc::Free(pool);
}

// On success outPool names the pool that served the request, whose count the caller raises. Null
// tells Allocate to use a separate system allocation.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPools(PoolList& list, size_t rawSize, size_t size,
                                                       PoolElement** outPool)
{
    if (list != nullptr)
    {
        if (void* raw = tlsf_malloc(list->tlsf, rawSize))
        {
            *outPool = list;
            return raw;
        }
    }
    // A request of a quarter pool or more gets only the try at the front pool. With 1 MB pools,
    // 256 KB that does not fit there becomes a large allocation instead of using up a fresh pool.
    if (size >= m_RequestedPoolSize / 4)
        return nullptr;

    // From the back towards the front; the pool that serves moves to the front.
    if (list != nullptr)
    {
        for (PoolElement* pool = list->prev; pool != list; pool = pool->prev)
        {
            if (void* raw = tlsf_malloc(pool->tlsf, rawSize))
            {
                // This changes the head that the loop compares against, which is harmless only
                // because the loop is left right after.
                MoveToFront(list, pool);
                *outPool = pool;
                return raw;
            }
        }
    }
    if (m_CachedBytes != 0)
    {
        // The kept blocks may make room: return them before taking more memory.
        FlushCache();
        // FlushCache has set m_CachedBytes to zero, so the call repeats once at most.
        return AllocateFromPools(list, rawSize, size, outPool);
    }
    PoolElement* pool = CreatePool(list, rawSize);
    if (pool == nullptr)
        return nullptr;
    void* raw = tlsf_malloc(pool->tlsf, rawSize);
    if (raw == nullptr)
    {
        // An unused pool must not stay listed: CheckIntegrity expects each pool to have at least
        // one live block.
        ReleasePool(list, pool);
        return nullptr;
    }
    *outPool = pool;
    return raw;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    ConditionalLock lock(m_DHAMutex, m_UseLocking);
    size_t rawSize = HeapBlock::GetRawSize(size, align);
    if (rawSize < size)
        return nullptr; // the size wrapped: no system can serve it
    bool classSized = false;
    if (UsesCache(align))
    {
        size_t sizeClass = CacheClass(size);
        if (sizeClass < kCacheClasses)
        {
            if (m_CacheCount[sizeClass] != 0)
                return TakeCached(sizeClass, size, align);
            // The slot table is made at the first cacheable request. If that fails, the request
            // goes on with its plain raw size and nothing is marked as class sized.
            if (m_CacheSlots == nullptr)
                m_CacheSlots = static_cast<CacheSlot*>(LLAlloc::Malloc(sizeof(CacheSlot) * kCacheClasses * kCacheDepth));
            // The whole class step, so that the block can serve any request of its class later.
            if (m_CacheSlots != nullptr)
            {
                rawSize = sizeClass << kCacheClassShift;
                classSized = true;
            }
        }
    }
    // The list follows from the requested size, not from the class step that rawSize may now hold.
    PoolList& list = GetPoolList(RoundedTotal(size, align));

    PoolElement* pool = nullptr;
    void* raw = AllocateFromPools(list, rawSize, size, &pool);
    LargeAllocation* large = nullptr;
    if (raw == nullptr)
    {
        // The record is allocated before the block. If either is refused, whatever was obtained is
        // given back and no counter has changed yet.
        large = static_cast<LargeAllocation*>(LLAlloc::Malloc(sizeof(LargeAllocation)));
        raw = large ? LLAlloc::Malloc(rawSize) : nullptr;
        if (raw == nullptr)
        {
            LLAlloc::Free(large);
            printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
            return nullptr;
        }
        large->raw = raw;
        // Holds the requested size, not the raw one; Deallocate subtracts the same figure from the
        // reserved total.
        large->size = size;
    }

    // The class mark tells FreeInPool that the block spans its full class step. It is set only for
    // pool blocks, as large ones never enter the cache.
    void* user = HeapBlock::Write(raw, size, align, classSized && large == nullptr);
    if (large != nullptr)
    {
        large->user = user;
        Mutex::AutoLock listLock(m_DHAMutex);
        // Without a table entry Deallocate could not find the block. Nothing is linked or counted
        // at this point, so freeing both parts undoes the allocation.
        if (!m_LargeAllocations.Insert(reinterpret_cast<uintptr_t>(user), large))
        {
            LLAlloc::Free(raw);
            LLAlloc::Free(large);
            return nullptr;
        }
        large->prev = nullptr;
        large->next = m_FirstLargeAllocation;
        if (m_FirstLargeAllocation)
            m_FirstLargeAllocation->prev = large;
        m_FirstLargeAllocation = large;
        m_LargeAllocationCount++;
        m_TotalReservedMemory += size;
    }
    else
    {
        pool->allocationCount++;
    }
    CountBlockIn(size);
    return user;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    ConditionalLock lock(m_DHAMutex, m_UseLocking);
    // Both values come from the block's header, so they are read before the memory is given back.
    size_t size = HeapBlock::GetSize(p);
    void* raw = HeapBlock::GetRaw(p);

    if (PoolElement* pool = FindPoolFromPtr(raw))
    {
        DeallocateInPool(p, pool);
        return;
    }

    Mutex::AutoLock listLock(m_DHAMutex);
    LargeAllocation* large = FindLargeAllocation(p);
    if (large == nullptr)
    {
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
        return;
    }
    FreedBlockPoison::Fill(p, size);
    CountBlockOut(size);
    m_LargeAllocations.Remove(reinterpret_cast<uintptr_t>(p), large);
    // A record without a predecessor is the head of the list, so the head moves on instead.
    if (large->prev)
        large->prev->next = large->next;
    else
        m_FirstLargeAllocation = large->next;
    if (large->next)
        large->next->prev = large->prev;
    m_LargeAllocationCount--;
    m_TotalReservedMemory -= large->size;
    LLAlloc::Free(large->raw);
    LLAlloc::Free(large);
}

// Counts the block out before deciding where it goes, so kept blocks are in neither the usage
// figures nor allocationCount. KeepInCache returning false sends the block to TLSF like any other.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::FreeInPool(void* p, PoolElement* pool)
{
    size_t size = HeapBlock::GetSize(p);
    void* raw = HeapBlock::GetRaw(p);
    FreedBlockPoison::Fill(p, size);
    CountBlockOut(size);
    pool->allocationCount--;
    if (UsesCache(16))
    {
        if (pool->allocationCount == 0)
        {
            // Kept blocks of this pool would keep it alive: return them all first.
            FlushCache();
        }
        else
        {
            // The class the block can serve whole: its own when it was taken
            // whole from one, otherwise from what TLSF actually gave it.
            size_t sizeClass = HeapBlock::IsClassSized(p) ? CacheClass(size) : tlsf_block_size(raw) >> kCacheClassShift;
            if (sizeClass < kCacheClasses && m_CacheSlots != nullptr && KeepInCache(raw, pool, sizeClass))
                return;
        }
    }
    tlsf_free(pool->tlsf, raw);
    // Reached with zero only after the flush above, so no cache slot still points into the pool
    // being released.
    if (pool->allocationCount == 0)
        ReleasePool(*pool->list, pool);
}

// Returns the kept blocks to TLSF without touching any usage counter, since FreeInPool has already
// counted them out. It releases no pool either: a pool with kept blocks still has a live one,
// because losing the last one triggers this flush.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::FlushCache()
{
    if (m_CachedBytes == 0)
        return;
    // Kept blocks imply the slots.
    for (int i = 0; i < kCacheClasses; i++)
    {
        // The table is one flat array: the slots of class 2 start at 2 * kCacheDepth.
        CacheSlot* slots = &m_CacheSlots[i * kCacheDepth];
        for (int j = 0; j < m_CacheCount[i]; j++)
            tlsf_free(slots[j].pool->tlsf, slots[j].raw);
        m_CacheCount[i] = 0;
    }
    m_CachedBytes = 0;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::FrameMaintenance(bool)
{
    if (UsesCache(16))
        FlushCache();
}

// Tries to resize inside the block's pool, then falls back to allocate, copy and free. A size that
// wraps skips the pool and ends in the null that Allocate returns for it. On failure the old block
// keeps its contents.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);

    ConditionalLock lock(m_DHAMutex, m_UseLocking);
    size_t oldSize = HeapBlock::GetSize(p);
    // Read before tlsf_realloc, which may move the block and release the place where its header
    // was.
    size_t oldPadding = HeapBlock::GetPaddingOf(p);
    void* raw = HeapBlock::GetRaw(p);
    size_t rawSize = HeapBlock::GetRawSize(size, align);

    PoolElement* pool = FindPoolFromPtr(raw);
    if (pool != nullptr && rawSize >= size)
    {
        if (void* newRaw = tlsf_realloc(pool->tlsf, raw, HeapBlock::GetRawSizeKeeping(size, align, oldPadding, oldSize)))
        {
            size_t newPadding = HeapBlock::GetPadding(newRaw, align);
            if (newPadding != oldPadding)
            {
                char* base = static_cast<char*>(newRaw) + HeapBlock::kSizeWordSize + HeapBlock::kProfilerHeaderSize;
                // The new raw address may need other padding to meet the alignment. If it goes
                // from 0 to 16 while 100 bytes grow to 200, the 100 old bytes shift up by 16; the
                // ranges overlap, hence memmove. Write then places the header for the new
                // position.
                std::memmove(base + newPadding, base + oldPadding, oldSize < size ? oldSize : size);
            }
            // The pool's allocationCount stays as it is, since the block is still one block; only
            // the byte figures change.
            CountBlockOut(oldSize);
            void* user = HeapBlock::Write(newRaw, size, align);
            CountBlockIn(size);
            return user;
        }
    }
    // Allocate and Deallocate below take the lock for themselves.
    lock.Release();

    // A large block, or the pool could not grow it: move it.
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr; // the old block stays valid
    std::memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* p) const
{
    // A worker may ask the main thread's unlocked heap about a block. It then takes the mutex that
    // the main thread holds while changing the tables; the main thread itself can read them
    // without it.
    ConditionalLock lock(m_DHAMutex, m_UseLocking || !Thread::CurrentThreadIsMainThread());
    if (FindPoolFromPtr(p) != nullptr)
        return true;
    return FindLargeAllocation(p) != nullptr;
}

template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    // Reads the block's own header without a lock or an ownership check, so p must be a live block
    // with this header layout.
    return HeapBlock::GetSize(p);
}

template <class LLAlloc>
ProfilerAllocationHeader* DynamicHeapAllocator<LLAlloc>::GetProfilerHeader(const void* p) const
{
    return HeapBlock::GetProfilerHeader(p);
}

namespace
{
struct BlockCounts
{
    int* counts;
    int bucketCount;
    int used;
};

// Visitor for tlsf_walk_heap that counts either used or free blocks, as c->used asks. A 1000-byte
// block has Log2 9, so it lands in bucket 9, or in bucket 7 when there are only 8. There must be
// at least one bucket.
void CountBlock(void* ptr, size_t size, int used, void* user)
{
    BlockCounts* c = static_cast<BlockCounts*>(user);
    if ((used != 0) != (c->used != 0))
        return;
    int bucket = Log2(size);
    c->counts[bucket < c->bucketCount - 1 ? bucket : c->bucketCount - 1]++;
}

// Walks every block; the accounting check is done by the caller.
void AllocBlockValidate(void*, size_t, int, void*) {}
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    if (UsesCache(16))
        FlushCache();
    Mutex::AutoLock lock(m_DHAMutex);
    bool ok = true;
    int blocks = m_LargeAllocationCount;
    const PoolList lists[] = {m_SmallBlocks, m_LargeBlocks};
    for (PoolList list : lists)
    {
        if (list == nullptr)
            continue;
        PoolElement* pool = list;
        do
        {
            // The &= form keeps going after a failure, so each pool is still checked and counted.
            ok &= tlsf_check_heap(pool->tlsf) == 0;
            tlsf_walk_heap(pool->tlsf, AllocBlockValidate, nullptr);
            ok &= pool->allocationCount > 0;
            blocks += pool->allocationCount;
            pool = pool->next;
        } while (pool != list);
    }
    // Large blocks plus the pools' own counts must equal the base class's total: 2 large blocks
    // and pools holding 5 and 3 make 10.
    ok &= blocks == m_NumAllocations;
    return ok;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::GetFreeBlockCount(int* counts, int bucketCount)
{
    // Kept blocks would otherwise be missing here, as TLSF regards them as used.
    if (UsesCache(16))
        FlushCache();
    for (int i = 0; i < bucketCount; i++)
        counts[i] = 0;
    Mutex::AutoLock lock(m_DHAMutex);
    BlockCounts c = {counts, bucketCount, 0};
    const PoolList lists[] = {m_SmallBlocks, m_LargeBlocks};
    // The lists are circular, so the step yields null on coming back to the head; an empty list
    // starts as null.
    for (PoolList list : lists)
        for (PoolElement* pool = list; pool != nullptr; pool = pool->next == list ? nullptr : pool->next)
            tlsf_walk_heap(pool->tlsf, CountBlock, &c);
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::GetUsedBlockCount(int* counts, int bucketCount)
{
    // Flushing first keeps cached blocks from being counted as used. Large allocations lie outside
    // the pools and do not appear in the histogram.
    if (UsesCache(16))
        FlushCache();
    Mutex::AutoLock lock(m_DHAMutex);
    BlockCounts c = {counts, bucketCount, 1};
    const PoolList lists[] = {m_SmallBlocks, m_LargeBlocks};
    for (PoolList list : lists)
        for (PoolElement* pool = list; pool != nullptr; pool = pool->next == list ? nullptr : pool->next)
            tlsf_walk_heap(pool->tlsf, CountBlock, &c);
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    // Keeps the ring from being relinked by another thread during the count.
    Mutex::AutoLock lock(m_DHAMutex);
    int count = 0;
    const PoolList lists[] = {m_SmallBlocks, m_LargeBlocks};
    for (PoolList list : lists)
        for (PoolElement* pool = list; pool != nullptr; pool = pool->next == list ? nullptr : pool->next)
            count++;
    return count;
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetLargeAllocationCount() const
{
    Mutex::AutoLock lock(m_DHAMutex);
    return m_LargeAllocationCount;
}

// The template's methods are defined in this file, so each low-level allocator it is used with
// needs a line here.
template class DynamicHeapAllocator<LowLevelAllocator>;
template class DynamicHeapAllocator<ReservedRangeLowLevelAllocator>;
