#pragma once
// The world-step workloads of bench_box2d, written once for both solvers.
// Each program includes its own solver's headers, then this file, and
// instantiates the templates with an adapter (Api) that builds and steps a
// world its own way:
//   typedef ... World;
//   static World* Build(const Scene&)   every item of the scene, dynamic
//                                       bodies of density 1 and friction 0.6;
//                                       sleeping off, continuous collision
//                                       only for scenes with bullets
//   static void Step(World*)            1/60 s, 8 velocity and 3 position
//                                       iterations
//   static int64_t TouchingContacts(const World*)
//   static void Destroy(World*)
// Templates only: nothing of either solver is compiled into the other program.
//
// Both sides run the same scene from the same start; they are compared by
// aggregates (time per step, touching contacts), never by trajectories: the
// two solvers fatten proxy boxes differently on purpose, so their contacts
// come in another order.

#include "BenchmarkScene.h"

#include <algorithm>
#include <climits>

namespace Box2DBench
{
const float kTimeStep = 1.0f / 60.0f;
const int kVelocityIterations = 8;
const int kPositionIterations = 3;
const float kDensity = 1.0f;
const float kFriction = 0.6f;

struct StepWorkload
{
    const char* name; // also the --run name
    const char* sceneFile; // in the scene folder
    int warmUpSteps; // stepped before the timed ones
    int timedSteps;
};

const StepWorkload kStepWorkloads[] = {
    {"pyramid40", "pyramid40.scene", 30, 60},
    {"pyramid60", "pyramid60.scene", 30, 60},
    {"falling3000", "falling3000.scene", 0, 300},
    {"chain40", "chain40.scene", 0, 600},
    {"bullets200", "bullets200.scene", 0, 120},
};

inline const StepWorkload* FindStepWorkload(const std::string& name)
{
    for (const StepWorkload& workload : kStepWorkloads)
        if (name == workload.name)
            return &workload;
    return nullptr;
}

template <class Api>
__attribute__((noinline)) void WarmUpSteps(typename Api::World* world, int steps)
{
    for (int i = 0; i < steps; ++i)
        Api::Step(world);
}

template <class Api>
__attribute__((noinline)) void TimedSteps(typename Api::World* world, int steps)
{
    for (int i = 0; i < steps; ++i)
        Api::Step(world);
}

// One batch: a fresh world, the warm-up, then the timed steps. found is the
// number of touching contacts at the end.
template <class Api>
BatchResult RunStepBatch(const Scene& scene, const StepWorkload& workload)
{
    typename Api::World* world = Api::Build(scene);
    WarmUpSteps<Api>(world, workload.warmUpSteps);
    int64_t start = NowNanoseconds();
    TimedSteps<Api>(world, workload.timedSteps);
    BatchResult result = {NowNanoseconds() - start, Api::TouchingContacts(world)};
    Api::Destroy(world);
    return result;
}

// The fastest of the batches.
template <class Api>
BatchResult TimeStepBatches(const Scene& scene, const StepWorkload& workload, int batches)
{
    BatchResult best = {LLONG_MAX, 0};
    for (int i = 0; i < batches; ++i)
    {
        BatchResult result = RunStepBatch<Api>(scene, workload);
        if (result.nanoseconds < best.nanoseconds)
            best = result;
    }
    return best;
}
}
