// bench_box2d: the solver's tree and world-step benchmarks, each with the
// peer program's figures beside ours.
//
//   bench_box2d                         the benchmarks
//   bench_box2d --run <workload> [--batches N] [--scene FILE]
//                                       one workload only, for callgrind;
//     workloads: raycast, query (tree), pyramid40, pyramid60, falling3000, chain40,
//       bullets200 (steps)
//     valgrind --tool=callgrind --toggle-collect='*RayBatch*' bench_box2d --run raycast
//     valgrind --tool=callgrind --toggle-collect='*TimedSteps*' bench_box2d_peer --run pyramid40

#include "External/Box2D/Benchmarks/BareRunWorkload.h"
#include "External/Box2D/Benchmarks/OurSolver.h"

#include <benchmark/benchmark.h>

using namespace Box2DBench;

int main(int argc, char** argv)
{
    BareRun run;
    if (ParseBareRun(argc, argv, &run))
        return RunBareWorkload<OurSolver>(run, TOVIX_BOX2D_SCENE_DIR, "bench_box2d");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
