#pragma once
// A heap that takes every block straight from the system, keeping the heap
// block header and a registry that marks the start of every live block, so
// that Contains is a constant-time walk of four table levels.
//
// The registry covers the 48-bit user address space in 16-byte granules:
//   level 1: bits 47..36 (4096 entries), level 2: bits 35..24 (4096),
//   level 3: bits 23..13 (2048), level 4: an 8 KB page as 512 bits.
// Every table counts the live blocks beneath it and is freed when that count
// returns to zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/HeapBlockHeader.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

template <class LLAlloc>
class TovixDefaultAllocator : public BaseAllocator
{
public:
    explicit TovixDefaultAllocator(const char* name);
    ~TovixDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override;
    static size_t GetOverheadSize(void* p);

    // True while no registry table exists (no live block).
    bool RegistryIsEmpty() const { return m_PageAllocationList == nullptr; }

private:
    enum RequestType { kRegister, kUnregister, kTest };
    // False on kTest when absent, and on kRegister when a table could not be made.
    bool AllocationPage(const void* p, RequestType request) const;
    bool RegisterAllocation(const void* p);
    void RegisterDeallocation(const void* p);

    struct Table;
    mutable Table* m_PageAllocationList = nullptr;
    mutable Mutex m_AllocLock;
    // Registry tables are bookkeeping; counted here (mutable: made on demand).
    mutable size_t m_RegistryBytes = 0;
};

namespace default_allocator_registry
{
inline constexpr int kLevelBits[3] = {12, 12, 11};
inline constexpr int kLevelShift[3] = {36, 24, 13};
inline constexpr int kPageWords = 8; // 512 granules of 16 bytes = 8 KB

inline size_t LevelIndex(uintptr_t address, int level)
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
        using namespace default_allocator_registry;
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
            // From the blocks' own source, so that its failures reach the registry too.
            *slot = static_cast<Table*>(LLAlloc::Malloc(Table::BytesFor(level)));
            if (*slot == nullptr)
                return false;
            std::memset(*slot, 0, Table::BytesFor(level));
            m_RegistryBytes += Table::BytesFor(level);
        }
        if (level < 3)
            slot = &(*slot)->children[default_allocator_registry::LevelIndex(address, level)];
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
            LLAlloc::Free(table);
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

// A new block, the contents copied, then the old one freed: the old block
// stays registered until the new one is, so a failure at any step (the
// system's memory or the registry's table for the new page) leaves the old
// block as it was. A reallocation of the system's block in place could move it
// and then fail to record where it went, with nothing left to give back.
template <class LLAlloc>
void* TovixDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    size_t oldSize = HeapBlock::GetSize(p);
    std::memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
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

extern template class TovixDefaultAllocator<LowLevelAllocator>;
