/*
 * Serves a thread's temporary allocations from one block, where each header links to the previous
 * top. Requests go through the inline path or AllocatePadded, and to the overflow allocator when
 * the block can't take them. Freeing the top moves the free start back; freeing a lower block only
 * marks it, and its space returns once everything above is popped. m_SlowPopCount tells
 * DeallocateTop whether such marks or padding exist, so each path that adds or removes one must
 * keep it exact. Overflow sizes feed the shortfall, from which ManageSize later picks a larger
 * block.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

namespace
{
// Rounds up to at least 16: 1 and 16 give 16, 24 and 32 give 32.
inline int Align16(int align) { return ((align - 1) | 15) + 1; }
}

TOVIX_HEAP_TLS constinit thread_local StackAllocator* t_ThreadTempStack = nullptr;

// If the block can't be allocated, its size is 0 and Allocate sends each request to the overflow
// allocator. The initialisers read m_Block and so depend on it being declared first.
StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(MemoryManager::LowLevelAllocate(blockSize))),
      m_BlockSize(m_Block ? blockSize : 0), m_FreeStart(m_Block), m_HighWater(m_Block)
{
    m_TotalReservedMemory = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    MemoryManager::LowLevelFree(m_Block);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(kMemTempOverflow);
}

bool StackAllocator::IsOverflowAllocation(const void* p) const
{
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr && overflow->Contains(p);
}

void StackAllocator::UpdateShortFall(long long delta)
{
    m_CurrentShortfall += delta;
    if (m_CurrentShortfall > m_PeakShortfall)
        m_PeakShortfall = m_CurrentShortfall;
}

// Reserves a whole multiple of align for the header, so the user address stays aligned. With align
// 64 and a free start at address 1040, start is 1088, the user block 1152 and its header 1136.
void* StackAllocator::AllocatePadded(size_t size, int align)
{
    size_t headerSpace = AlignUp(sizeof(Header), align);
    uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(GetFreeStart()), align);
    uintptr_t end = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    size_t needed = size + headerSpace;
    // The free start is rounded up to 16 and may lie past the block end, so start > end is tested
    // before the unsigned subtraction. The first test catches a size so large that the sum
    // wrapped.
    if (needed < size || start > end || end - start < needed)
        return nullptr;
    char* user = reinterpret_cast<char*>(start) + headerSpace;
    Header* header = HeaderOf(user);
    header->previous = m_LastAlloc;
    header->sizeWord = (size << kSizeShift) | kPaddedBit;
    // Forces the full pop for this block: the fast one would put the free start at the header and
    // leave the padding below it unused.
    m_SlowPopCount++;
    m_PoppedHeader = nullptr;
    m_LastAlloc = user;
    SetFreeStart(AlignedEnd(user, size));
    return user;
}

void StackAllocator::PopTopSlow(void* p)
{
    Header* header = HeaderOf(p);
    m_PoppedHeader = nullptr;
    // kPaddedBit is 2, so the shift turns it into a count of 1.
    m_SlowPopCount -= int(header->sizeWord & kPaddedBit) >> 1;
    m_LastAlloc = header->previous;
    // With A live, B marked freed and C on top, freeing C removes B as well and leaves A as the
    // top.
    while (m_LastAlloc != nullptr && (HeaderOf(m_LastAlloc)->sizeWord & kFreedBit))
    {
        size_t word = HeaderOf(m_LastAlloc)->sizeWord;
        // A marked block was counted once when freed and once more if padded.
        m_SlowPopCount -= 1 + (int(word & kPaddedBit) >> 1);
        m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
    }
    // Derived from the new top's end, which also recovers any padding above it. The high-water
    // mark is left alone.
    m_FreeStart.store(m_LastAlloc != nullptr ? AlignedEndOf(m_LastAlloc) : m_Block, std::memory_order_relaxed);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (m_Block != nullptr)
    {
        if (void* p = align > 16 ? AllocatePadded(size, align) : AllocateInBlock(size, align))
            return p;
    }

    BaseAllocator* overflow = GetOverflowAllocator();
    void* p = overflow ? overflow->Allocate(size, Align16(align)) : nullptr;
    if (p != nullptr)
    {
        // Not registered with the profiler, but its header must read as
        // empty should the block be freed under another label.
        MemoryProfiler::InitAllocation(p, overflow);
        // Counts the allocator's own size, the same measure Deallocate subtracts, so the shortfall
        // returns to zero once the blocks are freed.
        UpdateShortFall((long long)overflow->GetPtrSize(p));
    }
    return p;
}

void StackAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (DeallocateTop(p))
        return;
    if (!InBlock(p))
    {
        BaseAllocator* overflow = GetOverflowAllocator();
        if (overflow == nullptr)
            return;
        UpdateShortFall(-(long long)overflow->GetPtrSize(p));
        overflow->Deallocate(p);
        return;
    }
    Header* header = HeaderOf(p);
    // A repeated free of a marked block must not raise m_SlowPopCount twice.
    if (header->sizeWord & kFreedBit)
        return;
    // A 100-byte block has the size word 400, and 401 once marked.
    header->sizeWord |= kFreedBit;
    m_SlowPopCount++;
}

void* StackAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);

    if (InBlock(p))
    {
        m_PoppedHeader = nullptr; // the block may grow over the popped slot
        Header* header = HeaderOf(p);
        size_t oldSize = header->sizeWord >> kSizeShift;
        bool isTop = p == m_LastAlloc;
        uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        size_t roomAtTop = blockEnd - reinterpret_cast<uintptr_t>(p);
        bool aligned = (reinterpret_cast<uintptr_t>(p) & uintptr_t(align - 1)) == 0;
        // The top block may grow to the block's end; a lower one has another header above it and
        // must stay within its old size.
        bool fits = isTop ? size <= roomAtTop : size <= oldSize;
        if (aligned && fits)
        {
            // The flag bits are kept because m_SlowPopCount still counts them.
            header->sizeWord = (size << kSizeShift) | (header->sizeWord & (kFreedBit | kPaddedBit));
            if (isTop)
            {
                SetFreeStart(AlignedEnd(p, size));
            }
            return p;
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, p, oldSize < size ? oldSize : size);
        // If the copy went into the block it is now the top, so the old block is only marked; if
        // it went to overflow, an old top is popped.
        Deallocate(p);
        return moved;
    }

    BaseAllocator* overflow = GetOverflowAllocator();
    if (overflow == nullptr)
        return nullptr;
    // Read the old size first: after a successful reallocation the old block
    // may be gone.
    size_t oldSize = overflow->GetPtrSize(p);
    void* moved = overflow->Reallocate(p, size, Align16(align));
    if (moved != nullptr)
    {
        MemoryProfiler::InitAllocation(moved, overflow);
        // Adding before subtracting lets the peak cover both sizes: growing a lone 1000-byte block
        // to 3000 can record 4000.
        UpdateShortFall((long long)overflow->GetPtrSize(moved));
        UpdateShortFall(-(long long)oldSize);
    }
    return moved;
}

bool StackAllocator::Contains(const void* p) const
{
    if (p != nullptr && p == m_LastAlloc)
        return true;
    if (m_LastAlloc != nullptr && InBlock(p))
        return true;
    return IsOverflowAllocation(p);
}

// Valid only for addresses in the block; overflow blocks have no such header, and
// TLSAllocator::GetPtrSize routes them elsewhere.
size_t StackAllocator::GetPtrSize(const void* p) const
{
    return HeaderOf(p)->sizeWord >> kSizeShift;
}

template <class Visit>
void StackAllocator::ForEachLiveBlock(Visit visit) const
{
    // Bounded and kept inside the block, whatever a damaged header says.
    const char* first = m_Block + sizeof(Header);
    // An empty allocation that just fits has its user address exactly at the block's end, so that
    // address is accepted.
    const char* last = m_Block + m_BlockSize;
    // Each block takes at least one header, so a longer chain must be looping.
    size_t steps = m_BlockSize / sizeof(Header);
    for (const char* p = static_cast<const char*>(m_LastAlloc); p != nullptr && steps-- != 0;)
    {
        if (p < first || p > last)
            return;
        const Header* header = HeaderOf(p);
        size_t word = header->sizeWord;
        if ((word & kFreedBit) == 0)
            visit(word >> kSizeShift);
        p = static_cast<const char*>(header->previous);
    }
}

size_t StackAllocator::GetBytesInUse() const
{
    const char* freeStart = GetFreeStart();
    return freeStart > m_Block && freeStart <= m_Block + m_BlockSize ? size_t(freeStart - m_Block) : 0;
}

size_t StackAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    ForEachLiveBlock([&](size_t size) { total += size; });
    return total;
}

size_t StackAllocator::GetAllocatorSizeTotalUsed() const
{
    size_t total = 0;
    ForEachLiveBlock([&](size_t size) { total += size + sizeof(Header); });
    return total;
}

int StackAllocator::GetNumberOfAllocations() const
{
    int count = 0;
    ForEachLiveBlock([&](size_t) { count++; });
    return count;
}

size_t StackAllocator::GetPeakAllocatedMemorySize() const
{
    return size_t(m_HighWater - m_Block);
}

// Resizing may move the block, and neither m_LastAlloc nor the links between headers are adjusted.
void StackAllocator::SetBlockSize(size_t size)
{
    char* block = static_cast<char*>(MemoryManager::LowLevelReallocate(m_Block, size));
    if (block == nullptr)
        return; // keeps the old block
    m_Block = block;
    m_BlockSize = size;
    m_FreeStart.store(block, std::memory_order_relaxed);
    m_HighWater = block;
    m_PoppedHeader = nullptr;
    m_TotalReservedMemory = size;
}

void StackAllocator::ManageSize()
{
    // A non-zero current shortfall means overflow blocks are still out, so the peak may not be
    // final.
    if (m_LastAlloc != nullptr || m_CurrentShortfall != 0 || m_PeakShortfall == 0)
        return;
    const size_t kMegabyte = 1048576;
    size_t target = size_t(m_PeakShortfall) + m_BlockSize;
    size_t n = 1;
    // Doubles up to 2 MiB, then adds 1 MiB at a time: a target of 165536 gives 262144, and 5000000
    // gives 5242880.
    while (n < target)
        n = n <= kMegabyte ? n * 2 : n + kMegabyte;
    // Taken before the old block is released, so a failure keeps both the old block and the peak
    // for a later attempt.
    char* block = static_cast<char*>(MemoryManager::LowLevelAllocate(n));
    if (block == nullptr)
        return;
    MemoryManager::LowLevelFree(m_Block);
    m_Block = block;
    m_BlockSize = n;
    m_FreeStart.store(block, std::memory_order_relaxed);
    m_HighWater = block;
    m_PoppedHeader = nullptr;
    m_CurrentShortfall = 0;
    m_PeakShortfall = 0;
    m_TotalReservedMemory = n;
}
