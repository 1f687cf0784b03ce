#include "Runtime/Allocator/TovixDefaultAllocator.h"

#include <cstring>
#include "Runtime/Allocator/HeapBlockHeader.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
const int kLevelBits[3] = {12, 12, 11};
const int kLevelShift[3] = {36, 24, 13};
const int kPageWords = 8; // 512 granules of 16 bytes = 8 KB

size_t LevelIndex(uintptr_t address, int level)
{
    return (address >> kLevelShift[level]) & ((uintptr_t(1) << kLevelBits[level]) - 1);
}
}

// A registry table: a count of the live blocks beneath it, then either child
// tables (levels 1 to 3) or the page bitmap (level 4).
template <class LLAlloc>
struct TovixDefaultAllocator<LLAlloc>::Table
{
    size_t count;
    union
    {
        Table* children[1];
        uint64_t bits[1];
    };

    static size_t BytesFor(int level)
    {
        size_t entries = level < 3 ? (size_t(1) << kLevelBits[level]) : kPageWords;
        return sizeof(size_t) + entries * sizeof(void*);
    }
};

template <class LLAlloc>
TovixDefaultAllocator<LLAlloc>::TovixDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc>
TovixDefaultAllocator<LLAlloc>::~TovixDefaultAllocator()
{
}

template <class LLAlloc>
bool TovixDefaultAllocator<LLAlloc>::AllocationPage(const void* p, RequestType request) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address >> 48)
        return false; // outside the user address space the registry covers
    size_t granule = (address >> 4) & 511;
    uint64_t bit = uint64_t(1) << (granule & 63);
    size_t word = granule >> 6;

    Table** path[4];
    Table** slot = &m_PageAllocationList;
    for (int level = 0; level < 4; level++)
    {
        path[level] = slot;
        if (*slot == nullptr)
        {
            if (request != kRegister)
                return false;
            *slot = static_cast<Table*>(MemoryManager::LowLevelCAllocate(1, Table::BytesFor(level)));
            if (*slot == nullptr)
                return false;
            m_RegistryBytes += Table::BytesFor(level);
        }
        if (level < 3)
            slot = &(*slot)->children[LevelIndex(address, level)];
    }
    Table* page = *path[3];
    if (request == kTest)
        return (page->bits[word] & bit) != 0;
    if (request == kRegister)
    {
        page->bits[word] |= bit;
        for (int level = 0; level < 4; level++)
            (*path[level])->count++;
        return true;
    }
    page->bits[word] &= ~bit;
    for (int level = 3; level >= 0; level--)
    {
        Table* table = *path[level];
        if (--table->count == 0)
        {
            MemoryManager::LowLevelFree(table);
            m_RegistryBytes -= Table::BytesFor(level);
            *path[level] = nullptr;
        }
    }
    return true;
}

template <class LLAlloc>
bool TovixDefaultAllocator<LLAlloc>::RegisterAllocation(const void* p)
{
    Mutex::AutoLock lock(m_AllocLock);
    size_t registryBefore = m_RegistryBytes;
    if (!AllocationPage(p, kRegister))
        return false;
    size_t size = HeapBlock::GetSize(p);
    CountIn(size, HeapBlock::kOverhead);
    m_BookKeepingMemoryUsage += m_RegistryBytes - registryBefore;
    m_TotalReservedMemory += size + HeapBlock::kOverhead;
    return true;
}

template <class LLAlloc>
void TovixDefaultAllocator<LLAlloc>::RegisterDeallocation(const void* p)
{
    Mutex::AutoLock lock(m_AllocLock);
    size_t registryBefore = m_RegistryBytes;
    size_t size = HeapBlock::GetSize(p);
    CountOut(size, HeapBlock::kOverhead);
    m_TotalReservedMemory -= size + HeapBlock::kOverhead;
    AllocationPage(p, kUnregister);
    m_BookKeepingMemoryUsage -= registryBefore - m_RegistryBytes;
}

template <class LLAlloc>
void* TovixDefaultAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    size_t rawSize = HeapBlock::GetRawSize(size, align);
    if (rawSize < size)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = HeapBlock::Write(raw, size, align);
    if (!RegisterAllocation(user))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
void TovixDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    RegisterDeallocation(p);
    LLAlloc::Free(HeapBlock::GetRaw(p));
}

template <class LLAlloc>
void* TovixDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    size_t rawSize = HeapBlock::GetRawSize(size, align);
    if (rawSize < size)
        return nullptr;
    size_t oldSize = HeapBlock::GetSize(p);
    size_t oldPadding = HeapBlock::GetPaddingOf(p);
    RegisterDeallocation(p);
    void* raw = LLAlloc::Realloc(HeapBlock::GetRaw(p), HeapBlock::GetRawSizeKeeping(size, align, oldPadding, oldSize));
    if (raw == nullptr)
    {
        RegisterAllocation(p); // the old block stays valid
        return nullptr;
    }
    size_t newPadding = HeapBlock::GetPadding(raw, align);
    if (newPadding != oldPadding)
    {
        char* base = static_cast<char*>(raw) + HeapBlock::kSizeWordSize + HeapBlock::kProfilerHeaderSize;
        std::memmove(base + newPadding, base + oldPadding, oldSize < size ? oldSize : size);
    }
    void* user = HeapBlock::Write(raw, size, align);
    if (!RegisterAllocation(user))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
bool TovixDefaultAllocator<LLAlloc>::Contains(const void* p) const
{
    Mutex::AutoLock lock(m_AllocLock);
    return AllocationPage(p, kTest);
}

template <class LLAlloc>
size_t TovixDefaultAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    return HeapBlock::GetSize(p);
}

template <class LLAlloc>
ProfilerAllocationHeader* TovixDefaultAllocator<LLAlloc>::GetProfilerHeader(const void* p) const
{
    return HeapBlock::GetProfilerHeader(p);
}

template <class LLAlloc>
size_t TovixDefaultAllocator<LLAlloc>::GetOverheadSize(void*)
{
    return HeapBlock::kOverhead;
}

template class TovixDefaultAllocator<LowLevelAllocator>;
