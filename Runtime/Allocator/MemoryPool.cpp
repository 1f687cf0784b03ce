/*
 * Serves fixed-size blocks by popping a linked list of free ones, and returns them by pushing onto
 * it. When the list is empty, one larger bubble is allocated and cut into blocks, which are linked
 * in front; bubbles go back to the engine allocator only together, in DeallocateAll. A separate
 * static list owns registered pools until StaticDestroy deletes them. Neither list takes a lock.
 */
#include "Runtime/Allocator/MemoryPool.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

MemoryPool::PoolList* MemoryPool::s_MemoryPools = nullptr;

// Runtime clean-up destroys the pools that registered for the whole run.
static RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy);

namespace
{
MemLabelId WithCurrentRoot(const MemLabelId& label)
{
    return MemLabelId(label.label, get_current_allocation_root_header_internal());
}

// Every free block holds the next one's address, so a block is at least a
// pointer wide and a whole number of pointers, keeping each link aligned.
int BlockSizeHoldingALink(int blockSize)
{
    // With 8-byte pointers, a request of 20 becomes (20 + 7) / 8 * 8 = 24.
    const int link = int(sizeof(void*));
    if (blockSize <= link)
        return link;
    // Rounding up here would overflow int, so the result is the largest multiple of the pointer
    // size that fits.
    if (blockSize > INT_MAX - link)
        return INT_MAX - INT_MAX % link;
    return (blockSize + link - 1) / link * link;
}
}

MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemLabelId label)
    : m_BlockSize(BlockSizeHoldingALink(blockSize)), m_BubbleSize(bubbleSize), m_BlocksPerBubble(0),
      m_Bubbles(stl_allocator<void*, kMemPoolAllocId>(WithCurrentRoot(label))), m_AllocLabel(WithCurrentRoot(label))
{
    // The bubble is compared with the rounded size: with 8-byte pointers, a 20-byte block in a
    // 20-byte bubble is refused, as it needs 24. The block count then stays 0, which stops
    // PreallocateMemory too, although that overrides the growing flag.
    if (blockSize <= 0 || bubbleSize < m_BlockSize)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "MemoryPool: bubble size %d cannot hold a block of %d bytes; the pool hands out nothing",
                      bubbleSize, blockSize);
        ErrorString(message);
        m_AllowPoolGrowing = false;
        return;
    }
    m_BlocksPerBubble = unsigned(m_BubbleSize) / unsigned(m_BlockSize);
}

MemoryPool::~MemoryPool()
{
    // Must come before the label's reference is released, because the bubbles are freed under that
    // label.
    DeallocateAll();
    m_AllocLabel.ReleaseReference();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > size_t(m_BlockSize))
    {
        char message[128];
        std::snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d",
                      int(size), m_BlockSize);
        ErrorString(message);
        return nullptr;
    }
    if (m_HeadOfFreeList == nullptr)
        AllocNewBubble();
    void* block = m_HeadOfFreeList;
    // The link is read from the block's own first bytes, which are not cleared before the caller
    // gets it.
    if (block != nullptr)
        m_HeadOfFreeList = *static_cast<void**>(block);
    return block;
}

void MemoryPool::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    *static_cast<void**>(p) = m_HeadOfFreeList;
    // Last in, first out: the block freed here is the next one handed out, so it must be returned
    // only once.
    m_HeadOfFreeList = p;
}

void MemoryPool::AllocNewBubble()
{
    if (!m_AllowPoolGrowing || m_BlocksPerBubble == 0)
        return;
    // Only the bubble's start is sure of 16-byte alignment; with 24-byte blocks the second lies at
    // offset 24, aligned to 8.
    char* bubble = static_cast<char*>(TOVIX_MALLOC_ALIGNED(m_AllocLabel, size_t(m_BubbleSize), 16));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);
    // Thread the records in address order ahead of the old free list.
    for (unsigned i = 0; i + 1 < m_BlocksPerBubble; i++)
        *reinterpret_cast<void**>(bubble + size_t(i) * m_BlockSize) = bubble + size_t(i + 1) * m_BlockSize;
    *reinterpret_cast<void**>(bubble + size_t(m_BlocksPerBubble - 1) * m_BlockSize) = m_HeadOfFreeList;
    m_HeadOfFreeList = bubble;
}

void MemoryPool::PreallocateMemory(int bytes)
{
    if (m_BlocksPerBubble == 0)
        return;
    bool allowed = m_AllowPoolGrowing;
    m_AllowPoolGrowing = true;
    // With 96 usable bytes per bubble, 250 gives 2 and the inclusive loop makes 3 bubbles. Blocks
    // already free are not counted.
    int bubbles = bytes / (m_BlockSize * int(m_BlocksPerBubble));
    for (int i = 0; i <= bubbles && bubbles >= 0; i++)
        AllocNewBubble();
    m_AllowPoolGrowing = allowed;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        TOVIX_FREE(m_AllocLabel, bubble);
    m_Bubbles.clear();
    m_Bubbles.shrink_to_fit();
    // The free list points into the bubbles just freed, so it must be dropped with them.
    m_HeadOfFreeList = nullptr;
}

// Takes ownership: StaticDestroy deletes the pool under kMemPoolAlloc.
void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    if (s_MemoryPools == nullptr)
        StaticInitialize();
    s_MemoryPools->push_back(pool);
}

void MemoryPool::StaticInitialize()
{
    if (s_MemoryPools == nullptr)
        s_MemoryPools = TOVIX_NEW(PoolList(stl_allocator<MemoryPool*, kMemPoolAllocId>(
                                      MemLabelId(kMemPoolAllocId, get_current_allocation_root_header_internal()))),
                                  kMemPoolAlloc);
}

void MemoryPool::StaticDestroy()
{
    if (s_MemoryPools == nullptr)
        return;
    for (MemoryPool*& pool : *s_MemoryPools)
    {
        TOVIX_DELETE(pool, kMemPoolAlloc);
        pool = nullptr;
    }
    TOVIX_DELETE(s_MemoryPools, kMemPoolAlloc);
    s_MemoryPools = nullptr;
}

// Copying bytewise lets dst have any alignment. For 7 bytes, one word is written, then 3 bytes at
// offset 4.
void memset32(void* dst, uint32_t value, uint64_t bytecount)
{
    unsigned char* out = static_cast<unsigned char*>(dst);
    uint64_t words = bytecount / 4;
    for (uint64_t i = 0; i < words; i++)
        std::memcpy(out + i * 4, &value, 4);
    std::memcpy(out + words * 4, &value, size_t(bytecount - words * 4));
}
