// Closest-hit ray casts and box queries through the solver's dynamic tree over
// a settled pyramid of 820 boxes, against the same workloads in the peer
// program. Each benchmark runs the peer once and reports ours / peer from the
// fastest batch of each side.

#include "External/Box2D/Benchmarks/OurSolver.h"
#include "External/Box2D/Benchmarks/PeerProgram.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Box2DBench;

namespace
{
typedef TreeScene<OurSolver> OurScene;

OurScene* GetScene()
{
    static std::unique_ptr<OurScene> scene;
    if (!scene)
    {
        scene = std::make_unique<OurScene>();
        if (!scene->Load(ScenePath(kTreeSceneFile)))
            fprintf(stderr, "bench_box2d: %s\n", scene->error.c_str());
    }
    return scene->rays.empty() ? nullptr : scene.get();
}

void RunWorkload(benchmark::State& state, const std::string& workload, int count)
{
    OurScene* scene = GetScene();
    if (!scene)
    {
        state.SkipWithError("the scene file could not be read");
        return;
    }

    int64_t best = LLONG_MAX;
    int64_t found = 0;
    for (auto _ : state)
    {
        int64_t start = NowNanoseconds();
        found = RunBatch(*scene, workload);
        benchmark::DoNotOptimize(found);
        best = std::min(best, NowNanoseconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["found"] = double(found);
    state.counters["ours_ms"] = double(best) * 1e-6;

    PeerFigures peer = RunPeer(workload, 30);
    if (!peer.ok)
    {
        state.SetLabel("no peer figures: " + peer.error);
        return;
    }
    state.counters["peer_ms"] = double(peer.result.nanoseconds) * 1e-6;
    state.counters["peer_found"] = double(peer.result.found);
    state.counters["ours_per_peer"] = double(best) / double(peer.result.nanoseconds);
    if (peer.result.found != found)
        state.SetLabel("the peer found " + std::to_string(peer.result.found) + ", we found " + std::to_string(found));
}

// 20,000 rays between random points of the scene, each clipped to its closest hit.
void BM_TreeRayCast(benchmark::State& state)
{
    RunWorkload(state, "raycast", kRayCount);
}

// 20,000 2 x 2 boxes at random points of the scene, every overlapping proxy reported.
void BM_TreeQueryAABB(benchmark::State& state)
{
    RunWorkload(state, "query", kQueryCount);
}
}

BENCHMARK(BM_TreeRayCast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeQueryAABB)->Unit(benchmark::kMillisecond);
