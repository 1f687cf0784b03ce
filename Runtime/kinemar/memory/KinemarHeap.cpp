#include "Runtime/kinemar/memory/KinemarHeap.h"

#include <cstring>
#include <new>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ReservedAddressRange.h"
#include "Runtime/Threads/Mutex.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace kinemar
{
namespace memory
{
namespace
{
typedef DynamicHeapAllocator<ReservedRangeLowLevelAllocator> RangeHeap;

// 1 MB pools; requests of a quarter of that and more take page runs of their own.
const size_t kPoolSize = 0x100000;

class Heap : public BaseAllocator
{
public:
    Heap() : BaseAllocator("ALLOC_KINEMAR"), m_Heap(kPoolSize, 0, true, "ALLOC_KINEMAR") {}

    void* Allocate(size_t size, int align) override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Poisoned zones before and behind every block: a record indexed at
        // -1 or past its end is caught before it reaches a neighbour or the
        // heap's own headers. The front zone's last word holds its length.
        const size_t front = align > int(kRedZone) ? size_t(align) : size_t(kRedZone);
        char* raw = static_cast<char*>(m_Heap.Allocate(front + size + kRedZone, align));
        if (raw == nullptr)
            return nullptr;
        char* p = raw + front;
        std::memcpy(p - sizeof(size_t), &front, sizeof(size_t));
        ASAN_POISON_MEMORY_REGION(raw, front);
        ASAN_UNPOISON_MEMORY_REGION(p, size);
        ASAN_POISON_MEMORY_REGION(p + size, m_Heap.GetPtrSize(raw) - front - size);
        return p;
#else
        return m_Heap.Allocate(size, align);
#endif
    }
    void Deallocate(void* p) override
    {
#if defined(__SANITIZE_ADDRESS__)
        if (p != nullptr)
            Quarantine(Raw(p));
#else
        m_Heap.Deallocate(p);
#endif
    }
    bool Contains(const void* p) const override { return m_Heap.Contains(p); }
#if defined(__SANITIZE_ADDRESS__)
    size_t GetPtrSize(const void* p) const override
    {
        const void* raw = Raw(p);
        return m_Heap.GetPtrSize(raw) - (static_cast<const char*>(p) - static_cast<const char*>(raw)) - kRedZone;
    }
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override { return m_Heap.GetProfilerHeader(Raw(p)); }
#else
    size_t GetPtrSize(const void* p) const override { return m_Heap.GetPtrSize(p); }
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override { return m_Heap.GetProfilerHeader(p); }
#endif
    size_t GetAllocatedMemorySize() const override { return m_Heap.GetAllocatedMemorySize(); }
    size_t GetReservedSizeTotal() const override { return m_Heap.GetReservedSizeTotal(); }

private:
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks stay allocated in the heap, poisoned, until the held-back
    // bytes pass the budget; the oldest are then given back unpoisoned. The
    // heap's own bookkeeping never touches a block it holds as allocated.
    enum { kSlots = 4096, kRedZone = 64 };
    static char* Raw(const void* p)
    {
        char* user = static_cast<char*>(const_cast<void*>(p));
        size_t front;
        ASAN_UNPOISON_MEMORY_REGION(user - sizeof(size_t), sizeof(size_t));
        std::memcpy(&front, user - sizeof(size_t), sizeof(size_t));
        ASAN_POISON_MEMORY_REGION(user - sizeof(size_t), sizeof(size_t));
        return user - front;
    }
    static constexpr size_t kBudget = size_t(32) << 20;
    void Quarantine(void* p)
    {
        Mutex::AutoLock lock(m_QuarantineMutex);
        const size_t size = m_Heap.GetPtrSize(p);
        ASAN_POISON_MEMORY_REGION(p, size);
        while (m_Count == kSlots || (m_Count > 0 && m_Bytes + size > kBudget))
            ReleaseOldest();
        m_Slots[(m_First + m_Count) % kSlots] = {p, size};
        m_Count++;
        m_Bytes += size;
    }
    void ReleaseOldest()
    {
        Slot& slot = m_Slots[m_First];
        ASAN_UNPOISON_MEMORY_REGION(slot.p, slot.size);
        m_Heap.Deallocate(slot.p);
        m_Bytes -= slot.size;
        m_First = (m_First + 1) % kSlots;
        m_Count--;
    }
    struct Slot
    {
        void* p;
        size_t size;
    };
    Mutex m_QuarantineMutex;
    Slot m_Slots[kSlots] = {};
    size_t m_First = 0;
    size_t m_Count = 0;
    size_t m_Bytes = 0;
#endif
    mutable RangeHeap m_Heap;
};

Heap& GetHeap()
{
    // Never destroyed: records may be freed during static destruction.
    alignas(Heap) static unsigned char storage[sizeof(Heap)];
    static Heap* heap = new (storage) Heap();
    return *heap;
}
} // namespace

void* KinemarHeapAllocate(size_t size, size_t align, const MemLabelId& label, const char* file, int line)
{
    return GetMemoryManager().AllocateFrom(&GetHeap(), size, int(align), label, kAllocateOptionNone, file, line);
}

void KinemarHeapDeallocate(void* p, const MemLabelId& label)
{
    GetMemoryManager().DeallocateFrom(&GetHeap(), p, label);
}

bool KinemarHeapContains(const void* p)
{
    return ReservedRangeLowLevelAllocator::Range().Contains(p);
}
} // namespace memory
} // namespace kinemar
