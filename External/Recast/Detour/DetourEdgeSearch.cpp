// The nearest edge that leads off the walkable area (a wall or a polygon the
// filter excludes), by best-first search over straight distances to crossing
// edges; and the small per-reference accessors.
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNode.h"

#include <cmath>

namespace
{
// The A* pool and open list seen as a queue of polygons keyed by the
// distance to the edge they were reached through; node position x holds that
// edge's index.
class PolyQueue
{
public:
    PolyQueue(dtNodePool& pool, dtNodeQueue& open) : m_pool(pool), m_open(open) {}

    // For a polygon already in the pool only a strictly lower cost counts: on equal distances the
    // edge seen first keeps it, and the negated comparison turns a NaN cost away as well. Closed
    // nodes keep their values.
    void UpdateCost(dtPolyRef ref, float cost, dtNode* parent, int edgeIndex)
    {
        if (dtNode* node = m_pool.findNode(ref))
        {
            if (node->isClosed() || !(cost < node->total))
                return;
            node->total = cost;
            node->setParent(m_pool.getNodeIdx(parent));
            node->pos[0] = float(edgeIndex);
            // The new total must be in place before this call, because the queue orders its nodes
            // by it.
            if (node->isOpen())
                m_open.modify(node);
            return;
        }
        dtNode* node = m_pool.getNode(ref);
        // With the pool used up, the polygon is left out of the search and nothing is reported to
        // the caller.
        if (node == nullptr)
            return;
        node->total = cost;
        node->pos[0] = float(edgeIndex);
        // This assignment overwrites the parent bits together with the flags, so setParent has to
        // come after it.
        node->parentAndFlags = dtNode::kOpen;
        node->setParent(m_pool.getNodeIdx(parent));
        m_open.push(node);
    }

private:
    dtNodePool& m_pool;
    dtNodeQueue& m_open;
};

// The point of the edge a-b nearest to pos in the plane, clamped, interpolated in 3D.
void NearestOnEdge(const float* pos, const float* a, const float* b, float* out)
{
    float t;
    dtDistancePtSegSqr2D(pos, a, b, t);
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + (b[k] - a[k]) * t;
}
} // namespace

dtStatus dtNavMeshQuery::findEdge(dtPolyRef startRef, const float* pos, const dtQueryFilter* filter,
                                  unsigned int* hitFlags, float* hitNormal, float* hitPos)
{
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef) || pos == nullptr || filter == nullptr ||
        hitFlags == nullptr || hitNormal == nullptr || hitPos == nullptr || m_nodePool == nullptr)
        return kDtStatusFailure;

    m_nodePool->clear();
    m_openList->clear();
    PolyQueue queue(*m_nodePool, *m_openList);
    // Edge index -1 marks the start as reached through no edge. If the start itself fails the
    // filter, hitFlags gets its flags, but the index check after the loop turns the call into a
    // failure.
    queue.UpdateCost(startRef, 0.0f, nullptr, -1);

    dtNode* answer = nullptr;
    while (answer == nullptr)
    {
        if (m_openList->empty())
            return kDtStatusSuccess;
        dtNode* best = m_openList->pop();
        best->setOpen(false);
        best->setClosed(true);

        // Walls share the node of reference 0.
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // Costs on the shared wall node only go down, so when it is popped it holds the nearest
        // wall edge seen so far, with the polygon that owns the edge as its parent.
        if (best->id == 0 || dtStatusFailed(m_nav->getTileAndPolyByRef(best->id, &tile, &poly)))
        {
            *hitFlags = 0;
            answer = best;
            break;
        }
        if (!dtPassFilter(*filter, *poly))
        {
            *hitFlags = poly->flags;
            answer = best;
            break;
        }

        const int nv = poly->vertCount;
        dtPolyRef neighbours[kDtVertsPerPolygon] = {0, 0, 0, 0, 0, 0};
        // An edge without a link keeps reference 0 and so counts as a wall. The edge test drops
        // the links that lead from a polygon into an off-mesh connection, which carry edge 0xff.
        for (unsigned int k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
            if (tile->links[k].edge < nv)
                neighbours[tile->links[k].edge] = tile->links[k].ref;
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            const dtNode* existing = m_nodePool->findNode(neighbours[j]);
            if (existing != nullptr && existing->isClosed())
                continue;
            float nearest[3];
            NearestOnEdge(pos, &tile->verts[poly->verts[j] * 3], &tile->verts[poly->verts[i] * 3], nearest);
            // The nearest point is chosen in the plane, but the key is its full 3D distance. Edge
            // j runs from vertex j to vertex i, the same numbering that is used to rebuild the
            // edge after the loop.
            queue.UpdateCost(neighbours[j], std::sqrt(dtVdistSqr(pos, nearest)), best, j);
        }
    }

    const dtNode* parent = m_nodePool->getNodeAtIdx(answer->parent());
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    const int edgeIndex = int(answer->pos[0]);
    if (parent == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(parent->id, &tile, &poly)) || edgeIndex < 0 ||
        edgeIndex >= poly->vertCount)
        return kDtStatusFailure;
    const float* a = &tile->verts[poly->verts[edgeIndex] * 3];
    const float* b = &tile->verts[poly->verts[(edgeIndex + 1) % poly->vertCount] * 3];
    NearestOnEdge(pos, a, b, hitPos);
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    // The edge direction turned by a right angle in the plane: an edge from (0,0,0) to (0,0,2) has
    // dz 2 and dx 0 and gives (1,0,0). An edge with no length in the plane keeps a zero normal
    // instead of dividing by zero.
    dtVset(hitNormal, dz, 0.0f, -dx);
    const float length = std::sqrt(dz * dz + dx * dx);
    if (length > 0.0f)
    {
        hitNormal[0] /= length;
        hitNormal[2] /= length;
    }
    return kDtStatusSuccess;
}

// Reads what the last search left in the main pool, so the answer changes as soon as findEdge
// clears that pool.
bool dtNavMeshQuery::isInClosedList(dtPolyRef ref) const
{
    if (m_nodePool == nullptr)
        return false;
    const dtNode* node = m_nodePool->findNode(ref);
    return node != nullptr && node->isClosed();
}

unsigned int dtNavMeshQuery::getPolygonFlags(dtPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0xffff;
    return poly->flags;
}

bool dtNavMeshQuery::getPortalPoints(dtPolyRef ref, int edgeIndex, float* first, float* second) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The points are written only on success. The modulo closes the polygon: with four vertices,
    // edge 3 runs from vertex 3 back to vertex 0.
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)) || edgeIndex < 0 ||
        edgeIndex >= poly->vertCount)
        return false;
    dtVcopy(first, &tile->verts[poly->verts[edgeIndex] * 3]);
    dtVcopy(second, &tile->verts[poly->verts[(edgeIndex + 1) % poly->vertCount] * 3]);
    return true;
}
