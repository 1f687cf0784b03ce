#include "External/Recast/Detour/DetourNode.h"

#include "External/Recast/Detour/DetourAlloc.h"

#include <cstring>
#include <new>

unsigned int dtHashRef(dtPolyRef ref)
{
    unsigned int h = ref;
    h = ~(h * 0x7fffu);
    h ^= h >> 10;
    h *= 9u;
    h ^= h >> 6;
    h += ~(h << 11);
    h ^= h >> 16;
    return h;
}

// ---- Node pool ----------------------------------------------------------------

dtNodePool* dtNodePool::create(int maxNodes, int hashSize)
{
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

void dtNodePool::clear()
{
    std::memset(m_first, 0xff, sizeof(unsigned short) * size_t(m_hashSize));
    m_nodeCount = 0;
}

dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    unsigned short i = m_first[dtHashRef(id) & unsigned(m_hashSize - 1)];
    while (i != kDtNullNodeIndex)
    {
        if (m_nodes[i].id == id)
            return &m_nodes[i];
        i = m_next[i];
    }
    return nullptr;
}

dtNode* dtNodePool::getNode(dtPolyRef id)
{
    const unsigned int bucket = dtHashRef(id) & unsigned(m_hashSize - 1);
    for (unsigned short i = m_first[bucket]; i != kDtNullNodeIndex; i = m_next[i])
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    if (m_nodeCount >= m_maxNodes)
        return nullptr;
    const unsigned short i = (unsigned short)m_nodeCount++;
    dtNode* node = &m_nodes[i];
    node->cost = 0.0f;
    node->total = 0.0f;
    node->parentAndFlags = 0;
    node->id = id;
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return node;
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

void dtNodeQueue::push(dtNode* node)
{
    if (m_size > m_capacity)
        return;
    m_size++;
    bubbleUp(m_size - 1, node);
}

dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_heap[0];
    m_size--;
    if (m_size > 0)
        trickleDown(0, m_heap[m_size]);
    return result;
}

void dtNodeQueue::modify(dtNode* node)
{
    for (int i = 0; i < m_size; ++i)
    {
        if (m_heap[i] == node)
        {
            bubbleUp(i, node);
            return;
        }
    }
}

void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_heap[parent]->total > node->total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i] = node;
}

void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    int child = i * 2 + 1;
    while (child < m_size)
    {
        if (child + 1 < m_size && m_heap[child]->total > m_heap[child + 1]->total)
            child++;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, node);
}
