// The query object's lifetime, its point primitives and the box searches.
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNode.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Answers geometric questions against a navigation mesh that it reads but does not own: nearest
// points, heights, the shared edge between neighbours, and the polygons found in a box. The box
// searches hand a callback to the mesh, which feeds it batches of candidate polygons. The nearest
// search measures each accepted candidate through the closest-point code, which in turn asks the
// height code to replace the in-plane height. initPools has to succeed first, because it stores
// the mesh pointer the other methods follow and creates the node pools.
const int kTinyPoolNodes = 64;
// The small pool has a fixed size that does not depend on maxNodes, so it exists even in a query
// set up with zero nodes.
const int kTinyPoolBuckets = 32;
const float kByteToEdgeParameter = 0.003921569f; // 1 / 255

// One NaN or infinite component is enough to reject the whole vector.
bool IsFinite3(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Polygon corners are indices into the tile's shared vertex array, so they are copied out into one
// packed x, y, z run for the distance routine. verts must have room for vertCount * 3 floats.
void GatherVertices(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
}

// The position itself when it lies inside the polygon in the plane (true),
// else the nearest point of its nearest edge (a later edge only when strictly nearer).
bool ClosestPointInPlane(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest)
{
    float verts[kDtVertsPerPolygon * 3] = {};
    float edged[kDtVertsPerPolygon];
    float edget[kDtVertsPerPolygon];
    const int nv = poly->vertCount;
    GatherVertices(tile, poly, verts);
    // Also fills edged with the squared distance to each edge and edget with the position along it
    // from 0 to 1, which the outside case below depends on.
    if (dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget))
    {
        // The height is copied from pos as well, so an inside result is not yet on the polygon's
        // surface.
        dtVcopy(closest, pos);
        return true;
    }
    // With squared distances 4, 1, 1, 9 edge 1 is kept, since edge 2 only ties with it.
    int nearest = 0;
    for (int i = 1; i < nv; ++i)
        if (edged[i] < edged[nearest])
            nearest = i;
    const float* va = &verts[nearest * 3];
    // The modulo closes the outline: in a four-corner polygon edge 3 runs from corner 3 back to
    // corner 0.
    const float* vb = &verts[((nearest + 1) % nv) * 3];
    // Height is interpolated together with the plane axes, so an outside result lies on the edge
    // itself. With edget 0.25 between x 2 and x 10 the result is x 4.
    for (int k = 0; k < 3; ++k)
        closest[k] = va[k] + (vb[k] - va[k]) * edget[nearest];
    return false;
}

// The height of the first fan triangle (v0, vk, vk+1) holding the point in the plane.
bool FanHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float& height)
{
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    // Five corners give the triangles (0,1,2), (0,2,3) and (0,3,4). Fewer than three corners give
    // none, and the function returns false.
    for (int k = 1; k + 1 < poly->vertCount; ++k)
        if (dtClosestHeightPointTriangle(pos, v0, &tile->verts[poly->verts[k] * 3],
                                         &tile->verts[poly->verts[k + 1] * 3], height))
            return true;
    return false;
}

// Keeps the best candidate across every batch the mesh delivers during one search. It holds
// references and the caller's centre pointer, so it must not outlive the call that created it.
class NearestPolyCallback : public dtQueryCallback
{
public:
    NearestPolyCallback(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
        : m_query(query), m_filter(filter), m_center(center)
    {
    }
    void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (!dtPassFilter(m_filter, *polys[i]))
                continue;
            float closest[3];
            // The candidate is measured after height correction and in three dimensions, so of two
            // floors above one another the one nearer in height to the centre wins.
            m_query.closestPointOnPolyInTile(tile, polys[i], refs[i], m_center, closest);
            const float d = dtVdistSqr(m_center, closest);
            // Strictly less means that the first of several equally near polygons is kept, so ties
            // depend on the order in which the mesh delivers them.
            if (d < m_nearestDistanceSqr)
            {
                dtVcopy(m_nearestPoint, closest);
                m_nearestDistanceSqr = d;
                m_nearestRef = refs[i];
            }
        }
    }

    // Stays 0 when no polygon passes the filter, which is how findNearestPoly reports that nothing
    // was found.
    dtPolyRef m_nearestRef = 0;
    float m_nearestPoint[3] = {0.0f, 0.0f, 0.0f};

private:
    const dtNavMeshQuery& m_query;
    const dtQueryFilter& m_filter;
    const float* m_center;
    // Starts at the largest float so that the first candidate at an ordinary distance is accepted.
    float m_nearestDistanceSqr = FLT_MAX;
};

// Appends accepted references to the caller's array. The count persists between batches, so the
// limit applies to the whole search and not to each tile.
class CollectPolysCallback : public dtQueryCallback
{
public:
    CollectPolysCallback(const dtQueryFilter& filter, dtPolyRef* polys, int maxCount)
        : m_filter(filter), m_polys(polys), m_maxCount(maxCount)
    {
    }
    void processPolygons(const dtMeshTile*, const dtPolyRef* refs, const dtPoly* const* polys, int count) override
    {
        // Once the array is full, later batches fall straight through; a maxCount of zero or less
        // stores nothing.
        for (int i = 0; i < count && m_count < m_maxCount; ++i)
            if (dtPassFilter(m_filter, *polys[i]))
                m_polys[m_count++] = refs[i];
    }
    int m_count = 0;

private:
    const dtQueryFilter& m_filter;
    dtPolyRef* m_polys;
    int m_maxCount;
};
} // namespace

// ---- Lifetime -------------------------------------------------------------------

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes)
{
    // The object is built in memory from dtAlloc, so it has to be released with dtFreeNavMeshQuery
    // and not with delete.
    void* memory = dtAlloc(sizeof(dtNavMeshQuery));
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(dtNavMeshQuery));
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery;
    // A failed set-up may already have created some of the pools; freeing the query runs the
    // destructor, which releases them.
    if (dtStatusFailed(query->initPools(nav, maxNodes)))
    {
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    // Placement new needs an explicit destructor call, and it must come before the memory is given
    // back.
    query->~dtNavMeshQuery();
    dtFree(query);
}

dtNavMeshQuery::dtNavMeshQuery()
    : m_nav(nullptr), m_heightQuery(nullptr), m_tinyNodePool(nullptr), m_nodePool(nullptr), m_openList(nullptr)
{
    // The search state is plain data, so zero bytes give it null pointers and zero references.
    std::memset(&m_query, 0, sizeof(m_query));
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    dtNodePool::destroy(m_tinyNodePool);
    dtNodePool::destroy(m_nodePool);
    dtNodeQueue::destroy(m_openList);
}

dtStatus dtNavMeshQuery::initPools(const dtNavMesh* nav, int maxNodes)
{
    // The old pools go and their pointers are cleared before anything can fail, so an early return
    // cannot leave a pointer that the destructor would destroy a second time.
    dtNodePool::destroy(m_tinyNodePool);
    dtNodePool::destroy(m_nodePool);
    dtNodeQueue::destroy(m_openList);
    m_tinyNodePool = nullptr;
    m_nodePool = nullptr;
    m_openList = nullptr;
    // The state of a sliced search can point at a node in the old pool, so it is dropped together
    // with that pool.
    clearQuery();

    // Stored before the arguments are checked, so a failed call also replaces the attached mesh.
    m_nav = nav;
    // Pools of 1-3 nodes would get no hash buckets; indices are 16-bit.
    if (nav == nullptr || maxNodes < 0 || (maxNodes > 0 && maxNodes < 4) || maxNodes > kDtMaxNodePoolSize)
        return kDtStatusFailure | kDtStatusInvalidParam;
    m_tinyNodePool = dtNodePool::create(kTinyPoolNodes, kTinyPoolBuckets);
    if (m_tinyNodePool == nullptr)
        return kDtStatusFailure | kDtStatusOutOfMemory;
    // The node pool and the open list stay null here, so getNodePool returns null for such a
    // query.
    if (maxNodes == 0)
        return kDtStatusSuccess;
    // About four nodes share a bucket, with the bucket count rounded up to a power of two: 2048
    // nodes give 512 buckets, and 100 nodes give 25, rounded up to 32.
    m_nodePool = dtNodePool::create(maxNodes, int(dtNextPow2(unsigned(maxNodes / 4))));
    m_openList = dtNodeQueue::create(maxNodes);
    // Whichever of the two was created stays in its member until the destructor or the next
    // initPools releases it.
    if (m_nodePool == nullptr || m_openList == nullptr)
        return kDtStatusFailure | kDtStatusOutOfMemory;
    return kDtStatusSuccess;
}

void dtNavMeshQuery::clearQuery()
{
    std::memset(&m_query, 0, sizeof(m_query));
}

// ---- Closest points ---------------------------------------------------------------

dtStatus dtNavMeshQuery::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref,
                                                  const float* pos, float* closest) const
{
    // Settles the position in the plane first; the steps below change only the height, which stays
    // as it is here if none of them finds one.
    ClosestPointInPlane(tile, poly, pos, closest);

    // The height of the polygon the reference names; callers mostly pass its own tile and polygon.
    const dtMeshTile* lookedUpTile = tile;
    const dtPoly* lookedUpPoly = poly;
    // Rebuilds the reference from the tile's base and the polygon's index in the tile. If it
    // equals ref, the tile and polygon passed in are already the right ones and the lookup is
    // skipped.
    const bool named = ref != 0 && tile->header != nullptr &&
                       ref == (m_nav->getPolyRefBase(tile) | dtPolyRef(poly - tile->polys));
    if (named || dtStatusSucceed(m_nav->getTileAndPolyByRef(ref, &lookedUpTile, &lookedUpPoly)))
    {
        float h;
        // Compares with the plain success value, so a status carrying extra detail bits does not
        // count and the fan is tried instead.
        if (getPolyHeight(lookedUpTile, lookedUpPoly, closest, &h) == kDtStatusSuccess)
        {
            closest[1] = h;
            return kDtStatusSuccess;
        }
    }
    // Fan tiles are refused by the detail mesh lookup, so their height comes from the polygon's
    // own triangles when no height query has supplied one.
    if ((tile->header->flags & kDtTileFlagFan) != 0)
    {
        float h;
        if (FanHeight(tile, poly, closest, h))
            closest[1] = h;
    }
    return kDtStatusSuccess;
}

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)) || tile == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;
    // Polygons of any other type are treated as a two-point connection, and the result is one of
    // its end points, never a point between them.
    if (poly->getType() == kDtPolyTypeGround)
        return closestPointOnPolyInTile(tile, poly, ref, pos, closest);
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    const float* v1 = &tile->verts[poly->verts[1] * 3];
    // On a tie the second end is chosen, because the comparison is strict.
    dtVcopy(closest, dtVdistSqr(pos, v0) < dtVdistSqr(pos, v1) ? v0 : v1);
    return kDtStatusSuccess;
}

dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtStatusFailure | kDtStatusInvalidParam;
    // A point inside the polygon comes back unchanged, height included; only a point outside is
    // moved to the outline.
    ClosestPointInPlane(tile, poly, pos, closest);
    return kDtStatusSuccess;
}

// ---- Heights ----------------------------------------------------------------------

dtStatus dtNavMeshQuery::getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                       float* height) const
{
    // A connection has no surface, so its height is blended between the two ends by distance,
    // whatever height query is set.
    if (poly->getType() == kDtPolyTypeOffMeshConnection)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        const float d0 = std::sqrt(dtVdistSqr(pos, v0));
        const float d1 = std::sqrt(dtVdistSqr(pos, v1));
        // Both ends at the point: its first end's height, not 0/0.
        const float u = d0 + d1 > 0.0f ? d0 / (d0 + d1) : 0.0f;
        if (height != nullptr)
            *height = v0[1] + (v1[1] - v0[1]) * u;
        return kDtStatusSuccess;
    }
    // Gives the height query a valid place to write when the caller only wants to know whether a
    // height exists.
    float ignored;
    if (m_heightQuery != nullptr)
        return m_heightQuery->getHeight(tile, poly, pos, height != nullptr ? height : &ignored);
    return getDetailMeshPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtStatusFailure | kDtStatusInvalidParam;
    return getPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                                 float* height) const
{
    // A plain failure without a detail bit: the arguments are valid, but the height has to come
    // from the fan.
    if ((tile->header->flags & kDtTileFlagFan) != 0)
        return kDtStatusFailure;
    // Detail meshes run parallel to the polygons, so poly must point into this tile's own array
    // for the index to mean anything.
    const int ip = int(poly - tile->polys);
    if (ip >= tile->header->detailMeshCount)
        return kDtStatusFailure | kDtStatusInvalidParam;
    const dtPolyDetail* detail = &tile->detailMeshes[ip];
    if (detail->triCount == 0)
        return kDtStatusFailure | kDtStatusInvalidParam;
    for (int j = 0; j < detail->triCount; ++j)
    {
        // Each triangle takes four entries, of which the first three select its corners. With
        // triBase 10, triangle 2 starts at entry 48.
        const unsigned short* tri = &tile->detailTris[(detail->triBase + unsigned(j)) * 4];
        float h;
        if (dtClosestHeightPointTriangle(pos, dtDetailTriVertex(tile, poly, detail, tri[0]),
                                         dtDetailTriVertex(tile, poly, detail, tri[1]),
                                         dtDetailTriVertex(tile, poly, detail, tri[2]), h))
        {
            if (height != nullptr)
                *height = h;
            return kDtStatusSuccess;
        }
    }
    // The point lies over none of the triangles; height has not been written.
    return kDtStatusFailure | kDtStatusInvalidParam;
}

dtStatus dtNavMeshQuery::getDetailMeshPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtStatusFailure | kDtStatusInvalidParam;
    return getDetailMeshPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                              float* height) const
{
    // Unlike the other height functions this one needs an output, because the fan test writes
    // straight into it.
    if (height == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;
    return FanHeight(tile, poly, pos, *height) ? kDtStatusSuccess : kDtStatusFailure;
}

// ---- Portals ----------------------------------------------------------------------

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right,
                                         unsigned char& fromType, unsigned char& toType) const
{
    // A reference that names no polygon may name a dynamic off-mesh link of a tile.
    const auto resolve = [this](dtPolyRef ref, const dtMeshTile*& tile, const dtPoly*& poly, unsigned char& type) {
        // On success the type comes from the polygon; otherwise a null polygon with a valid tile
        // tells the overload below to treat the reference as a dynamic link.
        if (dtStatusSucceed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        {
            type = poly->getType();
            return true;
        }
        poly = nullptr;
        tile = m_nav->getTileByRef(ref);
        type = kDtPolyTypeOffMeshConnection;
        return tile != nullptr;
    };
    const dtMeshTile* fromTile = nullptr;
    const dtMeshTile* toTile = nullptr;
    const dtPoly* fromPoly = nullptr;
    const dtPoly* toPoly = nullptr;
    // If from cannot be resolved, to is not looked at and toType keeps its old value.
    if (!resolve(from, fromTile, fromPoly, fromType) || !resolve(to, toTile, toPoly, toType))
        return kDtStatusFailure | kDtStatusInvalidParam;
    return getPortalPoints(from, fromPoly, fromTile, to, toPoly, toTile, left, right);
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile,
                                         dtPolyRef to, const dtPoly* toPoly, const dtMeshTile* toTile, float* left,
                                         float* right) const
{
    if (fromPoly == nullptr || toPoly == nullptr)
    {
        // A dynamic off-mesh link: the portal is the link's end point on this side.
        for (const dtLink* link = m_nav->GetFirstDynamicLink(fromTile, from); link != nullptr;
             link = m_nav->GetNextDynamicLink(fromTile, link))
        {
            if (link->ref != to)
                continue;
            // Either side of the step may be the dynamic link, so its data is looked up under from
            // first and then under to.
            const dtDynamicOffMeshLinkData* data = m_nav->GetDynamicOffMeshLinkData(from);
            if (data == nullptr)
                data = m_nav->GetDynamicOffMeshLinkData(to);
            if (data == nullptr || link->edge > 1)
                return kDtStatusFailure;
            // Edge 0 means the start and edge 1 the end. Both portal points are equal, so the
            // portal has no width.
            const float* point = link->edge == 0 ? data->snappedStart : data->snappedEnd;
            dtVcopy(left, point);
            dtVcopy(right, point);
            return kDtStatusSuccess;
        }
        return kDtStatusFailure;
    }

    const dtLink* link = nullptr;
    // A polygon's links form a list threaded through the tile's link array by index, ending at
    // kDtNullLink.
    for (unsigned int i = fromPoly->firstLink; i != kDtNullLink; i = fromTile->links[i].next)
        if (fromTile->links[i].ref == to)
        {
            link = &fromTile->links[i];
            break;
        }
    if (link == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;

    if (fromPoly->getType() == kDtPolyTypeOffMeshConnection)
    {
        if (link->edge >= fromPoly->vertCount)
            return kDtStatusFailure | kDtStatusInvalidParam;
        // For a connection the link's edge is the index of an end point, not of a side, so one
        // vertex serves as both portal points.
        dtVcopy(left, &fromTile->verts[fromPoly->verts[link->edge] * 3]);
        dtVcopy(right, left);
        return kDtStatusSuccess;
    }
    if (toPoly->getType() == kDtPolyTypeOffMeshConnection)
    {
        // The link found above carries an edge of the ground polygon. Which end of the connection
        // is being entered is recorded on its link back to from, so without that link the call
        // fails.
        for (unsigned int i = toPoly->firstLink; i != kDtNullLink; i = toTile->links[i].next)
        {
            const dtLink& back = toTile->links[i];
            if (back.ref != from)
                continue;
            if (back.edge >= toPoly->vertCount)
                return kDtStatusFailure | kDtStatusInvalidParam;
            dtVcopy(left, &toTile->verts[toPoly->verts[back.edge] * 3]);
            dtVcopy(right, left);
            return kDtStatusSuccess;
        }
        return kDtStatusFailure | kDtStatusInvalidParam;
    }

    if (link->edge >= fromPoly->vertCount)
        return kDtStatusFailure | kDtStatusInvalidParam;
    const float* v0 = &fromTile->verts[fromPoly->verts[link->edge] * 3];
    // Left is the edge's first corner and right its second, in the polygon's own winding order.
    const float* v1 = &fromTile->verts[fromPoly->verts[(link->edge + 1) % fromPoly->vertCount] * 3];
    dtVcopy(left, v0);
    dtVcopy(right, v1);
    // A tile-border link may cover only part of the edge.
    if (link->side != kDtSideInside && (link->bmin != 0 || link->bmax != 255))
    {
        const float tmin = dtMax(0.0f, link->bmin * kByteToEdgeParameter);
        // The decimal factor is slightly larger than 1 / 255, so 255 times it can land just above
        // 1; the clamp keeps the point on the edge.
        const float tmax = dtMin(1.0f, link->bmax * kByteToEdgeParameter);
        for (int k = 0; k < 3; ++k)
        {
            // Starts from the vertices and not from left and right, which are overwritten here. On
            // an edge 10 long, bmin 64 and bmax 128 give a portal from about 2.51 to 5.02.
            left[k] = v0[k] + (v1[k] - v0[k]) * tmin;
            right[k] = v0[k] + (v1[k] - v0[k]) * tmax;
        }
    }
    return kDtStatusSuccess;
}

// ---- Box searches -----------------------------------------------------------------

dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                         dtPolyRef* nearestRef, float* nearestPt) const
{
    // Cleared before the checks, so a rejected call cannot leave an old reference behind.
    if (nearestRef != nullptr)
        *nearestRef = 0;
    if (nearestPt != nullptr)
        dtVset(nearestPt, 0.0f, 0.0f, 0.0f);
    // Non-finite boxes would reach the integer steps of the tile and BV searches.
    if (center == nullptr || extents == nullptr || filter == nullptr || !IsFinite3(center) || !IsFinite3(extents))
        return kDtStatusFailure | kDtStatusInvalidParam;
    NearestPolyCallback callback(*this, *filter, center);
    m_nav->queryPolygons(center, extents, &callback);
    if (nearestRef != nullptr)
        *nearestRef = callback.m_nearestRef;
    if (nearestPt != nullptr)
        dtVcopy(nearestPt, callback.m_nearestPoint);
    // Finding nothing is still a success; callers have to test the reference, not the status.
    return kDtStatusSuccess;
}

dtStatus dtNavMeshQuery::queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter,
                                       dtPolyRef* polys, int* polyCount, int maxCount) const
{
    if (polyCount != nullptr)
        *polyCount = 0;
    // A null array is accepted only when maxCount leaves no room to store anything.
    if (center == nullptr || extents == nullptr || filter == nullptr || polyCount == nullptr ||
        (polys == nullptr && maxCount > 0) || !IsFinite3(center) || !IsFinite3(extents))
        return kDtStatusFailure | kDtStatusInvalidParam;
    CollectPolysCallback callback(*filter, polys, maxCount);
    m_nav->queryPolygons(center, extents, &callback);
    *polyCount = callback.m_count;
    return kDtStatusSuccess;
}
