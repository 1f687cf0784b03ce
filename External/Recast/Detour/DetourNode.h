#pragma once
// Search nodes of the navigation queries: a fixed pool addressed by poly
// reference through 16-bit hash chains, and the open list, a binary min-heap
// on the node's total. Nothing allocates after creation.
#include "External/Recast/Detour/DetourNavMeshData.h"

struct dtNode
{
    enum
    {
        kParentMask = 0x3fffffffu,
        kOpen = 0x40000000u,
        kClosed = 0x80000000u
    };

    float pos[3]; // where the search enters this polygon or link
    float cost;   // from the start to pos
    float total;  // cost plus heuristic: the open-list key
    unsigned int parentAndFlags; // low 30 bits: parent index + 1 (0 none); kOpen, kClosed
    dtPolyRef id;
    // The path search's heuristic, kept from the node's first visit: it depends
    // only on the reference and the search's end.
    float heuristic;

    unsigned int parent() const { return parentAndFlags & kParentMask; }
    void setParent(unsigned int index) { parentAndFlags = (parentAndFlags & ~kParentMask) | (index & kParentMask); }
    bool isOpen() const { return (parentAndFlags & kOpen) != 0; }
    bool isClosed() const { return (parentAndFlags & kClosed) != 0; }
    void setOpen(bool open) { parentAndFlags = open ? parentAndFlags | kOpen : parentAndFlags & ~kOpen; }
    void setClosed(bool closed) { parentAndFlags = closed ? parentAndFlags | kClosed : parentAndFlags & ~kClosed; }
};

static const unsigned short kDtNullNodeIndex = 0xffff;
static const int kDtMaxNodePoolSize = 0xffff; // indices are 16-bit with 0xffff reserved

class dtNodePool
{
public:
    // Null when memory runs out or the sizes cannot be held; hashSize is a power of two.
    static dtNodePool* create(int maxNodes, int hashSize);
    static void destroy(dtNodePool* pool);

    void clear();
    dtNode* findNode(dtPolyRef id) const;
    // The node of the reference, a new one when absent; null when the pool is full.
    dtNode* getNode(dtPolyRef id);

    // Indices are 1-based so that 0 can mean "no parent".
    unsigned int getNodeIdx(const dtNode* node) const { return node != nullptr ? unsigned(node - m_nodes) + 1 : 0; }
    dtNode* getNodeAtIdx(unsigned int idx) const { return idx != 0 && idx <= unsigned(m_nodeCount) ? &m_nodes[idx - 1] : nullptr; }

    int getMaxNodes() const { return m_maxNodes; }
    int getHashSize() const { return m_hashSize; }
    int getNodeCount() const { return m_nodeCount; }
    // Bucket heads and chain links, kDtNullNodeIndex ending a chain.
    unsigned short getFirst(int bucket) const { return m_first[bucket]; }
    unsigned short getNext(int i) const { return m_next[i]; }
    const dtNode* getNodeByIndex(int i) const { return &m_nodes[i]; }

private:
    dtNodePool() = default;
    ~dtNodePool() = default;

    dtNode* m_nodes = nullptr;
    unsigned short* m_first = nullptr;
    unsigned short* m_next = nullptr;
    int m_maxNodes = 0;
    int m_hashSize = 0;
    int m_nodeCount = 0;
};

class dtNodeQueue
{
public:
    static dtNodeQueue* create(int capacity);
    static void destroy(dtNodeQueue* queue);

    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    dtNode* top() const { return m_heap[0]; }
    dtNode* at(int i) const { return m_heap[i]; }

    // Full queues drop the node; the pool never hands out more nodes than the capacity.
    void push(dtNode* node);
    dtNode* pop();
    // The node's total dropped: it moves up from where it is; absent nodes are left alone.
    void modify(dtNode* node);

    void bubbleUp(int i, dtNode* node);
    void trickleDown(int i, dtNode* node);

private:
    dtNodeQueue() = default;
    ~dtNodeQueue() = default;

    dtNode** m_heap = nullptr; // capacity + 1 entries
    int m_capacity = 0;
    int m_size = 0;
};

// Mixes a reference for the pool's buckets (masked by the hash size). The
// pool and the queue are inline below: the searches use them per node.
inline unsigned int dtHashRef(dtPolyRef ref)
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

inline dtNode* dtNodePool::findNode(dtPolyRef id) const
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

inline dtNode* dtNodePool::getNode(dtPolyRef id)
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

inline void dtNodeQueue::push(dtNode* node)
{
    if (m_size > m_capacity)
        return;
    m_size++;
    bubbleUp(m_size - 1, node);
}

inline dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_heap[0];
    m_size--;
    if (m_size > 0)
        trickleDown(0, m_heap[m_size]);
    return result;
}

inline void dtNodeQueue::modify(dtNode* node)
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

inline void dtNodeQueue::bubbleUp(int i, dtNode* node)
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

inline void dtNodeQueue::trickleDown(int i, dtNode* node)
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
