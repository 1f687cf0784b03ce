/*
 * Drives a preload manager through queued operations and checks their order, main-thread
 * integration, stopping and locking. A test queues operations through the fixture; the loading
 * thread runs Perform, and the test thread plays the main loop by calling UpdatePreloading, which
 * finishes those that wait for integration. What both sides observe meanwhile is kept in atomics
 * and a mutex-guarded log. The fixture holds its own reference to each operation, so a test can
 * still inspect one after the manager has dropped it.
 */
#include "Runtime/Misc/MiscCore/PreloadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Tests/Support/HangGuard.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Tovix::GameObject;

namespace
{
// Names of performed operations, in the order the loading thread ran them.
struct PerformLog
{
    std::mutex mutex;
    std::vector<std::string> names;

    void Add(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        names.push_back(name);
    }
    std::vector<std::string> Get()
    {
        // Returns a copy made under the lock, so a test compares a stable list while the loading
        // thread may still append.
        std::lock_guard<std::mutex> lock(mutex);
        return names;
    }
};

// Resuming and cleaning up are counted apart because a dropped operation is cleaned up without
// ever being resumed.
struct CoroutineRecord
{
    int resumed = 0;
    int cleaned = 0;
};

// The user data must be the CoroutineRecord passed to SetCoroutineCallback; both callbacks cast it
// back unchecked.
void Resume(Object*, void* userData) { ++static_cast<CoroutineRecord*>(userData)->resumed; }
void Cleanup(void* userData) { ++static_cast<CoroutineRecord*>(userData)->cleaned; }

// Performs by logging its name; optionally holds the thread in Perform until
// released, and optionally waits for main-thread integration, which it
// allows only once told to (the way a level load holds activation).
class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(PerformLog& log, const char* name, int priority = 0) : m_Log(log), m_Name(name)
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        // Probed inside Perform so that the stack found belongs to the thread that runs
        // operations. If either pointer is null the size stays 0.
        if (TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator())
            if (StackAllocator* stack = temp->GetCurrentAllocator())
                m_TempStackSize = stack->GetBlockSize();
        // Raised before the hold loop, so a test that sees it knows the thread has entered
        // Perform.
        m_Started = true;
        while (m_HoldPerform)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_Log.Add(m_Name);
        // An operation that needs integration stops at 0.9 and becomes done only in
        // IntegrateMainThread. WaitsForIntegration compares with exactly this value, so the two
        // must change together.
        if (m_NeedsIntegration)
            SetProgress(0.9f);
        else
            Complete();
    }
    void IntegrateMainThread() override
    {
        ++m_Integrations;
        Complete();
    }
    bool HasIntegrateMainThread() override { return m_NeedsIntegration; }
    bool GetAllowSceneActivation() override { return m_AllowActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowActivation = allow; }
    bool MustCompleteNextFrame() override { return m_MustComplete; }
    std::string GetDebugName() override { return std::string("Test ") + m_Name; }

    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_HoldPerform{false};
    std::atomic<bool> m_AllowActivation{true};
    std::atomic<size_t> m_TempStackSize{0};
    bool m_NeedsIntegration = false;
    bool m_MustComplete = false;
    int m_Integrations = 0;

private:
    PerformLog& m_Log;
    // Only the pointer is kept, so the name has to outlive the operation; the tests pass string
    // literals.
    const char* m_Name;
};

class Preloading : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // Stopping comes first, so the loading thread is finished with the operations and the log
        // before the references are released and the objects destroyed.
        m_Manager.Stop();
        for (TestOperation* operation : m_Operations)
            operation->Release();
        DestroyAllObjectsForTests();
    }

    // The fixture keeps the reference that creation gives, beside the one the queue takes. The
    // returned operation therefore stays valid until TearDown, even after the manager has finished
    // or dropped it.
    TestOperation& Queue(const char* name, int priority = 0)
    {
        TestOperation* operation = new TestOperation(m_Log, name, priority);
        m_Operations.push_back(operation);
        m_Manager.AddToQueue(operation);
        return *operation;
    }

    // Runs frames until the condition holds; false only when the loading thread hangs.
    template <typename Condition>
    bool FramesUntil(Condition condition)
    {
        // The condition is tested before the first update, so one that already holds runs no frame
        // at all.
        for (HangGuard guard; !condition();)
        {
            if (guard.Expired())
                return false;
            m_Manager.UpdatePreloading();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The loading thread is blocked waiting for this operation's integration:
    // Perform has returned and the thread has let go of the preloading lock,
    // which it does only once the operation is handed over.
    bool WaitsForIntegration(TestOperation& operation)
    {
        // Progress alone would not do: Perform sets 0.9 while it is still running, when the
        // manager still counts as loading.
        return FramesUntil([&] { return operation.GetProgress() == 0.9f && !m_Manager.IsLoading(); });
    }

    // Gives a coroutine callback a live object as its owner. The caller does not free it;
    // DestroyAllObjectsForTests does so in TearDown.
    Object* MakeOwner()
    {
        GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        go->Reset();
        return go;
    }

    PreloadManager m_Manager;
    PerformLog m_Log;
    std::vector<TestOperation*> m_Operations;
};
} // namespace

TEST(PreloadBudget, FollowsTheBackgroundLoadingPriority)
{
    // The last two rows pass bare numbers instead of named priorities, and both expect the same 4
    // ms as kBelowNormalPriority.
    const struct { int priority; int milliseconds; } cases[] = {
        {kLowPriority, 2}, {kBelowNormalPriority, 4}, {kNormalPriority, 10}, {kHighPriority, 50}, {3, 4}, {-1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.milliseconds, GetPreloadIntegrationBudgetMilliseconds(c.priority)) << c.priority;
}

TEST_F(Preloading, TheHighestPriorityRunsFirstAndEqualPrioritiesKeepQueueOrder)
{
    Queue("first five", 5);
    Queue("nine", 9);
    Queue("second five", 5);
    m_Manager.WaitForAllAsyncOperationsToComplete();
    m_Manager.UpdatePreloading(); // the last callbacks are handed over a frame later
    EXPECT_EQ((std::vector<std::string>{"nine", "first five", "second five"}), m_Log.Get());
    for (TestOperation* operation : m_Operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1.0f, operation->GetProgress());
        EXPECT_EQ(1, operation->GetRefCount()); // the queue's reference is released
    }
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
}

TEST_F(Preloading, APriorityChangedWhileQueuedReordersTheRest)
{
    TestOperation& blocker = Queue("blocker");
    blocker.m_HoldPerform = true;
    ASSERT_TRUE(FramesUntil([&] { return blocker.m_Started.load(); }));
    Queue("a", 1);
    TestOperation& b = Queue("b", 1);
    // Both were queued at priority 1 with a in front; raising b to 2 moves it ahead, which gives
    // blocker, b, a.
    b.SetPriority(2);
    blocker.m_HoldPerform = false;
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ((std::vector<std::string>{"blocker", "b", "a"}), m_Log.Get());
}

TEST_F(Preloading, HeldActivationBlocksTheQueueUntilAllowedAndResumesTheCoroutineOnce)
{
    TestOperation& level = Queue("level");
    level.m_NeedsIntegration = true;
    level.m_AllowActivation = false;
    CoroutineRecord record;
    level.SetCoroutineCallback(&Resume, MakeOwner(), &record, &Cleanup);
    ASSERT_TRUE(WaitsForIntegration(level));
    // Queued only once level is waiting, since a priority of 100 would otherwise put it in front.
    // It must not start while level blocks the thread.
    TestOperation& after = Queue("after", 100);

    for (int frame = 0; frame < 10; ++frame)
    {
        m_Manager.UpdatePreloading();
        EXPECT_EQ(0.9f, level.GetProgress());
        EXPECT_FALSE(level.IsDone());
    }
    EXPECT_FALSE(after.m_Started.load());
    EXPECT_TRUE(m_Manager.IsLoadingOrQueued());

    level.SetAllowSceneActivation(true);
    // A single update has to integrate the operation once activation is allowed.
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(level.IsDone());
    EXPECT_EQ(1, level.m_Integrations);

    m_Manager.WaitForAllAsyncOperationsToComplete();
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(after.IsDone());
    EXPECT_EQ(1, record.resumed);
    EXPECT_EQ(1, record.cleaned);
}

TEST_F(Preloading, WaitingForEverythingDoesNotHangBehindAHeldActivation)
{
    TestOperation& level = Queue("level");
    level.m_NeedsIntegration = true;
    level.m_AllowActivation = false;
    ASSERT_TRUE(WaitsForIntegration(level));

    // This wait runs on the very thread that would allow the activation, so it has to return with
    // level unfinished instead of waiting for it.
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(level.IsDone());

    level.SetAllowSceneActivation(true);
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(level.IsDone());
}

TEST_F(Preloading, AnOperationThatMustCompleteMakesTheFrameWaitForAllOfThem)
{
    TestOperation& plain = Queue("plain", 9);
    TestOperation& urgent = Queue("urgent");
    urgent.m_MustComplete = true;
    // One call without a loop: the frame also finishes plain, which does not demand completion
    // itself but is queued ahead at priority 9.
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(plain.IsDone());
    EXPECT_TRUE(urgent.IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
}

TEST_F(Preloading, StopFinishesTheRunningOneAndDropsTheQueuedOnes)
{
    TestOperation& running = Queue("running");
    running.m_HoldPerform = true;
    running.m_NeedsIntegration = true;
    running.m_AllowActivation = false;
    CoroutineRecord records[3];
    running.SetCoroutineCallback(&Resume, MakeOwner(), &records[0], &Cleanup);
    ASSERT_TRUE(FramesUntil([&] { return running.m_Started.load(); }));
    TestOperation& queued1 = Queue("queued 1");
    TestOperation& queued2 = Queue("queued 2");
    queued1.SetCoroutineCallback(&Resume, MakeOwner(), &records[1], &Cleanup);
    queued2.SetCoroutineCallback(&Resume, MakeOwner(), &records[2], &Cleanup);

    // Stop waits for the running operation, whose Perform is held, so another thread has to
    // release it. The 30 ms delay lets Stop begin its wait first.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        running.m_HoldPerform = false;
    });
    m_Manager.Stop();
    release.join();

    EXPECT_TRUE(running.IsDone()); // integrated although activation is held
    EXPECT_EQ(1, records[0].resumed);
    EXPECT_EQ(1, records[0].cleaned);
    // The two queued operations never ran, so their coroutines are not resumed, but their user
    // data is still cleaned up exactly once.
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(0, records[i].resumed) << i;
        EXPECT_EQ(1, records[i].cleaned) << i;
    }
    EXPECT_FALSE(queued1.m_Started.load());
    EXPECT_FALSE(queued2.m_Started.load());
    for (TestOperation* operation : m_Operations)
        EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());

    // A later queued operation starts the thread again.
    TestOperation& later = Queue("later");
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(later.IsDone());
}

TEST_F(Preloading, StoppingAnIdleThreadRepeatedlyIsSafe)
{
    // The idle thread re-creates its queue semaphore; Stop's wake-up signals
    // must never meet it destroyed.
    for (int round = 0; round < 8; ++round)
    {
        TestOperation& operation = Queue("round");
        // Draining the queue leaves the thread with nothing to do, which is the state Stop is
        // meant to find it in.
        m_Manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation.IsDone());
        m_Manager.Stop();
    }
}

TEST_F(Preloading, LockPreloadingKeepsTheThreadOut)
{
    // Locked before the operation is queued, so the thread has no chance to take it first.
    m_Manager.LockPreloading();
    TestOperation& operation = Queue("locked out");
    m_Manager.UpdatePreloading();
    // Time enough for a thread that ignored the lock to finish the operation and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(operation.IsDone());
    m_Manager.UnlockPreloading();
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation.IsDone());
}

TEST_F(Preloading, TheLoadingThreadGetsItsTemporaryStack)
{
    // Has to precede the queueing, because the loading thread must be started after it to receive
    // a stack.
    MemoryManager::StaticInitialize(); // engine threads get temporary stacks from here on
    const bool hasTempStacks = GetMemoryManager().GetTempAllocator() != nullptr; // not with the system allocator
    TestOperation& operation = Queue("probe");
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation.IsDone());
    if (hasTempStacks)
    {
        // 0x40000 bytes are 256 KiB. The size was read on the loading thread during Perform.
        EXPECT_EQ(size_t(0x40000), operation.m_TempStackSize.load());
    }
    m_Manager.Stop();
}
