#pragma once
// The nearest navmesh walls around one agent: at most 8 segments, nearest
// first, gathered around a centre and refreshed only when the agent has moved
// far enough from it. Embedded in every crowd agent; used by the job that
// works on the agent.
#include "External/Recast/Detour/DetourNavMeshData.h"

class dtNavMeshQuery;
struct dtQueryFilter;

class dtLocalBoundary
{
public:
    enum { kMaxLocalSegs = 8, kMaxLocalPolys = 16, kMaxSegsPerPoly = 18 };

    struct Segment
    {
        float s[6]; // end points
        float d;    // squared horizontal distance from the centre
    };

    dtLocalBoundary() { reset(); }

    // Empty, with the centre at the largest float.
    void reset();
    // startRef 0 only resets.
    void update(dtPolyRef startRef, const float* pos, float range, const dtNavMeshQuery* navquery,
                const dtQueryFilter* filter);
    // Keeps the list sorted by distance; the farthest falls off a full list.
    void addSegment(float squaredDistance, const float* segment);

    const float* getCenter() const { return m_center; }
    int getSegmentCount() const { return m_nsegs; }
    const float* getSegment(int i) const { return m_segs[i].s; }
    float getSegmentDistance(int i) const { return m_segs[i].d; }

private:
    float m_center[3];
    Segment m_segs[kMaxLocalSegs];
    int m_nsegs;
};
