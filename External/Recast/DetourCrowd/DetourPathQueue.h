#pragma once
// The agents' long path searches through one shared sliced search: 8 request
// slots, a bounded number of search iterations per update, results handed
// back against request handles. Used on the thread of the crowd's
// move-request stage only.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/DetourPathQueryInfo.h"

typedef unsigned int dtPathQueueRef;

// Whether the polygon lies in a marked tile (tileMarks: one byte per tile slot).
inline bool dtPolyInMarkedTile(const dtNavMesh& nav, dtPolyRef poly, const unsigned char* tileMarks, int tileCount)
{
    if (poly == 0)
        return false;
    const unsigned int tile = nav.decodePolyIdTile(poly);
    return tile < unsigned(tileCount) && tileMarks[tile] != 0;
}
static const dtPathQueueRef kDtPathQueueInvalid = 0;

class dtPathQueue
{
public:
    enum { kMaxQueue = 8 };

    dtPathQueue();
    ~dtPathQueue();
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    // False as soon as an allocation fails; the queue must then be made again.
    bool init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav);
    void update(int maxIters);
    // kDtPathQueueInvalid when every slot is busy. The filter is copied.
    dtPathQueueRef request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                           const dtQueryFilter* filter, bool recordSearchTree);
    // Failure for an unknown or expired handle.
    dtStatus getRequestStatus(dtPathQueueRef ref) const;
    // Frees the slot; plain success when found. The partial bit is read from
    // getRequestStatus before this call.
    dtStatus getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, unsigned int* stamp,
                           dtPathQueryInfo* info, int maxPath);
    // A running search's result will be reported stale.
    void setStaleInProgress(dtPathQueueRef ref);
    // Frees the slot of a request nobody waits for any more, so it holds
    // neither a slot nor search budget. Unknown handles are ignored.
    void cancel(dtPathQueueRef ref);
    // Runs a request that has not started yet to its end now, within maxIters,
    // on a query of its own so the search running in the queue keeps its
    // nodes. For re-plans after a change of the mesh: with a change every
    // update, a sliced search would never end.
    void runToEnd(dtPathQueueRef ref, int maxIters);
    // Whether the request's ends, its finished path or its running search
    // reach a polygon of a marked tile (tileMarks: one byte per tile slot).
    bool requestTouchesTiles(dtPathQueueRef ref, const dtNavMesh& nav, const unsigned char* tileMarks,
                             int tileCount) const;
    void purge();

    const dtNavMeshQuery* getNavQuery() const { return m_navquery; }
    // Ground heights for the queue's own query (nothing before init).
    void setHeightQuery(const dtHeightQuery* heightQuery)
    {
        if (m_navquery != nullptr)
            m_navquery->setHeightQuery(heightQuery);
        if (m_wholeQuery != nullptr)
            m_wholeQuery->setHeightQuery(heightQuery);
    }

    // For the tests: the handle the next request gets.
    void setNextHandleForTests(dtPathQueueRef handle) { m_nextHandle = handle; }

private:
    struct PathQuery
    {
        dtPathQueueRef ref;
        float startPos[3];
        float endPos[3];
        dtPolyRef startRef;
        dtPolyRef endRef;
        dtPolyRef* path;
        int npath;
        dtStatus status; // 0: not started
        int keepAlive;   // updates the finished result waited unread
        unsigned int stamp;
        dtQueryFilter filter;
        bool recordSearchTree;
        dtPathQueryInfo info;
    };

    PathQuery* findSlot(dtPathQueueRef ref);
    const PathQuery* findSlot(dtPathQueueRef ref) const;

    PathQuery m_queue[kMaxQueue];
    dtPathQueueRef m_nextHandle;
    int m_maxPathSize;
    unsigned int m_queueHead;
    dtNavMeshQuery* m_navquery;
    dtNavMeshQuery* m_wholeQuery; // runToEnd's searches
};
