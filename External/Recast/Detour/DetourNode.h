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

// The bucket of a reference in a pool of the given (power of two) hash size.
unsigned int dtHashRef(dtPolyRef ref);
