// Search nodes: the pool's reference look-up and capacity, the open list's
// heap order, and the query's pools by node count.
#include "External/Recast/Detour/DetourNode.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

#include <algorithm>
#include <random>

namespace
{
// The pool comes from its own create function and has to go back through destroy; a plain delete
// would not match. The queue below follows the same rule.
struct PoolDeleter
{
    void operator()(dtNodePool* pool) const { dtNodePool::destroy(pool); }
};
struct QueueDeleter
{
    void operator()(dtNodeQueue* queue) const { dtNodeQueue::destroy(queue); }
};
typedef std::unique_ptr<dtNodePool, PoolDeleter> PoolPtr;
typedef std::unique_ptr<dtNodeQueue, QueueDeleter> QueuePtr;

// Zeroes the node first, so parent, flags and cost have known values and only the sort key and the
// id differ.
dtNode MakeNode(float total, dtPolyRef id)
{
    dtNode node = {};
    node.total = total;
    node.id = id;
    return node;
}
} // namespace

TEST(DetourNodePool, HandsOutNodesInOrderAndFindsThemByReference)
{
    // Four nodes share two hash buckets, so look-ups must also follow chains and not just find the
    // first entry.
    PoolPtr pool(dtNodePool::create(4, 2));
    ASSERT_NE(nullptr, pool);
    dtNode* a = pool->getNode(100);
    a->cost = 5.0f;
    a->setOpen(true);
    dtNode* b = pool->getNode(7);
    // Indices start at 1, which leaves 0 free to mean no node.
    EXPECT_EQ(1u, pool->getNodeIdx(a));
    EXPECT_EQ(2u, pool->getNodeIdx(b));
    EXPECT_EQ(a, pool->getNode(100)) << "an existing node comes back unchanged";
    EXPECT_EQ(5.0f, a->cost);
    EXPECT_EQ(b, pool->findNode(7));
    EXPECT_EQ(nullptr, pool->findNode(8));
    EXPECT_EQ(0u, b->parentAndFlags) << "new nodes start with no parent and no flags";

    pool->getNode(1);
    pool->getNode(2);
    EXPECT_EQ(nullptr, pool->getNode(3)) << "full";
    EXPECT_EQ(4, pool->getNodeCount());

    pool->clear();
    EXPECT_EQ(nullptr, pool->findNode(100));
    // Clearing forgets the nodes but keeps their memory, so a pointer from before now shows the
    // node of another reference.
    EXPECT_EQ(a, pool->getNode(9)) << "storage is reused from the start";
    EXPECT_EQ(0u, pool->getNodeIdx(nullptr));
    EXPECT_EQ(nullptr, pool->getNodeAtIdx(0));
    EXPECT_EQ(nullptr, pool->getNodeAtIdx(2)) << "past the nodes handed out";
}

TEST(DetourNodePool, RefusesSizesItCannotIndex)
{
    EXPECT_EQ(nullptr, dtNodePool::create(0, 1));
    // 65535 is the largest size accepted, as the last check shows; one more is refused.
    EXPECT_EQ(nullptr, dtNodePool::create(65536, 16384));
    EXPECT_EQ(nullptr, dtNodePool::create(64, 3)) << "hash size not a power of two";
    PoolPtr largest(dtNodePool::create(65535, 16384));
    EXPECT_NE(nullptr, largest);
}

TEST(DetourNodePool, ParentAndFlagsShareOneWord)
{
    dtNode node = {};
    node.setParent(0x3fffffff);
    node.setOpen(true);
    // The parent fills the low 30 bits, open is bit 30 and closed is bit 31: 0x3fffffff +
    // 0x40000000 = 0x7fffffff.
    EXPECT_EQ(0x7fffffffu, node.parentAndFlags);
    node.setClosed(true);
    node.setOpen(false);
    EXPECT_EQ(0xbfffffffu, node.parentAndFlags);
    node.setParent(3);
    // A new parent replaces the low 30 bits only, so the closed bit set above survives.
    EXPECT_EQ(0x80000003u, node.parentAndFlags);
}

TEST(DetourNodeQueue, PopsInTotalOrderAndModifyMovesANodeUp)
{
    QueuePtr queue(dtNodeQueue::create(64));
    std::vector<dtNode> nodes;
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i)
        nodes.push_back(MakeNode(float(random() % 1000), dtPolyRef(i)));
    // The queue stores pointers, so pushing has to wait until the vector is complete; growth would
    // move the nodes.
    for (dtNode& node : nodes)
        queue->push(&node);
    // The key is changed first and modify then restores the order. It moves a node towards the
    // top, so it suits a lowered total.
    nodes[17].total = -1.0f;
    queue->modify(&nodes[17]);
    // With -5 it would be the first to come out if modify had inserted it.
    dtNode stranger = MakeNode(-5.0f, 99);
    queue->modify(&stranger); // not in the heap: left alone

    EXPECT_EQ(&nodes[17], queue->pop());
    float last = -1.0f;
    while (!queue->empty())
    {
        const dtNode* node = queue->pop();
        EXPECT_LE(last, node->total);
        last = node->total;
    }
}

TEST(DetourNodeQueue, EqualTotalsKeepTheirPlaces)
{
    QueuePtr queue(dtNodeQueue::create(8));
    dtNode first = MakeNode(1.0f, 1), second = MakeNode(1.0f, 2), third = MakeNode(1.0f, 3);
    queue->push(&first);
    queue->push(&second);
    queue->push(&third);
    EXPECT_EQ(&first, queue->at(0)) << "an equal total never rises above its parent";
    EXPECT_EQ(&second, queue->at(1));
    EXPECT_EQ(&third, queue->at(2));

    // After the top leaves, children move up into the hole and the last element fills the bottom.
    EXPECT_EQ(&first, queue->pop());
    EXPECT_EQ(&second, queue->at(0));
    EXPECT_EQ(&third, queue->at(1));

    QueuePtr other(dtNodeQueue::create(8));
    dtNode top = MakeNode(0.0f, 1), left = MakeNode(2.0f, 2), right = MakeNode(2.0f, 3), last = MakeNode(5.0f, 4);
    // The heap is 0 on top, two children of 2 and a 5 below. Popping the 0 makes the two equal
    // children compete for the top.
    for (dtNode* node : {&top, &left, &right, &last})
        other->push(node);
    other->pop();
    EXPECT_EQ(&left, other->at(0)) << "a right child as cheap as the left does not replace it";
}

TEST(DetourQueryPools, SizedByTheNodeCount)
{
    DetourTest::MeshPtr mesh = DetourTest::LoadLayout(TwoTileGridLayout());
    struct Row
    {
        int nodes;
        bool made;
        int hashSize;
    };
    // The hash size is a quarter of the node count, rounded up to a power of two: 2047 / 4 = 511
    // becomes 512. Two nodes give 0, which is no valid size, so creation fails. Zero nodes is a
    // case of its own: a query without a pool.
    for (const Row& row : {Row{0, true, 0}, Row{2, false, 0}, Row{4, true, 1}, Row{2048, true, 512},
                           Row{2047, true, 512}, Row{65535, true, 16384}, Row{65536, false, 0}, Row{-1, false, 0}})
    {
        dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh.get(), row.nodes);
        EXPECT_EQ(row.made, query != nullptr) << row.nodes;
        if (query == nullptr)
            continue;
        if (row.nodes == 0)
        {
            EXPECT_EQ(nullptr, query->getNodePool());
        }
        else
        {
            ASSERT_NE(nullptr, query->getNodePool());
            EXPECT_EQ(row.hashSize, query->getNodePool()->getHashSize()) << row.nodes;
            EXPECT_EQ(row.nodes, query->getNodePool()->getMaxNodes());
        }
        dtFreeNavMeshQuery(query);
    }
    // A query needs a mesh, so null yields null, and freeing a null query does nothing.
    EXPECT_EQ(nullptr, dtAllocNavMeshQuery(nullptr, 16));
    dtFreeNavMeshQuery(nullptr);
}
