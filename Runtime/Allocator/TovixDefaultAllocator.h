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
#include "Runtime/Allocator/BaseAllocator.h"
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

extern template class TovixDefaultAllocator<LowLevelAllocator>;
