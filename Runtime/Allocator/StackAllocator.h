#pragma once
// A thread's temporary stack: one fixed block used last-in-first-out, with a
// two-word header per allocation, no lock and no profiler header. What does
// not fit goes to the allocator of kMemTempOverflow and is counted as a
// shortfall; FrameMaintenance grows the block once the stack is empty again.
// Used only by its own thread, except that overflow blocks may be freed by any.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    // Every block carries one header: the bookkeeping follows from the count.
    size_t GetAllocatorSizeTotalUsed() const override
    {
        return m_TotalRequestedBytes + size_t(m_NumAllocations) * sizeof(Header);
    }
    void FrameMaintenance(bool cleanup) override { ManageSize(); }

    // The inlined common cases: a block that fits, and freeing the top. Null
    // and false when they do not apply (the caller goes the full way).
    void* AllocateInBlock(size_t size, int align);
    bool DeallocateTop(void* p);

    bool IsOverflowAllocation(const void* p) const;
    // Resizes the block; call while the stack holds no blocks.
    void SetBlockSize(size_t size);
    size_t GetBlockSize() const { return m_BlockSize; }
    // Grows the block to cover the peak shortfall, when the stack is empty.
    void ManageSize();

    void* GetTop() const { return m_LastAlloc; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }
    long long GetCurrentShortfall() const { return m_CurrentShortfall; }
    long long GetPeakShortfall() const { return m_PeakShortfall; }
    // Start of the free space: the end of the top block, or the block start.
    inline char* GetFreeStart() const;

private:
    // Below each user block: the previous top, then the size word (size * 2,
    // bit 0 set once freed while not on top).
    struct Header
    {
        void* previous;
        size_t sizeWord;
    };
    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static uintptr_t AlignUp(uintptr_t v, size_t align) { return (v + align - 1) & ~uintptr_t(align - 1); }
    void UpdateShortFall(long long delta);
    BaseAllocator* GetOverflowAllocator() const;

    char* m_Block;
    size_t m_BlockSize;
    void* m_LastAlloc = nullptr;
    long long m_CurrentShortfall = 0;
    long long m_PeakShortfall = 0;
};

// The calling thread's temporary stack (set by TLSAllocator::ThreadInitialize),
// null on threads without one.
extern constinit thread_local StackAllocator* t_ThreadTempStack;

inline char* StackAllocator::GetFreeStart() const
{
    if (m_LastAlloc == nullptr)
        return m_Block;
    return static_cast<char*>(m_LastAlloc) + (HeaderOf(m_LastAlloc)->sizeWord >> 1);
}

inline void* StackAllocator::AllocateInBlock(size_t size, int align)
{
    size_t headerSpace = AlignUp(sizeof(Header), align);
    uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(GetFreeStart()), align);
    uintptr_t used = start - reinterpret_cast<uintptr_t>(m_Block);
    size_t needed = AlignUp(size + headerSpace, align);
    if (used >= m_BlockSize || needed < size || m_BlockSize - used < needed)
        return nullptr;
    char* user = reinterpret_cast<char*>(start) + headerSpace;
    Header* header = HeaderOf(user);
    header->previous = m_LastAlloc;
    header->sizeWord = size << 1;
    m_LastAlloc = user;
    m_TotalRequestedBytes += size;
    if (m_TotalRequestedBytes > m_PeakRequestedBytes)
        m_PeakRequestedBytes = m_TotalRequestedBytes;
    m_NumAllocations++;
    return user;
}

inline bool StackAllocator::DeallocateTop(void* p)
{
    if (p != m_LastAlloc || p == nullptr)
        return false;
    m_TotalRequestedBytes -= HeaderOf(p)->sizeWord >> 1;
    m_NumAllocations--;
    // Pop, and reclaim every block below that was already freed.
    do
        m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
    while (m_LastAlloc != nullptr && (HeaderOf(m_LastAlloc)->sizeWord & 1));
    return true;
}
