#pragma once
// Two heaps as one allocator: the main thread uses its heap without a lock,
// every other thread the locked worker heap. A block may be freed on either
// side; a worker thread's free of a main-thread block is queued and carried
// out by the main thread at its next allocation through the pair or at
// FrameMaintenance.
#include <atomic>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Frees of main-thread blocks that worker threads asked for.
class DelayedPointerDeletionManager
{
public:
    DelayedPointerDeletionManager(BaseAllocator* mainAlloc, BaseAllocator* threadAlloc);
    ~DelayedPointerDeletionManager();

    bool HasPending() const { return m_HasPendingDeletes.load(std::memory_order_acquire); }
    void AddPointerToMainThreadDealloc(void* p);
    // Main thread only: frees the queued blocks in the order they came.
    void CleanupPendingMainThreadPointers();
    void DeallocateLocalMemory();
    unsigned GetPendingCount();
    unsigned GetCapacity();

private:
    bool GrowPendingBuffer();

    void** m_MainThreadPendingPointers = nullptr;
    unsigned m_MainThreadPendingCount = 0;
    unsigned m_MainThreadPendingReserved = 0;
    std::atomic<bool> m_HasPendingDeletes{false};
    BaseAllocator* m_MainAlloc;
    BaseAllocator* m_ThreadAlloc;
    Mutex m_MainThreadPendingPointersMutex;
};

template <class UnderlyingAllocator>
class DualThreadAllocator : public BaseAllocator
{
public:
    DualThreadAllocator(const char* name, BaseAllocator* mainAllocator, BaseAllocator* threadAllocator);
    ~DualThreadAllocator() override {}

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    // Like Deallocate, but false instead of acting when neither heap holds the block.
    bool TryDeallocate(void* p);
    bool Contains(const void* p) const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPtrSize(const void* p) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override;

    bool CheckIntegrity() override;
    bool ValidatePointer(void* p) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // Main thread only: carries out the frees worker threads queued, if any.
    void RunPendingMainThreadFrees()
    {
        if (HasPendingMainThreadFrees())
            m_DelayedDeletion.load(std::memory_order_acquire)->CleanupPendingMainThreadPointers();
    }
    bool HasPendingMainThreadFrees() const
    {
        DelayedPointerDeletionManager* manager = m_DelayedDeletion.load(std::memory_order_acquire);
        return manager != nullptr && manager->HasPending();
    }

    BaseAllocator* GetCurrentAllocator() const;
    BaseAllocator* GetMainAllocator() const { return m_MainAllocator; }
    BaseAllocator* GetThreadAllocator() const { return m_ThreadAllocator; }
    // Null until a worker thread first frees a main-thread block.
    DelayedPointerDeletionManager* GetDelayedDeletionManager() const { return m_DelayedDeletion.load(); }

private:
    BaseAllocator* GetOtherAllocator() const;
    DelayedPointerDeletionManager* GetOrCreateDelayedDeletion();

    BaseAllocator* m_MainAllocator;
    BaseAllocator* m_ThreadAllocator;
    std::atomic<DelayedPointerDeletionManager*> m_DelayedDeletion{nullptr};
};

template <class LLAlloc> class DynamicHeapAllocator;
struct LowLevelAllocator;
extern template class DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator>>;
