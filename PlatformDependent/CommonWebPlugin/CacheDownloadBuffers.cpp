/*
 * Hands out fixed-size download buffers, reusing returned ones from a shared free list before
 * allocating more. AllocateBuffer first claims a slot in the caller's held counter, sleeping on a
 * condition variable while the stream is at its limit, and only then touches the pool;
 * DeallocateBuffer gives the slot back, wakes the sleepers and keeps or frees the memory. Slots
 * and pool memory are separate: the counter limits one stream, while the free list is shared
 * between streams.
 */
#include "PlatformDependent/CommonWebPlugin/CacheDownloadBuffers.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
// Upper bound on one sleep, so a give-up flag set without a wake-up call is still noticed.
const double kPollSeconds = 0.05;

// The pool's record, an allocation root its buffers are charged to.
struct BufferPool
{
    Mutex mutex;
    std::vector<std::uint8_t*> freeBuffers;
};

Mutex gPoolCreation;
BufferPool* gPool = nullptr;

// Feeders that wait for a buffer wake when one comes back.
std::mutex gReturnMutex;
std::condition_variable gBufferReturned;

BufferPool& Pool()
{
    Mutex::AutoLock lock(gPoolCreation);
    if (gPool == nullptr)
        gPool = TOVIX_NEW_AS_ROOT(BufferPool, kMemFile, "CacheDownloadBuffer", "");
    return *gPool;
}

RegisterRuntimeInitializeAndCleanup gBufferCallbacks(&CacheDownloadBuffers::StaticInitialize,
                                                     &CacheDownloadBuffers::StaticDestroy);
} // namespace

std::uint8_t* CacheDownloadBuffers::AllocateBuffer(std::atomic<int>& held, const std::atomic<bool>& giveUp)
{
    // Takes a slot only below the ceiling, so the count never reads above it.
    const auto takeSlot = [&] {
        int current = held.load();
        // A failed exchange reloads current, so the ceiling is tested again against the new count.
        while (current < kMaxBuffersPerStream)
            if (held.compare_exchange_weak(current, current + 1))
                return true;
        return false;
    };
    while (!takeSlot())
    {
        if (giveUp.load(std::memory_order_acquire))
            return nullptr;
        std::unique_lock<std::mutex> lock(gReturnMutex);
        gBufferReturned.wait_for(lock, std::chrono::duration<double>(kPollSeconds), [&] {
            return held.load() < kMaxBuffersPerStream || giveUp.load(std::memory_order_acquire);
        });
    }
    BufferPool& pool = Pool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (!pool.freeBuffers.empty())
        {
            std::uint8_t* buffer = pool.freeBuffers.front();
            pool.freeBuffers.erase(pool.freeBuffers.begin());
            return buffer;
        }
    }
    const bool pushed = push_allocation_root(&pool, false);
    std::uint8_t* buffer = static_cast<std::uint8_t*>(TOVIX_MALLOC_NULL(kMemFile, kBufferSize));
    if (pushed)
        pop_allocation_root();
    // No memory: the slot taken above is given back, since the caller gets no buffer to return.
    if (buffer == nullptr)
        held.fetch_sub(1);
    return buffer;
}

void CacheDownloadBuffers::WakeWaitingFeeders()
{
    {
        // Taking the mutex, even for nothing, closes the gap between a waiter's check and its
        // sleep; a notification sent in that gap would otherwise be missed until the poll.
        std::lock_guard<std::mutex> lock(gReturnMutex);
    }
    gBufferReturned.notify_all();
}

void CacheDownloadBuffers::DeallocateBuffer(std::atomic<int>& held, std::uint8_t* buffer)
{
    if (buffer == nullptr)
        return;
    held.fetch_sub(1);
    WakeWaitingFeeders();
    BufferPool& pool = Pool();
    {
        Mutex::AutoLock lock(pool.mutex);
        // Past 4 spare buffers, 524,288 bytes in all, the memory goes back to the allocator.
        if (int(pool.freeBuffers.size()) < kMaxFreeBuffers)
        {
            pool.freeBuffers.push_back(buffer);
            return;
        }
    }
    TOVIX_FREE(kMemFile, buffer);
}

int CacheDownloadBuffers::GetFreeBufferCount()
{
    BufferPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    return int(pool.freeBuffers.size());
}

void CacheDownloadBuffers::StaticInitialize()
{
    Pool();
}

void CacheDownloadBuffers::StaticDestroy()
{
    Mutex::AutoLock lock(gPoolCreation);
    if (gPool == nullptr)
        return;
    // Only returned buffers are in the list; those that streams still hold are not freed here.
    for (std::uint8_t* buffer : gPool->freeBuffers)
        TOVIX_FREE(kMemFile, buffer);
    TOVIX_DELETE(gPool, kMemFile);
    gPool = nullptr;
}
