// The frame of sixteen particle systems on the job workers: all the workers
// present against a single worker, in the same run. BM_Update_16Systems_NWorkers
// also times the single-worker frame and reports speedup and its goal
// (0.7 times the workers); it is skipped with fewer than two workers.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ProcessorCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
const int kSystems = 16;

// Sixteen systems of about 4000 live particles each, warmed up.
void MakeScene()
{
    // The static initializer runs once per process, so both benchmarks share one scene, even when
    // the library calls a benchmark function several times to settle its iteration count.
    static const bool made = [] {
        StartObjectModelWithMessagesForTests();
        TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        // A fixed step makes the simulated time per frame independent of how long the frame really
        // takes.
        time->SetDeltaTimeHack(0.02f);
        for (int i = 0; i < kSystems; ++i)
        {
            Tovix::GameObject& go = CreateGameObject("Bench", "Transform", nullptr);
            go.GetTransform().SetPosition(Vector3f(float(i), 0, 0));
            ParticleSystem& system = *static_cast<ParticleSystem*>(AddComponent(go, ClassID(ParticleSystem)));
            system.SetRandomSeed(uint32_t(i + 1));
            system.SetEmissionRate(4000.0f);
            system.SetStartLifeTime(1.0f);
            // 4000 particles a second living one second settle at about 4000, so the limit of 5000
            // isn't what holds the count down.
            system.SetMaxNumParticles(5000);
            system.GetVelocityModule().SetEnabled(true);
            system.GetVelocityModule().GetYCurve().SetScalar(0.5f);
            system.GetColorModule().SetEnabled(true);
            system.Play();
        }
        // 60 frames of 0.02 s simulate 1.2 s, longer than the lifetime of 1 s, so by the end
        // births and deaths balance and later frames carry a steady load.
        for (int frame = 0; frame < 60; ++frame)
        {
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }
        return true;
    }();
    (void)made;
}

void RunFrame()
{
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

// Frames on a scheduler of workers threads.
class Workers
{
public:
    // The new scheduler must exist before it is installed, which holds because m_Scheduler is
    // declared first and so initialized first.
    explicit Workers(int workers) : m_Scheduler(std::make_unique<JobScheduler>(workers, 4, -1)), m_Previous(ExchangeJobScheduler(m_Scheduler.get())) {}
    // Puts the previous scheduler back before the member is destroyed, so the installed pointer
    // never refers to a deleted scheduler.
    ~Workers() { ExchangeJobScheduler(m_Previous); }

private:
    std::unique_ptr<JobScheduler> m_Scheduler;
    JobScheduler* m_Previous;
};

double FastestFrameSeconds(int workers, int repeats)
{
    // Created before any clock starts, so starting the threads isn't measured.
    Workers scope(workers);
    double best = 1e30;
    for (int i = 0; i < repeats; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        RunFrame();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

int WorkersPresent()
{
    return JobScheduler::WorkerCountForProcessors(GetPhysicalProcessorCount());
}

void BM_Update_16Systems_1Worker(benchmark::State& state)
{
    // Comes before the scope, so a first call warms the scene up on the scheduler already
    // installed.
    MakeScene();
    Workers scope(1);
    for (auto _ : state)
        RunFrame();
}
BENCHMARK(BM_Update_16Systems_1Worker)->Unit(benchmark::kMillisecond);

void BM_Update_16Systems_NWorkers(benchmark::State& state)
{
    MakeScene();
    const int workers = WorkersPresent();
    if (workers < 2)
    {
        state.SkipWithError("fewer than two job workers on this machine");
        return;
    }
    {
        // The inner block restores the previous scheduler before FastestFrameSeconds installs its
        // own.
        Workers scope(workers);
        for (auto _ : state)
            RunFrame();
    }
    const double one = FastestFrameSeconds(1, 20);
    const double many = FastestFrameSeconds(workers, 20);
    state.counters["workers"] = workers;
    // 8 ms on one worker against 2 ms on four reports a speedup of 4, where the goal would be 0.7
    // × 4 = 2.8.
    state.counters["speedup"] = one / many;
    state.counters["speedup_goal"] = 0.7 * workers;
}
BENCHMARK(BM_Update_16Systems_NWorkers)->Unit(benchmark::kMillisecond);
} // namespace
