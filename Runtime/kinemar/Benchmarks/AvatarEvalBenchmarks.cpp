// Whole frames of animated instances: 200 humanoids on the job scheduler
// (one job per instance) against the same crowd on one thread, timed in the
// same run, and 1000 generic root-motion instances on one thread, per
// instance, with the allocations the frames made (none).

#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/kinemar/Tests/AvatarTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using kinemar_test::Crowd;
using kinemar_test::LiveEngineAllocations;

namespace
{
const float kFrame = 1.0f / 60.0f;

double SecondsPerFrame(Crowd& crowd, JobScheduler* scheduler, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        crowd.Frame(scheduler, kFrame);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}


void BM_EvaluateHumanoids_200_OneThread(benchmark::State& state)
{
    Crowd crowd(true, 200);
    SecondsPerFrame(crowd, nullptr, 10);
    for (auto _ : state)
        crowd.Frame(nullptr, kFrame);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 200);
}
BENCHMARK(BM_EvaluateHumanoids_200_OneThread)->Unit(benchmark::kMillisecond);

// The speed-up is measured against one thread on the same crowd in this
// same run; the target is 0.7 x the physical cores the workers can use.
void BM_EvaluateHumanoids_200_Jobs(benchmark::State& state)
{
    Crowd crowd(true, 200);
    const int cores = GetPhysicalProcessorCount();
    const int workers = JobScheduler::WorkerCountForProcessors(cores);
    JobScheduler scheduler(workers, JobScheduler::kProcessGroupCount, -1);
    SecondsPerFrame(crowd, &scheduler, 10);
    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        crowd.Frame(&scheduler, kFrame);
        ++frames;
    }
    const double jobs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    const double alone = SecondsPerFrame(crowd, nullptr, int(std::max<std::int64_t>(frames, 20)));
    const int threads = std::min(cores, workers + 1);
    state.SetItemsProcessed(frames * 200);
    state.counters["one_thread_ms"] = alone * 1e3;
    state.counters["jobs_ms"] = jobs * 1e3;
    state.counters["speedup"] = alone / jobs;
    state.counters["physical_cores"] = cores;
    state.counters["target_speedup"] = 0.7 * threads;
}
BENCHMARK(BM_EvaluateHumanoids_200_Jobs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EvaluateGeneric_1000(benchmark::State& state)
{
    const int kInstances = 1000;
    Crowd crowd(false, kInstances);
    SecondsPerFrame(crowd, nullptr, 10);
    const int calls = crowd.alloc.calls;
    const int live = LiveEngineAllocations();
    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        crowd.Frame(nullptr, kFrame);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(frames * kInstances);
    state.counters["ns_per_instance"] = seconds * 1e9 / double(frames * kInstances);
    state.counters["allocations"] = double(crowd.alloc.calls - calls) + double(LiveEngineAllocations() - live);
}
BENCHMARK(BM_EvaluateGeneric_1000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
