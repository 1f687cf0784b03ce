// Fences and statistics of the client device across the two threads.
#include "Runtime/GfxDevice/threaded/Tests/ThreadedDeviceFixture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ProfilerGfxDeviceGL.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"
#include "Runtime/Profiler/ProfilerStats.h"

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
