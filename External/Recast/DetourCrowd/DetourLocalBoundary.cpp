/*
 * Collects the walls near a position: the navmesh query lists nearby polygons, and their edges
 * within range go through a sorted, capped insert. update empties the list first, so segments of
 * two positions never mix. Distances stay squared, like the range they are tested against.
 */
#include "External/Recast/DetourCrowd/DetourLocalBoundary.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include <cfloat>
#include <cstring>

void dtLocalBoundary::reset()
{
    // No real position lies near this centre, so a distance check against it finds the agent far
    // away.
    dtVset(m_center, FLT_MAX, FLT_MAX, FLT_MAX);
    m_nsegs = 0;
}

void dtLocalBoundary::addSegment(float squaredDistance, const float* segment)
{
    int at;
    if (m_nsegs == 0)
        at = 0;
    else if (squaredDistance >= m_segs[m_nsegs - 1].d)
    {
        // A full list refuses a segment that is no nearer than its last one, ties included.
        if (m_nsegs >= kMaxLocalSegs)
            return;
        at = m_nsegs;
    }
    else
    {
        at = 0;
        while (at < m_nsegs && m_segs[at].d < squaredDistance)
            at++;
        // The second bound keeps the shift inside the array: with 8 stored and at = 3, 4 entries
        // move and the last is overwritten; with 5 stored and at = 2, 3 move.
        const int moved = dtMin(m_nsegs - at, kMaxLocalSegs - at - 1);
        if (moved > 0)
            std::memmove(&m_segs[at + 1], &m_segs[at], sizeof(Segment) * size_t(moved));
    }
    std::memcpy(m_segs[at].s, segment, sizeof(float) * 6);
    m_segs[at].d = squaredDistance;
    m_nsegs = dtMin(m_nsegs + 1, int(kMaxLocalSegs));
}

void dtLocalBoundary::update(dtPolyRef startRef, const float* pos, float range, const dtNavMeshQuery* navquery,
                             const dtQueryFilter* filter)
{
    if (startRef == 0)
    {
        reset();
        return;
    }
    dtVcopy(m_center, pos);
    m_nsegs = 0;

    dtPolyRef polys[kMaxLocalPolys];
    int npolys = 0;
    navquery->findLocalNeighbourhood(startRef, pos, range, filter, polys, nullptr, &npolys, kMaxLocalPolys);

    const float rangeSqr = range * range;
    float segs[kMaxSegsPerPoly * 6];
    dtPolyRef refs[kMaxSegsPerPoly];
    for (int i = 0; i < npolys; ++i)
    {
        int nsegs = 0;
        navquery->getPolyWallSegments(polys[i], filter, segs, refs, &nsegs, kMaxSegsPerPoly);
        for (int k = 0; k < nsegs; ++k)
        {
            // A portal to a polygon the agent may enter is no wall.
            if (refs[k] != 0 && (navquery->getPolygonFlags(refs[k]) & filter->includeMask) != 0)
                continue;
            const float* s = &segs[k * 6];
            float t;
            const float d = dtDistancePtSegSqr2D(pos, s, s + 3, t);
            if (d > rangeSqr)
                continue;
            addSegment(d, s);
        }
    }
}
