#pragma once
#include <cstddef>
#include <atomic>

struct ProfilerAllocationHeader;

// Interface of every allocator the memory manager routes to. Sizes are byte
// counts; alignments are powers of two (the manager always passes a multiple
// of 16). The base keeps the usage counters but no lock: each derived
// allocator protects its own counters.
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
        m_TotalRequestedBytes += size;
        m_BookKeepingMemoryUsage += overhead;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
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
    size_t m_TotalRequestedBytes = 0;
    size_t m_TotalReservedMemory = 0;
    size_t m_BookKeepingMemoryUsage = 0;
    size_t m_PeakRequestedBytes = 0;
    int m_NumAllocations = 0;
};
