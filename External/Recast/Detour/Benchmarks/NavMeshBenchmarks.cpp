// The navigation mesh: nearest-polygon search in a 2000-polygon tile with and
// without its BV tree, and loading 32 x 32 tiles (init, then addTile each)
// against the independent peer loading the same tiles, which the benchmark
// starts in the same run.
#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"
#include "Tools/NavFixture/Text/NavProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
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
    layout.blocked = [](int gx, int gz) { return gx % 9 == 4 && gz % 9 == 4; };
    return MakeNavGridSet(layout);
}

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
        found += mesh->findNearestPolyInTile(tile, &points[(i++ % 1024) * 3], ext, nearest) != 0;
        benchmark::DoNotOptimize(nearest);
    }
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
    layout.blocked = [](int gx, int gz) { return (gx * 7 + gz * 3) % 11 == 0; };
    return MakeNavGridSet(layout);
}

#ifdef NAVPEER
// The peer's nanoseconds per round of init and addTile of every tile; 0 when it did not run.
double PeerInitNanoseconds(const NavPolyMeshSet& set, int rounds)
{
    const std::string path = NavTempPath("bench-navmesh.txt");
    if (!WriteNavPolyMeshSetFile(path, set))
        return 0.0;
    std::string out;
    const int exitCode = RunNavProgram({NAVPEER, "time-init", path, std::to_string(rounds)}, &out);
    std::remove(path.c_str());
    double ns = 0.0;
    return exitCode == 0 && std::sscanf(out.c_str(), "ns-per-round %lf", &ns) == 1 ? ns : 0.0;
}
#endif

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
        for (const auto& tile : tiles)
            mesh->addTile(tile.first, tile.second, 0, 0, nullptr);
        benchmark::DoNotOptimize(mesh->getLoadedTileCount());
        dtFreeNavMesh(mesh);
    }
    for (const auto& tile : tiles)
        dtFree(tile.first);
#ifdef NAVPEER
    const double peer = PeerInitNanoseconds(set, int(std::max<benchmark::IterationCount>(state.iterations(), 3)));
    state.counters["peer_ms"] = peer / 1e6;
#endif
}
BENCHMARK(BM_InitTiles_32x32)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
