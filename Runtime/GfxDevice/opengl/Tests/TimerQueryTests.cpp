#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/ProfilerGfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TimerQueryGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Profiler/ProfilerStats.h"

#include <cmath>
#include <memory>

namespace
{
class TimerQueryGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!gGraphicsCaps.hasTimerQuery)
        {
            GTEST_SKIP() << "the driver has no timer queries";
        }
        // The software rasteriser misreports the first timed scene of a
        // context (a figure near the clock's absolute value): time one first.
        Device().BeginTimerQueries();
        Work();
        Device().EndTimerQueries();
    }

    // Some GPU work between two marks: drawing, which every driver times
    // (a query that saw only clears may carry no start time).
    void Work()
    {
        for (int i = 0; i < 4; ++i)
        {
            glBegin(GL_TRIANGLES);
            glVertex2f(-1, -1);
            glVertex2f(1, -1);
            glVertex2f(0, 1);
            glEnd();
        }
    }
};
} // namespace

TEST_F(TimerQueryGLTest, NamesComeFromThePoolInBatches)
{
    std::vector<std::unique_ptr<GfxTimerQuery>> queries;
    queries.emplace_back(Device().CreateTimerQuery());
    const int freeAfterFirst = g_TimerQueriesGL.GetFreePoolCount();
    EXPECT_LT(freeAfterFirst, TimerQueriesGL::kQueryPoolSize);
    // Taking every free name and one more makes the pool generate a new batch.
    for (int i = 0; i <= freeAfterFirst; ++i)
        queries.emplace_back(Device().CreateTimerQuery());
    EXPECT_EQ(TimerQueriesGL::kQueryPoolSize - 1, g_TimerQueriesGL.GetFreePoolCount());
    const uint32_t last = static_cast<TimerQueryGL*>(queries.back().get())->GetQueryName();
    EXPECT_NE(0u, last);
    queries.clear();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(TimerQueryGLTest, MarksMeasureTheIntervalsBetweenThem)
{
    std::unique_ptr<GfxTimerQuery> never(Device().CreateTimerQuery());
    EXPECT_EQ(GfxTimerQuery::kNotReady, never->GetElapsed(0));
    EXPECT_EQ(0u, never->GetElapsed(GfxTimerQuery::kWaitForResult));

    std::unique_ptr<GfxTimerQuery> first(Device().CreateTimerQuery());
    std::unique_ptr<GfxTimerQuery> second(Device().CreateTimerQuery());
    Device().BeginTimerQueries();
    EXPECT_TRUE(Device().TimerQueriesIsActive());
    Work();
    first->Measure();
    Work();
    second->Measure();
    // A second mark on the same query waits for its first measurement, and
    // so for every earlier one: the first interval is known, the second
    // query runs again.
    Work();
    second->Measure();
    EXPECT_NE(GfxTimerQuery::kNotReady, first->GetElapsed(0));
    EXPECT_EQ(GfxTimerQuery::kNotReady, second->GetElapsed(0));
    Work();
    Device().EndTimerQueries();
    EXPECT_FALSE(Device().TimerQueriesIsActive());
    EXPECT_FALSE(g_TimerQueriesGL.HasPendingQueries());
    const uint64_t elapsed = first->GetElapsed(0);
    EXPECT_NE(GfxTimerQuery::kNotReady, elapsed);
    EXPECT_LT(elapsed, uint64_t(10) * 1000 * 1000 * 1000);
    EXPECT_NE(GfxTimerQuery::kNotReady, second->GetElapsed(GfxTimerQuery::kWaitForResult));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// No GL query may span two contexts: a switch ends the frame's queries and
// begins them again.
TEST_F(TimerQueryGLTest, ContextSwitchesEndAndRestartTheQueries)
{
    std::unique_ptr<GfxTimerQuery> query(Device().CreateTimerQuery());
    Device().BeginTimerQueries();
    query->Measure();
    Work();
    ActivateGraphicsContext(GetMainGraphicsContext(), true, 0);
    EXPECT_TRUE(Device().TimerQueriesIsActive());
    EXPECT_NE(GfxTimerQuery::kNotReady, query->GetElapsed(0));
    Device().EndTimerQueries();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The profiler's view of the device: its queries and the frame's counters.
TEST_F(TimerQueryGLTest, ProfilerReachesTheDevice)
{
    // The profiler reaches the main thread's device.
    struct MainDevice
    {
        explicit MainDevice(GfxDevice& d) { SetGfxDevice(&d); }
        ~MainDevice() { SetGfxDevice(nullptr); }
    } mainDevice(Device());
    ProfilerGfxDevice& profiler = GetProfilerGfxDeviceGL();
    EXPECT_TRUE(profiler.HasTimerQueries());
    std::unique_ptr<GfxTimerQuery> query(profiler.CreateTimerQuery());
    ASSERT_NE(nullptr, query);
    profiler.BeginTimerQueries();
    Work();
    query->Measure();
    Work();
    profiler.EndTimerQueries();
    EXPECT_NE(GfxTimerQuery::kNotReady, query->GetElapsed(0));
    profiler.DeleteTimerQuery(query.release());

    Device().BeginFrameStats();
    Device().GetFrameStats().AddDrawCall(12, 36);
    DrawStats stats;
    profiler.CollectDrawStats(stats);
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(12, stats.triangles);
    EXPECT_EQ(36, stats.vertices);
    EXPECT_EQ(int32_t(std::floor(gGraphicsCaps.videoMemoryMB + 0.5f)), stats.totalAvailableVRamMBytes);
}
