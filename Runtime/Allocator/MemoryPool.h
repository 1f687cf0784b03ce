#pragma once
// Fixed-size records handed out from larger allocations (bubbles), with a free
// list threaded through the free records and no header per record. A pool has
// no lock: one thread at a time, or its owner serialises. Its memory is charged
// to the allocation root current when the pool was made.
//
// Pools that live for the whole run register with RegisterStaticMemoryPool;
// StaticDestroy (runtime clean-up) destroys them.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"

class MemoryPool
{
public:
    // threadCheck and name are accepted for callers' documentation only.
    // blockSize is raised to 4 (a free record holds the link to the next).
    // Sizes below blockSize, or a bubble smaller than one record, are refused
    // with an error: such a pool never hands anything out.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabelId label);
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate() { return Allocate(m_BlockSize); }
    // Null (with an error) when size exceeds the block size; null when no bubble can be had.
    void* Allocate(size_t size);
    // p must be a record of this pool; null is ignored.
    void Deallocate(void* p);

    // Allocates bubbles for at least `bytes` (one more than whole bubbles fit).
    void PreallocateMemory(int bytes);
    // Frees every bubble: records handed out become invalid.
    void DeallocateAll();
    // Forgets the free records without freeing (until DeallocateAll or destruction).
    void Reset() { m_HeadOfFreeList = nullptr; }

    void SetAllowGrowing(bool allow) { m_AllowPoolGrowing = allow; }
    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return int(m_BlocksPerBubble); }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticInitialize();
    static void StaticDestroy();

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BubbleSize;
    unsigned m_BlocksPerBubble;
    std::vector<void*, stl_allocator<void*, kMemPoolAllocId>> m_Bubbles;
    void* m_HeadOfFreeList = nullptr;
    bool m_AllowPoolGrowing = true;
    MemLabelId m_AllocLabel;

    typedef std::vector<MemoryPool*, stl_allocator<MemoryPool*, kMemPoolAllocId>> PoolList;
    static PoolList* s_MemoryPools;
};

// Fills count bytes with the 32-bit pattern; a tail of 1 to 3 bytes gets the
// pattern's first bytes in memory order.
void memset32(void* dst, uint32_t value, uint64_t bytecount);
