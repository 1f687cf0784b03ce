#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

namespace
{
inline int Align16(int align) { return ((align - 1) | 15) + 1; }
}

constinit thread_local StackAllocator* t_ThreadTempStack = nullptr;

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(MemoryManager::LowLevelAllocate(blockSize))),
      m_BlockSize(m_Block ? blockSize : 0)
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

void* StackAllocator::Allocate(size_t size, int align)
{
    if (m_Block != nullptr)
    {
        if (void* p = AllocateInBlock(size, align))
            return p;
    }

    BaseAllocator* overflow = GetOverflowAllocator();
    void* p = overflow ? overflow->Allocate(size, Align16(align)) : nullptr;
    if (p != nullptr)
    {
        // Not registered with the profiler, but its header must read as
        // empty should the block be freed under another label.
        MemoryProfiler::InitAllocation(p, overflow);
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
    m_TotalRequestedBytes -= header->sizeWord >> 1;
    m_NumAllocations--;
    header->sizeWord |= 1;
}

void* StackAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);

    if (InBlock(p))
    {
        Header* header = HeaderOf(p);
        size_t oldSize = header->sizeWord >> 1;
        uintptr_t freeStart = AlignUp(reinterpret_cast<uintptr_t>(GetFreeStart()), align);
        uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        size_t freeSpace = freeStart < blockEnd ? blockEnd - freeStart : 0;
        bool aligned = (reinterpret_cast<uintptr_t>(p) & uintptr_t(align - 1)) == 0;
        bool fits = p == m_LastAlloc ? size < oldSize + freeSpace : size <= oldSize;
        if (aligned && fits)
        {
            header->sizeWord = (size << 1) | (header->sizeWord & 1);
            m_TotalRequestedBytes += size;
            m_TotalRequestedBytes -= oldSize;
            if (m_TotalRequestedBytes > m_PeakRequestedBytes)
                m_PeakRequestedBytes = m_TotalRequestedBytes;
            return p;
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, p, oldSize < size ? oldSize : size);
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

size_t StackAllocator::GetPtrSize(const void* p) const
{
    return HeaderOf(p)->sizeWord >> 1;
}

void StackAllocator::SetBlockSize(size_t size)
{
    char* block = static_cast<char*>(MemoryManager::LowLevelReallocate(m_Block, size));
    if (block == nullptr)
        return; // keeps the old block
    m_Block = block;
    m_BlockSize = size;
    m_TotalReservedMemory = size;
}

void StackAllocator::ManageSize()
{
    if (m_LastAlloc != nullptr || m_CurrentShortfall != 0 || m_PeakShortfall == 0)
        return;
    const size_t kMegabyte = 1048576;
    size_t target = size_t(m_PeakShortfall) + m_BlockSize;
    size_t n = 1;
    while (n < target)
        n = n <= kMegabyte ? n * 2 : n + kMegabyte;
    char* block = static_cast<char*>(MemoryManager::LowLevelAllocate(n));
    if (block == nullptr)
        return;
    MemoryManager::LowLevelFree(m_Block);
    m_Block = block;
    m_BlockSize = n;
    m_CurrentShortfall = 0;
    m_PeakShortfall = 0;
    m_TotalReservedMemory = n;
}
