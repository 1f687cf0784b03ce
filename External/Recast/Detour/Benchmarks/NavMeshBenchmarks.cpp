// The navigation mesh: nearest-polygon search in a 2000-polygon tile with and
// without its BV tree; loading 32 x 32 tiles (init, then addTile each); and
// the queries on those tiles (about 60 000 polygons): nearest polygon, the
// one-shot sliced path search, straight paths and raycasts. Tile loading and
// the queries run against the independent peer on the same tiles and query
// points, which the benchmark starts in the same run; the path search's peer
// is a row of its own (BM_FindPath_Peer).
#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"
#include "Tools/NavFixture/Text/NavProcess.h"
#include "Tools/NavFixture/Text/NavQueryText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
// Makes unique_ptr release the mesh through dtFreeNavMesh, the counterpart of dtAllocNavMesh,
// instead of delete.
struct MeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};

// 45 x 45 one-metre cells with 25 blocked: 2000 polygons in one tile.
NavPolyMeshSet LargeTile(bool bvTree)
{
    NavGridLayout layout;
    layout.cellsPerTile = 45;
    layout.buildBvTree = bvTree;
    // Five indices below 45 leave remainder 4 (4, 13, 22, 31, 40), so 5 x 5 of the 2025 cells are
    // blocked. FindNearestPolyInTile checks for the resulting 2000 and must change with this
    // layout.
    layout.blocked = [](int gx, int gz) { return gx % 9 == 4 && gz % 9 == 4; };
    return MakeNavGridSet(layout);
}

// Shared body of the two single-tile rows. The mesh and the query points are prepared before the
// loop, so only the search itself is timed.
void FindNearestPolyInTile(benchmark::State& state, bool bvTree)
{
    const NavPolyMeshSet set = LargeTile(bvTree);
    std::vector<unsigned char> bytes;
    std::string error;
    if (!BuildNavMeshSetBytes(set, bytes, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
    mesh->initTiles(bytes.data(), int(bytes.size()));
    const dtMeshTile* tile = mesh->getTile(0);
    if (tile->header->polyCount != 2000)
    {
        state.SkipWithError("the tile does not hold 2000 polygons");
        return;
    }
    // The fixed seed gives both rows the same 1024 points, which leaves the tree as the only
    // difference between them. Braced lists evaluate left to right, so x is drawn before z.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 45.0f);
    std::vector<float> points;
    for (int i = 0; i < 1024; ++i)
        points.insert(points.end(), {coordinate(random), 0.2f, coordinate(random)});
    const float ext[] = {0.6f, 1.0f, 0.6f};
    size_t i = 0;
    int found = 0;
    for (auto _ : state)
    {
        float nearest[3];
        // A result of 0 means no polygon was found; the others are counted, which also keeps the
        // call's result in use.
        found += mesh->findNearestPolyInTile(tile, &points[(i++ % 1024) * 3], ext, nearest) != 0;
        benchmark::DoNotOptimize(nearest);
    }
    // The share of queries that found a polygon. The two rows can be compared only while this
    // figure agrees between them.
    state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
}

void BM_FindNearestPolyInTile_BVTree(benchmark::State& state) { FindNearestPolyInTile(state, true); }
void BM_FindNearestPolyInTile_NoBVTree(benchmark::State& state) { FindNearestPolyInTile(state, false); }
BENCHMARK(BM_FindNearestPolyInTile_BVTree);
BENCHMARK(BM_FindNearestPolyInTile_NoBVTree);

NavPolyMeshSet Grid32x32()
{
    NavGridLayout layout;
    layout.tilesX = layout.tilesZ = 32;
    // Blocks one cell in eleven along each row, since 7 and 11 share no factor: for gz = 0 these
    // are gx = 0, 11, 22 and so on. QueryPoints repeats this formula to avoid blocked cells, so
    // the two must change together.
    layout.blocked = [](int gx, int gz) { return (gx * 7 + gz * 3) % 11 == 0; };
    return MakeNavGridSet(layout);
}

#ifdef NAVPEER
// The peer's nanoseconds per round of init and addTile of every tile; 0 when it did not run.
double PeerInitNanoseconds(const NavPolyMeshSet& set, int rounds)
{
    // The peer is a separate program, so the mesh reaches it as a text file and its timing comes
    // back as printed text.
    const std::string path = NavTempPath("bench-navmesh.txt");
    if (!WriteNavPolyMeshSetFile(path, set))
        return 0.0;
    std::string out;
    const int exitCode = RunNavProgram({NAVPEER, "time-init", path, std::to_string(rounds)}, &out);
    std::remove(path.c_str());
    double ns = 0.0;
    // A figure counts only when the program exited with 0 and the number was parsed; otherwise 0
    // stands for no measurement.
    return exitCode == 0 && std::sscanf(out.c_str(), "ns-per-round %lf", &ns) == 1 ? ns : 0.0;
}
#endif

// Tile data is built once before the loop. An iteration then covers creating the mesh, init,
// adding the tiles and freeing the mesh, so the cost of teardown is part of the reported time.
void BM_InitTiles_32x32(benchmark::State& state)
{
    const NavPolyMeshSet set = Grid32x32();
    std::vector<std::pair<unsigned char*, int>> tiles;
    for (const NavPolyMeshTile& tile : set.tiles)
    {
        int size = 0;
        unsigned char* data = BuildNavTileData(tile, &size);
        if (data == nullptr)
        {
            state.SkipWithError("the tile builder refused a tile");
            return;
        }
        tiles.push_back({data, size});
    }
    const dtNavMeshParams params = NavMeshParamsOf(set);
    for (auto _ : state)
    {
        dtNavMesh* mesh = dtAllocNavMesh();
        mesh->init(&params, int(tiles.size()));
        // The same buffers are added again in the next iteration and released by this function
        // after the loop, so the mesh must not take ownership of them.
        for (const auto& tile : tiles)
            mesh->addTile(tile.first, tile.second, 0, 0, nullptr);
        benchmark::DoNotOptimize(mesh->getLoadedTileCount());
        dtFreeNavMesh(mesh);
    }
    for (const auto& tile : tiles)
        dtFree(tile.first);
#ifdef NAVPEER
    // The peer runs as many rounds as the loop did, but at least 3, so that a very short run of
    // ours still gives it something to average.
    const double peer = PeerInitNanoseconds(set, int(std::max<benchmark::IterationCount>(state.iterations(), 3)));
    state.counters["peer_ms"] = peer / 1e6;
#endif
}
BENCHMARK(BM_InitTiles_32x32)->Unit(benchmark::kMillisecond);

// ---- Queries on the 32 x 32 tiles ------------------------------------------------

struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// Keeps the mesh and the query that works on it together. Members are destroyed in reverse order
// of declaration, so query must stay below mesh to be freed first.
struct QueryMesh
{
    NavPolyMeshSet set;
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    int polygons = 0;
};

const QueryMesh& Grid32x32Queries()
{
    // Built on the first call and then shared by the query rows, so its cost falls outside their
    // timed loops. The returned reference is const, but unique_ptr does not pass that on to its
    // target, which is why callers can still run the stateful sliced search on query.
    static QueryMesh built = [] {
        QueryMesh m;
        m.set = Grid32x32();
        std::vector<unsigned char> bytes;
        std::string error;
        BuildNavMeshSetBytes(m.set, bytes, error);
        m.mesh.reset(dtAllocNavMesh());
        m.mesh->initTiles(bytes.data(), int(bytes.size()));
        m.query.reset(dtAllocNavMeshQuery(m.mesh.get(), 2048));
        for (const NavPolyMeshTile& tile : m.set.tiles)
            m.polygons += tile.PolyCount();
        return m;
    }();
    return built;
}

// Used both to find the polygons under the request points and as the box of the timed nearest
// queries, so a change affects the requests of the other kinds too.
const float kExtents[3] = {0.5f, 2.0f, 0.5f};

// Pairs of points on open cells, the second within 20 m of the first.
std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> QueryPoints(int count)
{
    NavGridLayout layout;
    layout.tilesX = layout.tilesZ = 32;
    const float span = 32.0f * layout.cellsPerTile;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(0.0f, span), offset(-20.0f, 20.0f);
    // The bound of 256 and the remainder test restate the layout of Grid32x32. The conversion to
    // int truncates toward zero, so x = -0.5 would pass as cell 0 without the test x > 0.
    auto open = [](float x, float z) {
        const int gx = int(x), gz = int(z);
        return x > 0.0f && z > 0.0f && x < 256.0f && z < 256.0f && (gx * 7 + gz * 3) % 11 != 0;
    };
    std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> points;
    // A pair with either end blocked or off the grid is thrown away whole and redrawn. With the
    // fixed seed, each request kind starts from the same pairs.
    while (int(points.size()) < count)
    {
        const std::array<float, 3> a = {coordinate(random), 0.0f, coordinate(random)};
        const std::array<float, 3> b = {a[0] + offset(random), 0.0f, a[2] + offset(random)};
        if (open(a[0], a[2]) && open(b[0], b[2]))
            points.push_back({a, b});
    }
    return points;
}

// Turns a point into the polygon reference that the path and raycast requests carry, so that this
// lookup is not part of their timed calls.
dtPolyRef Nearest(const dtNavMeshQuery& query, const std::array<float, 3>& p)
{
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    query.findNearestPoly(p.data(), kExtents, &filter, &ref, nullptr);
    return ref;
}

void AddPoint(NavQueryLine& line, const std::array<float, 3>& p)
{
    line.numbers.insert(line.numbers.end(), {p[0], p[1], p[2]});
}

// The requests of one kind, as both cores read them.
std::vector<NavQueryLine> QueryRequests(const std::string& kind)
{
    // Each kind has its own order of numbers, which RunQuery reads back by index. An order changed
    // here must change there as well.
    const QueryMesh& m = Grid32x32Queries();
    std::vector<NavQueryLine> requests;
    dtQueryFilter filter;
    for (const auto& pair : QueryPoints(256))
    {
        NavQueryLine line{kind, {}};
        const dtPolyRef a = Nearest(*m.query, pair.first), b = Nearest(*m.query, pair.second);
        if (kind == "nearest")
        {
            // The point is lifted to y = 0.3, off the height 0 that the other kinds use, and the
            // extents follow it at indices 3 to 5.
            AddPoint(line, {pair.first[0], 0.3f, pair.first[2]});
            line.numbers.insert(line.numbers.end(), {kExtents[0], kExtents[1], kExtents[2]});
        }
        else if (kind == "search")
        {
            // References share the number list with coordinates; a double holds integers up to
            // 2^53 exactly. The start point then begins at index 2 and the end point at index 5.
            line.numbers = {double(a), double(b)};
            AddPoint(line, pair.first);
            AddPoint(line, pair.second);
        }
        else if (kind == "straight")
        {
            // A straight path needs a polygon corridor as input. It is searched here, while the
            // requests are prepared, so the timed call is findStraightPath alone.
            m.query->initSlicedFindPath(a, b, pair.first.data(), pair.second.data(), &filter);
            m.query->updateSlicedFindPath(65535, nullptr);
            dtPolyRef path[256];
            int count = 0;
            m.query->finalizeSlicedFindPath(path, &count, 256);
            // Pairs whose corridor is empty or ends before b are dropped, so this kind can yield
            // fewer than 256 requests. Users of the list must go by its size.
            if (count == 0 || path[count - 1] != b)
                continue;
            AddPoint(line, pair.first);
            AddPoint(line, pair.second);
            // The corridor length lands at index 6, after the two points, and the references
            // follow from index 7.
            line.numbers.push_back(count);
            line.numbers.insert(line.numbers.end(), path, path + count);
        }
        else if (kind == "raycast")
        {
            line.numbers = {double(a)};
            AddPoint(line, pair.first);
            AddPoint(line, pair.second);
        }
        requests.push_back(line);
    }
    return requests;
}

// Our query call of one request alone, as the peer times its own; a search adds
// the nodes it expanded to `iterations`.
void RunQuery(dtNavMeshQuery& query, const NavQueryLine& request, dtPolyRef* refs, float* points,
              long long& iterations)
{
    // Static, so the filter is constructed once and not inside each timed call.
    static const dtQueryFilter filter;
    const std::string& kind = request.kind;
    float a[3], b[3];
    auto point = [&](size_t first, float* out) {
        for (int k = 0; k < 3; ++k)
            out[k] = request.Float(first + size_t(k));
    };
    int count = 0;
    if (kind == "nearest")
    {
        point(0, a);
        point(3, b);
        dtPolyRef ref;
        query.findNearestPoly(a, b, &filter, &ref, points);
    }
    else if (kind == "search")
    {
        point(2, a);
        point(5, b);
        query.initSlicedFindPath(request.Ref(0), request.Ref(1), a, b, &filter);
        int done = 0;
        // A single update with a limit of 65535 drives the sliced search in one go. The init,
        // update, finalize order is required, because each step continues the state the previous
        // one left in the query.
        query.updateSlicedFindPath(65535, &done);
        iterations += done;
        query.finalizeSlicedFindPath(refs, &count, 256);
    }
    else if (kind == "straight")
    {
        point(0, a);
        point(3, b);
        // Indices 0 to 5 hold the points and 6 the length, so a request of 10 numbers carries 3
        // references. The 256 entries of refs suffice because QueryRequests caps the corridor at
        // 256.
        for (size_t i = 7; i < request.numbers.size(); ++i)
            refs[i - 7] = request.Ref(i);
        query.findStraightPath(a, b, refs, int(request.numbers.size() - 7), points, nullptr, nullptr, &count, 256);
    }
    else if (kind == "raycast")
    {
        // Index 0 is the start polygon, so the points sit one place later than in a straight
        // request.
        point(1, a);
        point(4, b);
        float t, hit[3], normal[3];
        query.raycast(request.Ref(0), a, b, &filter, &t, hit, normal, refs, &count, 256);
    }
}

#ifdef NAVPEER
struct PeerQueryTiming
{
    double wallMicroseconds = 0.0; // 0 when the peer did not run
    double cpuMicroseconds = 0.0;
    double iterations = 0.0; // the path searches' expanded nodes per request
};

// The peer's figures per request on the same mesh.
PeerQueryTiming PeerQueries(const NavPolyMeshSet& set, const std::vector<NavQueryLine>& requests, int rounds)
{
    const std::string meshPath = NavTempPath("bench-navmesh-queries.txt");
    const std::string requestPath = NavTempPath("bench-navmesh-queries.requests");
    std::string out;
    // Stays -1 when either file could not be written, so the output is not parsed and the timing
    // keeps its zeros.
    int exitCode = -1;
    if (WriteNavPolyMeshSetFile(meshPath, set) && WriteNavQueryFile(requestPath, requests))
        exitCode = RunNavProgram({NAVPEER, "time", meshPath, requestPath, std::to_string(rounds)}, &out);
    std::remove(meshPath.c_str());
    std::remove(requestPath.c_str());
    PeerQueryTiming timing;
    double ns = 0.0, cpuNs = 0.0;
    // The three figures must all parse before the times are taken over from nanoseconds to
    // microseconds; wall time therefore stays 0 after a partial line, which callers read as no
    // result.
    if (exitCode == 0 &&
        std::sscanf(out.c_str(), "ns-per-query %lf cpu-ns-per-query %lf iterations-per-query %lf", &ns, &cpuNs,
                    &timing.iterations) == 3)
    {
        timing.wallMicroseconds = ns / 1000.0;
        timing.cpuMicroseconds = cpuNs / 1000.0;
    }
    return timing;
}
#endif

// Ours on the requests of one kind; the peer's figure beside it unless it has a row of its own.
void QueryBenchmark(benchmark::State& state, const std::string& kind, bool peerBeside)
{
    const QueryMesh& m = Grid32x32Queries();
    if (m.query == nullptr || m.polygons < 50000)
    {
        state.SkipWithError("the 32 x 32 tiles did not load");
        return;
    }
    const std::vector<NavQueryLine> requests = QueryRequests(kind);
    // Sized for the limit of 256 that RunQuery passes to the queries, with three floats per point.
    // They are allocated once so that the loop does not time allocations.
    std::vector<dtPolyRef> refs(256);
    std::vector<float> points(256 * 3);
    size_t i = 0;
    long long iterations = 0;
    // The peer reports wall time per query, so ours is taken with a wall clock around the whole
    // loop to make the ratio compare like with like.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        RunQuery(*m.query, requests[i++ % requests.size()], refs.data(), points.data(), iterations);
        benchmark::DoNotOptimize(points.data());
    }
    const double ours =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["polygons"] = m.polygons;
    state.counters["requests"] = double(requests.size());
    if (kind == "search")
    {
        // Per request over one round of all of them, as the peer counts its own.
        iterations = 0;
        // The timed loop can stop in the middle of a round: 300 iterations over 256 requests would
        // count the first 44 twice. Replaying each request once gives an average that does not
        // depend on the iteration count.
        for (const NavQueryLine& request : requests)
            RunQuery(*m.query, request, refs.data(), points.data(), iterations);
        state.counters["expanded"] = double(iterations) / double(requests.size());
    }
#ifdef NAVPEER
    if (!peerBeside)
        return;
    // Gives the peer about the same amount of work: 10000 iterations over 256 requests make 39
    // rounds, and less than one full round is raised to 1.
    const int rounds = int(std::max<size_t>(1, size_t(state.iterations()) / requests.size()));
    const double peer = PeerQueries(m.set, requests, rounds).wallMicroseconds;
    state.counters["peer_us"] = peer;
    // Above 1 means our query took longer than the peer's; 0 means there was no peer figure to
    // divide by.
    state.counters["ratio"] = peer > 0.0 ? ours / peer : 0.0;
#else
    (void)peerBeside;
    (void)ours;
#endif
}

void BM_FindNearestPoly(benchmark::State& state) { QueryBenchmark(state, "nearest", true); }
// Passes false because the peer's search is reported by BM_FindPath_Peer; the other kinds show it
// as a counter.
void BM_FindPath(benchmark::State& state) { QueryBenchmark(state, "search", false); }
void BM_FindStraightPath(benchmark::State& state) { QueryBenchmark(state, "straight", true); }
void BM_Raycast(benchmark::State& state) { QueryBenchmark(state, "raycast", true); }
BENCHMARK(BM_FindNearestPoly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindStraightPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

// The peer's path search on the same mesh and requests, as a row of its own:
// the time is its wall time per request, measured in the peer's process (this
// process only waits, so its CPU column is empty); cpu_us is the peer's own.
void BM_FindPath_Peer(benchmark::State& state)
{
#ifdef NAVPEER
    const QueryMesh& m = Grid32x32Queries();
    if (m.query == nullptr || m.polygons < 50000)
    {
        state.SkipWithError("the 32 x 32 tiles did not load");
        return;
    }
    const std::vector<NavQueryLine> requests = QueryRequests("search");
    // The measurement happens here, before the benchmark loop, with 100 rounds over the requests.
    const PeerQueryTiming peer = PeerQueries(m.set, requests, 100);
    if (peer.wallMicroseconds <= 0.0)
    {
        state.SkipWithError("the peer did not run");
        return;
    }
    // SetIterationTime expects seconds, hence the division of microseconds by 1e6.
    for (auto _ : state)
        state.SetIterationTime(peer.wallMicroseconds / 1e6);
    state.counters["cpu_us"] = peer.cpuMicroseconds;
    state.counters["expanded"] = peer.iterations;
    state.counters["polygons"] = m.polygons;
    state.counters["requests"] = double(requests.size());
#else
    state.SkipWithError("built without the peer");
#endif
}
// Manual time makes the library report the value handed over instead of its own clock. One
// iteration is enough, since repeating the loop would only hand over the same figure.
BENCHMARK(BM_FindPath_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

// main: Runtime/NavMesh/Benchmarks/NavMeshBenchMain.cpp (it starts the managed runtime too).
