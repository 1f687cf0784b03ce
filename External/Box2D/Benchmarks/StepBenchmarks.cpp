// World steps over the benchmark scenes against the same scenes in the peer
// program, with both sides' touching contacts beside the ratio, and the heap
// blocks a warmed-up step still takes.

#include "External/Box2D/Benchmarks/OurSolver.h"
#include "External/Box2D/Benchmarks/PeerProgram.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace Box2DBench;

namespace
{
const int kPeerBatches = 5;

const Scene* GetScene(const std::string& file)
{
    static std::map<std::string, Scene> scenes;
    auto found = scenes.find(file);
    if (found == scenes.end())
    {
        Scene scene;
        std::string error;
        if (!ReadScene(ScenePath(file).c_str(), &scene, &error))
        {
            fprintf(stderr, "bench_box2d: %s\n", error.c_str());
            return nullptr;
        }
        found = scenes.emplace(file, std::move(scene)).first;
    }
    return &found->second;
}

void RunSteps(benchmark::State& state, const char* name)
{
    const StepWorkload* workload = FindStepWorkload(name);
    const Scene* scene = workload ? GetScene(workload->sceneFile) : nullptr;
    if (!scene)
    {
        state.SkipWithError("the scene file could not be read");
        return;
    }

    BatchResult best = {LLONG_MAX, 0};
    for (auto _ : state)
    {
        BatchResult result = RunStepBatch<OurSolver>(*scene, *workload);
        if (result.nanoseconds < best.nanoseconds)
            best = result;
    }
    double ourStep = double(best.nanoseconds) / workload->timedSteps;
    state.counters["bodies"] = double(scene->DynamicCount());
    state.counters["touching"] = double(best.found);
    state.counters["ours_step_ms"] = ourStep * 1e-6;

    PeerFigures peer = RunPeer(name, kPeerBatches);
    if (!peer.ok)
    {
        state.SetLabel("no peer figures: " + peer.error);
        return;
    }
    double peerStep = double(peer.result.nanoseconds) / workload->timedSteps;
    state.counters["peer_step_ms"] = peerStep * 1e-6;
    state.counters["peer_touching"] = double(peer.result.found);
    state.counters["ours_per_peer"] = ourStep / peerStep;
}

// 820 boxes in a pyramid of 40 rows on a box ground.
void BM_Step_Pyramid40(benchmark::State& state)
{
    RunSteps(state, "pyramid40");
}

// 1,830 boxes in 60 rows.
void BM_Step_Pyramid60(benchmark::State& state)
{
    RunSteps(state, "pyramid60");
}

// 1,500 circles and 1,500 boxes falling into a 40 m bin, 5 s from the drop.
void BM_Step_Falling3000(benchmark::State& state)
{
    RunSteps(state, "falling3000");
}

// A chain of 40 revolute-hinged links swinging down from the horizontal, 10 s.
void BM_Step_Chain40(benchmark::State& state)
{
    RunSteps(state, "chain40");
}

// 200 bullets into a static wall and into one another, 2 s from the start.
void BM_Step_Bullets200(benchmark::State& state)
{
    RunSteps(state, "bullets200");
}

// b2Alloc calls per step once a scene has warmed up: none while a step's
// scratch fits the world's stack buffer, a few per step beyond it.
void BM_HeapAllocsPerStep(benchmark::State& state)
{
    const char* files[] = {"pyramid10.scene", "pyramid40.scene", "pyramid60.scene"};
    const char* counters[] = {"pyramid10", "pyramid40", "pyramid60"};
    const int warmUp = 60;
    const int measured = 60;
    for (auto _ : state)
    {
        for (int i = 0; i < 3; ++i)
        {
            const Scene* scene = GetScene(files[i]);
            if (!scene)
            {
                state.SkipWithError("a scene file could not be read");
                return;
            }
            OurWorld* world = OurSolver::Build(*scene);
            WarmUpSteps<OurSolver>(world, warmUp);
            uint64_t before = b2GetAllocCount();
            TimedSteps<OurSolver>(world, measured);
            state.counters[counters[i]] = double(b2GetAllocCount() - before) / measured;
            state.counters[std::string(counters[i]) + "_scratch_kb"] =
                double(world->world.GetStackAllocator().GetMaxAllocation()) / 1024.0;
            OurSolver::Destroy(world);
        }
    }
}
}

BENCHMARK(BM_Step_Pyramid40)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_Pyramid60)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_Falling3000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Step_Chain40)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_Bullets200)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HeapAllocsPerStep)->Unit(benchmark::kMillisecond)->Iterations(1);
