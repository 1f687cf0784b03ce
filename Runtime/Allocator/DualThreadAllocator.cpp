/*
 * Routes each call to one of two heaps by asking whether the current thread is the main one. The
 * worker heap has a lock, so the main thread may free into it directly; the main heap has none, so
 * a worker's free of a main block goes into a mutex-guarded queue. The main thread empties that
 * queue in Allocate, in FrameMaintenance and in ThreadCleanup. The queue's manager is built on
 * first need and published through an atomic pointer, which is why each user loads it and checks
 * for null.
 */
#include "Runtime/Allocator/DualThreadAllocator.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Threads/Thread.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"

DelayedPointerDeletionManager::DelayedPointerDeletionManager(BaseAllocator* mainAlloc, BaseAllocator* threadAlloc)
    : m_MainAlloc(mainAlloc), m_ThreadAlloc(threadAlloc)
{
}

// Gives back the buffer only. Blocks still queued are not freed here, so
// CleanupPendingMainThreadPointers has to run first.
DelayedPointerDeletionManager::~DelayedPointerDeletionManager()
{
    DeallocateLocalMemory();
}

bool DelayedPointerDeletionManager::GrowPendingBuffer()
{
    // Doubles from a floor of 128 entries: 0 becomes 128, then 256, then 512. The buffer comes
    // from the worker heap because workers are the ones that grow it. On failure the old buffer
    // and its capacity stay as they were.
    unsigned capacity = std::max(m_MainThreadPendingReserved * 2, 128u);
    void* grown = m_ThreadAlloc->Reallocate(m_MainThreadPendingPointers, capacity * sizeof(void*), 16);
    if (grown == nullptr)
        return false;
    m_MainThreadPendingPointers = static_cast<void**>(grown);
    m_MainThreadPendingReserved = capacity;
    return true;
}

void DelayedPointerDeletionManager::AddPointerToMainThreadDealloc(void* p)
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    if (m_MainThreadPendingCount == m_MainThreadPendingReserved && !GrowPendingBuffer())
        return; // no memory to queue it: the block leaks rather than racing the main thread
    m_MainThreadPendingPointers[m_MainThreadPendingCount++] = p;
    // Pairs with the acquire load in HasPending, which lets the main thread poll for work without
    // taking the mutex.
    m_HasPendingDeletes.store(true, std::memory_order_release);
}

void DelayedPointerDeletionManager::CleanupPendingMainThreadPointers()
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    // Cleared under the mutex, so a worker that queues a block afterwards sets it again and no
    // request is overlooked.
    m_HasPendingDeletes.store(false, std::memory_order_relaxed);
    for (unsigned i = 0; i < m_MainThreadPendingCount; i++)
        m_MainAlloc->Deallocate(m_MainThreadPendingPointers[i]);
    // The buffer and its capacity are kept for the next round.
    m_MainThreadPendingCount = 0;
}

// Does not reset the count, so the queue must already be empty when this is called. The next
// queued pointer then grows the buffer from zero again.
void DelayedPointerDeletionManager::DeallocateLocalMemory()
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    if (m_MainThreadPendingPointers != nullptr)
        m_ThreadAlloc->Deallocate(m_MainThreadPendingPointers);
    m_MainThreadPendingPointers = nullptr;
    m_MainThreadPendingReserved = 0;
}

unsigned DelayedPointerDeletionManager::GetPendingCount()
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    return m_MainThreadPendingCount;
}

unsigned DelayedPointerDeletionManager::GetCapacity()
{
    Mutex::AutoLock lock(m_MainThreadPendingPointersMutex);
    return m_MainThreadPendingReserved;
}

template <class U>
DualThreadAllocator<U>::DualThreadAllocator(const char* name, BaseAllocator* mainAllocator,
                                            BaseAllocator* threadAllocator)
    : BaseAllocator(name), m_MainAllocator(mainAllocator), m_ThreadAllocator(threadAllocator)
{
}

template <class U>
BaseAllocator* DualThreadAllocator<U>::GetCurrentAllocator() const
{
    return Thread::CurrentThreadIsMainThread() ? m_MainAllocator : m_ThreadAllocator;
}

template <class U>
BaseAllocator* DualThreadAllocator<U>::GetOtherAllocator() const
{
    return Thread::CurrentThreadIsMainThread() ? m_ThreadAllocator : m_MainAllocator;
}

template <class U>
DelayedPointerDeletionManager* DualThreadAllocator<U>::GetOrCreateDelayedDeletion()
{
    // Several workers may arrive here at once: each may build a manager, but the exchange below
    // lets only one be published.
    DelayedPointerDeletionManager* manager = m_DelayedDeletion.load(std::memory_order_acquire);
    if (manager != nullptr)
        return manager;
    // Belongs to no owner's allocation root.
    bool pushed = push_allocation_root(nullptr, false);
    DelayedPointerDeletionManager* created =
        TOVIX_NEW(DelayedPointerDeletionManager(m_MainAllocator, m_ThreadAllocator), kMemManager);
    if (pushed)
        pop_allocation_root();
    if (created == nullptr)
        return nullptr;
    // On failure the exchange stores the winner's pointer in manager, which is what gets returned
    // after the spare is deleted.
    if (!m_DelayedDeletion.compare_exchange_strong(manager, created))
    {
        TOVIX_DELETE(created, kMemManager); // another worker was first
        return manager;
    }
    return created;
}

template <class U>
void* DualThreadAllocator<U>::Allocate(size_t size, int align)
{
    bool isMain = Thread::CurrentThreadIsMainThread();
    if (isMain)
    {
        // Queued frees run before the allocation so that their memory can serve it. Without
        // pending work this costs two atomic loads and no lock.
        DelayedPointerDeletionManager* manager = m_DelayedDeletion.load(std::memory_order_acquire);
        if (manager != nullptr && manager->HasPending())
            manager->CleanupPendingMainThreadPointers();
    }
    return (isMain ? m_MainAllocator : m_ThreadAllocator)->Allocate(size, align);
}

template <class U>
void DualThreadAllocator<U>::Deallocate(void* p)
{
    bool isMain = Thread::CurrentThreadIsMainThread();
    BaseAllocator* current = isMain ? m_MainAllocator : m_ThreadAllocator;
    if (current->Contains(p))
    {
        current->Deallocate(p);
        return;
    }
    // The block is on the other side. The main thread can free it at once because the worker heap
    // locks itself.
    if (isMain)
    {
        m_ThreadAllocator->Deallocate(p);
        return;
    }
    if (DelayedPointerDeletionManager* manager = GetOrCreateDelayedDeletion())
        manager->AddPointerToMainThreadDealloc(p);
}

template <class U>
bool DualThreadAllocator<U>::TryDeallocate(void* p)
{
    bool isMain = Thread::CurrentThreadIsMainThread();
    BaseAllocator* current = isMain ? m_MainAllocator : m_ThreadAllocator;
    BaseAllocator* other = isMain ? m_ThreadAllocator : m_MainAllocator;
    if (current->Contains(p))
    {
        current->Deallocate(p);
        return true;
    }
    if (!other->Contains(p))
        return false;
    // Known to belong to the other heap, so this takes either the direct or the queued path of
    // Deallocate.
    Deallocate(p);
    return true;
}

// Resizes in place when the current thread's heap owns the block; otherwise the block changes
// heaps. A worker growing a 100-byte main block to 200 gets a worker block with 100 bytes copied,
// and the original is queued for the main thread. If the new block cannot be had, the old one
// stays valid.
template <class U>
void* DualThreadAllocator<U>::Reallocate(void* p, size_t size, int align)
{
    BaseAllocator* current = GetCurrentAllocator();
    if (current->Contains(p))
        return current->Reallocate(p, size, align);

    size_t oldSize = GetOtherAllocator()->GetPtrSize(p);
    void* moved = current->Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, p, std::min(oldSize, size));
    Deallocate(p);
    return moved;
}

template <class U>
bool DualThreadAllocator<U>::Contains(const void* p) const
{
    return GetCurrentAllocator()->Contains(p) || GetOtherAllocator()->Contains(p);
}

// The two figures are read one after the other under no common lock, so the sum may mix slightly
// different moments.
template <class U>
size_t DualThreadAllocator<U>::GetAllocatedMemorySize() const
{
    return m_MainAllocator->GetAllocatedMemorySize() + m_ThreadAllocator->GetAllocatedMemorySize();
}

template <class U>
size_t DualThreadAllocator<U>::GetAllocatorSizeTotalUsed() const
{
    return m_MainAllocator->GetAllocatorSizeTotalUsed() + m_ThreadAllocator->GetAllocatorSizeTotalUsed();
}

template <class U>
size_t DualThreadAllocator<U>::GetReservedSizeTotal() const
{
    return m_MainAllocator->GetReservedSizeTotal() + m_ThreadAllocator->GetReservedSizeTotal();
}

// The instantiated heap reads the size from the header in front of the block, so either heap can
// answer for both.
template <class U>
size_t DualThreadAllocator<U>::GetPtrSize(const void* p) const
{
    return m_MainAllocator->GetPtrSize(p);
}

template <class U>
ProfilerAllocationHeader* DualThreadAllocator<U>::GetProfilerHeader(const void* p) const
{
    return m_MainAllocator->GetProfilerHeader(p);
}

template <class U>
bool DualThreadAllocator<U>::CheckIntegrity()
{
    bool ok = m_ThreadAllocator->CheckIntegrity();
    // The main heap has no lock, so only its own thread may walk it. The call stands left of && so
    // that it runs even when the worker heap has already failed.
    if (Thread::CurrentThreadIsMainThread())
        ok = m_MainAllocator->CheckIntegrity() && ok;
    return ok;
}

template <class U>
bool DualThreadAllocator<U>::ValidatePointer(void* p)
{
    return GetCurrentAllocator()->ValidatePointer(p);
}

template <class U>
void DualThreadAllocator<U>::FrameMaintenance(bool cleanup)
{
    if (Thread::CurrentThreadIsMainThread())
        m_MainAllocator->FrameMaintenance(cleanup);
    DelayedPointerDeletionManager* manager = m_DelayedDeletion.load(std::memory_order_acquire);
    if (manager == nullptr)
        return;
    manager->CleanupPendingMainThreadPointers();
    if (cleanup)
        manager->DeallocateLocalMemory();
}

template <class U>
void DualThreadAllocator<U>::ThreadCleanup()
{
    // Exchanging in null detaches the manager, so a later worker free builds a new one. The queue
    // is emptied before the delete because the destructor releases just the buffer.
    if (!Thread::CurrentThreadIsMainThread())
        return;
    DelayedPointerDeletionManager* manager = m_DelayedDeletion.exchange(nullptr);
    if (manager == nullptr)
        return;
    manager->CleanupPendingMainThreadPointers();
    TOVIX_DELETE(manager, kMemManager);
}

// The method bodies live in this file, so another underlying heap type needs its own instantiation
// here and an extern declaration in the header.
template class DualThreadAllocator<DynamicHeapAllocator<LowLevelAllocator>>;
