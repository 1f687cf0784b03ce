/*
 * Runs the job scheduler with real worker threads and checks results, group reuse, refusals,
 * waking of workers and profiler calls. The parameterised fixture builds a scheduler per test,
 * with 0, 1, 3 or 7 workers; tests that make no sense without workers skip the 0 case. Tests that
 * provoke logged errors run their statements in a child process and report a wrong outcome through
 * its exit code. The profiler test routes the workers' hook calls through a global pointer into a
 * log, which it reads once the scheduler is gone.
 */
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/Tests/ExpectLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The number travels in the pointer itself, both ways, so the job needs no storage for its
// argument.
void* Square(void* data)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(data);
    return reinterpret_cast<void*>(value * value);
}

void* CountCall(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
    return nullptr;
}

void* RecordThread(void* data)
{
    *static_cast<pthread_t*>(data) = Thread::GetCurrentThreadID();
    return nullptr;
}

// Schedulers of a few workers, so the tests do not depend on the machine.
class JobSchedulerTest : public testing::TestWithParam<int>
{
protected:
    JobSchedulerTest() : m_Scheduler(GetParam(), JobScheduler::kProcessGroupCount, -1) {}
    JobScheduler m_Scheduler;
};
} // namespace

TEST(JobSchedulerWorkers, OneFewerThanProcessorsAtMost128)
{
    struct Case
    {
        int processors, workers;
    };
    // No processors must give 0 workers, not -1; 129 is the largest count that the cap leaves
    // untouched.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {8, 7}, {129, 128}, {200, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(c.workers, JobScheduler::WorkerCountForProcessors(c.processors)) << c.processors;
}

TEST_P(JobSchedulerTest, MillionJobsOverSixteenGroupsGiveExactSum)
{
    const int kGroups = 16;
    const int kJobsPerGroup = 1000000 / kGroups;
    std::vector<void*> results((size_t)kGroups * kJobsPerGroup, nullptr);

    JobScheduler::JobGroupID groups[kGroups];
    // All sixteen groups are open together before the first wait, so workers have several groups
    // to choose from while jobs are still being added.
    for (int g = 0; g < kGroups; ++g)
    {
        groups[g] = m_Scheduler.BeginGroup(kJobsPerGroup);
        ASSERT_GE(groups[g], 0);
        for (int j = 0; j < kJobsPerGroup; ++j)
        {
            // A value unique to the job, serving as input and as result slot: group 2, job 5 gives
            // 2 * 62500 + 5 = 125005. No two jobs write the same slot, so the results need no
            // lock.
            uintptr_t value = (uintptr_t)g * kJobsPerGroup + j;
            ASSERT_TRUE(m_Scheduler.SubmitJob(groups[g], &Square, reinterpret_cast<void*>(value), &results[value]));
        }
    }
    // Waiting in reverse order shows that groups need not be waited for in the order they were
    // opened.
    for (int g = kGroups - 1; g >= 0; --g)
        m_Scheduler.WaitForGroup(groups[g]);

    uint64_t sum = 0, expected = 0;
    for (uint64_t i = 0; i < results.size(); ++i)
    {
        sum += reinterpret_cast<uintptr_t>(results[i]);
        expected += i * i;
    }
    EXPECT_EQ(expected, sum);
}

TEST_P(JobSchedulerTest, GroupsAreReusedAfterWaiting)
{
    std::atomic<int> calls(0);
    // With sixteen groups, a wait that failed to free its group would make BeginGroup refuse in
    // the seventeenth round.
    for (int round = 0; round < 2000; ++round)
    {
        JobScheduler::JobGroupID group = m_Scheduler.BeginGroup(3);
        ASSERT_GE(group, 0);
        for (int j = 0; j < 3; ++j)
            m_Scheduler.SubmitJob(group, &CountCall, &calls, nullptr); // no result slot
        m_Scheduler.WaitForGroup(group);
        // Checked each round, so a job lost or run twice shows up in the round where it happened.
        ASSERT_EQ((round + 1) * 3, calls.load());
    }
}

TEST_P(JobSchedulerTest, EmptyGroupIsFinishedAndCanBeWaited)
{
    JobScheduler::JobGroupID group = m_Scheduler.BeginGroup(0);
    ASSERT_GE(group, 0);
    EXPECT_TRUE(m_Scheduler.IsGroupFinished(group));
    m_Scheduler.WaitForGroup(group);
    EXPECT_FALSE(m_Scheduler.IsGroupFinished(group)); // free again
}

// The groups opened here are never waited for; they vanish with the child process, and the
// parent's scheduler is destroyed with none in use. Exit code 1 means a group was refused too
// early, 2 that the seventeenth was accepted.
TEST_P(JobSchedulerTest, SeventeenthGroupIsRefused)
{
    EXPECT_LOGS(
        {
            for (int i = 0; i < JobScheduler::kProcessGroupCount; ++i)
                if (m_Scheduler.BeginGroup(1) < 0)
                    std::_Exit(1);
            if (m_Scheduler.BeginGroup(1) != -1)
                std::_Exit(2);
        },
        "JobScheduler: too many job groups");
}

TEST_P(JobSchedulerTest, InvalidGroupIDsAreRefused)
{
    if (GetParam() == 0)
    {
        GTEST_SKIP() << "without workers jobs run before the group is looked at";
    }
    // Two submissions and one wait must log an error each, hence three matches; 16 lies just past
    // the fixture's sixteen groups.
    EXPECT_LOGS(
        {
            std::atomic<int> calls(0);
            if (m_Scheduler.SubmitJob(16, &CountCall, &calls, nullptr) || m_Scheduler.SubmitJob(-1, &CountCall, &calls, nullptr))
                std::_Exit(1);
            m_Scheduler.WaitForGroup(16);
            if (calls.load() != 0)
                std::_Exit(2);
        },
        "Invalid job group ID(.|\n)*Invalid job group ID(.|\n)*Invalid job group ID");
}

// The third submission must return false and its job must never run, so the call count stays at 2.
TEST_P(JobSchedulerTest, JobsBeyondTheAnnouncedCountAreRefused)
{
    if (GetParam() == 0)
    {
        GTEST_SKIP() << "without workers jobs run at once and need no slots";
    }
    EXPECT_LOGS(
        {
            std::atomic<int> calls(0);
            JobScheduler::JobGroupID group = m_Scheduler.BeginGroup(2);
            bool accepted[3];
            for (bool& ok : accepted)
                ok = m_Scheduler.SubmitJob(group, &CountCall, &calls, nullptr);
            m_Scheduler.WaitForGroup(group);
            if (!accepted[0] || !accepted[1] || accepted[2] || calls.load() != 2)
                std::_Exit(1);
        },
        "more jobs submitted than the 2 announced");
}

// Two jobs of which the first spins until the second has run: whichever
// thread takes the first, another one must run the second, so a worker
// left asleep for it hangs the test. Rounds alternate between back to back
// (workers still spinning) and after a pause (workers asleep), from two
// submitting threads at once.
struct PairedJobs
{
    std::atomic<bool> secondRan{false};
};

void* WaitForSecond(void* data)
{
    PairedJobs& pair = *static_cast<PairedJobs*>(data);
    while (!pair.secondRan.load())
        std::this_thread::yield();
    return nullptr;
}

void* RunSecond(void* data)
{
    static_cast<PairedJobs*>(data)->secondRan.store(true);
    return nullptr;
}

TEST_P(JobSchedulerTest, JobWaitingForItsSiblingIsNeverLeftAlone)
{
    if (GetParam() == 0)
    {
        GTEST_SKIP() << "without workers the first job would wait for itself";
    }
    auto rounds = [this](int seed) {
        for (int round = 0; round < 300; ++round)
        {
            // Lives on this round's stack while both jobs point to it, so the group must be waited
            // for before the round ends.
            PairedJobs pair;
            JobScheduler::JobGroupID group = m_Scheduler.BeginGroup(2);
            if (group < 0)
                return false;
            m_Scheduler.SubmitJob(group, &WaitForSecond, &pair, nullptr);
            m_Scheduler.SubmitJob(group, &RunSecond, &pair, nullptr);
            m_Scheduler.WaitForGroup(group);
            if (!pair.secondRan.load())
                return false;
            // One round in three is followed by a pause: seed 0 pauses after rounds 0, 3, 6 and
            // seed 1 after rounds 2, 5, 8, so the two threads never pause after the same round
            // number.
            if ((round + seed) % 3 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    };
    bool otherOk = false;
    std::thread other([&] { otherOk = rounds(1); });
    const bool ok = rounds(0);
    // otherOk is a plain bool written by the other thread; the join must come before it is read.
    other.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(otherOk);
}

INSTANTIATE_TEST_SUITE_P(Workers, JobSchedulerTest, testing::Values(0, 1, 3, 7),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST(JobSchedulerInline, WithoutWorkersJobsRunAtOnceOnTheCaller)
{
    JobScheduler scheduler(0, JobScheduler::kProcessGroupCount, -1);
    JobScheduler::JobGroupID group = scheduler.BeginGroup(1);
    pthread_t ranOn{};
    // Starts as non-null, so the null check below proves that the job's return value was stored.
    void* result = reinterpret_cast<void*>(1);
    ASSERT_TRUE(scheduler.SubmitJob(group, &RecordThread, &ranOn, &result));
    EXPECT_TRUE(pthread_equal(ranOn, Thread::GetCurrentThreadID()));
    EXPECT_EQ(nullptr, result);
    scheduler.WaitForGroup(group);
}

TEST(JobSchedulerProcess, CreatedAndDestroyedOnce)
{
    // Holds only while no other test leaves a process-wide scheduler behind.
    EXPECT_EQ(nullptr, GetJobScheduler());
    CreateJobScheduler();
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(nullptr, scheduler);
    EXPECT_EQ(JobScheduler::kProcessGroupCount, scheduler->GetGroupCount());
    std::atomic<int> calls(0);
    JobScheduler::JobGroupID group = scheduler->BeginGroup(10);
    for (int i = 0; i < 10; ++i)
        scheduler->SubmitJob(group, &CountCall, &calls, nullptr);
    scheduler->WaitForGroup(group);
    EXPECT_EQ(10, calls.load());
    scheduler->EndProfilerFrame(1);
    DestroyJobScheduler();
    EXPECT_EQ(nullptr, GetJobScheduler());
}

namespace
{
// What the workers tell the profiler, per worker thread, in order.
struct ProfilerCallLog
{
    // Workers log concurrently, so Add locks. The test reads the calls without the lock, after the
    // scheduler's destructor has joined the workers.
    std::mutex mutex;
    std::map<pthread_t, std::vector<std::string>> calls;
    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls[Thread::GetCurrentThreadID()].push_back(call);
    }
};
// The hooks are plain function pointers, which cannot carry a captured log, so they find it here.
// It must be set before the hooks are installed.
ProfilerCallLog* gProfilerCalls = nullptr;

const JobSchedulerProfilerHooks kRecordingHooks = {
    [](const char* name, bool separate) { gProfilerCalls->Add(std::string("register ") + name + (separate ? " separate" : "")); },
    [] { gProfilerCalls->Add("cleanup"); },
    [](int mode) { gProfilerCalls->Add("begin frame mode " + std::to_string(mode)); },
    [](int frame) { gProfilerCalls->Add("end frame " + std::to_string(frame)); },
    [](bool active) { gProfilerCalls->Add(active ? "active" : "inactive"); },
};

// Each job waits until every worker holds one, so each worker takes one.
struct Rendezvous
{
    std::atomic<int> arrived{0};
    // A plain int will do: it is set before the jobs are submitted and not changed afterwards.
    int expected = 0;
};

void* MeetTheOtherWorkers(void* data)
{
    Rendezvous* rendezvous = static_cast<Rendezvous*>(data);
    rendezvous->arrived.fetch_add(1);
    while (rendezvous->arrived.load() < rendezvous->expected)
        Thread::Sleep(0.0005);
    return nullptr;
}

// Runs one job on every worker without the calling thread taking any.
void RunOneJobOnEachWorker(JobScheduler& scheduler, int workers)
{
    Rendezvous rendezvous;
    rendezvous.expected = workers;
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(workers);
    for (int i = 0; i < workers; ++i)
        scheduler.SubmitJob(group, &MeetTheOtherWorkers, &rendezvous, nullptr);
    // Polls instead of calling WaitForGroup straight away, which would run unclaimed jobs on this
    // thread and take a worker's place. Once the group is finished, the wait below only frees it.
    while (!scheduler.IsGroupFinished(group))
        Thread::Sleep(0.0005);
    scheduler.WaitForGroup(group);
}
} // namespace

TEST(JobSchedulerProfiler, WorkersRegisterAndKeepTheirFramesInStep)
{
    ProfilerCallLog log;
    gProfilerCalls = &log;
    SetJobSchedulerProfilerHooks(&kRecordingHooks);
    const int kWorkers = 2;
    {
        // The inner scope joins the workers before the hooks and the log pointer are cleared, so
        // their last calls are still recorded.
        JobScheduler scheduler(kWorkers, 4, -1);
        scheduler.EndProfilerFrame(5); // no frame is open yet: only begins one
        // The expected list needs each worker to have acted on request 5 before 6 arrives; a job
        // on every worker in between makes them all take part.
        RunOneJobOnEachWorker(scheduler, kWorkers);
        scheduler.EndProfilerFrame(6);
        RunOneJobOnEachWorker(scheduler, kWorkers);
    }
    SetJobSchedulerProfilerHooks(nullptr);
    gProfilerCalls = nullptr;

    // Number 5 never appears, as no frame was open to end; 6 ends the first frame, and shutdown
    // ends the second with 0.
    const std::vector<std::string> expected = {
        "register Worker Thread separate", "begin frame mode 2", "active",
        "inactive", "end frame 6", "begin frame mode 2", "active",
        "inactive", "end frame 0", "cleanup"};
    // One entry per worker also proves that the calling thread made no hook calls, since it would
    // have added a key of its own.
    ASSERT_EQ(size_t(kWorkers), log.calls.size());
    for (const auto& [thread, calls] : log.calls)
        EXPECT_EQ(expected, calls);
}
