// Fences and statistics of the client device across the two threads.
#include "Runtime/GfxDevice/threaded/Tests/ThreadedDeviceFixture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ProfilerGfxDeviceGL.h"
#include "Runtime/GfxDevice/threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"
#include "Runtime/Profiler/ProfilerStats.h"

#include <map>

namespace
{
// One frame of statistics with draws dynamic chunks, then the synchronisation.
int FrameThenSynchronize(GfxDevice& d, int draws)
{
    d.ResetFrameStats();
    d.BeginFrameStats();
    DynamicVBO& dynamic = d.GetDynamicVBO();
    for (int i = 0; i < draws; ++i)
    {
        void* vb = nullptr;
        if (dynamic.GetChunk(1u << kShaderChannelVertex, 3, 0, DynamicVBO::kDrawTriangleStrip, &vb, nullptr))
        {
            std::memset(vb, 0, 36);
            dynamic.ReleaseChunk(3, 0);
            dynamic.DrawChunk(ChannelAssigns());
        }
    }
    d.EndFrameStats();
    d.SynchronizeStats();
    d.FinishRendering();
    return d.GetFrameStats().GetDrawStats().calls;
}
}

TEST_F(ThreadedDeviceTest, FencesAreNumberedFromOneWithARenderThreadOnly)
{
    GfxDevice& threaded = UseMode(1);
    EXPECT_EQ(1u, threaded.GetNextCPUFence());
    EXPECT_EQ(1u, threaded.InsertCPUFence());
    EXPECT_EQ(2u, threaded.InsertCPUFence());
    threaded.WaitOnCPUFence(2);
    EXPECT_EQ(2u, Client().GetGfxDeviceWorker()->GetCompletedFences());
    GfxDevice& direct = UseMode(2);
    EXPECT_EQ(0u, direct.InsertCPUFence());
    EXPECT_EQ(0u, direct.GetNextCPUFence());
}

TEST_F(ThreadedDeviceTest, SynchronizedStatisticsLagOneFrameWithARenderThread)
{
    GfxDevice& threaded = UseMode(1);
    EXPECT_EQ(0, FrameThenSynchronize(threaded, 2)) << "nothing was captured before the first frame";
    EXPECT_EQ(2, FrameThenSynchronize(threaded, 5));
    EXPECT_EQ(5, FrameThenSynchronize(threaded, 1));
    GfxDevice& direct = UseMode(2);
    EXPECT_EQ(2, FrameThenSynchronize(direct, 2)) << "this frame's own";
}

TEST_F(ThreadedDeviceTest, TheProfilerTimesAndCountsThroughTheMainThreadsDevice)
{
    UseMode(1);
    gGraphicsCaps.hasTimerQuery = true;
    ProfilerGfxDevice& profiler = GetProfilerGfxDeviceGL();
    ASSERT_TRUE(profiler.HasTimerQueries());
    GfxTimerQuery* query = profiler.CreateTimerQuery();
    EXPECT_NE(nullptr, dynamic_cast<ThreadedTimerQuery*>(query)) << "a query of the client's";
    profiler.DeleteTimerQuery(query);
    FrameThenSynchronize(*m_Device, 3);
    FrameThenSynchronize(*m_Device, 1);
    DrawStats stats;
    profiler.CollectDrawStats(stats);
    EXPECT_EQ(3, stats.drawCalls) << "the synchronised counts, a frame late";
}

TEST_F(ThreadedDeviceTest, TheMainThreadRunsAtMostOneFrameAhead)
{
    GfxDevice& d = UseMode(1);
    Real().presentDelay = std::chrono::milliseconds(5);
    int begun = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        d.BeginFrame();
        ++begun;
        // Every earlier frame has been presented.
        EXPECT_GE(Real().presents.load(), begun - 1) << frame;
        d.EndFrame();
        d.PresentFrame();
        if (frame == 5)
            d.PresentFrame(); // a second present without a frame between: waited for once
    }
    d.FinishRendering();
    EXPECT_EQ(13, Real().presents.load());
}

// Time blocked on the ring belongs to the other thread: the writer's wait on a
// full ring comes off the client's frame time, the reader's wait on an empty
// one off the render thread's. The holds are long next to the work around
// them, so the checks stay true on a loaded machine.
TEST_F(ThreadedDeviceTest, TimeBlockedOnTheRingComesOffEachThreadsFrameTime)
{
    using namespace std::chrono;
    const milliseconds hold(300);
    const float half = 0.5f * duration<float>(hold).count();
    GfxDevice& d = UseMode(1, 64 * 1024);

    // The render thread waits at the gate, so a 1 MiB upload fills the ring.
    d.ResetFrameStats();
    d.BeginFrameStats();
    d.InsertCustomMarker(ThreadedTestDevice::kGate);
    std::thread opener([&] {
        std::this_thread::sleep_for(hold);
        Real().OpenGate();
    });
    std::vector<uint8_t> pixels(1u << 20, 7);
    const steady_clock::time_point start = steady_clock::now();
    d.UploadTexture2D(TextureID(3), kTexDim2D, pixels.data(), int(pixels.size()), 512, 512, 4, 1, 0, 0, TextureUsageMode(0), TextureColorSpace(0));
    const float blocked = duration<float>(steady_clock::now() - start).count();
    d.EndFrameStats();
    opener.join();
    Finish();
    ASSERT_GE(blocked, half) << "the upload did not wait for the ring";
    EXPECT_LT(Client().GetFrameStats().GetClientFrameTime(), half);

    // Now the main thread idles inside the frame and the reader waits.
    d.ResetFrameStats();
    d.BeginFrameStats();
    Finish(); // the render thread has begun its frame and finds the ring empty
    std::this_thread::sleep_for(hold);
    d.EndFrameStats();
    Finish();
    EXPECT_GE(Client().GetFrameStats().GetClientFrameTime(), half) << "idling is the client's own time";
    EXPECT_LT(Real().GetFrameStats().GetRenderFrameTime(), half);
}

// Only the first of two presents without a frame between wakes the main
// thread: its command says so in the stream, the second's does not.
TEST_F(ThreadedDeviceTest, TheSecondOfTwoPresentsInARowCarriesNoSignal)
{
    GfxDevice& d = UseMode(1, 64 * 1024);
    // Held at the gate, the render thread leaves the commands in the ring.
    d.InsertCustomMarker(ThreadedTestDevice::kGate);
    d.PresentFrame();
    d.PresentFrame();
    const char* ring = Client().GetCommandQueue()->GetBuffer();
    const size_t ringSize = Client().GetCommandQueue()->GetBufferSize();
    std::map<uint32_t, int> signalByFrame;
    for (size_t at = 0; at + 4 + sizeof(GfxCmdPresentFrame) <= ringSize; at += 4)
    {
        int32_t code;
        std::memcpy(&code, ring + at, 4);
        if (code != kGfxCmd_PresentFrame)
            continue;
        GfxCmdPresentFrame item;
        std::memcpy(&item, ring + at + 4, sizeof(item));
        signalByFrame[item.frameID] = item.signal;
    }
    Real().OpenGate();
    Finish();
    ASSERT_GE(signalByFrame.size(), 2u);
    const auto second = std::prev(signalByFrame.end());
    const auto first = std::prev(second);
    EXPECT_EQ(first->first + 1, second->first);
    EXPECT_EQ(1, first->second);
    EXPECT_EQ(0, second->second);
    EXPECT_EQ(2, Real().presents.load());
}
