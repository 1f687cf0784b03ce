// Carving one tile of 16 x 16 one-metre cells with 1, 4 and 16 obstacles
// (the tile restored from its baked copy and cut), against restoring it only,
// measured beside it in the same run. Beside them, the peer's tile cache
// updating the same tile for the same boxes (a speed peer only: it rebuilds
// the tile from its voxels), when the peer was built with its tile cache.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshCarveTile.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include "Tools/NavFixture/Text/NavProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <time.h>

namespace
{
struct CarveTileScene
{
    CarveTileScene()
    {
        NavGridLayout layout;
        layout.cellsPerTile = 16;
        layout.maxPolys = 1024;
        std::string error;
        set = MakeNavGridSet(layout);
        BuildNavMeshSetBytes(set, bytes, error);
        mesh.initTiles(bytes.data(), int(bytes.size()));
    }

    // Boxes of radius 0.5, a quarter turned, spread over the tile.
    void Place(int count)
    {
        transforms.clear();
        sizes.clear();
        bounds.clear();
        const int side = count <= 1 ? 1 : count <= 4 ? 2 : 4;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f position(16.0f * (float(i % side) + 0.5f) / float(side), 0, 16.0f * (float(i / side) + 0.5f) / float(side));
            Matrix4x4f transform;
            transform.SetTR(position, Quaternionf(0, 0.2588190f, 0, 0.9659258f));
            const Vector3f size(0.5f, 2.0f, 0.5f);
            AABB box;
            TransformAABBSlow(AABB(Vector3f(0, 0, 0), size), transform, box);
            transforms.push_back(transform);
            sizes.push_back(size);
            bounds.push_back(MinMaxAABB(box));
        }
    }

    NavPolyMeshSet set;
    std::vector<unsigned char> bytes;
    dtNavMesh mesh;
    std::vector<Matrix4x4f> transforms;
    std::vector<Vector3f> sizes;
    std::vector<MinMaxAABB> bounds;
};

// This thread's processor time, as the peer counts its own: the ratios
// beside the carve do not count a shared machine's waits.
double ThreadMicroseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Microseconds per restore: the best of five batches.
double RestoreMicroseconds(CarveTileScene& scene)
{
    double best = 0.0;
    for (int batch = 0; batch < 5; ++batch)
    {
        const int rounds = 2000;
        const double start = ThreadMicroseconds();
        for (int i = 0; i < rounds; ++i)
            scene.mesh.restoreTile(scene.bytes.data(), int(scene.bytes.size()), 0);
        const double us = (ThreadMicroseconds() - start) / rounds;
        best = batch == 0 ? us : std::min(best, us);
    }
    return best;
}

#ifdef NAVPEER
// The peer's microseconds per obstacle update of the same tile with the same
// boxes, and the polygons it made; 0 when the peer or its tile cache is missing.
double PeerObstacleUpdateMicroseconds(const CarveTileScene& scene, double& polygons)
{
    const std::string path = NavTempPath("bench-carve.txt");
    if (!WriteNavPolyMeshSetFile(path, scene.set))
        return 0.0;
    std::vector<std::string> args = {NAVPEER, "time-obstacles", path, "200"};
    for (size_t i = 0; i < scene.transforms.size(); ++i)
    {
        const Vector3f p = scene.transforms[i].GetPosition();
        const Vector3f x = scene.transforms[i].GetAxisX();
        const Vector3f& s = scene.sizes[i];
        args.push_back("--box");
        for (float v : {p.x, p.y, p.z, s.x, s.y, s.z, std::atan2(-x.z, x.x)})
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%.9g", double(v));
            args.push_back(text);
        }
    }
    std::string out;
    const int exitCode = RunNavProgram(args, &out);
    std::remove(path.c_str());
    double ns = 0.0;
    if (exitCode != 0 || std::sscanf(out.c_str(), "ns-per-update %lf polygons %lf", &ns, &polygons) != 2)
        return 0.0;
    return ns / 1e3;
}
#endif

void BM_CarveTile(benchmark::State& state)
{
    CarveTileScene scene;
    scene.Place(int(state.range(0)));
    const double start = ThreadMicroseconds();
    for (auto _ : state)
    {
        scene.mesh.restoreTile(scene.bytes.data(), int(scene.bytes.size()), 0);
        CarveNavMeshTile(scene.mesh.getTile(0), &scene.mesh, int(scene.transforms.size()), scene.transforms.data(),
                         scene.sizes.data(), scene.bounds.data());
    }
    const double carve = (ThreadMicroseconds() - start) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["polygons"] = double(scene.mesh.getTile(0)->header->polyCount);
    const double restore = RestoreMicroseconds(scene);
    state.counters["carve_us"] = carve;
    state.counters["restore_us"] = restore;
    state.counters["ratio_to_restore"] = restore > 0.0 ? carve / restore : 0.0;
    state.counters["target_ratio"] = 25.0;
#ifdef NAVPEER
    double peerPolygons = 0.0;
    const double peer = PeerObstacleUpdateMicroseconds(scene, peerPolygons);
    if (peer > 0.0)
    {
        state.counters["peer_us"] = peer;
        state.counters["ratio_to_peer"] = carve / peer;
        state.counters["peer_polygons"] = peerPolygons;
    }
    else
        state.SetLabel("no tile-cache peer");
#else
    state.SetLabel("no tile-cache peer");
#endif
}
BENCHMARK(BM_CarveTile)->Arg(1)->Arg(4)->Arg(16);

void BM_RestoreTile(benchmark::State& state)
{
    CarveTileScene scene;
    for (auto _ : state)
        scene.mesh.restoreTile(scene.bytes.data(), int(scene.bytes.size()), 0);
}
BENCHMARK(BM_RestoreTile);
} // namespace
