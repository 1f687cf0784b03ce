#pragma once
// The one allocator behind kMemTempAlloc: hands each request to the calling
// thread's own stack (StackAllocator). A thread without a stack gets null or
// false from every call, and the memory manager then serves kMemDefault.
// Up to kMaxThreads stacks are listed for the statistics; more still work.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

template <class UnderlyingAllocator>
class TLSAllocator : public BaseAllocator
{
public:
    enum { kMaxThreads = 128 };

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    UnderlyingAllocator* GetCurrentAllocator() const;
    // Makes the stack the calling thread's (it must not have one yet).
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's stack (blocks still on it are gone).
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override {}
    // Resizes the calling thread's stack (which must hold no blocks).
    void SetCurrentBlockSize(size_t size);

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    // False when the block is not the calling thread's (stack or overflow).
    bool TryDeallocate(void* p);
    bool Contains(const void* p) const override;
    bool IsAssigned() const override { return GetCurrentAllocator() != nullptr; }
    bool CheckIntegrity() override { return true; }

    size_t GetPtrSize(const void* p) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void*) const override { return nullptr; }

    // Approximate: other threads' stacks are read while they work, by their
    // free start alone. A stack is read only under the slot lock, which its
    // thread's clean-up takes before giving the stack back, and a resize of
    // its block takes too.
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;

    static int s_NumberOfInstances;

private:
    bool Owns(UnderlyingAllocator* stack, const void* p) const;
    template <class Sum> size_t SumOverStacks(Sum sum) const;

    // Taken to fill or empty a slot and to read the listed stacks; never on
    // the allocation path.
    mutable Mutex m_SlotsMutex;
    UnderlyingAllocator* m_ThreadTempAllocators[kMaxThreads];
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
