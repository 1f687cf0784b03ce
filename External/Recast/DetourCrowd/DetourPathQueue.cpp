/*
 * Shares one sliced search among several path requests. request fills a free slot, update works
 * through the slots in ring order within an iteration budget, and getPathResult hands the path
 * over and frees the slot. A slot is free when its ref is kDtPathQueueInvalid; status 0 in a used
 * slot means it still waits to start. A search that runs out of budget keeps its place at the
 * head, so the shared query's nodes belong to one request until it ends. runToEnd goes around this
 * order with a second query.
 */
#include "External/Recast/DetourCrowd/DetourPathQueue.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNode.h"

#include <cstring>

namespace
{
const int kKeepAliveUpdates = 2;

// Status 0 and a search in progress both count as unfinished.
bool IsFinished(dtStatus status)
{
    return dtStatusSucceed(status) || dtStatusFailed(status);
}
} // namespace

dtPathQueue::dtPathQueue() : m_nextHandle(1), m_maxPathSize(0), m_queueHead(0), m_navquery(nullptr), m_wholeQuery(nullptr)
{
    for (PathQuery& q : m_queue)
    {
        q.ref = kDtPathQueueInvalid;
        dtVset(q.startPos, 0.0f, 0.0f, 0.0f);
        dtVset(q.endPos, 0.0f, 0.0f, 0.0f);
        q.startRef = 0;
        q.endRef = 0;
        q.path = nullptr;
        q.npath = 0;
        q.status = 0;
        q.keepAlive = 0;
        q.stamp = 0;
        q.recordSearchTree = false;
    }
}

dtPathQueue::~dtPathQueue()
{
    purge();
    for (PathQuery& q : m_queue)
        q.info.purge();
}

void dtPathQueue::purge()
{
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    dtFreeNavMeshQuery(m_wholeQuery);
    m_wholeQuery = nullptr;
    for (PathQuery& q : m_queue)
    {
        dtFree(q.path);
        q.path = nullptr;
    }
}

// m_nextHandle is not reset, so handles given out before a new init do not match the first
// requests after it.
bool dtPathQueue::init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav)
{
    purge();
    m_navquery = dtAllocNavMeshQuery(nav, maxSearchNodeCount);
    m_wholeQuery = dtAllocNavMeshQuery(nav, maxSearchNodeCount);
    if (m_navquery == nullptr || m_wholeQuery == nullptr || maxPathSize < 1)
        return false;
    m_maxPathSize = maxPathSize;
    for (PathQuery& q : m_queue)
    {
        q.ref = kDtPathQueueInvalid;
        q.status = 0;
        q.path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * size_t(maxPathSize)));
        if (q.path == nullptr)
            return false;
    }
    m_queueHead = 0;
    return true;
}

dtPathQueue::PathQuery* dtPathQueue::findSlot(dtPathQueueRef ref)
{
    // Free slots hold this value as their ref, so without the test an invalid handle would find
    // one of them.
    if (ref == kDtPathQueueInvalid)
        return nullptr;
    for (PathQuery& q : m_queue)
        if (q.ref == ref)
            return &q;
    return nullptr;
}

const dtPathQueue::PathQuery* dtPathQueue::findSlot(dtPathQueueRef ref) const
{
    return const_cast<dtPathQueue*>(this)->findSlot(ref);
}

void dtPathQueue::update(int maxIters)
{
    // The budget covers all slots together: of 100 iterations, a first search that ends after 60
    // leaves 40 for the next.
    int budget = maxIters;
    for (int step = 0; step < kMaxQueue; ++step)
    {
        // The head is unsigned and only counts up. Its wrap to 0 keeps the ring order because 8
        // divides the range evenly.
        PathQuery& q = m_queue[m_queueHead % kMaxQueue];
        if (q.ref == kDtPathQueueInvalid)
        {
            m_queueHead++;
            continue;
        }
        if (IsFinished(q.status))
        {
            // Results nobody collects are dropped after a few updates.
            if (++q.keepAlive > kKeepAliveUpdates)
            {
                // The first two visits keep the result and the third drops it. Visits count only
                // when the head gets this far, so a long search in front delays the expiry.
                q.ref = kDtPathQueueInvalid;
                q.status = 0;
            }
            m_queueHead++;
            continue;
        }

        if (q.status == 0)
        {
            q.status = m_navquery->initSlicedFindPath(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
            // Taken at the start, so a mesh change while the search runs makes the result stale.
            q.stamp = unsigned(m_navquery->getAttachedNavMesh()->getChangeCounter());
        }
        if (dtStatusInProgress(q.status))
        {
            int iters = 0;
            q.status = m_navquery->updateSlicedFindPath(budget, &iters);
            budget -= iters;
        }
        if (dtStatusSucceed(q.status))
        {
            // Path and tree are taken at once, because starting the next slot's search reuses the
            // query's nodes.
            q.status = m_navquery->finalizeSlicedFindPath(q.path, &q.npath, m_maxPathSize);
            if (q.recordSearchTree)
                q.info.set(q.startRef, q.endRef, q.startPos, q.endPos, m_navquery);
        }
        // The same slot goes on first next time.
        if (budget <= 0)
            break;
        m_queueHead++;
    }
}

dtPathQueueRef dtPathQueue::request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                                    const float* endPos, const dtQueryFilter* filter, bool recordSearchTree)
{
    if (m_navquery == nullptr)
        return kDtPathQueueInvalid;
    PathQuery* slot = nullptr;
    for (PathQuery& q : m_queue)
        if (q.ref == kDtPathQueueInvalid && q.path != nullptr)
        {
            slot = &q;
            break;
        }
    if (slot == nullptr)
        return kDtPathQueueInvalid;

    // Handles skip 0 on overflow: after 4294967295 the next one is 1.
    const dtPathQueueRef ref = m_nextHandle++;
    if (m_nextHandle == kDtPathQueueInvalid)
        m_nextHandle++;
    slot->ref = ref;
    dtVcopy(slot->startPos, startPos);
    slot->startRef = startRef;
    dtVcopy(slot->endPos, endPos);
    slot->endRef = endRef;
    slot->status = 0;
    slot->npath = 0;
    slot->filter = filter != nullptr ? *filter : dtQueryFilter();
    slot->keepAlive = 0;
    slot->recordSearchTree = recordSearchTree;
    // A result that expired unread may have left its tree here.
    slot->info.purge();
    return ref;
}

dtStatus dtPathQueue::getRequestStatus(dtPathQueueRef ref) const
{
    const PathQuery* q = findSlot(ref);
    return q != nullptr ? q->status : kDtStatusFailure;
}

// The success returned means only that the handle was known; a failed request also gives it, with
// whatever npath holds. Callers therefore check getRequestStatus first.
dtStatus dtPathQueue::getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, unsigned int* stamp,
                                    dtPathQueryInfo* info, int maxPath)
{
    PathQuery* q = findSlot(ref);
    if (q == nullptr)
        return kDtStatusFailure;
    // The slot is released before it is read, which works because its data stays in place until
    // the next request.
    q->ref = kDtPathQueueInvalid;
    q->status = 0;
    // A path of 12 polygons with maxPath 8 is cut to its first 8, and a negative maxPath copies
    // nothing.
    const int n = dtClamp(q->npath, 0, dtMax(0, maxPath));
    if (n > 0)
        std::memcpy(path, q->path, sizeof(dtPolyRef) * size_t(n));
    if (pathSize != nullptr)
        *pathSize = n;
    if (stamp != nullptr)
        *stamp = q->stamp;
    if (info != nullptr)
    {
        info->copyFrom(q->info);
        q->info.purge();
    }
    return kDtStatusSuccess;
}

// Stamp 0 is what a corridor's isPathStale reports as stale. Waiting requests need no mark, as
// their stamp is read when they start.
void dtPathQueue::setStaleInProgress(dtPathQueueRef ref)
{
    PathQuery* q = findSlot(ref);
    if (q != nullptr && dtStatusInProgress(q->status))
        q->stamp = 0;
}

void dtPathQueue::runToEnd(dtPathQueueRef ref, int maxIters)
{
    PathQuery* q = findSlot(ref);
    // A started request is refused because its nodes live in the shared query.
    if (q == nullptr || q->status != 0 || m_wholeQuery == nullptr)
        return;
    q->status = m_wholeQuery->initSlicedFindPath(q->startRef, q->endRef, q->startPos, q->endPos, &q->filter);
    q->stamp = unsigned(m_wholeQuery->getAttachedNavMesh()->getChangeCounter());
    if (dtStatusInProgress(q->status))
        q->status = m_wholeQuery->updateSlicedFindPath(maxIters, nullptr);
    // Past the cap the best partial path is taken, as the queue would at its end.
    if (dtStatusSucceed(q->status) || dtStatusInProgress(q->status))
    {
        q->status = m_wholeQuery->finalizeSlicedFindPath(q->path, &q->npath, m_maxPathSize);
        if (q->recordSearchTree)
            q->info.set(q->startRef, q->endRef, q->startPos, q->endPos, m_wholeQuery);
    }
}

// If the search was running, its nodes stay in the query until the next search starts; update
// skips the freed slot.
void dtPathQueue::cancel(dtPathQueueRef ref)
{
    PathQuery* q = findSlot(ref);
    if (q == nullptr)
        return;
    q->ref = kDtPathQueueInvalid;
    q->status = 0;
    q->npath = 0;
    q->info.purge();
}

bool dtPathQueue::requestTouchesTiles(dtPathQueueRef ref, const dtNavMesh& nav, const unsigned char* tileMarks,
                                      int tileCount) const
{
    const PathQuery* q = findSlot(ref);
    if (q == nullptr || tileMarks == nullptr)
        return false;
    auto marked = [&](dtPolyRef poly) { return dtPolyInMarkedTile(nav, poly, tileMarks, tileCount); };
    // For a request that is waiting or has failed, the two ends are the only polygons to test.
    if (marked(q->startRef) || marked(q->endRef))
        return true;
    if (dtStatusSucceed(q->status))
    {
        for (int i = 0; i < q->npath; ++i)
            if (marked(q->path[i]))
                return true;
        return false;
    }
    // Only one search runs at a time: the shared query's nodes are this one's.
    if (dtStatusInProgress(q->status) && m_navquery != nullptr && m_navquery->getNodePool() != nullptr)
    {
        const dtNodePool& pool = *m_navquery->getNodePool();
        // Every node touched so far counts, even those that may not end up on the path, so a
        // marked tile is reported early rather than missed.
        for (int i = 0; i < pool.getNodeCount(); ++i)
            if (marked(pool.getNodeByIndex(i)->id))
                return true;
    }
    return false;
}
