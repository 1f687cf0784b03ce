/*
 * Adapts our dtNavMeshQuery to the call shape that the shared AnswerNavQueryWith expects, so the
 * same code can word the answers for whichever core stands behind it. AnswerNavQuery wraps the
 * caller's query in a short-lived OurCore and passes the request through. Counts and references
 * start at zero here, so a call that writes nothing reads as an empty result.
 */
#include "Tools/NavFixture/Builder/NavQueryAnswers.h"

#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "Tools/NavFixture/Text/NavQueryAnswersOf.h"

namespace
{
// Our core's calls in the shape the shared answers take.
class OurCore
{
public:
    explicit OurCore(dtNavMeshQuery& query) : m_Query(query) {}

    int straight(const float* start, const float* end, const dtPolyRef* path, int size, float* corners,
                 unsigned char* flags, dtPolyRef* refs, int max)
    {
        int count = 0;
        m_Query.findStraightPath(start, end, path, size, corners, flags, refs, &count, max);
        return count;
    }
    int raycast(dtPolyRef ref, const float* start, const float* end, float* t, float* normal, dtPolyRef* visited, int max)
    {
        // Our raycast takes one more output than the shared shape has room for; it lands here and
        // is dropped.
        float hit[3];
        int count = 0;
        m_Query.raycast(ref, start, end, &m_Filter, t, hit, normal, visited, &count, max);
        return count;
    }
    int move(dtPolyRef ref, const float* start, const float* end, float* result, dtPolyRef* visited, int max)
    {
        int count = 0;
        m_Query.moveAlongSurface(ref, start, end, &m_Filter, result, visited, &count, max);
        return count;
    }
    int neighbourhood(dtPolyRef ref, const float* center, float radius, dtPolyRef* refs, dtPolyRef* parents, int max)
    {
        int count = 0;
        m_Query.findLocalNeighbourhood(ref, center, radius, &m_Filter, refs, parents, &count, max);
        return count;
    }
    int walls(dtPolyRef ref, float* segments, dtPolyRef* refs, int max)
    {
        int count = 0;
        m_Query.getPolyWallSegments(ref, &m_Filter, segments, refs, &count, max);
        return count;
    }
    bool height(dtPolyRef ref, const float* pos, float* h) { return dtStatusSucceed(m_Query.getPolyHeight(ref, pos, h)); }
    dtPolyRef nearest(const float* center, const float* extents, float* point)
    {
        dtPolyRef ref = 0;
        m_Query.findNearestPoly(center, extents, &m_Filter, &ref, point);
        return ref;
    }
    // The one-shot sliced search.
    int findPath(dtPolyRef startRef, dtPolyRef endRef, const float* start, const float* end, dtPolyRef* path, int max,
                 bool& partial)
    {
        // Runs the whole search in one go: init, one update of up to 65535 iterations, finalize.
        // After a failed init the update is skipped, but finalize still runs, and its status alone
        // decides between -1 and the count.
        dtStatus status = m_Query.initSlicedFindPath(startRef, endRef, start, end, &m_Filter);
        if (!dtStatusFailed(status))
            m_Query.updateSlicedFindPath(65535, nullptr);
        int count = 0;
        status = m_Query.finalizeSlicedFindPath(path, &count, max);
        // A partial path is no failure: its count is returned as usual and only this flag tells
        // the two apart.
        partial = dtStatusDetail(status, kDtStatusPartialResult);
        return dtStatusFailed(status) ? -1 : count;
    }
    void closestOnPoly(dtPolyRef ref, const float* pos, float* out) { m_Query.closestPointOnPoly(ref, pos, out); }

private:
    // Borrowed, so the query must outlive this object.
    dtNavMeshQuery& m_Query;
    dtQueryFilter m_Filter;
};
} // namespace

NavQueryLine AnswerNavQuery(dtNavMeshQuery& query, const NavQueryLine& request)
{
    OurCore core(query);
    return AnswerNavQueryWith(core, request);
}
