#pragma once
// A thread's temporary stack: one fixed block used last-in-first-out, with a
// two-word header per allocation, no lock and no profiler header. What does
// not fit goes to the allocator of kMemTempOverflow and is counted as a
// shortfall; FrameMaintenance grows the block once the stack is empty again.
// Used only by its own thread, except that overflow blocks may be freed by any.
//
// The hot pair (allocate, free the top) touches only the top and free-start
// pointers: counts and live bytes are derived from the chain of headers when
// asked, and the peak is the high-water mark of the block (headers included).
// Only the owner walks its chain: another thread reads the free start alone
// (a relaxed atomic), which gives the bytes in use, headers included.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/AllocatorThreadLocal.h"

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
    // Walk the live blocks: on the owner thread only (see GetBytesInUse).
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    int GetNumberOfAllocations() const override;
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
    // Start of the free space: the end of the top block rounded up to 16,
    // or the block start.
    char* GetFreeStart() const { return m_FreeStart.load(std::memory_order_relaxed); }
    // From any thread: the bytes between the block start and the free start
    // (live and freed-but-covered blocks with their headers). The block
    // itself must not change meanwhile: resizes and readers share a lock
    // (TLSAllocator's slot lock).
    size_t GetBytesInUse() const;

private:
    // Below each user block: the previous top, then the size word (size * 4,
    // bit 0 set once freed while not on top, bit 1 when alignment padding
    // sits below the header).
    enum { kFreedBit = 1, kPaddedBit = 2, kSizeShift = 2 };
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
    static char* AlignedEnd(void* user, size_t size)
    {
        return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(user) + size, 16));
    }
    void SetFreeStart(char* freeStart)
    {
        m_FreeStart.store(freeStart, std::memory_order_relaxed);
        if (freeStart > m_HighWater)
            m_HighWater = freeStart;
    }
    void UpdateShortFall(long long delta);
    void* AllocatePadded(size_t size, int align);
    // Pops the top block and every freed one below it; sets the free start.
    void PopTopSlow(void* p);
    char* AlignedEndOf(void* p) const { return AlignedEnd(p, HeaderOf(p)->sizeWord >> kSizeShift); }
    template <class Visit>
    void ForEachLiveBlock(Visit visit) const;
    BaseAllocator* GetOverflowAllocator() const;

    char* m_Block;
    size_t m_BlockSize;
    void* m_LastAlloc = nullptr;
    // Padded blocks plus blocks marked freed while not on top: while any is
    // on the stack, freeing the top takes the full path. (Kept between the
    // two pointers so the compiler does not merge their stores into one wide
    // store, which the next allocation could not forward from.)
    int m_SlowPopCount = 0;
    // Relaxed: a plain store on the hot path, readable by other threads.
    std::atomic<char*> m_FreeStart;
    char* m_HighWater;
    // The header slot the fast path popped last, while the free space starts
    // there: its previous field still names the current top, so the next
    // block placed there need not write it. That keeps the top pointer out of
    // the allocate-free dependency chain. Cleared by everything else that
    // moves the top or the free start.
    Header* m_PoppedHeader = nullptr;
    long long m_CurrentShortfall = 0;
    long long m_PeakShortfall = 0;
};

// The calling thread's temporary stack (set by TLSAllocator::ThreadInitialize),
// null on threads without one.
extern TOVIX_HEAP_TLS constinit thread_local StackAllocator* t_ThreadTempStack;

inline void* StackAllocator::AllocateInBlock(size_t size, int align)
{
    if (align > 16)
        return nullptr; // padded blocks take the full path
    // The free start is kept 16-aligned: no rounding on the way in.
    uintptr_t start = reinterpret_cast<uintptr_t>(m_FreeStart.load(std::memory_order_relaxed));
    uintptr_t end = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    size_t needed = size + sizeof(Header);
    if (needed < size || start > end || end - start < needed)
        return nullptr;
    char* user = reinterpret_cast<char*>(start) + sizeof(Header);
    Header* header = HeaderOf(user);
    if (header != m_PoppedHeader)
        header->previous = m_LastAlloc;
    m_PoppedHeader = nullptr;
    header->sizeWord = size << kSizeShift;
    m_LastAlloc = user;
    SetFreeStart(AlignedEnd(user, size));
    return user;
}

inline bool StackAllocator::DeallocateTop(void* p)
{
    if (p != m_LastAlloc || p == nullptr)
        return false;
    Header* header = HeaderOf(p);
    if (m_SlowPopCount != 0)
    {
        PopTopSlow(p);
        return true;
    }
    // The header sat at the 16-aligned start of the free space.
    m_LastAlloc = header->previous;
    m_FreeStart.store(reinterpret_cast<char*>(header), std::memory_order_relaxed);
    m_PoppedHeader = header;
    return true;
}
