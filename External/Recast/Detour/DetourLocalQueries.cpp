// Bounded breadth-first searches around an agent in the tiny node pool (surface
// moves and neighbourhoods), and the wall segments of one polygon.
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNode.h"

#include <cfloat>
#include <cmath>

namespace
{
const int kLocalStackSize = 48;
const int kMaxNeighboursPerEdge = 8;
const int kMaxWallIntervals = 16;
// Links store their part of an edge as bytes from 0 to 255; this brings them back to the 0-1
// parameter that connectExtLinks scaled by 255.
const float kByteToEdgeParameter = 1.0f / 255.0f;

// First in, first out, at most kLocalStackSize nodes.
class NodeQueue
{
public:
    void Push(dtNode* node)
    {
        // A node pushed onto a full queue is dropped without a signal; a caller that must know
        // asks Full first.
        if (m_count < kLocalStackSize)
            m_nodes[m_count++] = node;
    }
    dtNode* Take()
    {
        // Reads slot 0 without a check, so the queue must not be empty; both search loops test
        // Empty before they call this. The remaining nodes shift down by one, which is at most 47
        // moves.
        dtNode* front = m_nodes[0];
        for (int i = 1; i < m_count; ++i)
            m_nodes[i - 1] = m_nodes[i];
        m_count--;
        return front;
    }
    bool Empty() const { return m_count == 0; }
    bool Full() const { return m_count >= kLocalStackSize; }

private:
    dtNode* m_nodes[kLocalStackSize];
    int m_count = 0;
};

void GatherVertices(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    // Writes three floats per vertex, so the buffer needs room for kDtVertsPerPolygon * 3 of them.
    for (int i = 0; i < poly->vertCount; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
}

void Lerp(float* out, const float* a, const float* b, float t)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + (b[k] - a[k]) * t;
}

// Each link of the polygon across one tile-border edge whose polygon the filter lets through.
template<class Visit>
void ForEachPassingBorderLink(const dtNavMesh& nav, const dtMeshTile* tile, const dtPoly* poly, int edge,
                              const dtQueryFilter& filter, Visit visit)
{
    for (unsigned int k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
    {
        const dtLink& link = tile->links[k];
        if (link.edge != edge || link.ref == 0)
            continue;
        const dtMeshTile* neiTile = nullptr;
        const dtPoly* neiPoly = nullptr;
        // The unchecked lookup relies on links naming loaded tiles only. removeTile keeps that
        // true by taking the links to a tile out of its neighbours before the slot is released.
        nav.getTileAndPolyByRefUnsafe(link.ref, &neiTile, &neiPoly);
        if (dtPassFilter(filter, *neiPoly))
            visit(link);
    }
}

struct WallInterval
{
    dtPolyRef ref;
    short tmin, tmax;
};

// Before the first interval whose minimum is at least the new maximum; dropped when full.
void InsertInterval(WallInterval* ints, int& count, short tmin, short tmax, dtPolyRef ref)
{
    if (count >= kMaxWallIntervals)
        return;
    int at = 0;
    // Keeps the list ordered along the edge: with 150-255 stored, 0-100 stops at once because 100
    // is not above 150 and goes in front, while a later 255-256 passes both and lands at the end.
    while (at < count && tmax > ints[at].tmin)
        at++;
    for (int i = count; i > at; --i)
        ints[i] = ints[i - 1];
    ints[at].ref = ref;
    ints[at].tmin = tmin;
    ints[at].tmax = tmax;
    count++;
}
} // namespace

// Floods outward from the start polygon until one contains endPos, and otherwise settles for the
// nearest edge point met on the way. It works in the tiny pool, so the state that isInClosedList
// reads from the main pool is left alone.
dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                                          const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited,
                                          int* visitedCount, int maxVisited) const
{
    // Cleared before the parameters are checked, so a failed call reports no visited polygons.
    if (visitedCount != nullptr)
        *visitedCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef) || startPos == nullptr || endPos == nullptr ||
        filter == nullptr || resultPos == nullptr || visitedCount == nullptr || (visited == nullptr && maxVisited > 0))
        return kDtStatusFailure | kDtStatusInvalidParam;
    if (!passRef(startRef, filter))
        return kDtStatusFailure;

    m_tinyNodePool->clear();
    dtNode* start = m_tinyNodePool->getNode(startRef);
    // Overwriting the whole field also clears the parent bits, which is what ends the walk back
    // from the best node at the start.
    start->parentAndFlags = dtNode::kClosed;
    NodeQueue queue;
    queue.Push(start);

    float bestPos[3];
    dtVcopy(bestPos, startPos);
    // Starting from the largest float lets the first measured edge replace startPos as the
    // fallback position.
    float bestDist = FLT_MAX;
    dtNode* bestNode = nullptr;

    float searchPos[3];
    Lerp(searchPos, startPos, endPos, 0.5f);
    // The search circle has startPos and endPos on its rim plus a small margin. From (0,0,0) to
    // (4,0,0) the centre is (2,0,0) and the radius 2.001, so edges farther than that from the
    // centre are not crossed.
    const float searchRadSqr = dtSqr(std::sqrt(dtVdistSqr(startPos, endPos)) / 2.0f + 0.001f);

    float verts[kDtVertsPerPolygon * 3];
    while (!queue.Empty())
    {
        dtNode* cur = queue.Take();
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(cur->id, &tile, &poly);
        const int nv = poly->vertCount;
        GatherVertices(tile, poly, verts);
        // The test looks at the plane only, and the result takes endPos as it is, including its
        // height. A position found on an edge has the height interpolated along that edge instead.
        if (dtPointInPolygon(endPos, verts, nv))
        {
            bestNode = cur;
            dtVcopy(bestPos, endPos);
            break;
        }

        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            dtPolyRef neis[kMaxNeighboursPerEdge];
            int nneis = 0;
            if ((poly->neis[j] & kDtExtLink) != 0)
            {
                ForEachPassingBorderLink(*m_nav, tile, poly, j, *filter, [&](const dtLink& link) {
                    if (nneis < kMaxNeighboursPerEdge)
                        neis[nneis++] = link.ref;
                });
            }
            else if (poly->neis[j] != 0)
            {
                // Neighbours inside a tile are stored as index plus one so that 0 can mean no
                // neighbour: a stored 5 is polygon 4.
                const unsigned int idx = unsigned(poly->neis[j] - 1);
                const dtPolyRef ref = m_nav->getPolyRefBase(tile) | idx;
                if (dtPassFilter(*filter, tile->polys[idx]))
                    neis[nneis++] = ref;
            }

            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float tseg;
            const float distSqr = dtDistancePtSegSqr2D(endPos, vj, vi, tseg);
            if (distSqr < bestDist)
            {
                Lerp(bestPos, vj, vi, tseg);
                bestDist = distSqr;
                bestNode = cur;
            }

            for (int k = 0; k < nneis; ++k)
            {
                dtNode* neighbour = m_tinyNodePool->getNode(neis[k]);
                // A null node means the pool is used up. A closed one has been queued already, and
                // its parent must stay as it is for the chain to remain a path.
                if (neighbour == nullptr || neighbour->isClosed())
                    continue;
                float t;
                // The neighbour stays unclosed here, so it can still be entered later across
                // another edge that does reach the circle.
                if (dtDistancePtSegSqr2D(searchPos, vj, vi, t) > searchRadSqr)
                    continue;
                // Closing happens only together with the push. If a node were closed while the
                // queue is full, it would never be expanded, even when it is met again after room
                // has been made.
                if (!queue.Full())
                {
                    neighbour->setParent(m_tinyNodePool->getNodeIdx(cur));
                    neighbour->setClosed(true);
                    queue.Push(neighbour);
                }
            }
        }
    }

    dtVcopy(resultPos, bestPos);
    dtStatus status = kDtStatusSuccess;
    if (bestNode != nullptr)
    {
        // The chain from the best node back to the start, written start first.
        dtPolyRef chain[64];
        int length = 0;
        // Parents lead from the best node to the start, the reverse of the order the caller gets,
        // so the references are gathered first and copied from the back.
        for (const dtNode* node = bestNode; node != nullptr && length < 64;
             node = m_tinyNodePool->getNodeAtIdx(node->parent()))
            chain[length++] = node->id;
        // Reaching the capacity counts as cut, as in the path search.
        int n = 0;
        if (maxVisited <= 0)
            status |= kDtStatusBufferTooSmall;
        for (int i = length - 1; i >= 0 && n < maxVisited; --i)
        {
            visited[n++] = chain[i];
            if (n >= maxVisited)
                status |= kDtStatusBufferTooSmall;
        }
        *visitedCount = n;
    }
    return status;
}

// Collects the polygons that can be reached through portals no farther than radius from center in
// the plane. The start comes first with parent 0 and is not put to the filter; the others follow
// in the order they are found, each with the polygon it was reached from.
dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* center, float radius,
                                                const dtQueryFilter* filter, dtPolyRef* resultRefs,
                                                dtPolyRef* resultParents, int* resultCount, int maxResults) const
{
    if (resultCount != nullptr)
        *resultCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef) || center == nullptr || filter == nullptr ||
        resultCount == nullptr || (resultRefs == nullptr && maxResults > 0))
        return kDtStatusFailure | kDtStatusInvalidParam;

    m_tinyNodePool->clear();
    dtNode* start = m_tinyNodePool->getNode(startRef);
    start->parentAndFlags = dtNode::kClosed;
    NodeQueue queue;
    queue.Push(start);

    const float radiusSqr = dtSqr(radius);
    dtStatus status = kDtStatusSuccess;
    int n = 0;
    if (maxResults <= 0)
        status |= kDtStatusBufferTooSmall;
    else
    {
        resultRefs[n] = startRef;
        if (resultParents != nullptr)
            resultParents[n] = 0;
        ++n;
    }

    float pa[kDtVertsPerPolygon * 3];
    float pb[kDtVertsPerPolygon * 3];
    while (!queue.Empty())
    {
        const dtNode* cur = queue.Take();
        const dtPolyRef curRef = cur->id;
        const dtMeshTile* curTile = nullptr;
        const dtPoly* curPoly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &curTile, &curPoly);

        for (unsigned int i = curPoly->firstLink; i != kDtNullLink; i = curTile->links[i].next)
        {
            const dtPolyRef neighbourRef = curTile->links[i].ref;
            if (neighbourRef == 0)
                continue;
            // This creates a node for each neighbour looked at, even one that is rejected below.
            // Rejection by filter, portal or distance leaves it unclosed, so another polygon can
            // try it again.
            dtNode* neighbour = m_tinyNodePool->getNode(neighbourRef);
            if (neighbour == nullptr || neighbour->isClosed())
                continue;
            const dtMeshTile* neiTile = nullptr;
            const dtPoly* neiPoly = nullptr;
            m_nav->getTileAndPolyByRefUnsafe(neighbourRef, &neiTile, &neiPoly);
            if (neiPoly->getType() == kDtPolyTypeOffMeshConnection || !dtPassFilter(*filter, *neiPoly))
                continue;
            float left[3], right[3];
            if (dtStatusFailed(getPortalPoints(curRef, curPoly, curTile, neighbourRef, neiPoly, neiTile, left, right)))
                continue;
            float t;
            // Distance is measured to the portal, not to the neighbour, so a polygon counts only
            // when the shared opening is in range. A portal exactly at the radius is still
            // accepted.
            if (dtDistancePtSegSqr2D(center, left, right, t) > radiusSqr)
                continue;

            // Closed before the overlap test, so a polygon dropped for overlapping is not tried
            // again from another side.
            neighbour->setClosed(true);
            neighbour->setParent(m_tinyNodePool->getNodeIdx(cur));

            // Drop polygons lying over what was found, unless the current polygon joins them.
            const int npa = neiPoly->vertCount;
            GatherVertices(neiTile, neiPoly, pa);
            bool overlap = false;
            for (int j = 0; j < n && !overlap; ++j)
            {
                const dtPolyRef pastRef = resultRefs[j];
                bool connected = false;
                // A polygon linked to the current one may share an edge or corner region with the
                // neighbour without lying over it, so linked results are left out of the overlap
                // test.
                for (unsigned int k = curPoly->firstLink; k != kDtNullLink; k = curTile->links[k].next)
                    if (curTile->links[k].ref == pastRef)
                    {
                        connected = true;
                        break;
                    }
                if (connected)
                    continue;
                const dtMeshTile* pastTile = nullptr;
                const dtPoly* pastPoly = nullptr;
                m_nav->getTileAndPolyByRefUnsafe(pastRef, &pastTile, &pastPoly);
                GatherVertices(pastTile, pastPoly, pb);
                overlap = dtOverlapPolyPoly2D(pa, npa, pb, pastPoly->vertCount);
            }
            if (overlap)
                continue;

            // A full result array does not end the search: the polygon is still queued and the
            // status records the cut. Only stored polygons take part in later overlap tests.
            if (n < maxResults)
            {
                resultRefs[n] = neighbourRef;
                if (resultParents != nullptr)
                    resultParents[n] = curRef;
                ++n;
            }
            else
                status |= kDtStatusBufferTooSmall;
            queue.Push(neighbour);
        }
    }
    *resultCount = n;
    return status;
}

// Writes each segment as six floats, its two end points. Without segmentRefs only walls are
// written; with it, portals are written as well and carry the neighbour's reference, where walls
// carry 0.
dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segments,
                                             dtPolyRef* segmentRefs, int* segmentCount, int maxSegments) const
{
    if (segmentCount != nullptr)
        *segmentCount = 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)) || filter == nullptr ||
        segmentCount == nullptr || (segments == nullptr && maxSegments > 0))
        return kDtStatusFailure | kDtStatusInvalidParam;

    int n = 0;
    dtStatus status = kDtStatusSuccess;
    const bool storePortals = segmentRefs != nullptr;
    const auto write = [&](const float* a, const float* b, dtPolyRef segRef) {
        // Segments past the capacity are counted nowhere, so segmentCount stays at what was stored
        // and the status tells that more exist.
        if (n >= maxSegments)
        {
            status |= kDtStatusBufferTooSmall;
            return;
        }
        dtVcopy(&segments[n * 6], a);
        dtVcopy(&segments[n * 6 + 3], b);
        if (storePortals)
            segmentRefs[n] = segRef;
        n++;
    };

    for (int i = 0, j = int(poly->vertCount) - 1; i < int(poly->vertCount); j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        if ((poly->neis[j] & kDtExtLink) != 0)
        {
            WallInterval ints[kMaxWallIntervals];
            int nints = 0;
            ForEachPassingBorderLink(*m_nav, tile, poly, j, *filter, [&](const dtLink& link) {
                InsertInterval(ints, nints, link.bmin, link.bmax, link.ref);
            });
            // The two added intervals bound the edge at 0 and 255, so gaps at its ends are found
            // like those between links. With no links at all they are the only entries, and the
            // gap from 0 to 255 makes the whole edge a wall.
            InsertInterval(ints, nints, -1, 0, 0);
            InsertInterval(ints, nints, 255, 256, 0);

            for (int k = 1; k < nints; ++k)
            {
                if (storePortals && ints[k].ref != 0)
                {
                    float a[3], b[3];
                    Lerp(a, vj, vi, ints[k].tmin * kByteToEdgeParameter);
                    Lerp(b, vj, vi, ints[k].tmax * kByteToEdgeParameter);
                    write(a, b, ints[k].ref);
                }
                // A gap between neighbouring intervals is wall. Links 0-100 and 150-255 give the
                // list -1-0, 0-100, 150-255, 255-256; only 100 and 150 differ, so one wall runs
                // from about 0.39 to 0.59 of the edge.
                if (ints[k - 1].tmax != ints[k].tmin)
                {
                    float a[3], b[3];
                    Lerp(a, vj, vi, ints[k - 1].tmax * kByteToEdgeParameter);
                    Lerp(b, vj, vi, ints[k].tmin * kByteToEdgeParameter);
                    write(a, b, 0);
                }
            }
            continue;
        }

        dtPolyRef neighbourRef = 0;
        if (poly->neis[j] != 0)
        {
            const unsigned int idx = unsigned(poly->neis[j] - 1);
            neighbourRef = m_nav->getPolyRefBase(tile) | idx;
            if (!storePortals)
            {
                if (dtPassFilter(*filter, tile->polys[idx]))
                    continue;
                neighbourRef = 0;
            }
        }
        write(vj, vi, neighbourRef);
    }
    *segmentCount = n;
    return status;
}
