#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
// Binding threads to processors is a scheduling hint on some platforms but a
// hard pin on Linux: a pinned worker cannot move off a processor that another
// process keeps busy. So the process scheduler leaves every thread unbound.
const bool kPinJobThreadsToProcessors = false;

const char* const kWorkerThreadName = "TovixWorker";

JobScheduler* gJobScheduler = nullptr;

std::atomic<const JobSchedulerProfilerHooks*> gProfilerHooks{nullptr};

// The worker's calls into the profiler; nothing while none is installed.
namespace WorkerProfiler
{
const JobSchedulerProfilerHooks* Hooks() { return gProfilerHooks.load(std::memory_order_acquire); }
void InitializeThread(const char* name)
{
    if (const JobSchedulerProfilerHooks* hooks = Hooks())
        hooks->initializeThread(name, true);
}
void CleanupThread()
{
    if (const JobSchedulerProfilerHooks* hooks = Hooks())
        hooks->cleanupThread();
}
void BeginFrame(int mode)
{
    if (const JobSchedulerProfilerHooks* hooks = Hooks())
        hooks->beginFrame(mode);
}
void EndFrame(int frame)
{
    if (const JobSchedulerProfilerHooks* hooks = Hooks())
        hooks->endFrame(frame);
}
void SetActive(bool active)
{
    if (const JobSchedulerProfilerHooks* hooks = Hooks())
        hooks->setActive(active);
}
} // namespace WorkerProfiler

// The profiler mode of the frames the workers record (its "game" frames).
const int kProfilerGameMode = 2;

// How long a worker without work, and a waiter whose group is still running,
// spin before they sleep: long enough for the usual gap between two groups
// of a frame.
const std::chrono::microseconds kSpinBeforeSleep(50);
// Then they keep looking, but yield the processor between looks, before they
// sleep: on a busy machine other threads run meanwhile, while a thread still
// awake when the next group opens saves a wake-up, which in a virtual machine
// under load takes several hundred microseconds: longer than a whole group
// of short jobs. This covers the main thread's work between the groups of a
// frame (notifications, callbacks), not the gap between frames.
const std::chrono::microseconds kYieldBeforeSleep(2000);
// Tries on a held lock before its semaphore: it guards only a scan of the
// groups.
const int kLockSpinCount = 200;
// Sleepers one worker wakes for the jobs left when it takes one: a tree of
// wake-ups, so that neither the submitter nor one worker pays all of them.
const int kWakeupsPerJob = 2;

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Spins, then yields, until done() or the time is over; true when done()
// answered.
template <typename Done>
bool SpinUntil(Done done)
{
    const auto start = std::chrono::steady_clock::now();
    const auto spinDeadline = start + kSpinBeforeSleep;
    for (unsigned int i = 1;; ++i)
    {
        if (done())
            return true;
        CpuRelax();
        if (i % 32 == 0 && std::chrono::steady_clock::now() >= spinDeadline)
            break;
    }
    const auto yieldDeadline = start + kYieldBeforeSleep;
    for (;;)
    {
        if (done())
            return true;
        std::this_thread::yield();
        if (std::chrono::steady_clock::now() >= yieldDeadline)
            return false;
    }
}
} // namespace

struct alignas(64) JobScheduler::JobGroup
{
    // Opened and not yet waited for.
    std::atomic<bool> inUse;
    // -1 per finished job; the waiter adds the number submitted when it
    // starts waiting, and whoever brings it to 0 then signals doneSemaphore.
    // It only falls before that, so it cannot reach 0 early. Submitting
    // leaves it alone: one contended write per job fewer.
    std::atomic<int> pending;
    // Workers currently taking jobs from this group; changed under the lock.
    std::atomic<int> attachedWorkers;
    // Claimed by every worker: apart from the counters above, which every
    // finished job changes, and from the submitter's count.
    alignas(64) std::atomic<int> nextJob;
    alignas(64) std::atomic<int> jobCount;
    JobInfo* jobs;
    int jobArraySize;     // jobs announced in BeginGroup
    int jobArrayCapacity; // kept between uses
    PlatformSemaphore doneSemaphore;
};

// Kept apart so that workers never share a cache line.
struct alignas(64) JobScheduler::WorkerProfilerInfo
{
    std::atomic<int> frameToEnd{-1};
};

int JobScheduler::WorkerCountForProcessors(int processorCount)
{
    return std::clamp(processorCount - 1, 0, (int)kMaxWorkerCount);
}

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_Groups(nullptr)
    , m_GroupCount(std::max(groupCount, 0))
    , m_WorkerCount(std::clamp(workerCount, 0, (int)kMaxWorkerCount))
    , m_Threads(nullptr)
    , m_Quit(false)
    , m_LockCounter(0)
    , m_IdleWorkers(0)
    , m_SearchingWorkers(0)
    , m_ActiveGroup(0)
    , m_WorkerProfilerInfos(nullptr)
    , m_WorkerCounter(-1)
{
    m_LockSemaphore.Create();
    m_WorkerSemaphore.Create();

    m_Groups = new JobGroup[m_GroupCount];
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& group = m_Groups[i];
        group.inUse.store(false);
        group.pending.store(0);
        group.attachedWorkers.store(0);
        group.nextJob.store(0);
        group.jobCount.store(0);
        group.jobs = nullptr;
        group.jobArraySize = 0;
        group.jobArrayCapacity = 0;
        group.doneSemaphore.Create();
    }

    if (m_WorkerCount == 0)
        return;

    m_WorkerProfilerInfos = new WorkerProfilerInfo[m_WorkerCount];
    m_Threads = new Thread[m_WorkerCount];
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Threads[i].SetName(kWorkerThreadName);
        m_Threads[i].Run(&JobScheduler::WorkLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        m_Quit.store(true);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WorkerSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Threads[i].WaitForExit(true);
        delete[] m_Threads;
        delete[] m_WorkerProfilerInfos;
    }
    for (int i = 0; i < m_GroupCount; ++i)
    {
        m_Groups[i].doneSemaphore.Destroy();
        free_alloc_internal(m_Groups[i].jobs, kMemDynamicArray);
    }
    delete[] m_Groups;
    m_LockSemaphore.Destroy();
    m_WorkerSemaphore.Destroy();
}

void JobScheduler::Lock()
{
    // Taken only when nobody waits for it, so queued lockers keep their turn.
    for (int i = 0; i < kLockSpinCount; ++i)
    {
        int expected = 0;
        if (m_LockCounter.load(std::memory_order_relaxed) == 0 && m_LockCounter.compare_exchange_weak(expected, 1))
            return;
        CpuRelax();
    }
    if (m_LockCounter.fetch_add(1) > 0)
        m_LockSemaphore.WaitForSignal();
}

void JobScheduler::Unlock()
{
    if (m_LockCounter.fetch_sub(1) - 1 != 0)
        m_LockSemaphore.Signal();
}

bool JobScheduler::IsValidGroup(JobGroupID group) const
{
    return group >= 0 && group < m_GroupCount;
}

JobScheduler::JobGroupID JobScheduler::TryBeginGroup(int maxJobs, bool acceptAttachedWorkers)
{
    Lock();
    int found = -1;
    for (int i = 0; i < m_GroupCount && found < 0; ++i)
    {
        if (!m_Groups[i].inUse.load() && (acceptAttachedWorkers || m_Groups[i].attachedWorkers.load() == 0))
            found = i;
    }
    if (found < 0)
    {
        Unlock();
        return -1;
    }

    JobGroup& group = m_Groups[found];
    group.inUse.store(true);
    group.pending.store(0);
    // Workers detach under the lock; none may still read the old jobs once
    // the counters are reset below.
    while (group.attachedWorkers.load() != 0)
    {
        Unlock();
        Lock();
    }

    group.nextJob.store(0);
    group.jobCount.store(0);
    int wanted = std::max(maxJobs, 0);
    int capacity = (wanted + kJobArrayGrowStep - 1) / kJobArrayGrowStep * kJobArrayGrowStep;
    if (capacity > group.jobArrayCapacity)
    {
        void* grown = realloc_internal(group.jobs, sizeof(JobInfo) * (size_t)capacity, alignof(JobInfo),
                                       kMemDynamicArray, 0, __FILE__, __LINE__);
        if (grown != nullptr)
        {
            group.jobs = static_cast<JobInfo*>(grown);
            group.jobArrayCapacity = capacity;
        }
    }
    // Out of memory leaves fewer slots; SubmitJob refuses the surplus.
    group.jobArraySize = std::min(wanted, group.jobArrayCapacity);
    Unlock();
    return found;
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int maxJobs)
{
    JobGroupID group = TryBeginGroup(maxJobs, false);
    if (group < 0)
        group = TryBeginGroup(maxJobs, true);
    if (group < 0)
    {
        ErrorString("JobScheduler: too many job groups");
        return group;
    }
    // Workers that slept through the gap before this group would otherwise
    // wake level by level down the tree as jobs arrive, several wake-up
    // latencies in all; woken now, they wake while the jobs are submitted.
    // The caller runs jobs too, hence one fewer.
    if (m_WorkerCount > 0 && maxJobs > 1)
    {
        const int wanted = std::min(maxJobs - 1, m_WorkerCount) - m_SearchingWorkers.load();
        if (wanted > 0)
            WakeWorkers(wanted);
    }
    return group;
}

bool JobScheduler::SubmitJob(JobGroupID groupID, JobFunction function, void* userData, void** result)
{
    if (m_WorkerCount == 0)
    {
        void* value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (!IsValidGroup(groupID))
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& group = m_Groups[groupID];
    // Only the submitting thread writes jobCount, so this read is exact.
    int index = group.jobCount.load(std::memory_order_relaxed);
    if (index >= group.jobArraySize)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "JobScheduler: more jobs submitted than the %d announced for the group",
                      group.jobArraySize);
        ErrorString(message);
        return false;
    }

    group.jobs[index].function = function;
    group.jobs[index].userData = userData;
    group.jobs[index].result = result;
    int newCount = group.jobCount.fetch_add(1) + 1; // publishes the job

    // An awake worker without a job will find this one, and wakes more
    // sleepers as it takes it; otherwise one sleeper is woken here.
    if (m_IdleWorkers.load() > 0 && m_SearchingWorkers.load() == 0 && newCount > group.nextJob.load())
        WakeWorkers(1);
    return true;
}

void JobScheduler::WakeWorkers(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The plain read spares the common case (no idle worker) two writes
        // to a line every worker shares.
        if (m_IdleWorkers.load() <= 0)
            return;
        if (m_IdleWorkers.fetch_sub(1) - 1 < 0)
        {
            m_IdleWorkers.fetch_add(1);
            return;
        }
        // Counted as searching until it runs a job, so that submitters do not
        // wake another one for the same job.
        m_SearchingWorkers.fetch_add(1);
        m_WorkerSemaphore.Signal();
    }
}

bool JobScheduler::HasUnclaimedJob() const
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (m_Groups[i].nextJob.load() < m_Groups[i].jobCount.load())
            return true;
    return false;
}

bool JobScheduler::ClaimJob(JobGroup& group, JobInfo& job)
{
    int next = group.nextJob.load();
    while (next < group.jobCount.load())
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1))
        {
            job = group.jobs[next];
            return true;
        }
    }
    return false;
}

void JobScheduler::RunJob(JobGroup& group, const JobInfo& job)
{
    void* value = job.function(job.userData);
    if (job.result != nullptr)
        *job.result = value;
    // The decrement orders the result before the waiter's wake-up.
    if (group.pending.fetch_sub(1) - 1 == 0)
        group.doneSemaphore.Signal();
}

void JobScheduler::WaitForGroup(JobGroupID groupID)
{
    if (!IsValidGroup(groupID))
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& group = m_Groups[groupID];
    // Only this thread submits, so the count is exact.
    const int submitted = group.jobCount.load(std::memory_order_relaxed);
    if (group.pending.fetch_add(submitted) + submitted == 0)
    {
        group.inUse.store(false);
        return;
    }

    m_ActiveGroup.store(groupID);
    JobInfo job;
    while (ClaimJob(group, job))
        RunJob(group, job);

    // The workers' last jobs are usually about to finish: sleeping and being
    // woken would cost more. The semaphore is waited for either way; it is
    // signalled by whoever finishes the last job, this thread included.
    SpinUntil([&group] { return group.pending.load() == 0; });
    group.doneSemaphore.WaitForSignal();
    group.inUse.store(false);
}

bool JobScheduler::IsGroupFinished(JobGroupID groupID) const
{
    if (!IsValidGroup(groupID))
        return false;
    const JobGroup& group = m_Groups[groupID];
    return group.inUse.load() && group.pending.load() + group.jobCount.load() == 0;
}

void JobScheduler::EndProfilerFrame(unsigned int frame)
{
    for (int i = 0; i < m_WorkerCount; ++i)
        m_WorkerProfilerInfos[i].frameToEnd.store((int)frame);
}

void* JobScheduler::WorkLoop(void* scheduler)
{
    static_cast<JobScheduler*>(scheduler)->RunWorker();
    return nullptr;
}

bool JobScheduler::FetchNextJob(int& currentGroup, JobInfo& job)
{
    if (currentGroup >= 0 && currentGroup == m_ActiveGroup.load() && ClaimJob(m_Groups[currentGroup], job))
        return true;

    Lock();
    if (currentGroup >= 0)
        m_Groups[currentGroup].attachedWorkers.fetch_sub(1);

    int start = m_ActiveGroup.load();
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int index = (start + i) % m_GroupCount;
        if (ClaimJob(m_Groups[index], job))
        {
            m_Groups[index].attachedWorkers.fetch_add(1);
            m_ActiveGroup.store(index);
            currentGroup = index;
            Unlock();
            return true;
        }
    }
    currentGroup = -1;
    Unlock();
    return false;
}

bool JobScheduler::SpinForWork() const
{
    return SpinUntil([this] { return m_Quit.load(std::memory_order_relaxed) || HasUnclaimedJob(); });
}

void JobScheduler::ParkWorker(bool& searching)
{
    // Counted idle before it stops searching: a submitter always sees it as
    // one or the other.
    m_IdleWorkers.fetch_add(1);
    m_SearchingWorkers.fetch_sub(1);
    searching = false;
    // A job submitted before the count went up may have woken nobody: look
    // again, and take back the idle count unless a submitter has taken it
    // (then its signal is on the way).
    if (HasUnclaimedJob())
    {
        int idle = m_IdleWorkers.load();
        while (idle > 0)
        {
            if (m_IdleWorkers.compare_exchange_weak(idle, idle - 1))
            {
                m_SearchingWorkers.fetch_add(1);
                searching = true;
                return;
            }
        }
    }
    m_WorkerSemaphore.WaitForSignal();
    // Whoever signalled counted this worker as searching (the destructor's
    // signals only end the loop).
    searching = true;
}

void JobScheduler::RunWorker()
{
    WorkerProfiler::InitializeThread("Worker Thread");
    int workerIndex = m_WorkerCounter.fetch_add(1) + 1;
    WorkerProfilerInfo& profilerInfo = m_WorkerProfilerInfos[workerIndex];
    bool frameOpen = false;
    int currentGroup = -1;
    // Whether this worker is counted in m_SearchingWorkers.
    bool searching = false;

    while (!m_Quit.load())
    {
        int frame = profilerInfo.frameToEnd.load();
        if (frame != -1)
        {
            if (frameOpen)
            {
                WorkerProfiler::SetActive(false);
                WorkerProfiler::EndFrame(frame);
            }
            WorkerProfiler::BeginFrame(kProfilerGameMode);
            WorkerProfiler::SetActive(true);
            frameOpen = true;
            profilerInfo.frameToEnd.store(-1);
        }

        JobInfo job;
        if (FetchNextJob(currentGroup, job))
        {
            if (searching)
            {
                m_SearchingWorkers.fetch_sub(1);
                searching = false;
            }
            // Read after leaving the searchers, so that a job whose submitter
            // counted this worker as searching is seen here.
            if (m_IdleWorkers.load() > 0 && m_SearchingWorkers.load() == 0)
            {
                JobGroup& group = m_Groups[currentGroup];
                int unclaimed = group.jobCount.load() - group.nextJob.load();
                if (unclaimed <= 0 && HasUnclaimedJob())
                    unclaimed = 1;
                WakeWorkers(std::min(unclaimed, kWakeupsPerJob));
            }
            RunJob(m_Groups[currentGroup], job);
            continue;
        }

        if (!searching)
        {
            m_SearchingWorkers.fetch_add(1);
            searching = true;
        }
        if (!SpinForWork())
            ParkWorker(searching);
    }

    if (frameOpen)
    {
        WorkerProfiler::SetActive(false);
        WorkerProfiler::EndFrame(0);
    }
    WorkerProfiler::CleanupThread();
}

void SetJobSchedulerProfilerHooks(const JobSchedulerProfilerHooks* hooks)
{
    gProfilerHooks.store(hooks, std::memory_order_release);
}

void CreateJobScheduler()
{
    if (gJobScheduler != nullptr)
        return;
    int firstWorkerProcessor = -1;
    if (kPinJobThreadsToProcessors)
    {
        Thread::SetCurrentThreadProcessor(0);
        firstWorkerProcessor = 1;
    }
    int workers = JobScheduler::WorkerCountForProcessors(GetPhysicalProcessorCount());
    gJobScheduler = new JobScheduler(workers, JobScheduler::kProcessGroupCount, firstWorkerProcessor);
}

void DestroyJobScheduler()
{
    delete gJobScheduler;
    gJobScheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return gJobScheduler;
}

JobScheduler* ExchangeJobScheduler(JobScheduler* scheduler)
{
    JobScheduler* previous = gJobScheduler;
    gJobScheduler = scheduler;
    return previous;
}
