#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Benchmarks/BenchmarkWork.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
const int kJobCount = 100000;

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

int WorkerCount()
{
    return JobScheduler::WorkerCountForProcessors(GetPhysicalProcessorCount());
}

void BM_JobScheduler_SmallJobs(benchmark::State& state)
{
    EnsureEngineMemory();
    JobScheduler scheduler(WorkerCount(), JobScheduler::kProcessGroupCount, -1);
    std::vector<JobData> jobs(kJobCount);
    for (int i = 0; i < kJobCount; ++i)
        jobs[i].seed = (uint64_t)i;

    for (auto _ : state)
    {
        JobScheduler::JobGroupID group = scheduler.BeginGroup(kJobCount);
        for (int i = 0; i < kJobCount; ++i)
            scheduler.SubmitJob(group, &SmallJob, &jobs[i], nullptr);
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(jobs[kJobCount - 1].result);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
    state.counters["workers"] = scheduler.GetWorkerCount();
}
BENCHMARK(BM_JobScheduler_SmallJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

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

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_WorkAvailable.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
            if (m_Quit && m_Queue.empty())
                return;
            Job job = m_Queue.front();
            m_Queue.pop_front();
            lock.unlock();
            job.function(job.data);
            lock.lock();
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
