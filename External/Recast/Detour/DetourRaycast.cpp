// Rays over the mesh surface in the plane: one that weighs each polygon's share
// of the ray by its area cost, and one that lists the polygons it crosses.
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include "External/Recast/Detour/DetourCommon.h"

#include <cfloat>
#include <cmath>

namespace
{
// Walks a straight ray from polygon to polygon over shared edges, working in x and z. Both walks
// find the edge where the ray leaves the current polygon, follow a link stored for that edge, and
// stop at a wall, at the ray's end or at the step limit. simpleRaycast applies the filter to a
// polygon once it stands on it, the start included, and reports a full ray as t = 1. raycast
// applies it to the neighbour before crossing, not to the start, and reports a full ray as t =
// FLT_MAX.
const float kExitEdgeTolerance = 1e-4f;
const float kFullLength = 0.9999f;
// More polygons than any ray crosses: a damaged mesh whose links loop cannot hang a ray.
const int kMaxRaySteps = 1 << 16;

// A quarter turn of the edge direction, scaled to unit length. With the mesh winding the result
// points into the polygon that owns the edge: an edge running (0, 4) in x and z gives (1, 0, 0). A
// zero direction skips the division and stays zero.
void Normalize2D(float* normal, float dx, float dz)
{
    dtVset(normal, dz, 0.0f, -dx);
    const float length = std::sqrt(normal[0] * normal[0] + normal[2] * normal[2]);
    if (length > 0.0f)
    {
        normal[0] /= length;
        normal[2] /= length;
    }
}
} // namespace

dtStatus dtNavMeshQuery::simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                                       const dtQueryFilter* filter, float* t, float* hitNormal,
                                       unsigned int* hitFlags, float* pathCost, float* hitHeight) const
{
    // A refusal here leaves every output unwritten. hitNormal, pathCost and hitHeight may be null;
    // t and hitFlags may not.
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef) || startPos == nullptr || endPos == nullptr ||
        filter == nullptr || t == nullptr || hitFlags == nullptr)
        return kDtStatusFailure | kDtStatusInvalidParam;

    const float dir[3] = {endPos[0] - startPos[0], 0.0f, endPos[2] - startPos[2]};
    const float lengthSqr = dir[0] * dir[0] + dir[2] * dir[2];
    const float length = std::sqrt(lengthSqr);
    float t0 = 0.0f;
    float cost = 0.0f;
    float edge[3] = {0.0f, 0.0f, 0.0f};
    float resultT = 0.0f;
    unsigned int flags = 0;
    const dtMeshTile* stopTile = nullptr;
    const dtPoly* stopPoly = nullptr;

    dtPolyRef cur = startRef;
    for (int step = 0;; ++step)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // A ref that no longer resolves is not an error: the call still succeeds, with the
        // distance and cost gathered so far, flags of 0 and no stop polygon.
        if (step >= kMaxRaySteps || dtStatusFailed(m_nav->getTileAndPolyByRef(cur, &tile, &poly)))
        {
            resultT = t0; // as at a wall
            break;
        }
        // The ray already stands on the blocked polygon, so edge still holds the side it came in
        // by and gives the normal. If the start polygon itself is blocked, t is 0 and the normal
        // is zero. Here the flags name the blocking polygon, whereas a wall reports 0.
        if (!dtPassFilter(*filter, *poly))
        {
            cost = FLT_MAX;
            resultT = t0;
            flags = poly->flags;
            stopTile = tile;
            stopPoly = poly;
            break;
        }

        // Assumes the ray ends in this polygon, and is shortened below once an exit edge is found.
        // A ray of length 10 that exits at t = 0.4 pays 4 units at this polygon's cost and the
        // other 6 in the polygons after it.
        float segmentLength = (1.0f - t0) * length;
        float bestT = 1.0f;
        dtPolyRef next = 0;
        bool haveWinner = false;
        const int nv = poly->vertCount;
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            float vj[3], vi[3];
            dtVsub(vj, &tile->verts[poly->verts[j] * 3], startPos);
            dtVsub(vi, &tile->verts[poly->verts[i] * 3], startPos);
            // sj and si tell on which side of the ray line the edge's two ends lie. An exit edge
            // goes from positive to negative; an entry edge goes the other way and is passed over.
            const float sj = vj[0] * -dir[2] + vj[2] * dir[0];
            const float si = vi[0] * -dir[2] + vi[2] * dir[0];
            // One end must be clear of the line by the tolerance, which keeps sj - si above zero
            // for the division below. A ray of zero length makes both values 0 for every edge, so
            // lengthSqr is never divided by and the result is t = 1.
            const bool exits = (sj > kExitEdgeTolerance && si <= 0.0f) || (sj >= 0.0f && si < -kExitEdgeTolerance);
            if (!exits)
                continue;
            // Finds where the edge meets the ray line and projects that point on the ray. From
            // (0.5, 0.5) to (1.5, 0.5) in a unit square, the edge at x = 1 has sj = 0.5 and si =
            // -0.5, which gives t = 0.5.
            const float edgeT =
                ((dir[0] * vi[0] + dir[2] * vi[2]) * sj - (dir[0] * vj[0] + dir[2] * vj[2]) * si) / (sj - si) /
                lengthSqr;
            // A tie goes to this edge while the winner so far leads nowhere.
            if (!(edgeT < bestT || (edgeT == bestT && (!haveWinner || next == 0))))
                continue;
            haveWinner = true;
            bestT = edgeT;
            next = 0;
            for (unsigned int k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
                if (tile->links[k].edge == j)
                {
                    next = tile->links[k].ref;
                    break;
                }
            segmentLength = (edgeT - t0) * length;
            dtVsub(edge, vi, vj);
        }

        cost += segmentLength * dtAreaCost(*filter, poly->getArea());
        if (bestT > kFullLength)
        {
            resultT = 1.0f;
            flags = poly->flags;
            stopTile = tile;
            stopPoly = poly;
            break;
        }
        // A start slightly outside its polygon can put the crossing behind it, at a negative t.
        t0 = dtMax(0.0f, bestT);
        if (next == 0)
        {
            resultT = t0; // a wall
            flags = 0;
            stopTile = tile;
            stopPoly = poly;
            break;
        }
        cur = next;
    }

    *t = resultT;
    *hitFlags = flags;
    if (hitNormal != nullptr)
    {
        // Exactly 1 is stored only when the end was reached, so the comparison needs no tolerance.
        if (resultT != 1.0f)
            Normalize2D(hitNormal, edge[0], edge[2]);
        else
            dtVset(hitNormal, 0.0f, 0.0f, 0.0f);
    }
    if (pathCost != nullptr)
        *pathCost = cost;
    if (hitHeight != nullptr)
    {
        float point[3];
        for (int k = 0; k < 3; ++k)
            point[k] = startPos[k] + (endPos[k] - startPos[k]) * resultT;
        float h;
        // Prefers the surface height of the polygon the ray stopped on; without such a polygon or
        // height, the straight line between the two given points supplies y.
        if (stopPoly != nullptr && dtStatusSucceed(getPolyHeight(stopTile, stopPoly, point, &h)))
            *hitHeight = h;
        else
            *hitHeight = point[1];
    }
    return kDtStatusSuccess;
}

dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                                 const dtQueryFilter* filter, float* t, float* hitPos, float* hitNormal,
                                 dtPolyRef* path, int* pathCount, int maxPath) const
{
    // Cleared before the arguments are checked, so a refused call still leaves zeros here.
    if (t != nullptr)
        *t = 0.0f;
    if (pathCount != nullptr)
        *pathCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef) || startPos == nullptr || endPos == nullptr ||
        filter == nullptr || t == nullptr || hitNormal == nullptr || (path == nullptr && maxPath > 0))
        return kDtStatusFailure | kDtStatusInvalidParam;

    dtVset(hitNormal, 0.0f, 0.0f, 0.0f);
    dtStatus status = kDtStatusSuccess;
    int n = 0;
    float verts[kDtVertsPerPolygon * 3];
    dtPolyRef cur = startRef;
    for (int step = 0; step < kMaxRaySteps; ++step)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // The unchecked lookup relies on the start ref tested above and on links that name live
        // polygons.
        m_nav->getTileAndPolyByRefUnsafe(cur, &tile, &poly);
        const int nv = poly->vertCount;
        for (int i = 0; i < nv; ++i)
            dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);

        float tmin, tmax;
        int segMin, segMax;
        const bool hit = dtIntersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax);
        // A miss that still names an exit edge ends the walk: t keeps its last value, the normal
        // stays zero and this polygon is not listed.
        if (!hit && segMax != -1)
            break;
        if (tmax > *t)
            *t = tmax;
        // A full list does not stop the ray, so t and the wall are still found. With maxPath 0 the
        // detail bit is set at the first polygon.
        if (n < maxPath)
            path[n++] = cur;
        else
            status |= kDtStatusBufferTooSmall;
        if (segMax == -1)
        {
            // The ray ends on this polygon.
            *t = FLT_MAX;
            break;
        }

        dtPolyRef next = 0;
        for (unsigned int i = poly->firstLink; i != kDtNullLink && next == 0; i = tile->links[i].next)
        {
            const dtLink& link = tile->links[i];
            if (int(link.edge) != segMax)
                continue;
            const dtMeshTile* nextTile = nullptr;
            const dtPoly* nextPoly = nullptr;
            m_nav->getTileAndPolyByRefUnsafe(link.ref, &nextTile, &nextPoly);
            // A filtered neighbour is skipped like a missing one, so its edge becomes a wall
            // unless another link of that edge lets the ray through.
            if (nextPoly->getType() == kDtPolyTypeOffMeshConnection || !dtPassFilter(*filter, *nextPoly))
                continue;
            if (link.side == kDtSideInside || (link.bmin == 0 && link.bmax == 255))
            {
                next = link.ref;
                break;
            }
            // A tile-border link covers part of the edge: the ray must cross inside it.
            const float* left = &verts[segMax * 3];
            const float* right = &verts[((segMax + 1) % nv) * 3];
            const float s = 1.0f / 255.0f;
            int axis;
            // Sides 0 and 4 are the borders across x, so their edges run along z; sides 2 and 6
            // are the reverse.
            if (link.side == 0 || link.side == 4)
                axis = 2;
            else if (link.side == 2 || link.side == 6)
                axis = 0;
            else
                continue;
            // bmin and bmax are fractions of the edge in 255ths, measured from its first vertex.
            // An edge from z = 8 to 0 with 0 and 127 covers 8 down to about 4.02, hence the swap.
            float lmin = left[axis] + (right[axis] - left[axis]) * (link.bmin * s);
            float lmax = left[axis] + (right[axis] - left[axis]) * (link.bmax * s);
            if (lmin > lmax)
                dtSwap(lmin, lmax);
            const float crossing = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (crossing >= lmin && crossing <= lmax)
                next = link.ref;
        }

        if (next == 0)
        {
            // A wall: its normal, and the hit point at the wall's height.
            const float* a = &verts[segMax * 3];
            const float* b = &verts[((segMax + 1) % nv) * 3];
            const float dx = b[0] - a[0];
            const float dz = b[2] - a[2];
            Normalize2D(hitNormal, dx, dz);
            if (hitPos != nullptr)
            {
                for (int k = 0; k < 3; ++k)
                    hitPos[k] = startPos[k] + (endPos[k] - startPos[k]) * *t;
                const float edgeLengthSqr = dx * dx + dz * dz;
                // The hit point's position along the edge sets its height: from a = (0, 1, 0) to b
                // = (0, 3, 4), a hit at z = 1 gives fraction 0.25 and y = 1.5.
                const float fraction =
                    edgeLengthSqr > 0.0f ? ((hitPos[0] - a[0]) * dx + (hitPos[2] - a[2]) * dz) / edgeLengthSqr : 0.0f;
                hitPos[1] = a[1] + (b[1] - a[1]) * fraction;
            }
            break;
        }
        cur = next;
    }
    if (pathCount != nullptr)
        *pathCount = n;
    return status;
}
