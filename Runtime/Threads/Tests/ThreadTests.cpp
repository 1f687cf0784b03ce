/*
 * Drives Thread through its life on real threads: start, polling, quit request, join, priority,
 * name, processor binding and failed creation. Small entry functions run on the new thread and
 * report through the user data pointer; tests that read such a report join first, so plain
 * variables are enough. The priority target and the sleep duration are plain computations, checked
 * from tables without starting a thread.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Threads/Tests/ExpectLog.h"

#include <gtest/gtest.h>
#include <limits>

#include <atomic>
#include <cstring>
#include <sched.h>
#include <string>

namespace
{
void* ReturnArgument(void* data)
{
    return data;
}

// Needs its own Thread as user data and ends once a quit is requested, so a test using it must
// finish with WaitForExit(true); passing false would join forever.
void* SpinUntilQuit(void* data)
{
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitRequested())
        Thread::Sleep(0.001);
    return nullptr;
}

void* RecordName(void* data)
{
    char* name = static_cast<char*>(data);
    // The caller's array must hold at least 32 bytes, the length given here.
    pthread_getname_np(pthread_self(), name, 32);
    return nullptr;
}

void* RecordIsMainThread(void* data)
{
    *static_cast<bool*>(data) = Thread::CurrentThreadIsMainThread();
    return nullptr;
}

void* CountAllowedProcessors(void* data)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // A process id of 0 means the calling thread, so this reads the mask of the thread under test.
    sched_getaffinity(0, sizeof(set), &set);
    *static_cast<int*>(data) = CPU_COUNT(&set);
    return nullptr;
}

// Polls without joining, which leaves the thread finished but still joinable. Callers must still
// call WaitForExit.
void WaitUntilStopped(const Thread& thread)
{
    while (thread.IsRunning())
        Thread::Sleep(0.0005);
}
} // namespace

TEST(Thread, RunsEntryWithUserDataAndCanRunAgain)
{
    Thread thread;
    int value = 7;
    // The second pass starts the same object again after its join, so Run has to reset the state
    // left by the first.
    for (int run = 0; run < 2; ++run)
    {
        thread.Run(&ReturnArgument, &value);
        thread.WaitForExit(false);
        EXPECT_FALSE(thread.IsRunning());
    }
}

TEST(Thread, RunningClearsItselfWhenEntryReturns)
{
    Thread thread;
    thread.Run(&ReturnArgument, nullptr);
    WaitUntilStopped(thread); // would hang if the wrapper never cleared it
    thread.WaitForExit(false);
}

TEST(Thread, WaitForExitAsksRunningThreadToQuit)
{
    Thread thread;
    thread.Run(&SpinUntilQuit, &thread);
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsQuitRequested());
}

TEST(Thread, WaitForExitOnFinishedThreadOnlyJoins)
{
    Thread thread;
    thread.Run(&ReturnArgument, nullptr);
    WaitUntilStopped(thread);
    thread.WaitForExit(true);
    // WaitForExit sets the quit flag only if the thread is still running, and here the entry has
    // already returned.
    EXPECT_FALSE(thread.IsQuitRequested());
}

TEST(Thread, SetPriorityIgnoredWhileNotRunning)
{
    Thread thread;
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(kNormalPriority, thread.GetPriority());

    thread.Run(&ReturnArgument, nullptr);
    WaitUntilStopped(thread);
    // The thread has not been joined yet, but its running flag is clear, and that flag is what
    // SetPriority tests.
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(kNormalPriority, thread.GetPriority());
    thread.WaitForExit(false);
}

TEST(Thread, SetPriorityOnRunningThreadIsStored)
{
    Thread thread;
    thread.Run(&SpinUntilQuit, &thread);
    // Under the default time-sharing policy no level changes, and nothing is logged.
    thread.SetPriority(kBelowNormalPriority);
    EXPECT_EQ(kBelowNormalPriority, thread.GetPriority());
    thread.WaitForExit(true);
}

TEST(Thread, PriorityTargetWithinPolicyRange)
{
    struct Case
    {
        int priority, creation, minimum, maximum, expected;
    };
    // Below normal lies halfway between minimum and creation, rounded down: (15 + 31) / 2 = 23 and
    // (15 + 16) / 2 = 15. High takes the maximum, normal keeps the creation value and low takes
    // the minimum.
    const Case cases[] = {
        {kBelowNormalPriority, 31, 15, 47, 23},
        {kBelowNormalPriority, 16, 15, 47, 15},
        {kHighPriority, 31, 15, 47, 47},
        {kNormalPriority, 31, 15, 47, 31},
        {kLowPriority, 31, 15, 47, 15},
        {3, 31, 15, 47, 15}, // unknown values act as low
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PlatformThread::PriorityTarget(c.priority, c.creation, c.minimum, c.maximum))
            << "priority " << c.priority << " creation " << c.creation;
}

TEST(Thread, NameIsCutToFifteenCharacters)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // Linux allows 16 bytes for a thread name with its terminator, so 15 characters of the 25 in
    // the second name remain.
    const Case cases[] = {
        {"TovixWorker", "TovixWorker"},
        {"AVeryLongThreadNameIndeed", "AVeryLongThread"},
    };
    for (const Case& c : cases)
    {
        Thread thread;
        thread.SetName(c.name);
        char name[32] = {};
        thread.Run(&RecordName, name);
        thread.WaitForExit(false);
        EXPECT_STREQ(c.expected, name);
    }
}

TEST(Thread, MainThreadIsRecordedAndOthersAreNot)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    // Starts as true, so the test also fails if the entry never writes its answer.
    bool onMain = true;
    Thread thread;
    thread.Run(&RecordIsMainThread, &onMain);
    thread.WaitForExit(false);
    EXPECT_FALSE(onMain);
}

TEST(Thread, ProcessorBindingPinsToOneProcessor)
{
    Thread unbound;
    int unboundCount = 0;
    unbound.Run(&CountAllowedProcessors, &unboundCount);
    unbound.WaitForExit(false);

    // The first processor the process may use: processor 0 need not be one.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(allowed), &allowed));
    // Finds the lowest set bit of the mask; reaching CPU_SETSIZE means that none was set.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
        ++first;
    ASSERT_LT(first, CPU_SETSIZE);

    Thread bound;
    int boundCount = 0;
    bound.Run(&CountAllowedProcessors, &boundCount, 0, first);
    bound.WaitForExit(false);

    EXPECT_GE(unboundCount, 1);
    EXPECT_EQ(1, boundCount);
}

TEST(Thread, CustomStackSizeRuns)
{
    Thread thread;
    int value = 0;
    thread.Run(&ReturnArgument, &value, 524288);
    thread.WaitForExit(false);
}

TEST(Thread, RunningTimeCountsProcessorTime)
{
    pthread_t self = Thread::GetCurrentThreadID();
    double before = Thread::GetThreadRunningTime(self);
    // volatile forces each addition to be carried out; otherwise the loop could be removed and use
    // no processor time.
    volatile double sink = 0;
    for (int i = 0; i < 20000000; ++i)
        sink = sink + i * 0.5;
    EXPECT_GT(Thread::GetThreadRunningTime(self), before);
}

namespace
{
struct SelfJoinData
{
    Thread thread;
    std::atomic<bool> started{false};
};

void* JoinSelf(void* data)
{
    SelfJoinData* self = static_cast<SelfJoinData*>(data);
    // Holds the join back until Run has returned on the starting thread, so the Thread object is
    // fully set up by then.
    while (!self->started.load())
        Thread::Sleep(0.0005);
    self->thread.WaitForExit(false);
    return nullptr;
}

void RunSelfJoin()
{
    SelfJoinData data;
    data.thread.SetName("Joiner");
    data.thread.Run(&JoinSelf, &data);
    data.started.store(true);
    while (data.thread.IsRunning())
        Thread::Sleep(0.0005);
}
} // namespace

TEST(Thread, JoiningItselfLogsBothErrors)
{
    // The middle of the pattern accepts any text, line breaks included, between the two messages,
    // but requires them in this order.
    EXPECT_LOGS(RunSelfJoin(), "\\*\\*\\*Thread 'Joiner' tried to join itself!\\*\\*\\*(.|\n)*Error joining threads: 35");
}

TEST(ThreadHelper, SleepDurationKeepsWholeMicroseconds)
{
    struct Case
    {
        double seconds;
        long wholeSeconds, nanoseconds;
    };
    // 0.0000004 s is 0.4 microseconds, less than one whole microsecond, so it becomes zero.
    // Negative values and NaN also give zero, while huge and infinite ones stop at 2147483647
    // seconds with no nanoseconds.
    const Case cases[] = {
        {1.5, 1, 500000000},
        {0.0000004, 0, 0},
        {0.25, 0, 250000000},
        {2.0, 2, 0},
        {-3.0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {1e300, 2147483647, 0},
        {std::numeric_limits<double>::infinity(), 2147483647, 0},
    };
    for (const Case& c : cases)
    {
        timespec duration = ThreadHelper::SleepDuration(c.seconds);
        EXPECT_EQ(c.wholeSeconds, (long)duration.tv_sec) << c.seconds;
        EXPECT_EQ(c.nanoseconds, (long)duration.tv_nsec) << c.seconds;
    }
}

// Run raises the running flag before it creates the thread, so a failed creation has to lower it
// again; otherwise anyone polling IsRunning would wait forever.
TEST(Thread, FailedCreationIsNotLeftRunning)
{
    EXPECT_LOGS(
        {
            Thread thread;
            thread.SetName("Huge");
            int value = 0;
            thread.Run(&ReturnArgument, &value, (size_t)1 << 46); // no such stack can be mapped
            if (thread.IsRunning())
                std::_Exit(1);
            thread.WaitForExit(true); // nothing to join
        },
        "Failed to create thread 'Huge'");
}

namespace
{
// The defaults are values the test rejects, so an entry that finds no allocator and returns early
// makes it fail.
struct TempStackReport
{
    size_t blockSize = 0;
    bool blockOnOwnStack = false;
};

void* UseTemporaryStack(void* data)
{
    TempStackReport* report = static_cast<TempStackReport*>(data);
    // Asked for on the new thread, since the current allocator is the one that belongs to the
    // calling thread.
    StackAllocator* stack = GetMemoryManager().GetTempAllocator()->GetCurrentAllocator();
    if (stack == nullptr)
        return nullptr;
    report->blockSize = stack->GetBlockSize();
    void* block = TOVIX_MALLOC(kMemTempAlloc, 256);
    // Has to be checked before the block is freed, while it is still part of the stack.
    report->blockOnOwnStack = stack->Contains(block);
    TOVIX_FREE(kMemTempAlloc, block);
    return nullptr;
}
} // namespace

TEST(Thread, EntryRunsWithItsOwnTemporaryStack)
{
    if (GetMemoryManager().GetTempAllocator() == nullptr)
    {
        GTEST_SKIP() << "engine allocations go straight to malloc in this build";
    }
    TempStackReport report;
    Thread thread;
    thread.Run(&UseTemporaryStack, &report);
    thread.WaitForExit(false);
    EXPECT_EQ(64u * 1024u, report.blockSize);
    EXPECT_TRUE(report.blockOnOwnStack);
}
