// The crowd's frame update for 1000 agents walking the scenario mesh: one
// thread against the peer's crowd on the same agents, and the speed-up the
// jobs give on W workers. Each measurement is a fresh crowd: 60 frames to
// get going, then 240 updates timed (reported per update).
#include "External/Recast/DetourCrowd/DetourContext.h"
#include "External/Recast/DetourCrowd/Tests/CrowdScenario.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tools/NavFixture/Text/NavProcess.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace DetourTest;

namespace
{
const int kAgents = 1000;
const int kWarmupFrames = 60;
const int kTimedFrames = 240;

// Holds the inputs the benchmarks share: the set the mesh was loaded from, which is also what gets
// written out for the peer, and the agents that walk on it.
struct Setting
{
    NavPolyMeshSet set;
    MeshPtr mesh;
    NavCrowdScenario scenario;
};

const Setting& GetSetting()
{
    // Built on the first call and kept until the process ends, so mesh loading is paid once and
    // later runs see identical input. The object is not deleted, which avoids destruction order
    // trouble at exit.
    static const Setting* setting = [] {
        Setting* s = new Setting;
        s->set = MakeNavGridSet(CrowdScenario::Layout());
        s->mesh = LoadSet(s->set);
        s->scenario = CrowdScenario::Make(kAgents);
        return s;
    }();
    return *setting;
}

// Seconds per update with that many workers (0: every stage on this thread).
double SecondsPerUpdate(int workers, unsigned char quality, int* jobs)
{
    const Setting& setting = GetSetting();
    std::unique_ptr<JobScheduler> scheduler(new JobScheduler(workers, JobScheduler::kProcessGroupCount, -1));
    // The new scheduler becomes the current one for this run. The old pointer is kept so that it
    // can go back before the new scheduler is destroyed.
    JobScheduler* previous = ExchangeJobScheduler(scheduler.get());
    const QueryPtr query = MakeQuery(*setting.mesh);
    dtCrowd crowd;
    std::vector<dtCrowdHandle> handles;
    double seconds = 0;
    // If the crowd cannot be populated the function returns 0 and leaves *jobs as it was.
    if (CrowdScenario::Populate(crowd, *setting.mesh, *query, setting.scenario, quality, handles))
    {
        dtContext context;
        for (int i = 0; i < kWarmupFrames; ++i)
            crowd.update(setting.scenario.dt, &context);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTimedFrames; ++i)
            crowd.update(setting.scenario.dt, &context);
        // The mean over the timed frames: 1.2 s for 240 updates gives 0.005 s.
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kTimedFrames;
        *jobs = crowd.getLastJobCount();
    }
    // Must happen before the return, where the unique_ptr deletes the scheduler that would
    // otherwise still be installed.
    ExchangeJobScheduler(previous);
    return seconds;
}

#ifdef NAVPEER
// The peer's seconds per update for the same walk; 0 when it did not run.
double PeerSecondsPerUpdate(int quality)
{
    const Setting& setting = GetSetting();
    const std::string meshPath = NavTempPath("bench-crowd-mesh.txt");
    const std::string agentsPath = NavTempPath("bench-crowd-agents.txt");
    double ns = 0;
    std::string out;
    // Each step runs only if the one before it worked. A failed write, a non-zero exit code or
    // output that does not match leaves ns at 0.
    if (WriteNavPolyMeshSetFile(meshPath, setting.set) && WriteNavCrowdScenarioFile(agentsPath, setting.scenario) &&
        RunNavProgram({NAVPEER, "time-crowd", meshPath, agentsPath, std::to_string(quality),
                       std::to_string(kWarmupFrames), std::to_string(kTimedFrames)},
                      &out) == 0)
        std::sscanf(out.c_str(), "ns-per-update %lf", &ns);
    std::remove(meshPath.c_str());
    std::remove(agentsPath.c_str());
    return ns / 1e9;
}
#endif

// Counts the processors in this process's affinity mask, which can be fewer than the machine has.
// If the mask cannot be read the answer is 1, and the worker benchmark then skips its runs.
int AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

void BM_CrowdUpdate_1000Agents_Quality4_OneWorker(benchmark::State& state)
{
    int jobs = 0;
    double ours = 0;
    for (auto _ : state)
    {
        ours = SecondsPerUpdate(0, 4, &jobs);
        // Reports the measured update time as the iteration's time, so building the crowd and
        // warming it up do not count.
        state.SetIterationTime(ours);
    }
    state.counters["jobs"] = jobs;
#ifdef NAVPEER
    const double peer = PeerSecondsPerUpdate(4);
    state.counters["peer_ms"] = peer * 1e3;
    state.counters["ratio_to_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["target_ratio"] = 2.0;
#endif
}
BENCHMARK(BM_CrowdUpdate_1000Agents_Quality4_OneWorker)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate_1000Agents_Workers(benchmark::State& state)
{
    const int workers = int(state.range(0));
    // The calling thread takes part as well.
    if (workers + 1 > AvailableProcessors())
    {
        state.SkipWithError("more workers than the processors this process may use");
        return;
    }
    int jobs = 0;
    // The baseline is measured once, outside the timed loop, with no workers.
    const double single = SecondsPerUpdate(0, 4, &jobs);
    double best = 0;
    for (auto _ : state)
    {
        const double seconds = SecondsPerUpdate(workers, 4, &jobs);
        // Keeps the fastest run; best is 0 until the first one is in.
        best = best > 0 ? std::min(best, seconds) : seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["jobs"] = jobs;
    state.counters["speedup"] = best > 0 ? single / best : 0;
    // No more workers can help than there were jobs: 4 workers and 3 jobs give a target of 0.6 * 3
    // = 1.8.
    state.counters["target_speedup"] = 0.6 * std::min(workers, jobs);
}
BENCHMARK(BM_CrowdUpdate_1000Agents_Workers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
