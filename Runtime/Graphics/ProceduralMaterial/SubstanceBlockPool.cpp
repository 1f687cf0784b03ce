/*
 * Hands out aligned blocks and keeps freed large ones on an idle list for later requests. Callers
 * of Free pass no size, so Allocate records each large block's shape and Free looks it up. One
 * mutex guards both lists, the byte total and the switch. Pooling starts off, and until it is
 * enabled a freed block goes straight back to the heap.
 */
#include "Runtime/Graphics/ProceduralMaterial/SubstanceBlockPool.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"

#include <unordered_map>
#include <vector>

namespace SubstanceBlockPool
{
namespace
{
struct Shape
{
    size_t bytes;
    size_t alignment;
};

struct Pool
{
    Mutex mutex;
    // Every large block handed out and not yet freed, with its shape.
    std::unordered_map<void*, Shape> outstanding;
    // A block is in outstanding or in idle, never both; idleBytes is the sum of the idle sizes.
    std::vector<std::pair<void*, Shape>> idle;
    size_t idleBytes = 0;
    bool pooling = false;
};

// Never destroyed: frees may arrive during shutdown.
Pool& ThePool()
{
    static Pool* pool = new Pool();
    return *pool;
}
} // namespace

void* Allocate(size_t byteCount, size_t alignment)
{
    if (byteCount < kMinimumPooledBytes)
        return TOVIX_MALLOC_ALIGNED_NULL(kMemSubstance, byteCount, alignment);
    Pool& pool = ThePool();
    Mutex::AutoLock lock(pool.mutex);
    void* block = nullptr;
    // Only an exact match is reused: a request for 100000 bytes leaves an idle block of 131072
    // alone.
    for (size_t i = 0; i < pool.idle.size(); ++i)
        if (pool.idle[i].second.bytes == byteCount && pool.idle[i].second.alignment == alignment)
        {
            block = pool.idle[i].first;
            pool.idleBytes -= byteCount;
            // The last entry fills the gap, as the order of idle blocks has no meaning.
            pool.idle[i] = pool.idle.back();
            pool.idle.pop_back();
            break;
        }
    if (block == nullptr)
        block = TOVIX_MALLOC_ALIGNED_NULL(kMemSubstance, byteCount, alignment);
    if (block != nullptr)
        pool.outstanding[block] = Shape{byteCount, alignment};
    return block;
}

void Free(void* block)
{
    if (block == nullptr)
        return;
    Pool& pool = ThePool();
    {
        Mutex::AutoLock lock(pool.mutex);
        const auto found = pool.outstanding.find(block);
        if (found != pool.outstanding.end())
        {
            const Shape shape = found->second;
            pool.outstanding.erase(found);
            // With 12 MB idle, a 4 MB block just fits the 16 MB bound, while a 5 MB one is
            // released below, as are small, unrecorded blocks.
            if (pool.pooling && pool.idleBytes + shape.bytes <= kMaximumPooledBytes)
            {
                pool.idle.emplace_back(block, shape);
                pool.idleBytes += shape.bytes;
                return;
            }
        }
    }
    TOVIX_FREE(kMemSubstance, block);
}

void ReleaseAll()
{
    Pool& pool = ThePool();
    std::vector<std::pair<void*, Shape>> idle;
    {
        Mutex::AutoLock lock(pool.mutex);
        // The list is taken under the lock and freed outside it, so other threads need not wait
        // for the heap.
        idle.swap(pool.idle);
        pool.idleBytes = 0;
    }
    for (const auto& entry : idle)
        TOVIX_FREE(kMemSubstance, entry.first);
}

void SetPooling(bool enabled)
{
    Pool& pool = ThePool();
    Mutex::AutoLock lock(pool.mutex);
    // Switching off leaves the idle blocks in place, and Allocate still hands them out.
    pool.pooling = enabled;
}

size_t GetPooledBytes()
{
    Pool& pool = ThePool();
    Mutex::AutoLock lock(pool.mutex);
    return pool.idleBytes;
}
} // namespace SubstanceBlockPool
