// The path queue: its 8 slots and handles, searches spread over updates by the
// iteration budget, results and their lifetime, staleness of running
// searches; and the search-tree records.
#include "External/Recast/DetourCrowd/DetourPathQueue.h"
#include "External/Recast/Detour/DetourNode.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

using namespace DetourTest;

namespace
{
// The end lies in the mesh's second tile, so a path between these two points crosses a tile
// border; the tile test further down relies on that.
const float kStart[3] = {1.5f, 0, 1.5f};
const float kEnd[3] = {12.5f, 0, 1.5f};

// Gives each test its own mesh, query and queue, so handles start from 1 and no slot is taken. The
// queue gets the filter by address; the filter is declared before it and so is destroyed after it.
class Queue : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh = LoadLayout(TwoTileGridLayout());
        query = MakeQuery(*mesh);
        // Paths of up to 256 polygons and a pool of 1024 search nodes; the tests' full-size path
        // buffers match the 256.
        ASSERT_TRUE(queue.init(256, 1024, mesh.get()));
        startRef = NearestRef(*query, kStart);
        endRef = NearestRef(*query, kEnd);
    }
    dtPathQueueRef Request(bool record = false)
    {
        return queue.request(startRef, endRef, kStart, kEnd, &filter, record);
    }
    // Updates until the request has finished; the number of updates it took.
    int RunToEnd(dtPathQueueRef ref, int budget)
    {
        // The cap of 1000 turns a search that never ends into a failed check instead of a hang. A
        // waiting request (status 0) and a running one are neither success nor failure, so both
        // keep the loop going; a spent handle reads as failure and returns 0 at once.
        int updates = 0;
        while (updates < 1000 && !dtStatusSucceed(queue.getRequestStatus(ref)) && !dtStatusFailed(queue.getRequestStatus(ref)))
        {
            queue.update(budget);
            ++updates;
        }
        return updates;
    }

    MeshPtr mesh;
    QueryPtr query;
    dtQueryFilter filter;
    dtPathQueue queue;
    dtPolyRef startRef = 0, endRef = 0;
};
} // namespace

TEST_F(Queue, EightSlotsAndHandlesThatSkipZero)
{
    std::vector<dtPathQueueRef> refs;
    for (int i = 0; i < 8; ++i)
        refs.push_back(Request());
    EXPECT_EQ(std::vector<dtPathQueueRef>({1, 2, 3, 4, 5, 6, 7, 8}), refs);
    EXPECT_EQ(kDtPathQueueInvalid, Request()) << "all slots busy";
    EXPECT_EQ(0u, queue.getRequestStatus(refs[3])) << "requested, not started";

    dtPolyRef path[256];
    int count = 0;
    unsigned int stamp = 0;
    // Taking the result of a request that never started succeeds too, and it frees the slot, which
    // the wrap check below needs.
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(refs[3], path, &count, &stamp, nullptr, 256));
    EXPECT_EQ(kDtStatusFailure, queue.getRequestStatus(refs[3])) << "the handle is spent";
    // Puts the counter at its last value: the next request gets 0xffffffff, the one after it would
    // get 0 and must get 1 instead. Handle 1 was refs[0], and its result is taken just before, so
    // the reused number names one request only.
    queue.setNextHandleForTests(0xffffffffu);
    EXPECT_EQ(0xffffffffu, Request()) << "takes the freed slot";
    EXPECT_EQ(kDtPathQueueInvalid, Request());
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(refs[0], path, &count, &stamp, nullptr, 256));
    EXPECT_EQ(1u, Request()) << "0 is never a handle";
}

TEST_F(Queue, TheBudgetSpreadsASearchOverUpdates)
{
    // The reference path between the same points, found without the queue; slicing the search must
    // not change the polygons it yields.
    const FoundPath direct = FindPath(*query, kStart, kEnd);
    const dtPathQueueRef ref = Request();
    const int updates = RunToEnd(ref, 4);
    // At 4 iterations an update, needing a fourth update means that three updates, 12 iterations,
    // were not enough.
    EXPECT_GT(updates, 3);
    // Equality with the bare success value also rules out detail bits such as a partial result.
    EXPECT_EQ(kDtStatusSuccess, queue.getRequestStatus(ref));

    dtPolyRef path[256];
    int count = 0;
    unsigned int stamp = 0;
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(ref, path, &count, &stamp, nullptr, 256));
    EXPECT_EQ(direct.polys, std::vector<dtPolyRef>(path, path + count));
    // The stamp ties the path to the state of the mesh it was searched on.
    EXPECT_EQ(unsigned(mesh->getChangeCounter()), stamp);

    // A second request after the first one's result was taken; results cut to the caller's capacity.
    const dtPathQueueRef next = Request();
    RunToEnd(next, 1000);
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(next, path, &count, &stamp, nullptr, 5));
    EXPECT_EQ(5, count);
    // The shortened read spent the handle as well, so the polygons beyond the first 5 cannot be
    // fetched later.
    EXPECT_EQ(kDtStatusFailure, queue.getPathResult(next, path, &count, &stamp, nullptr, 5));
}

TEST_F(Queue, SearchesRunOneAfterAnotherAndFailuresAreResults)
{
    const dtPathQueueRef a = Request();
    const dtPathQueueRef b = Request();
    // One large budget for two requests: the iterations that the first search leaves over must
    // reach the second within the same update.
    queue.update(10000);
    EXPECT_EQ(kDtStatusSuccess, queue.getRequestStatus(a));
    EXPECT_EQ(kDtStatusSuccess, queue.getRequestStatus(b)) << "the budget carried over to the next slot";

    // Polygon reference 0 is invalid. The request still gets a handle, and the error shows up as
    // its status once an update has tried to start it.
    const dtPathQueueRef bad = queue.request(0, endRef, kStart, kEnd, &filter, false);
    queue.update(100);
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, queue.getRequestStatus(bad));
}

TEST_F(Queue, UnreadResultsLastThreeUpdates)
{
    const dtPathQueueRef ref = Request();
    // The update that finishes the search does not count towards the lifetime of its result; the
    // three small ones after it do.
    queue.update(10000);
    ASSERT_EQ(kDtStatusSuccess, queue.getRequestStatus(ref));
    queue.update(10);
    queue.update(10);
    EXPECT_EQ(kDtStatusSuccess, queue.getRequestStatus(ref)) << "two updates later";
    queue.update(10);
    EXPECT_EQ(kDtStatusFailure, queue.getRequestStatus(ref)) << "gone after the third";
    dtPolyRef path[4];
    int count = 0;
    // A reader that comes too late gets the same failure as one with a spent handle.
    EXPECT_EQ(kDtStatusFailure, queue.getPathResult(ref, path, &count, nullptr, nullptr, 4));
}

TEST_F(Queue, OnlyARunningSearchIsMarkedStale)
{
    const dtPathQueueRef waiting = Request();
    queue.setStaleInProgress(waiting); // not started: no effect
    // Two iterations are enough to start the search but not to finish it, which is the one state
    // where the mark counts.
    queue.update(2);
    ASSERT_TRUE(dtStatusInProgress(queue.getRequestStatus(waiting)));
    const dtPathQueueRef running = waiting;
    queue.setStaleInProgress(running);
    RunToEnd(running, 1000);
    dtPolyRef path[256];
    int count = 0;
    // A start value that is neither 0 nor left alone by a working call, so the 0 checked below
    // must have been written by getPathResult.
    unsigned int stamp = 99;
    // A stale search still runs to its end and hands out its path with plain success; the stamp
    // alone tells the caller that the mesh changed under it.
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(running, path, &count, &stamp, nullptr, 256));
    EXPECT_EQ(0u, stamp) << "reported stale";

    // This request is marked only before its start and after its end. An early mark that stuck
    // would show here as stamp 0, which the first half cannot reveal because it marks again while
    // running.
    const dtPathQueueRef untouched = Request();
    queue.setStaleInProgress(untouched);
    RunToEnd(untouched, 1000);
    queue.setStaleInProgress(untouched); // finished: no effect
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(untouched, path, &count, &stamp, nullptr, 256));
    EXPECT_EQ(unsigned(mesh->getChangeCounter()), stamp);
}

// A cancelled search gives up its slot and its budget at once; a request
// reaches a tile through its ends or the polygons its search found.
TEST_F(Queue, CancelledSearchesFreeTheirSlotAndRequestsKnowTheirTiles)
{
    // This search and the seven requests below fill the 8 slots, so the later request can succeed
    // only if cancel freed one without waiting for an update.
    const dtPathQueueRef running = Request();
    queue.update(2);
    ASSERT_TRUE(dtStatusInProgress(queue.getRequestStatus(running)));
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(kDtPathQueueInvalid, Request());
    EXPECT_EQ(kDtPathQueueInvalid, Request()) << "all slots busy";
    queue.cancel(running);
    queue.cancel(running); // twice: nothing more
    EXPECT_EQ(kDtStatusFailure, queue.getRequestStatus(running));
    const dtPathQueueRef next = Request();
    EXPECT_NE(kDtPathQueueInvalid, next);

    // One flag byte per tile slot of the mesh; a request touches the set when a tile it reaches
    // has a nonzero flag.
    std::vector<unsigned char> first(size_t(mesh->getMaxTiles()), 0), second = first, none = first;
    first[0] = 1;
    second[1] = 1;
    // No update has run since this request was made, so it has no found polygons and only its two
    // ends can match.
    EXPECT_TRUE(queue.requestTouchesTiles(next, *mesh, second.data(), int(second.size()))) << "its end";
    EXPECT_FALSE(queue.requestTouchesTiles(next, *mesh, none.data(), int(none.size())));
    EXPECT_FALSE(queue.requestTouchesTiles(running, *mesh, first.data(), int(first.size()))) << "cancelled";

    // A queue of its own, where a finished search can be asked about without the eight requests
    // above in the way.
    dtPathQueue local;
    ASSERT_TRUE(local.init(256, 1024, mesh.get()));
    // Start and end both lie in the first tile, and the path between them stays there, so the
    // second tile must not match.
    const float near[3] = {4.5f, 0, 3.5f};
    const dtPathQueueRef inside = local.request(startRef, NearestRef(*query, near), kStart, near, &filter, false);
    local.update(10000);
    ASSERT_EQ(kDtStatusSuccess, local.getRequestStatus(inside));
    EXPECT_TRUE(local.requestTouchesTiles(inside, *mesh, first.data(), int(first.size())));
    EXPECT_FALSE(local.requestTouchesTiles(inside, *mesh, second.data(), int(second.size())));
}

TEST_F(Queue, SearchTreesAreRecordedOnRequest)
{
    const dtPathQueueRef plain = Request(false);
    RunToEnd(plain, 10000);
    dtPathQueryInfo info;
    dtPolyRef path[256];
    int count = 0;
    unsigned int stamp = 0;
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(plain, path, &count, &stamp, &info, 256));
    EXPECT_EQ(nullptr, info.getRecord());

    const dtPathQueueRef recorded = Request(true);
    RunToEnd(recorded, 10000);
    // Read while the pool still holds the recorded search; a later search would refill it and the
    // counts could not be compared.
    const int poolNodes = queue.getNavQuery()->getNodePool()->getNodeCount();
    EXPECT_EQ(kDtStatusSuccess, queue.getPathResult(recorded, path, &count, &stamp, &info, 256));
    const dtPathQueryInfoRecord* record = info.getRecord();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(startRef, record->startRef);
    EXPECT_EQ(endRef, record->endRef);
    EXPECT_EQ(kEnd[0], record->endPos[0]);
    EXPECT_EQ(poolNodes, record->nodeCount);
    // A request names no agent, so its record carries index 0.
    EXPECT_EQ(0, record->agentIdx);
    int roots = 0;
    for (int i = 0; i < record->nodeCount; ++i)
    {
        // Parents are indexes into the record's own arrays, with -1 for a node that has none;
        // other values would lead a reader outside the arrays.
        EXPECT_GE(record->parents[i], -1);
        EXPECT_LT(record->parents[i], record->nodeCount);
        roots += record->parents[i] == -1;
    }
    EXPECT_GE(roots, 1) << "the start has no parent";
}

TEST(PathQueryInfo, SnapshotsTheNodePoolAndCopiesDeeply)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    QueryPtr query = MakeQuery(*mesh);
    const FoundPath found = FindPath(*query, kStart, kEnd);
    ASSERT_EQ(kDtStatusSuccess, found.status);
    // The pool is compared live with the record below, so this query must not search again before
    // those checks are done.
    const dtNodePool* pool = query->getNodePool();

    dtPathQueryInfo* info = dtAllocPathQueryInfo();
    ASSERT_NE(nullptr, info);
    info->setAgentIdx(5); // no record yet: nothing
    info->set(found.polys.front(), found.polys.back(), kStart, kEnd, query.get());
    // Set between two snapshots: the second set call replaces the node data but must leave the
    // index alone.
    info->setAgentIdx(7);
    info->set(found.polys.front(), found.polys.back(), kStart, kEnd, query.get());
    const dtPathQueryInfoRecord* record = info->getRecord();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(7, record->agentIdx) << "kept across a new snapshot";
    ASSERT_EQ(pool->getNodeCount(), record->nodeCount);

    // Record order is bucket order; each parent index names the parent's record.
    std::vector<const dtNode*> order;
    for (int b = 0; b < pool->getHashSize(); ++b)
        for (unsigned short i = pool->getFirst(b); i != kDtNullNodeIndex; i = pool->getNext(i))
            order.push_back(pool->getNodeByIndex(i));
    ASSERT_EQ(size_t(record->nodeCount), order.size());
    for (int i = 0; i < record->nodeCount; ++i)
    {
        EXPECT_EQ(order[size_t(i)]->pos[0], record->positions[i * 3]);
        // parent() is an index into the pool while parents[i] is an index into the record; looking
        // up the node through order is what makes the two comparable.
        const dtNode* parent = pool->getNodeAtIdx(order[size_t(i)]->parent());
        if (parent == nullptr)
        {
            EXPECT_EQ(-1, record->parents[i]);
        }
        else
        {
            EXPECT_EQ(parent, order[size_t(record->parents[i])]);
        }
    }

    dtPathQueryInfo copy;
    copy.copyFrom(*info);
    ASSERT_NE(nullptr, copy.getRecord());
    // Different addresses with equal contents, checked below, show that the copy has arrays of its
    // own and does not share the source's.
    EXPECT_NE(record->parents, copy.getRecord()->parents);
    EXPECT_EQ(0, copy.getRecord()->agentIdx) << "the agent index is not copied";
    EXPECT_EQ(std::vector<int>(record->parents, record->parents + record->nodeCount),
              std::vector<int>(copy.getRecord()->parents, copy.getRecord()->parents + record->nodeCount));
    dtPathQueryInfo empty;
    copy.copyFrom(empty);
    EXPECT_NE(nullptr, copy.getRecord()) << "copying nothing changes nothing";
    dtFreePathQueryInfo(info);
    // Null is accepted here, so callers need no check of their own.
    dtFreePathQueryInfo(nullptr);
}
