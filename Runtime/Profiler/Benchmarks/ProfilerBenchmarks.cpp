// The cost of a sample bracket, off and on, against two clock reads.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/TovixProfiler.h"

static ProfilerInformation gBenchSample("Bench.Sample", kProfilerOther);

static void BM_ProfilerSample_Disabled(benchmark::State& state)
{
    // The profiler exists but is switched off: the main thread's recorder is not recording.
    TovixProfiler::Initialize();
    TovixProfiler::StartNewFrame(kProfilerGame);
    for (auto _ : state)
    {
        profiler_begin(&gBenchSample, nullptr);
        profiler_end();
    }
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    TovixProfiler::Cleanup();
}
BENCHMARK(BM_ProfilerSample_Disabled);

static void BM_ProfilerSample_Enabled(benchmark::State& state)
{
    TovixProfiler::Initialize();
    TovixProfiler::GetPtr()->SetEnabled(true);
    TovixProfiler::StartNewFrame(kProfilerGame);
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    uint32_t batch = 0;
    for (auto _ : state)
    {
        profiler_begin(&gBenchSample, nullptr);
        profiler_end();
        // Stay well inside one frame's capacity: start a fresh frame now and then.
        if (++batch == 100000)
        {
            state.PauseTiming();
            TovixProfiler::RecordPreviousFrame(kProfilerGame);
            TovixProfiler::StartNewFrame(kProfilerGame);
            batch = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(recorder->GetUsedSamples());
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    TovixProfiler::Cleanup();
}
BENCHMARK(BM_ProfilerSample_Enabled);

static void BM_SteadyClockNow_Pair(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    }
}
BENCHMARK(BM_SteadyClockNow_Pair);

BENCHMARK_MAIN();
