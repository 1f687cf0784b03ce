#pragma once
#include <cstddef>
#include <atomic>

struct ProfilerAllocationHeader;

// A usage figure that one thread writes under the allocator's lock while any
// thread may read it without: relaxed loads and stores give a reader a
// figure that is stale at worst, never torn. The writer's read-modify-write
// needs no atomic instruction because the lock already orders writers.
template<typename T>
class AllocatorStatistic
{
public:
    AllocatorStatistic(T value = 0) : m_Value(value) {}
    AllocatorStatistic(const AllocatorStatistic&) = delete;
    AllocatorStatistic& operator=(const AllocatorStatistic&) = delete;

    operator T() const { return m_Value.load(std::memory_order_relaxed); }
    AllocatorStatistic& operator=(T value) { m_Value.store(value, std::memory_order_relaxed); return *this; }
    AllocatorStatistic& operator+=(T delta) { return *this = T(*this) + delta; }
    AllocatorStatistic& operator-=(T delta) { return *this = T(*this) - delta; }
    AllocatorStatistic& operator++() { return *this += 1; }
    AllocatorStatistic& operator--() { return *this -= 1; }
    void operator++(int) { *this += 1; }
    void operator--(int) { *this -= 1; }

private:
    std::atomic<T> m_Value;
};

// Interface of every allocator the memory manager routes to. Sizes are byte
// counts; alignments are powers of two (the manager always passes a multiple
// of 16). The base keeps the usage counters but no lock: each derived
// allocator protects its own counters; readers take them without that lock.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* p, size_t size, int align) { return nullptr; }
    virtual void Deallocate(void* p) = 0;
    virtual bool Contains(const void* p) const = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool ValidatePointer(void* p) { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes; }
    virtual size_t GetAllocatorSizeTotalUsed() const { return m_TotalRequestedBytes + m_BookKeepingMemoryUsage; }
    virtual size_t GetReservedSizeTotal() const { return m_TotalReservedMemory; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes; }

    // Histograms by floor(log2(block size)), the last bucket taking the rest.
    virtual void GetFreeBlockCount(int* counts, int bucketCount) {}
    virtual void GetUsedBlockCount(int* counts, int bucketCount) {}

    // Requested size of a live block of this allocator.
    virtual size_t GetPtrSize(const void* p) const { return 0; }
    virtual ProfilerAllocationHeader* GetProfilerHeader(const void* p) const { return nullptr; }

    virtual const char* GetName() const { return m_Name; }

    virtual void ThreadInitialize(BaseAllocator* allocator) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) {}

    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    virtual int GetNumberOfAllocations() const { return m_NumAllocations; }
    size_t GetBookKeepingMemoryUsage() const { return m_BookKeepingMemoryUsage; }

protected:
    // Counts a block in or out (the caller holds whatever lock guards them).
    void CountIn(size_t size, size_t overhead)
    {
        const size_t total = m_TotalRequestedBytes + size;
        m_TotalRequestedBytes = total;
        m_BookKeepingMemoryUsage += overhead;
        if (total > m_PeakRequestedBytes)
            m_PeakRequestedBytes = total;
        m_NumAllocations++;
    }
    void CountOut(size_t size, size_t overhead)
    {
        m_TotalRequestedBytes -= size;
        m_BookKeepingMemoryUsage -= overhead;
        m_NumAllocations--;
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    AllocatorStatistic<size_t> m_TotalRequestedBytes;
    AllocatorStatistic<size_t> m_TotalReservedMemory;
    AllocatorStatistic<size_t> m_BookKeepingMemoryUsage;
    AllocatorStatistic<size_t> m_PeakRequestedBytes;
    AllocatorStatistic<int> m_NumAllocations;
};
