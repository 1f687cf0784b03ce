// The sliced A* search: polygon corridors over polygon links and dynamic
// off-mesh links, an iteration budget per step, and the path to the end (or to
// the node nearest it) at the finish.
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNode.h"

#include <cmath>

namespace
{
// Keeps the estimate just under the straight-line distance: 100 units away counts as 99.9.
const float kHeuristicScale = 0.999f;
// On an edge 10 long, positions stay at least 0.5 from either end.
const float kPortalEndMargin = 0.05f; // node positions keep this share of the edge from its ends

// A search that failed, or none since the last finish, has no path.
bool SearchStarted(dtStatus status)
{
    return !dtStatusFailed(status) && (status & (kDtStatusSuccess | kDtStatusInProgress)) != 0;
}

float Distance(const float* a, const float* b)
{
    return std::sqrt(dtVdistSqr(a, b));
}

// Starts loading what a new neighbour's heuristic reads first (its polygon
// and detail record) before the neighbours are visited one by one: on a
// large mesh these are cache misses in turn otherwise.
void PrefetchNeighbour(const dtNavMesh& mesh, dtPolyRef ref)
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)))
        return;
    __builtin_prefetch(poly);
    // Detail records share their polygon's index; a polygon numbered past detailMeshCount has none
    // to load.
    const int ip = int(poly - tile->polys);
    if (ip < tile->header->detailMeshCount)
        __builtin_prefetch(&tile->detailMeshes[ip]);
}
} // namespace

// Checks the request and seeds the open list with the start node; nothing is expanded until
// updateSlicedFindPath runs. The filter is kept by pointer, so it has to outlive the search.
dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                                            const float* endPos, const dtQueryFilter* filter)
{
    clearQuery();
    // Set ahead of the checks so that an early return leaves a query the other steps refuse to
    // continue.
    m_query.status = kDtStatusFailure;
    if (startPos == nullptr || endPos == nullptr || filter == nullptr || m_nodePool == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    dtVcopy(m_query.startPos, startPos);
    dtVcopy(m_query.endPos, endPos);
    m_query.filter = filter;

    if (startRef == 0 || endRef == 0 || !m_nav->isValidPolyRef(startRef) || !m_nav->isValidPolyRef(endRef))
        return kDtStatusFailure | kDtStatusInvalidParam;
    if (!passRef(startRef, filter))
        return kDtStatusFailure;
    // No nodes are made for this case, so lastBestNode is not set here; the finishing methods
    // compare the two references before they touch a node.
    if (startRef == endRef)
    {
        m_query.status = kDtStatusSuccess;
        return kDtStatusSuccess;
    }

    m_nodePool->clear();
    m_openList->clear();
    float closest[3];
    closestPointOnPoly(startRef, endPos, closest);
    const float heuristic = kHeuristicScale * Distance(endPos, closest);

    dtNode* start = m_nodePool->getNode(startRef);
    dtVcopy(start->pos, startPos);
    start->cost = 0.0f;
    start->total = heuristic;
    start->heuristic = heuristic;
    // Plain assignment also leaves the parent index at 0, which ends the chain when the path is
    // written.
    start->parentAndFlags = dtNode::kOpen;
    m_openList->push(start);

    m_query.lastBestNode = start;
    m_query.lastBestNodeCost = heuristic;
    m_query.status = kDtStatusInProgress;
    return m_query.status;
}

// Takes the open node with the lowest total, closes it and offers its links to
// updateNeighbourLink, at most maxIter times. The state between calls lives in m_query, the pool
// and the open list, so the next call resumes where this one stopped. The early returns before the
// loop leave doneIters unwritten.
dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (!dtStatusInProgress(m_query.status))
        return m_query.status;
    // The mesh may have changed since the last step.
    if (!m_nav->isValidPolyRef(m_query.startRef) || !m_nav->isValidPolyRef(m_query.endRef))
    {
        m_query.status = kDtStatusFailure;
        return m_query.status;
    }

    int iter = 0;
    while (iter < maxIter && !m_openList->empty())
    {
        dtNode* best = m_openList->pop();
        best->setOpen(false);
        best->setClosed(true);
        iter++;

        // The search ends when the end is popped, not when it is first seen, since a cheaper way
        // in may turn up while it is still open.
        if (best->id == m_query.endRef)
        {
            // Needed even though updateNeighbourLink tracks the best node: the end's heuristic of
            // 0 does not displace an earlier node that had already reached 0.
            m_query.lastBestNode = best;
            // Keeping the detail bits lets an earlier kDtStatusOutOfNodes reach the caller.
            m_query.status = kDtStatusSuccess | (m_query.status & kDtStatusDetailMask);
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_query.status;
        }

        Expanded expanded;
        expanded.ref = best->id;
        expanded.node = best;
        expanded.poly = nullptr;
        expanded.tile = nullptr;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(expanded.ref, &expanded.tile, &expanded.poly)))
        {
            // A dynamic off-mesh link has a tile but no polygon.
            expanded.poly = nullptr;
            expanded.tile = m_nav->getTileByRef(expanded.ref);
            if (expanded.tile == nullptr)
            {
                m_query.status = kDtStatusFailure;
                if (doneIters != nullptr)
                    *doneIters = iter;
                return m_query.status;
            }
        }

        // The parent must still be a polygon or a dynamic link: the mesh may have changed.
        dtPolyRef parentRef = 0;
        if (const dtNode* parent = m_nodePool->getNodeAtIdx(best->parent()))
            parentRef = parent->id;
        // A parentRef of 0 means the start node, which has no parent to check.
        if (parentRef != 0 && !m_nav->isValidPolyRef(parentRef) &&
            (m_nav->getTileByRef(parentRef) == nullptr || m_nav->GetDynamicOffMeshLinkData(parentRef) == nullptr))
        {
            m_query.status = kDtStatusFailure;
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_query.status;
        }

        // Distances travelled inside the expanded polygon or link are weighed by its cost.
        expanded.costModifier = expanded.poly != nullptr
                                    ? GetPolyCostModifier(*expanded.tile, *expanded.poly, *m_query.filter)
                                    : GetCostModifier(*m_nav, *m_query.filter, expanded.ref);
        if (expanded.poly != nullptr)
            for (unsigned int i = expanded.poly->firstLink; i != kDtNullLink; i = expanded.tile->links[i].next)
                PrefetchNeighbour(*m_nav, expanded.tile->links[i].ref);
        for (const dtLink* link = m_nav->GetFirstDynamicLink(expanded.tile, expanded.ref); link != nullptr;
             link = m_nav->GetNextDynamicLink(expanded.tile, link))
            updateNeighbourLink(link, parentRef, expanded);
        if (expanded.poly != nullptr)
            for (unsigned int i = expanded.poly->firstLink; i != kDtNullLink; i = expanded.tile->links[i].next)
                updateNeighbourLink(&expanded.tile->links[i], parentRef, expanded);
    }

    // Running out of open nodes also counts as success; finalizeSlicedFindPath marks the result
    // partial if its best node is not the end.
    if (m_openList->empty())
        m_query.status = kDtStatusSuccess | (m_query.status & kDtStatusDetailMask);
    if (doneIters != nullptr)
        *doneIters = iter;
    return m_query.status;
}

// Relaxes one link out of the expanded node: filters the target, finds or makes its node, prices
// the way through `best` and queues the node if it is new or now cheaper.
void dtNavMeshQuery::updateNeighbourLink(const dtLink* link, dtPolyRef parentRef, const Expanded& best)
{
    const dtPolyRef neighbourRef = link->ref;
    // Skips empty links and the step straight back to where the expanded node was entered from.
    if (neighbourRef == 0 || neighbourRef == parentRef)
        return;
    // One look-up serves the pass test, the portal and the heuristic.
    const dtMeshTile* neighbourTile = nullptr;
    const dtPoly* neighbourPoly = nullptr;
    if (dtStatusSucceed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)))
    {
        if (!dtPassFilter(*m_query.filter, *neighbourPoly))
            return;
    }
    else
    {
        neighbourPoly = nullptr;
        if (!dtPassRef(*m_nav, neighbourRef, *m_query.filter))
            return;
        neighbourTile = m_nav->getTileByRef(neighbourRef);
    }
    dtNode* neighbour = m_nodePool->getNode(neighbourRef);
    if (neighbour == nullptr)
    {
        // A full pool drops this neighbour but does not stop the search, which goes on with the
        // nodes it has.
        m_query.status |= kDtStatusOutOfNodes;
        return;
    }

    // A node fresh from the pool has neither flag, while one visited before is open or closed. Its
    // position is set only on the first visit, so later visits measure to the same point.
    const bool isNew = !neighbour->isOpen() && !neighbour->isClosed();
    if (isNew)
    {
        // Enter through the portal, at the current position projected onto it.
        float left[3], right[3];
        if (dtStatusFailed(getPortalPoints(best.ref, best.poly, best.tile, neighbourRef, neighbourPoly, neighbourTile,
                                           left, right)))
            return;
        float edge[3];
        dtVsub(edge, right, left);
        const float lengthSqr = dtVdot(edge, edge);
        // An edge no longer than 0.01 has no usable direction to project on, and a zero length
        // would divide by zero; the left point stands in for it.
        if (lengthSqr > 1e-4f)
        {
            float offset[3];
            dtVsub(offset, best.node->pos, left);
            // t is 0 at the left end and 1 at the right, so a projection landing at 1.3 is pulled
            // back to 0.95.
            const float t = dtClamp(dtVdot(offset, edge) / lengthSqr, kPortalEndMargin, 1.0f - kPortalEndMargin);
            dtVmad(neighbour->pos, left, edge, t);
        }
        else
            dtVcopy(neighbour->pos, left);
    }

    // The distance is weighed by the polygon being left: from cost 10, a modifier of 2 over 3
    // units gives 16.
    float cost = best.node->cost + best.costModifier * Distance(neighbour->pos, best.node->pos);
    float heuristic = 0.0f;
    // The end also pays for the stretch from its entry to endPos and keeps a heuristic of 0, so
    // its total is a whole path's cost: 16 plus 4 units at modifier 1 gives 20.
    if (neighbourRef == m_query.endRef)
        cost += GetCostModifier(*m_nav, *m_query.filter, m_query.endRef) * Distance(m_query.endPos, neighbour->pos);
    else if (!isNew)
        heuristic = neighbour->heuristic;
    else
    {
        float closest[3];
        // The tile and polygon are already in hand here, so the point is found without another
        // look-up by reference.
        if (neighbourPoly != nullptr && neighbourPoly->getType() == kDtPolyTypeGround)
        {
            closestPointOnPolyInTile(neighbourTile, neighbourPoly, neighbourRef, m_query.endPos, closest);
            heuristic = kHeuristicScale * Distance(m_query.endPos, closest);
        }
        else if (dtStatusSucceed(closestPointOnPoly(neighbourRef, m_query.endPos, closest)))
            heuristic = kHeuristicScale * Distance(m_query.endPos, closest);
        else if (const dtDynamicOffMeshLinkData* data = m_nav->GetDynamicOffMeshLinkData(neighbourRef))
            heuristic = dtMin(Distance(m_query.endPos, data->snappedStart), Distance(m_query.endPos, data->snappedEnd));
    }
    neighbour->heuristic = heuristic;
    // The node nearest the end so far, improved or not: a partial path ends there.
    if (heuristic < m_query.lastBestNodeCost)
    {
        m_query.lastBestNode = neighbour;
        m_query.lastBestNodeCost = heuristic;
    }

    const float total = cost + heuristic;
    // A known node needs a strictly lower total; equal ones are dropped, so ties do not requeue
    // nodes. Closed nodes pass this test too and can be opened again.
    if (!isNew && total >= neighbour->total)
        return;
    const bool wasOpen = neighbour->isOpen();
    neighbour->setParent(m_nodePool->getNodeIdx(best.node));
    neighbour->cost = cost;
    // Has to be stored before the heap is touched, because modify and push order the node by this
    // value.
    neighbour->total = total;
    neighbour->setClosed(false);
    // A node already in the heap is moved rather than pushed, or it would be there twice. Moving
    // up is enough, since its total has just dropped.
    if (wasOpen)
        m_openList->modify(neighbour);
    else
    {
        neighbour->setOpen(true);
        m_openList->push(neighbour);
    }
}

// Turns the parent links around in place, then follows them to fill the path. With 5 as the last
// node and parents 5 to 3 to 1, the first loop leaves 1 to 3 to 5, and the path comes out as 1, 3,
// 5. The search cannot be continued afterwards, as its parent links are reversed.
dtStatus dtNavMeshQuery::writePathFrom(dtNode* last, dtPolyRef* path, int* pathCount, int maxPath)
{
    // Reverse the parent chain so it runs from the start; a chain is never
    // longer than the pool (costs below zero could otherwise make it loop).
    const int limit = m_nodePool->getNodeCount();
    dtNode* prev = nullptr;
    dtNode* node = last;
    for (int steps = 0; node != nullptr && steps < limit; ++steps)
    {
        // Read before setParent overwrites it, or the rest of the chain would be lost.
        dtNode* next = m_nodePool->getNodeAtIdx(node->parent());
        node->setParent(m_nodePool->getNodeIdx(prev));
        prev = node;
        node = next;
    }
    dtStatus detail = 0;
    int n = 0;
    for (node = prev; node != nullptr && n < limit; node = m_nodePool->getNodeAtIdx(node->parent()))
    {
        path[n++] = node->id;
        // A short buffer keeps the part of the path nearest the start.
        if (n >= maxPath)
        {
            detail |= kDtStatusBufferTooSmall;
            break;
        }
    }
    *pathCount = n;
    return detail;
}

// Shared end of both finalize methods: writes the path, resets the query and returns success with
// the detail bits gathered on the way. `last` may be null only when start and end are the same
// polygon.
dtStatus dtNavMeshQuery::finishPath(dtNode* last, dtPolyRef* path, int* pathCount, int maxPath)
{
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
    }
    else
        m_query.status |= writePathFrom(last, path, pathCount, maxPath);
    // Copied out first because the bits live in m_query, which clearQuery resets.
    const dtStatus details = m_query.status & kDtStatusDetailMask;
    clearQuery();
    return kDtStatusSuccess | details;
}

// Can be called while the search is still in progress; the path then leads to the best node so
// far.
dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    if (pathCount != nullptr)
        *pathCount = 0;
    if (path == nullptr || pathCount == nullptr || maxPath < 1)
        return kDtStatusFailure | kDtStatusInvalidParam;
    if (!SearchStarted(m_query.status))
    {
        clearQuery();
        return kDtStatusFailure;
    }
    // The references are compared first, as a search that starts on its end polygon has no best
    // node to read.
    if (m_query.startRef != m_query.endRef && m_query.lastBestNode->id != m_query.endRef)
        m_query.status |= kDtStatusPartialResult;
    return finishPath(m_query.lastBestNode, path, pathCount, maxPath);
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                                       int* pathCount, int maxPath)
{
    if (pathCount != nullptr)
        *pathCount = 0;
    if (existing == nullptr || existingSize <= 0)
        return kDtStatusFailure;
    if (path == nullptr || pathCount == nullptr || maxPath < 1)
        return kDtStatusFailure | kDtStatusInvalidParam;
    if (!SearchStarted(m_query.status))
    {
        clearQuery();
        return kDtStatusFailure;
    }
    // The furthest polygon of the existing path that the search reached.
    dtNode* node = nullptr;
    if (m_query.startRef != m_query.endRef)
    {
        // Scanning from the back finds the furthest match first: for existing 7, 8, 9 with nodes
        // for 7 and 8, the path is written to 8.
        for (int i = existingSize - 1; i >= 0 && node == nullptr; --i)
            node = m_nodePool->findNode(existing[i]);
        if (node == nullptr)
            return kDtStatusFailure;
    }
    return finishPath(node, path, pathCount, maxPath);
}
