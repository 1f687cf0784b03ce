/*
 * Measures how long the job scheduler takes to push many tiny jobs through one group, how close it
 * comes to the ideal speed-up in a frame that mixes serial and parallel work, and how a plain
 * mutex-guarded thread pool copes with the same tiny jobs. Each benchmark fills a vector of seeds,
 * hands out pointers into it, and waits until the jobs have written their results before it
 * touches the vector again. The vectors are not resized while jobs run, so those pointers stay
 * valid. Wall-clock time is reported because the work is spread over several threads.
 */
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Benchmarks/BenchmarkWork.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
const int kJobCount = 100000;

// One job's input and output. A job writes only its own element, so the jobs need no locking among
// themselves.
struct JobData
{
    uint64_t seed;
    uint64_t result;
};

void* SmallJob(void* data)
{
    JobData* job = static_cast<JobData*>(data);
    job->result = MicrosecondOfWork(job->seed);
    return nullptr;
}

// Leaves one processor for the benchmark thread, which runs jobs itself while it waits: 8 physical
// processors give 7 workers, and a single one gives 0.
int WorkerCount()
{
    return JobScheduler::WorkerCountForProcessors(GetPhysicalProcessorCount());
}

void BM_JobScheduler_SmallJobs(benchmark::State& state)
{
    EnsureEngineMemory();
    // The -1 leaves the workers unbound to any processor.
    JobScheduler scheduler(WorkerCount(), JobScheduler::kProcessGroupCount, -1);
    std::vector<JobData> jobs(kJobCount);
    for (int i = 0; i < kJobCount; ++i)
        jobs[i].seed = (uint64_t)i;

    for (auto _ : state)
    {
        // The count announced here is a hard limit: SubmitJob refuses a job beyond it.
        JobScheduler::JobGroupID group = scheduler.BeginGroup(kJobCount);
        for (int i = 0; i < kJobCount; ++i)
            scheduler.SubmitJob(group, &SmallJob, &jobs[i], nullptr);
        // Runs unclaimed jobs on this thread, then waits for the workers' last ones. It also frees
        // the group slot, without which later iterations would run out of groups.
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(jobs[kJobCount - 1].result);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
    state.counters["workers"] = scheduler.GetWorkerCount();
}
BENCHMARK(BM_JobScheduler_SmallJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shape of an Animator frame without the Animators: two groups of a
// thousand short jobs, each after a stretch of main-thread work long enough
// for idle workers to fall asleep. Timed with every worker and again with
// none (jobs inline); the Amdahl bound is the speed-up that a scheduler
// costing nothing would reach with this serial share and thread count.
const int kFrameJobs = 1000;
// Both gaps outlast the 50 microseconds a worker spins, but stay below the 2000 it goes on looking
// for work while yielding.
const int kSerialBeforeFirst = 300;   // microseconds
const int kSerialBeforeSecond = 1000; // microseconds

void* TwoMicrosecondJob(void* data)
{
    JobData* job = static_cast<JobData*>(data);
    // The inner result seeds the outer call, so the two halves cannot overlap and the job takes
    // about twice as long as SmallJob.
    job->result = MicrosecondOfWork(MicrosecondOfWork(job->seed));
    return nullptr;
}

// Each step needs the previous result, so the compiler cannot drop or reorder the steps.
uint64_t SerialWork(int microseconds, uint64_t seed)
{
    for (int i = 0; i < microseconds; ++i)
        seed = MicrosecondOfWork(seed);
    return seed;
}

// Seconds per frame; serialSeconds, when given, gets the main-thread stretches'.
double FrameSeconds(JobScheduler& scheduler, std::vector<JobData>& jobs, int frames, double* serialSeconds = nullptr)
{
    std::chrono::steady_clock::duration serial{};
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame)
    {
        for (int gap = 0; gap < 2; ++gap)
        {
            const auto serialStart = std::chrono::steady_clock::now();
            // No group is open here, so changing the first job's seed does not race with a worker.
            // Storing the result back keeps the serial work from being optimised away.
            jobs[0].seed = SerialWork(gap == 0 ? kSerialBeforeFirst : kSerialBeforeSecond, jobs[0].seed);
            serial += std::chrono::steady_clock::now() - serialStart;
            JobScheduler::JobGroupID group = scheduler.BeginGroup(kFrameJobs);
            for (int i = 0; i < kFrameJobs; ++i)
                scheduler.SubmitJob(group, gap == 0 ? &TwoMicrosecondJob : &SmallJob, &jobs[size_t(i)], nullptr);
            scheduler.WaitForGroup(group);
        }
    }
    benchmark::DoNotOptimize(jobs[kFrameJobs - 1].result);
    if (serialSeconds != nullptr)
        *serialSeconds = std::chrono::duration<double>(serial).count() / frames;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_JobScheduler_FramesWithSerialGaps(benchmark::State& state)
{
    EnsureEngineMemory();
    std::vector<JobData> jobs(kFrameJobs);
    for (int i = 0; i < kFrameJobs; ++i)
        jobs[size_t(i)].seed = uint64_t(i);
    // Both schedulers exist throughout, but the one without workers has no threads to disturb the
    // timed loop. Its SubmitJob runs the job at once on the calling thread.
    JobScheduler all(WorkerCount(), JobScheduler::kProcessGroupCount, -1);
    JobScheduler none(0, JobScheduler::kProcessGroupCount, -1);
    // Warm-up outside the timing: the first use of a group allocates its job array, which the
    // group then keeps.
    FrameSeconds(all, jobs, 5);
    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        FrameSeconds(all, jobs, 1);
        ++frames;
    }
    const double parallel = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
    double serial = 0;
    // Runs at least 20 frames, so that a short timed loop, say of 3 iterations, still yields a
    // steady baseline.
    const double alone = FrameSeconds(none, jobs, int(std::max<std::int64_t>(frames, 20)), &serial);
    const double serialShare = serial / alone;
    const int threads = all.GetWorkerCount() + 1;
    state.counters["all_workers_ms"] = parallel * 1e3;
    state.counters["no_workers_ms"] = alone * 1e3;
    state.counters["speedup"] = alone / parallel;
    // With about 1300 microseconds serial and 3000 of jobs, the serial share is 0.30; 8 threads
    // then give 1 / (0.30 + 0.70 / 8), a bound of about 2.6.
    state.counters["amdahl_bound"] = 1.0 / (serialShare + (1.0 - serialShare) / threads);
}
BENCHMARK(BM_JobScheduler_FramesWithSerialGaps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain alternative: one mutex-guarded queue and a condition variable.
class StdThreadPool
{
public:
    explicit StdThreadPool(int threadCount)
    {
        for (int i = 0; i < threadCount; ++i)
            m_Threads.emplace_back([this] { Work(); });
    }
    ~StdThreadPool()
    {
        {
            // Set under the mutex so that a worker which has just found nothing to do cannot miss
            // the notification before it starts waiting.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_WorkAvailable.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    void Submit(void (*function)(JobData*), JobData* data)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back({function, data});
            // Counted in the same locked section as the push, so no worker can finish the job
            // before it is counted.
            ++m_Pending;
        }
        m_WorkAvailable.notify_one();
    }

    void WaitAll()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_AllDone.wait(lock, [this] { return m_Pending == 0; });
    }

private:
    struct Job
    {
        void (*function)(JobData*);
        JobData* data;
    };

    // Holds the mutex except while a job runs, so the queue and both flags are only examined under
    // it.
    void Work()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_WorkAvailable.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
            // Quitting waits for an empty queue, so jobs already submitted still run before the
            // destructor's join returns.
            if (m_Quit && m_Queue.empty())
                return;
            Job job = m_Queue.front();
            m_Queue.pop_front();
            lock.unlock();
            job.function(job.data);
            lock.lock();
            // Counted down only after the job has run, so zero means that nothing is queued or
            // still running.
            if (--m_Pending == 0)
                m_AllDone.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_WorkAvailable;
    std::condition_variable m_AllDone;
    std::deque<Job> m_Queue;
    int m_Pending = 0;
    bool m_Quit = false;
    std::vector<std::thread> m_Threads;
};

void PlainSmallJob(JobData* job)
{
    job->result = MicrosecondOfWork(job->seed);
}

void BM_StdThreadPool_SmallJobs(benchmark::State& state)
{
    EnsureEngineMemory();
    // The scheduler's waiting thread works too: give the pool that thread as well.
    StdThreadPool pool(WorkerCount() + 1);
    std::vector<JobData> jobs(kJobCount);
    for (int i = 0; i < kJobCount; ++i)
        jobs[i].seed = (uint64_t)i;

    for (auto _ : state)
    {
        for (int i = 0; i < kJobCount; ++i)
            pool.Submit(&PlainSmallJob, &jobs[i]);
        pool.WaitAll();
        benchmark::DoNotOptimize(jobs[kJobCount - 1].result);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}
BENCHMARK(BM_StdThreadPool_SmallJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
