/*
 * Answers the comparison requests with the peer's dtNavMeshQuery, or times the same requests.
 * PeerRun reads the request file, loads the mesh and makes a query on it for both. Answers go
 * through PeerCore and the shared AnswerNavQueryWith, while timing uses Run, which makes the bare
 * Detour call without building any text.
 */
#include "Tools/NavFixture/Peer/NavPeerQueries.h"

#include "Tools/NavFixture/Text/NavQueryAnswersOf.h"
#include "Tools/NavFixture/Text/NavQueryText.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include <time.h>

namespace
{
// Capacity of the timing buffers: this many references, and three floats for each point.
const int kMaxResults = 256;

dtQueryFilter AllFilter()
{
    dtQueryFilter filter;
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
    return filter;
}

// Reads three consecutive numbers of the request, so first = 5 takes 5, 6 and 7.
void Point(const NavQueryLine& request, size_t first, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = request.Float(first + size_t(k));
}

// The peer's calls in the shape the shared answers take.
class PeerCore
{
public:
    explicit PeerCore(dtNavMeshQuery& query) : m_Query(query), m_Filter(AllFilter()) {}

    // As in the calls below, count starts at 0 and the status is dropped, so a refused call reads
    // as an empty result.
    int straight(const float* start, const float* end, const dtPolyRef* path, int size, float* corners,
                 unsigned char* flags, dtPolyRef* refs, int max)
    {
        int count = 0;
        m_Query.findStraightPath(start, end, path, size, corners, flags, refs, &count, max);
        return count;
    }
    int raycast(dtPolyRef ref, const float* start, const float* end, float* t, float* normal, dtPolyRef* visited, int max)
    {
        int count = 0;
        m_Query.raycast(ref, start, end, &m_Filter, t, normal, visited, &count, max);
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
        // Stays 0 when no polygon lies within the extents, which callers can tell from a real
        // reference.
        dtPolyRef ref = 0;
        m_Query.findNearestPoly(center, extents, &m_Filter, &ref, point);
        return ref;
    }
    int findPath(dtPolyRef startRef, dtPolyRef endRef, const float* start, const float* end, dtPolyRef* path, int max,
                 bool& partial)
    {
        int count = 0;
        const dtStatus status = m_Query.findPath(startRef, endRef, start, end, &m_Filter, path, &count, max);
        // When the end cannot be reached, Detour returns the path to the closest polygon it found
        // and sets this detail bit. That is still a success, so -1 is left for real failures.
        partial = dtStatusDetail(status, DT_PARTIAL_RESULT);
        return dtStatusFailed(status) ? -1 : count;
    }
    void closestOnPoly(dtPolyRef ref, const float* pos, float* out) { m_Query.closestPointOnPoly(ref, pos, out, nullptr); }

private:
    dtNavMeshQuery& m_Query;
    dtQueryFilter m_Filter;
};

// The query call of one request alone, for timing; the search's expanded nodes are added to `iterations`.
void Run(dtNavMeshQuery& query, const NavQueryLine& request, const dtQueryFilter& filter, dtPolyRef* refs,
         float* points, long long& iterations)
{
    // Each branch unpacks its own number layout. A request of a kind without a branch makes no
    // call, but still counts in the averages.
    const std::string& kind = request.kind;
    float a[3], b[3];
    int count = 0;
    if (kind == "nearest")
    {
        Point(request, 0, a);
        Point(request, 3, b);
        dtPolyRef ref;
        query.findNearestPoly(a, b, &filter, &ref, points);
    }
    else if (kind == "search")
    {
        // The two references come first, so the start is at 2 to 4 and the end at 5 to 7.
        Point(request, 2, a);
        Point(request, 5, b);
        query.initSlicedFindPath(request.Ref(0), request.Ref(1), a, b, &filter);
        // Detour leaves this untouched when the search is already over after init, as when both
        // references are the same, so it must start at 0.
        int done = 0;
        query.updateSlicedFindPath(65535, &done);
        iterations += done;
        query.finalizeSlicedFindPath(refs, &count, kMaxResults);
    }
    else if (kind == "straight")
    {
        Point(request, 0, a);
        Point(request, 3, b);
        // Start and end take 0 to 5 and the path begins at 7; a request of 10 numbers therefore
        // has a path of 3 polygons. refs serves as input here and as output in other branches.
        for (size_t i = 7; i < request.numbers.size(); ++i)
            refs[i - 7] = request.Ref(i);
        query.findStraightPath(a, b, refs, int(request.numbers.size() - 7), points, nullptr, nullptr, &count,
                               kMaxResults);
    }
    else if (kind == "raycast")
    {
        Point(request, 1, a);
        Point(request, 4, b);
        float t, normal[3];
        query.raycast(request.Ref(0), a, b, &filter, &t, normal, refs, &count, kMaxResults);
    }
}

// This thread's processor time: on a shared machine the wall time counts the waits too.
double ThreadNanoseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Null when allocation or init fails; otherwise the caller frees it. The 2048 nodes bound a
// search: once they run out, the path found is only partial.
dtNavMeshQuery* MakeQuery(const dtNavMesh* mesh)
{
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (query != nullptr && dtStatusFailed(query->init(mesh, 2048)))
    {
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

// The requests, the peer's mesh of the set and a query on it; false (logged) when one fails.
struct PeerRun
{
    std::vector<NavQueryLine> requests;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;

    ~PeerRun()
    {
        // The query points into the mesh and goes first. Both calls accept null, so a Start that
        // failed at any step needs no cleanup of its own.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    bool Start(const NavPolyMeshSet& set, const char* requestsPath)
    {
        if (!ReadNavQueryFile(requestsPath, requests))
        {
            std::fprintf(stderr, "navpeer: cannot read %s\n", requestsPath);
            return false;
        }
        mesh = LoadPeerMesh(set);
        // Without a mesh no query is tried, so a non-null query means that both are ready.
        query = mesh != nullptr ? MakeQuery(mesh) : nullptr;
        return query != nullptr;
    }
};
} // namespace

int AnswerPeerQueries(const NavPolyMeshSet& set, const char* requestsPath)
{
    PeerRun run;
    if (!run.Start(set, requestsPath))
        return 1;
    PeerCore core(*run.query);
    for (const NavQueryLine& request : run.requests)
        std::printf("%s\n", FormatNavQueryLine(AnswerNavQueryWith(core, request)).c_str());
    return 0;
}

int TimePeerQueries(const NavPolyMeshSet& set, const char* requestsPath, int rounds)
{
    PeerRun run;
    // The order counts: the requests are filled by Start, so emptiness can be tested only after
    // it. Together the checks keep the divisor below from being zero.
    if (rounds < 1 || !run.Start(set, requestsPath) || run.requests.empty())
        return 1;
    const dtQueryFilter filter = AllFilter();
    // Allocated once outside the clock and overwritten by every call, since the results themselves
    // are not used.
    std::vector<dtPolyRef> refs(kMaxResults);
    std::vector<float> points(kMaxResults * 3);
    long long iterations = 0;
    // The processor clock is read first and last, so its span encloses the wall clock's.
    const double startCpu = ThreadNanoseconds();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const NavQueryLine& request : run.requests)
            Run(*run.query, request, filter, refs.data(), points.data(), iterations);
    const auto elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadNanoseconds() - startCpu;
    // 100 rounds over 50 requests make 5000 queries. Iterations come from search requests only but
    // are averaged over all of them.
    const double queries = double(rounds) * double(run.requests.size());
    std::printf("ns-per-query %.1f cpu-ns-per-query %.1f iterations-per-query %.2f\n", elapsed / queries, cpu / queries,
                double(iterations) / queries);
    return 0;
}
