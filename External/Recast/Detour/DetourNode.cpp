/*
 * Creates, resets and frees the node pool and the open list of a search. Both objects are built in
 * memory from dtAlloc, so destroy runs the destructor by hand before releasing the block. A failed
 * array allocation undoes the whole object and gives null.
 */
#include "External/Recast/Detour/DetourNode.h"

#include "External/Recast/Detour/DetourAlloc.h"

#include <cstring>
#include <new>

// ---- Node pool ----------------------------------------------------------------

dtNodePool* dtNodePool::create(int maxNodes, int hashSize)
{
    // The buckets are picked by masking with hashSize - 1, which needs a power of two: 64 & 63 is
    // 0 and passes, 48 & 47 is 32 and is refused.
    if (maxNodes < 1 || maxNodes > kDtMaxNodePoolSize || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return nullptr;
    void* memory = dtAlloc(sizeof(dtNodePool));
    if (memory == nullptr)
        return nullptr;
    dtNodePool* pool = new (memory) dtNodePool;
    pool->m_maxNodes = maxNodes;
    pool->m_hashSize = hashSize;
    pool->m_nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * size_t(maxNodes)));
    pool->m_next = static_cast<unsigned short*>(dtAlloc(sizeof(unsigned short) * size_t(maxNodes)));
    pool->m_first = static_cast<unsigned short*>(dtAlloc(sizeof(unsigned short) * size_t(hashSize)));
    if (pool->m_nodes == nullptr || pool->m_next == nullptr || pool->m_first == nullptr)
    {
        destroy(pool);
        return nullptr;
    }
    std::memset(pool->m_nodes, 0, sizeof(dtNode) * size_t(maxNodes));
    // Filling with 0xff bytes makes each 16-bit entry 0xffff, which is kDtNullNodeIndex.
    std::memset(pool->m_next, 0xff, sizeof(unsigned short) * size_t(maxNodes));
    std::memset(pool->m_first, 0xff, sizeof(unsigned short) * size_t(hashSize));
    return pool;
}

void dtNodePool::destroy(dtNodePool* pool)
{
    if (pool == nullptr)
        return;
    dtFree(pool->m_nodes);
    dtFree(pool->m_next);
    dtFree(pool->m_first);
    pool->~dtNodePool();
    dtFree(pool);
}

// Old nodes and chain links may stay, because getNode rewrites a slot's link and search state when
// it hands the slot out again.
void dtNodePool::clear()
{
    std::memset(m_first, 0xff, sizeof(unsigned short) * size_t(m_hashSize));
    m_nodeCount = 0;
}

// ---- Open list ----------------------------------------------------------------

dtNodeQueue* dtNodeQueue::create(int capacity)
{
    if (capacity < 1)
        return nullptr;
    void* memory = dtAlloc(sizeof(dtNodeQueue));
    if (memory == nullptr)
        return nullptr;
    dtNodeQueue* queue = new (memory) dtNodeQueue;
    queue->m_capacity = capacity;
    // The extra entry is needed because push still accepts a node when m_size equals the capacity.
    queue->m_heap = static_cast<dtNode**>(dtAlloc(sizeof(dtNode*) * (size_t(capacity) + 1)));
    if (queue->m_heap == nullptr)
    {
        destroy(queue);
        return nullptr;
    }
    return queue;
}

void dtNodeQueue::destroy(dtNodeQueue* queue)
{
    if (queue == nullptr)
        return;
    dtFree(queue->m_heap);
    queue->~dtNodeQueue();
    dtFree(queue);
}
