#pragma once
// The one router of every engine allocation. Before runtime initialisation
// (StaticInitialize) every request goes to the locked initial heap
// "ALLOC_FALLBACK"; afterwards each label is served by its allocator: five
// heap pairs (main-thread heap without lock, locked worker heap), the
// per-thread temporary stacks for kMemTempAlloc, and custom allocators.
//
// Engine code allocates through the malloc_internal family and the macros of
// Runtime/Allocator/MemoryMacros.h, never through this class directly.
// Out of memory is not fatal: it is reported and null comes back, unless the
// caller passed kAllocateOptionReturnNullIfOutOfMemory (then null silently).
#include <atomic>
#include <cstddef>
#include <string>
#include "Runtime/Allocator/MemoryLabels.h"

class BaseAllocator;
class StackAllocator;
template <class T> class TLSAllocator;
template <class T> class DynamicHeapAllocator;
template <class T> class DualThreadAllocator;
struct LowLevelAllocator;

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1
};

class MemoryManager
{
public:
    enum { kMaxAllocators = 16 };

    MemoryManager();
    ~MemoryManager();

    void* Allocate(size_t size, int align, const MemLabelId& label, int options = kAllocateOptionNone,
                   const char* file = nullptr, int line = 0);
    void* Reallocate(void* p, size_t size, int align, const MemLabelId& label, int options = kAllocateOptionNone,
                     const char* file = nullptr, int line = 0);
    void Deallocate(void* p, const MemLabelId& label);
    // Frees a block whose label is unknown: the owner is found by search.
    void Deallocate(void* p);

    BaseAllocator* GetAllocator(const MemLabelId& label);
    BaseAllocator* GetAllocatorContainingPtr(const void* p);

    // Runtime initialisation, on the main thread: builds the heaps, routes
    // the labels and gives the main thread its 512 KB temporary stack.
    static void StaticInitialize();
    static void StaticDestroy() {}
    // Every engine thread on entry (size 0: the default, 64 KB off the main
    // thread) and on exit.
    void ThreadInitialize(size_t tempStackSize = 0);
    void ThreadCleanup();
    void InitializeMainThreadAllocators();
    // Resizes the calling thread's temporary stack; call while it holds no blocks.
    void SetTempAllocatorSize(size_t size);
    // Once a frame on the main thread (false); once at runtime clean-up (true).
    void FrameMaintenance(bool cleanup = false);

    // A block of an allocator that its owner calls directly (the kinemar
    // heap), counted under the label and charged to the label's root like any
    // other block; the label's own allocator is not asked, also not in the
    // system-malloc build. Out of memory is reported as everywhere else.
    void* AllocateFrom(BaseAllocator* allocator, size_t size, int align, const MemLabelId& label,
                       int options = kAllocateOptionNone, const char* file = nullptr, int line = 0);
    void DeallocateFrom(BaseAllocator* allocator, void* p, const MemLabelId& label);

    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(BaseAllocator* allocator);

    void DisallowAllocationsOnThisThread() {}
    void ReallowAllocationsOnThisThread() {}
    static void InitializeMemory();

    // Per-label statistics (built-in labels only).
    size_t GetAllocatedMemory(const MemLabelId& label) const;
    int GetAllocCount(const MemLabelId& label) const;
    size_t GetLargestAlloc(const MemLabelId& label) const;

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();
    size_t GetTotalProfilerMemory();

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const;
    int GetAllocatorIndex(BaseAllocator* allocator) const;
    const char* GetAllocatorName(int index) const;
    static const char* GetMemcatName(const MemLabelId& label);

    void PrintShortMemoryStats(std::string& out, const MemLabelId& label);
    void StartLoggingAllocations(size_t threshold = 0);
    void StopLoggingAllocations() { m_LogAllocations = false; }

    bool IsActive() const { return m_IsActive; }
    BaseAllocator* GetInitialHeap() const;
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_FrameTempAllocator; }

    // System memory with a 16-byte header holding the size: heap pools,
    // temporary stacks, registries, the profiler object.
    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* p, size_t size);
    static void LowLevelFree(void* p);

    // The graphics-driver bytes registered below, from any thread: the
    // device's worker registers while the main thread reads.
    static size_t GetRegisteredGfxDriverMemory();

private:
    // Statistics, without a lock. The main thread, which makes most of the
    // calls, owns one set of counters and updates it with plain relaxed
    // stores; other threads add to the shared set with atomic operations.
    // A label's figure is the sum of both (modulo 2^64: a block may be
    // counted in on one side and out on the other).
    typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;
    typedef DualThreadAllocator<HeapAllocator> PairAllocator;
    struct LabelInfo
    {
        BaseAllocator* alloc;
        // Set when alloc is a heap pair: the main thread goes straight to its heap.
        PairAllocator* pair;
        HeapAllocator* mainHeap;
        std::atomic<size_t> mainAllocatedMemory;
        std::atomic<size_t> mainNumAllocs;
        std::atomic<size_t> allocatedMemory;
        std::atomic<size_t> numAllocs;
        std::atomic<size_t> largestAlloc;
    };
    void CountLabel(LabelInfo& info, size_t size, int sign, bool isMain);
    void CountLabelAllocation(LabelInfo& info, size_t size, bool isMain);
    void LogAllocation(const char* function, void* p, size_t size, const char* file, int line);
    void LogDeallocation(const char* function, void* p, size_t size);

    void RegisterAllocation(void* p, size_t size, BaseAllocator* alloc, const MemLabelId& label,
                            const char* function, const char* file, int line, bool isMain);
    ProfilerAllocationHeader* RegisterDeallocation(void* p, BaseAllocator* alloc, const MemLabelId& label,
                                                   const char* function, bool isMain);
    // The main thread's own heap of a heap-pair label, with every lookup done once.
    void* AllocateOnMainHeap(LabelInfo& info, size_t size, int align, const MemLabelId& label, int options,
                             const char* file, int line);
    bool DeallocateOnMainHeap(LabelInfo& info, void* p, const MemLabelId& label);
    // The hot case of both, without a call: a main-thread block of a heap-pair
    // label from or into the main heap's free cache, charged to no root, with
    // nothing to log or carry out first. Null/false, with nothing done, otherwise.
    void* AllocateCachedOnMainHeap(size_t size, int align, const MemLabelId& label);
    bool DeallocateCachedOnMainHeap(void* p, const MemLabelId& label);
    friend void* malloc_internal_slow(size_t, int, const MemLabelId&, int, const char*, int);
    friend void free_alloc_internal_slow(void*, const MemLabelId&);
    void OutOfMemoryError(size_t size, int align, const MemLabelId& label, int line, const char* file);
    void* AllocateWithAllocator(BaseAllocator* alloc, size_t size, int align, const MemLabelId& label, int options,
                                const char* file, int line);
    void RouteLabel(MemLabelIdentifier label, BaseAllocator* alloc);

    int m_NumAllocators = 0;
    bool m_LogAllocations = false;
    bool m_IsInitialized = false;
    bool m_IsActive = false;
    TLSAllocator<StackAllocator>* m_FrameTempAllocator = nullptr;
    BaseAllocator* m_InitialFallbackAllocator = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    BaseAllocator* m_MainAllocators[kMaxAllocators] = {};
    BaseAllocator* m_ThreadAllocators[kMaxAllocators] = {};
    // The heaps of a finished run: kept, so that frees arriving after the
    // main thread's clean-up (static destructors, threads the engine did not
    // start) still find their block's heap instead of a reused address.
    BaseAllocator* m_RetiredAllocators[kMaxAllocators] = {};
    int m_NumRetiredAllocators = 0;
    size_t m_LogAllocationsThreshold = 0;
    LabelInfo m_AllocatorMap[kMemLabelCount] = {};
};

MemoryManager& GetMemoryManager();

// Graphics-driver memory, reported by the graphics device when it uploads and
// deletes textures. A related identifier of 0 stands for the address itself.
void register_external_gfx_allocation(void* p, size_t size, size_t relatedID, const char* file, int line);
void register_external_gfx_deallocation(void* p, const char* file, int line);
