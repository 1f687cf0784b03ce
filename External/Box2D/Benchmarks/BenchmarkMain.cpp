// bench_box2d: the solver's tree and world-step benchmarks, each with the
// peer program's figures beside ours.
//
//   bench_box2d                         the benchmarks
//   bench_box2d --run <workload> [--batches N] [--scene FILE]
//                                       one workload only, for callgrind;
//     workloads: raycast, query (tree), pyramid40, pyramid60, falling3000 (steps)
//     valgrind --tool=callgrind --toggle-collect='*RayBatch*' bench_box2d --run raycast
//     valgrind --tool=callgrind --toggle-collect='*TimedSteps*' bench_box2d_peer --run pyramid40

#include "External/Box2D/Benchmarks/OurSolver.h"
#include "External/Box2D/Benchmarks/PeerProgram.h"

#include <benchmark/benchmark.h>

using namespace Box2DBench;

namespace
{
int BareRunMain(const BareRun& run)
{
    const StepWorkload* step = FindStepWorkload(run.workload);
    if (!step && !IsWorkload(run.workload))
    {
        fprintf(stderr, "bench_box2d: no workload %s\n", run.workload.c_str());
        return 2;
    }
    std::string path = !run.scene.empty() ? run.scene : ScenePath(step ? step->sceneFile : kTreeSceneFile);

    if (step)
    {
        Scene scene;
        std::string error;
        if (!ReadScene(path.c_str(), &scene, &error))
        {
            fprintf(stderr, "bench_box2d: %s\n", error.c_str());
            return 1;
        }
        PrintBatchLine(run.workload.c_str(), TimeStepBatches<OurSolver>(scene, *step, run.batches));
        return 0;
    }

    TreeScene<OurSolver> scene;
    if (!scene.Load(path))
    {
        fprintf(stderr, "bench_box2d: %s\n", scene.error.c_str());
        return 1;
    }
    PrintBatchLine(run.workload.c_str(), TimeBatches(scene, run.workload, run.batches));
    return 0;
}
}

int main(int argc, char** argv)
{
    BareRun run;
    if (ParseBareRun(argc, argv, &run))
        return BareRunMain(run);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
