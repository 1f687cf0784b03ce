#pragma once
// A fixed pool of worker threads running batches of short jobs.
//
// Usage, from one thread per group:
//     JobScheduler::JobGroupID group = scheduler.BeginGroup(jobCount);
//     for (...) scheduler.SubmitJob(group, Function, argument, &result);
//     scheduler.WaitForGroup(group); // runs unclaimed jobs itself meanwhile
//
// Jobs are claimed lock-free (a compare-and-swap on the group's next index);
// one benaphore guards opening groups and the workers' search for a group with
// work. A worker that runs out of work spins for a few tens of microseconds,
// then yields the processor between looks for a couple of milliseconds,
// before it sleeps, since waking a sleeping thread costs more than a short job.
// Opening a group wakes at once the sleepers its announced jobs can use;
// submitters wake a sleeper only when no awake worker is looking for work, and
// each worker that takes a job wakes the next sleeper the remaining jobs need.
// Without workers (one processor) SubmitJob runs the job at once on the
// calling thread. A group must be waited for exactly once before it is reused.
// Results are visible to the waiter when WaitForGroup returns (or when
// IsGroupFinished answers true).

#include "Runtime/Threads/PlatformSemaphore.h"

#include <atomic>

class Thread;

// The profiler's per-thread calls the workers make (registration, and the
// frames that JobScheduler::EndProfilerFrame asks for). The profiler sits
// above this library and installs them when it starts; the record must
// outlive its use. Null removes them.
struct JobSchedulerProfilerHooks
{
    void (*initializeThread)(const char* threadName, bool separateThread);
    void (*cleanupThread)();
    void (*beginFrame)(int mode);
    void (*endFrame)(int frame);
    void (*setActive)(bool active);
};
void SetJobSchedulerProfilerHooks(const JobSchedulerProfilerHooks* hooks);

class JobScheduler
{
public:
    typedef void* (*JobFunction)(void* userData);
    typedef int JobGroupID;

    enum
    {
        kMaxWorkerCount = 128,
        kProcessGroupCount = 16,
        kJobArrayGrowStep = 256
    };

    // Worker i is bound to processor firstProcessor + i, or unbound when
    // firstProcessor is negative. workerCount 0 runs every job inline.
    JobScheduler(int workerCount, int groupCount, int firstProcessor);
    // Stops and joins the workers. No group may be in use.
    ~JobScheduler();

    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Opens a group for at most maxJobs jobs; -1 (with an error) when every
    // group is in use.
    JobGroupID BeginGroup(int maxJobs);
    // False (with an error) for an invalid group, or when the group already
    // holds the number of jobs announced in BeginGroup. result may be null.
    bool SubmitJob(JobGroupID group, JobFunction function, void* userData, void** result);
    // Runs the group's unclaimed jobs on the calling thread, waits for the
    // rest, then frees the group.
    void WaitForGroup(JobGroupID group);
    // True when every submitted job has finished and the group is not yet
    // waited for.
    bool IsGroupFinished(JobGroupID group) const;

    // Asks each worker to end its profiler frame under this number and begin
    // the next one.
    void EndProfilerFrame(unsigned int frame);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

    // One fewer worker than physical processors, at most kMaxWorkerCount.
    static int WorkerCountForProcessors(int processorCount);

private:
    struct JobInfo
    {
        JobFunction function;
        void* userData;
        void** result;
    };
    struct JobGroup;
    struct WorkerProfilerInfo;

    static void* WorkLoop(void* scheduler);
    void RunWorker();
    bool FetchNextJob(int& currentGroup, JobInfo& job);
    bool HasUnclaimedJob() const;
    bool SpinForWork() const;
    void ParkWorker(bool& searching);
    void WakeWorkers(int count);
    static bool ClaimJob(JobGroup& group, JobInfo& job);
    static void RunJob(JobGroup& group, const JobInfo& job);
    JobGroupID TryBeginGroup(int maxJobs, bool acceptAttachedWorkers);
    bool IsValidGroup(JobGroupID group) const;

    // Benaphore: the first locker proceeds without a system call.
    void Lock();
    void Unlock();

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Threads;
    std::atomic<bool> m_Quit;
    std::atomic<int> m_LockCounter;
    PlatformSemaphore m_LockSemaphore;
    PlatformSemaphore m_WorkerSemaphore;
    // Sleeping workers not yet signalled, and workers awake without a job
    // (spinning, or signalled and not yet running); read together by every
    // submitter.
    alignas(64) std::atomic<int> m_IdleWorkers;
    std::atomic<int> m_SearchingWorkers;
    alignas(64) std::atomic<int> m_ActiveGroup;
    WorkerProfilerInfo* m_WorkerProfilerInfos;
    std::atomic<int> m_WorkerCounter;
};

// The process's scheduler, created when graphics initialise and destroyed at
// engine clean-up. Thread pinning is off (see JobScheduler.cpp).
void CreateJobScheduler();
void DestroyJobScheduler();
// Null when none exists.
JobScheduler* GetJobScheduler();
// Puts another scheduler (or none) in the process's place and returns the
// previous one, which the caller keeps; for tests and benchmarks that compare
// worker counts. Never while jobs of the current one are running.
JobScheduler* ExchangeJobScheduler(JobScheduler* scheduler);
