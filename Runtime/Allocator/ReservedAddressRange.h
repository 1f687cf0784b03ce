#pragma once
// One address range reserved once and committed page run by page run as it is
// handed out: every block taken from it lies within the range's size of every
// other. The kinemar heap sits in one (at most 2 GiB), so the 32-bit
// self-relative links between its records always fit, however far apart the
// system would otherwise place two heap blocks.
//
// Runs are page-granular; freed runs are decommitted (their pages return to
// the system and become inaccessible) and reused first-fit, except for a few
// recently freed ones kept committed for a request of the same length (an
// asset reloaded, an arena block of the same size made again), which would
// otherwise fault in every page anew. Thread-safe.
#include <cstddef>
#include "Runtime/Threads/Mutex.h"

class ReservedAddressRange
{
public:
    ReservedAddressRange() = default;
    ReservedAddressRange(const ReservedAddressRange&) = delete;
    ReservedAddressRange& operator=(const ReservedAddressRange&) = delete;

    // Reserves maxBytes, halving while the system refuses, down to minBytes.
    // False when nothing could be reserved. Called once.
    bool Reserve(size_t maxBytes, size_t minBytes);

    // A committed block of at least `size` bytes, 16-aligned; null when the
    // range has no room left (or was never reserved).
    void* Allocate(size_t size);
    void Free(void* p);
    // The usable size of a block of this range.
    size_t GetSize(const void* p) const;
    bool Contains(const void* p) const
    {
        return p >= m_Base && static_cast<const char*>(p) < m_Base + m_Size;
    }

    size_t GetReservedSize() const { return m_Size; }
    size_t GetCommittedSize() const;

private:
    struct Run
    {
        size_t offset;
        size_t length;
    };
    // Freed runs beyond this many are not reused (address space only; it takes
    // a pathological pattern of frees to get there).
    enum { kMaxFreeRuns = 4096, kWarmRuns = 8 };
    static constexpr size_t kWarmBudget = size_t(64) << 20;
    static constexpr size_t kHeaderSize = 16;

    bool TakeFreeRun(size_t length, size_t& offset);
    bool TakeWarmRun(size_t length, size_t& offset);
    bool KeepWarm(size_t offset, size_t length);
    void Decommit(size_t offset, size_t length);
    void AddFreeRun(size_t offset, size_t length);

    mutable Mutex m_Mutex;
    char* m_Base = nullptr;
    size_t m_Size = 0;
    size_t m_PageSize = 4096;
    size_t m_Top = 0; // runs below it are in use or in the free list
    size_t m_Committed = 0;
    Run m_FreeRuns[kMaxFreeRuns] = {};
    int m_FreeRunCount = 0;
    Run m_WarmRuns[kWarmRuns] = {};
    int m_WarmRunCount = 0;
    size_t m_WarmBytes = 0;
    bool m_ReportedFullFreeList = false;
};

// System memory policy of a DynamicHeapAllocator (HeapAllocator.h) whose pools
// and large blocks come from the one process-wide reserved range: the kinemar
// heap's. Small bookkeeping requests (pool records) stay in ordinary system
// memory. The range is reserved on first use.
struct ReservedRangeLowLevelAllocator
{
    static ReservedAddressRange& Range();
    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size);
    static void Free(void* p);
};
