// The worker on its own: unknown codes, empty queues and fences.
#include "Runtime/GfxDevice/threaded/Tests/ThreadedDeviceFixture.h"

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Tests/Support/LogMessageCapture.h"

#include <atomic>
#include <thread>

TEST_F(ThreadedDeviceTest, AnUnassignedCodeLogsItselfAndThePreviousCommand)
{
    UseMode(2);
    GfxDeviceWorker& worker = *Client().GetGfxDeviceWorker();
    // Each RunCommand reads one code. The first is known and logs nothing, so the single message
    // comes from 10002, and it names the first code, 10027, as the last command.
    const int32_t codes[] = {kGfxCmd_DisableScissor, 10002};
    ThreadedStreamBuffer stream;
    stream.CreateReadOnly(codes, sizeof(codes));
    LogMessageCapture log;
    worker.RunCommand(stream);
    worker.RunCommand(stream);
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Last().find("Gfx command not handled: 10002 (Last command: 10027)")) << log.Last();
    EXPECT_EQ(10002, GetGfxWorkerLastCommand());
}

TEST_F(ThreadedDeviceTest, AWorkerWithoutAThreadDoesNotBlockOnAnEmptyQueue)
{
    ThreadedStreamBuffer queue(ThreadedStreamBuffer::kModeThreaded, 4096);
    GfxDeviceWorker worker(4, &queue);
    EXPECT_FALSE(worker.RunCommandIfDataIsAvailable());
}

TEST_F(ThreadedDeviceTest, FenceWaitsHoldAcrossTheCounterWrap)
{
    UseMode(1);
    GfxDeviceWorker& worker = *Client().GetGfxDeviceWorker();
    // The completed fence sits at the last value before the 32-bit counter wraps to 0. The fences
    // waited for are 15 behind it and equal to it; a wait that blocked would hang the test.
    worker.SetCompletedFences(0xFFFFFFFFu);
    worker.WaitOnCPUFence(0xFFFFFFF0u); // long passed: returns at once
    worker.WaitOnCPUFence(0xFFFFFFFFu);
    SUCCEED();
}

TEST_F(ThreadedDeviceTest, AnUnknownFenceIsReportedAndNotWaitedFor)
{
    GfxDevice& d = UseMode(1);
    LogMessageCapture log;
    d.WaitOnCPUFence(d.GetNextCPUFence());
    EXPECT_EQ("CPU fence is invalid or very old!", log.Last());
}

namespace
{
// The hook lambdas capture nothing, so they report through these variables, atomic where the
// render thread writes them.
std::atomic<int> s_HookStarted{0};
std::atomic<int> s_HookStopping{0};
std::atomic<bool> s_HookOnOtherThread{false};
std::thread::id s_TestThread;
}

TEST_F(ThreadedDeviceTest, TheRenderThreadRunsItsStartAndStopHooksOnItself)
{
    s_TestThread = std::this_thread::get_id();
    GfxWorkerThreadHooks hooks;
    hooks.started = [] {
        s_HookOnOtherThread = std::this_thread::get_id() != s_TestThread;
        ++s_HookStarted;
    };
    hooks.stopping = [] { ++s_HookStopping; };
    SetGfxWorkerThreadHooks(&hooks);
    s_HookStarted = 0;
    s_HookStopping = 0;
    // The counters are already 0 here, so a start hook run by mode 2 would make the count below 2.
    UseMode(2); // no render thread: no hooks
    UseMode(1);
    Client().FinishRendering();
    EXPECT_EQ(1, s_HookStarted.load());
    EXPECT_TRUE(s_HookOnOtherThread.load());
    DestroyDevice();
    // hooks is a local, so its pointer is withdrawn before the test returns, but after
    // DestroyDevice, which still needs the stop hook.
    SetGfxWorkerThreadHooks(nullptr);
    EXPECT_EQ(1, s_HookStopping.load());
}
