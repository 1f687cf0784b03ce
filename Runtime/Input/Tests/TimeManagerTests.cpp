/*
 * Drives a TimeManager with a clock that is moved by hand, so that frame steps, fixed steps and
 * waits can be compared with exact or nearly exact numbers. The fixture puts the clock in place
 * before it creates the manager, whose constructor already reads the time. Several tests first run
 * the two frames after a reset, which do not measure real time, then move gNow, call Update and
 * count the steps StepFixedTime still grants. Others send stored settings through the load path,
 * or let Sync wait against the hand clock.
 */
#include "Runtime/Input/TimeManager.h"

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Real time, driven by hand; `step` is added after every read, so a spinning
// wait sees it move.
double gNow = 100.0;
double gStep = 0.0;
double HandClock()
{
    // The step is added after the value is taken, so the first read after a test sets gNow returns
    // exactly that time.
    const double now = gNow;
    gNow += gStep;
    return now;
}

class Time : public testing::Test
{
protected:
    void SetUp() override
    {
        // These globals keep what the previous test left in them, so they are reset before the
        // manager takes its zero time from the clock.
        gNow = 100.0;
        gStep = 0.0;
        SetTimeSinceStartupSource(&HandClock);
        StartObjectModelForTests();
        manager = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, manager);
    }
    void TearDown() override
    {
        // The manager's destructor also empties the global ITimeManager slot, without which the
        // next test's manager would not install itself.
        DestroyAllObjectsForTests();
        SetTimeSinceStartupSource(nullptr);
    }

    // The reset frame and the nominal frame after it, each followed by its fixed steps.
    void RunFirstTwoFrames()
    {
        // The first Update only clears the reset flag and leaves the frame clock at 0. The second
        // takes a nominal step of 0.02 times the time scale. At scale 1 with the default fixed
        // step both clocks then stand at 0.02, and the next Update is the first to measure real
        // time.
        for (int frame = 0; frame < 2; ++frame)
        {
            manager->Update();
            while (manager->StepFixedTime()) {}
        }
    }
    int CountFixedSteps()
    {
        // The call that returns false is not counted, but it matters: it makes the frame clock the
        // active time again.
        int steps = 0;
        while (manager->StepFixedTime())
            ++steps;
        return steps;
    }

    TimeManager* manager = nullptr;
};
} // namespace

// The constructor takes the ITimeManager slot only if it is empty, while GetTimeManager reads the
// context slot that SetUp fills. Both must lead to the same object.
TEST_F(Time, InstallsItselfAsTheObjectModelsClock)
{
    EXPECT_EQ(static_cast<ITimeManager*>(manager), GetITimeManager());
    EXPECT_EQ(manager, &GetTimeManager());
    manager->Update();
    EXPECT_EQ(1, GetFrameCountOrZero());
}

TEST_F(Time, TheFirstFramesAfterAResetDoNotMeasureRealTime)
{
    gNow += 5.0;
    manager->Update();
    EXPECT_EQ(0.0, manager->GetCurTime());
    EXPECT_EQ(1, manager->GetFrameCount());
    EXPECT_EQ(1, manager->GetRenderFrameCount());

    // The scale applies to the nominal step, 0.02 * 0.5 = 0.01, and the 5 seconds that passed do
    // not count. This branch returns before the real-time fields are written, so they stay 0, and
    // it clears the smoothing weight that FinishFrameTime has just raised to 0.2.
    manager->SetTimeScale(0.5f);
    gNow += 5.0;
    manager->Update();
    EXPECT_EQ(double(0.02f * 0.5f), manager->GetCurTime());
    EXPECT_EQ(0.0, manager->GetRealtimeStartOfFrame());
    EXPECT_EQ(0.0, manager->GetUnscaledDeltaTime());
    EXPECT_EQ(0.0f, manager->GetDynamicTime().m_SmoothingWeight);

    // Loading a level stores the negated frame time as an offset and sets the reset flag again, so
    // the next Update leaves the frame clock where it is and the time since the load is 0.
    manager->DidFinishLoadingLevel();
    manager->Update();
    EXPECT_EQ(0.0, manager->GetTimeSinceLevelLoad());
}

TEST_F(Time, ATwoSecondFrameAdvancesAThirdAndOwesSixteenFixedSteps)
{
    RunFirstTwoFrames();
    const double before = manager->GetCurTime();
    const double fixedBefore = manager->GetFixedTime();
    // 2 seconds exceed the largest frame step of 1/3, so the frame clock moves by 1/3 while the
    // unscaled delta keeps the full 2. From equal clocks, 1/3 holds 16 steps of 0.02 (0.32) and
    // leaves about 0.013 for a later frame.
    gNow += 2.0;
    manager->Update();
    EXPECT_EQ(before + double(1.0f / 3.0f), manager->GetCurTime());
    EXPECT_EQ(2.0, manager->GetUnscaledDeltaTime());
    EXPECT_EQ(16, CountFixedSteps());
    EXPECT_FALSE(manager->IsUsingFixedTimeStep());
    // The remainder is carried: the fixed clock trails the frame clock by less than a step.
    const double owed = manager->GetCurTime() - manager->GetFixedTime();
    EXPECT_GT(owed, 0.0);
    EXPECT_LT(owed, double(manager->GetFixedDeltaTime()));
    EXPECT_NEAR(fixedBefore + 16 * 0.02, manager->GetFixedTime(), 1e-6);
}

TEST_F(Time, TheFirstFixedStepAfterAResetRunsWithoutAdvancing)
{
    // Both clocks are at 0 here. The first step is granted by the reset flag alone; the second
    // would need the frame clock to have reached 0.02.
    manager->Update();
    EXPECT_TRUE(manager->StepFixedTime());
    EXPECT_TRUE(manager->IsUsingFixedTimeStep());
    EXPECT_EQ(0.0, manager->GetFixedTime());
    EXPECT_FALSE(manager->StepFixedTime());
}

TEST_F(Time, FrameAdvanceByTimeScaleAndElapsedTime)
{
    struct Case { float scale; double elapsed; double expectedAdvance; };
    const Case cases[] = {
        {1.0f, 0.05, 0.05},                      // unscaled: exactly the elapsed real time
        {2.0f, 0.05, 0.1},
        {0.0f, 0.05, 0.0},                       // standing still
        {1.0f, 0.000001, double(0.00001f)},      // a floor of ten microseconds
        {3.0f, 0.000001, double(0.00001f * 3.0f)},
    };
    for (const Case& c : cases)
    {
        // ResetTime keeps the time scale, so the two frames still run at the scale of the previous
        // case. That is why the starting time is read after them and only the difference is
        // compared.
        manager->ResetTime();
        RunFirstTwoFrames();
        manager->SetTimeScale(c.scale);
        const double before = manager->GetCurTime();
        gNow += c.elapsed;
        manager->Update();
        EXPECT_NEAR(c.expectedAdvance, manager->GetCurTime() - before, 1e-12) << c.scale << " " << c.elapsed;
        // A delta of 0 has no inverse, so CalcInvDeltaTime answers 1 for deltas up to 1e-5.
        if (c.scale == 0.0f)
        {
            EXPECT_EQ(0.0f, manager->GetDeltaTime());
            EXPECT_EQ(1.0f, manager->GetInvDeltaTime());
            EXPECT_EQ(0, CountFixedSteps());
        }
    }
}

TEST_F(Time, CaptureModeIgnoresRealTime)
{
    // The two frames have to come before capture mode, because Update handles capture first and
    // would leave the reset flags set.
    RunFirstTwoFrames();
    manager->SetCaptureFramerate(25);
    manager->SetTimeScale(2.0f);
    const double realStart = manager->GetRealtimeStartOfFrame();
    double expected = manager->GetCurTime();
    for (double wait : {0.0, 3.0, 0.001})
    {
        gNow += wait;
        manager->Update();
        // Each frame moves by 1/25 * 2 = 0.08, whatever the wait. The product is formed in float
        // and then widened, as in Update; in double it would miss the exact comparison.
        expected += double((1.0f / 25.0f) * 2.0f);
        EXPECT_EQ(expected, manager->GetCurTime());
    }
    EXPECT_EQ(realStart, manager->GetRealtimeStartOfFrame());
}

TEST_F(Time, SettersClampAndRefuse)
{
    // 0 is raised to the minimum of 0.0001. A fixed step of 1 then pulls the largest frame step up
    // from 1/3 to 1, since that may never be smaller than the fixed step, and 50 is cut to 10.
    manager->SetFixedDeltaTime(0.0f);
    EXPECT_EQ(0.0001f, manager->GetFixedDeltaTime());
    manager->SetFixedDeltaTime(1.0f);
    EXPECT_EQ(1.0f, manager->GetMaximumDeltaTime());
    manager->SetFixedDeltaTime(50.0f);
    EXPECT_EQ(10.0f, manager->GetFixedDeltaTime());
    // 0.5 lies below the fixed step of 10, so the largest frame step is lifted back to 10.
    manager->SetMaximumDeltaTime(0.5f);
    EXPECT_EQ(10.0f, manager->GetMaximumDeltaTime());

    manager->SetTimeScale(100.0f);
    EXPECT_EQ(100.0f, manager->GetTimeScale());
    // An out-of-range scale is refused rather than clamped: the error is logged and the earlier
    // 100 stays. Loading stored values clamps instead.
    for (float bad : {100.5f, -0.01f})
    {
        LogCapture log;
        manager->SetTimeScale(bad);
        EXPECT_NE(std::string::npos, log.Stop().find("Time.timeScale is out of range. Needs to be between 0 and 100."));
        EXPECT_EQ(100.0f, manager->GetTimeScale());
    }
    EXPECT_EQ(1.0f, TimeManager::CalcInvDeltaTime(0.0f));
    EXPECT_EQ(4.0f, TimeManager::CalcInvDeltaTime(0.25f));
}

// A frame clock that jumps (a stall at time scale 100, a replayed time) leaves
// the fixed clock owing at most the largest frame step: the rest is dropped.
TEST_F(Time, TheFixedStepsOfOneFrameOweAtMostTheLargestFrameStep)
{
    RunFirstTwoFrames();
    manager->SetFixedDeltaTime(0.0001f);
    manager->SetTimeScale(100.0f);
    gNow += 2.0;
    manager->Update();
    EXPECT_NEAR(100.0 / 3.0, manager->GetCurTime() - 0.02, 1e-4) << "the frame itself still moves by a third times 100";
    // The largest frame step is still 1/3, so the bound is int(0.3333 / 0.0001) + 1 = 3334 steps.
    // The full 33.3 seconds would take over 333000.
    const int bound = int(manager->GetMaximumDeltaTime() / manager->GetFixedDeltaTime()) + 1;
    EXPECT_LE(CountFixedSteps(), bound);
    EXPECT_LT(manager->GetCurTime() - manager->GetFixedTime(), double(manager->GetFixedDeltaTime()));

    manager->SetFixedDeltaTime(0.02f);
    // The jump of 1000 seconds is cut in the same way: StepFixedTime first moves the fixed clock
    // to 1/3 behind the frame clock, then grants 16 steps.
    manager->SetTime(manager->GetCurTime() + 1000.0);
    EXPECT_EQ(16, CountFixedSteps()) << "a third of a second of 0.02 steps";
}

// Stored settings get the setters' limits in the load's repair pass: no
// stored value may keep a frame from finishing.
TEST_F(Time, StoredSettingsThatWouldStallAFrameAreClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* what;
        float stored[3]; // fixed step, largest frame step, time scale
        float expected[3];
        bool logs;
    };
    // The fixed step is clamped first and then serves as the lower limit of the frame step: 1e30
    // becomes 10 and lifts 0.33 to 10, and 0.5 lifts 0.1 to 0.5. Only a bad time scale is logged.
    const Row rows[] = {
        {"no fixed step", {0.0f, 0.33f, 1.0f}, {0.0001f, 0.33f, 1.0f}, false},
        {"a negative fixed step", {-1.0f, 0.33f, 1.0f}, {0.0001f, 0.33f, 1.0f}, false},
        {"a vanishing fixed step", {1e-30f, 0.33f, 1.0f}, {0.0001f, 0.33f, 1.0f}, false},
        {"a fixed step that is not a number", {nan, 0.33f, 1.0f}, {0.02f, 0.33f, 1.0f}, false},
        {"a huge fixed step", {1e30f, 0.33f, 1.0f}, {10.0f, 10.0f, 1.0f}, false},
        {"a frame step below the fixed step", {0.5f, 0.1f, 1.0f}, {0.5f, 0.5f, 1.0f}, false},
        {"a frame step that is not a number", {0.02f, nan, 1.0f}, {0.02f, 1.0f / 3.0f, 1.0f}, false},
        {"a huge frame step", {0.02f, 1e30f, 1.0f}, {0.02f, 10.0f, 1.0f}, false},
        {"a huge time scale", {0.02f, 0.33f, 1e30f}, {0.02f, 0.33f, 100.0f}, true},
        {"a negative time scale", {0.02f, 0.33f, -5.0f}, {0.02f, 0.33f, 0.0f}, true},
        {"a time scale that is not a number", {0.02f, 0.33f, nan}, {0.02f, 0.33f, 1.0f}, true},
    };
    for (const Row& row : rows)
    {
        // Three floats of four bytes, in the order in which Transfer reads them.
        std::vector<std::uint8_t> bytes(12);
        std::memcpy(bytes.data(), row.stored, sizeof(row.stored));
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        manager->VirtualRedirectTransfer(reader);
        LogCapture log;
        // The order counts: CheckConsistency clamps the raw values, and AwakeFromLoad then derives
        // the inverse and the smoothed fixed step from the result.
        manager->CheckConsistency();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        const std::string text = log.Stop();
        EXPECT_EQ(row.expected[0], manager->GetFixedDeltaTime()) << row.what;
        EXPECT_EQ(row.expected[1], manager->GetMaximumDeltaTime()) << row.what;
        EXPECT_EQ(row.expected[2], manager->GetTimeScale()) << row.what;
        EXPECT_EQ(row.logs, text.find("Time.timeScale is out of range. Needs to be between 0 and 100.") != std::string::npos)
            << row.what << ": " << text;
        // A frame with the clamped values finishes.
        manager->ResetTime();
        RunFirstTwoFrames();
        gNow += 1.0;
        manager->Update();
        EXPECT_LE(CountFixedSteps(), int(manager->GetMaximumDeltaTime() / manager->GetFixedDeltaTime()) + 1) << row.what;
    }
}

TEST_F(Time, SyncKeepsAnEvenCadence)
{
    manager->Sync(0.0f); // no target: only marks the end
    EXPECT_EQ(100.0, manager->GetLastSyncEnd());
    const double lastEnd = manager->GetLastSyncEnd();
    // 5 ms have passed of a frame of about 16.57 ms, so Sync sleeps and then spins. The sleep does
    // not move the hand clock; only the step of one microsecond per read lets the spin reach its
    // end.
    gNow += 0.005;
    gStep = 0.000001;
    manager->Sync(60.0f);
    // Must match the formula in Sync, which aims 0.1 ms short of 1/60. The end is advanced by
    // exactly this length, not set to the time at which the spin stopped.
    const double frame = 1.0 / 60.0 - 0.0001;
    EXPECT_EQ(lastEnd + frame, manager->GetLastSyncEnd());
    EXPECT_GE(gNow - lastEnd, frame);

    // A frame that already took longer waits not at all.
    gStep = 0.0;
    gNow += 1.0;
    manager->Sync(60.0f);
    EXPECT_EQ(gNow, manager->GetLastSyncEnd());
}

TEST_F(Time, SyncGivesUpOnAClockThatStandsStill)
{
    manager->Sync(0.0f);
    // 15 ms is still short of the 16.57 ms frame, so Sync enters the spin. With a step of 0 the
    // thousandth read equals the reference, and Sync leaves with the current time as its end.
    gNow += 0.015;
    manager->Sync(60.0f); // the spin never sees the clock move
    EXPECT_EQ(gNow, manager->GetLastSyncEnd());
}

TEST_F(Time, StoredFormHoldsTheThreeProjectSettings)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, manager, int(sizeof(TimeManager)));
    // The proxy pass records names, types and flags in the tree. The names and their order are
    // part of the stored form, so renaming a member must not change them.
    manager->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("TimeManager", tree.m_Type.c_str());
    // Stops the test on a wrong count, since a fourth child would index past the names.
    ASSERT_EQ(3u, tree.m_Children.size());
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    int index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_STREQ(names[index++], child.m_Name.c_str());
        EXPECT_STREQ("float", child.m_Type.c_str());
        EXPECT_EQ(2048, int(child.m_MetaFlag & 2048));
    }

    // A stored fixed timestep of 0 is clamped, and its inverse follows after loading.
    std::vector<std::uint8_t> bytes(12);
    const float stored[] = {0.0f, 0.1f, 2.0f};
    std::memcpy(bytes.data(), stored, sizeof(stored));
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    manager->VirtualRedirectTransfer(reader);
    manager->CheckConsistency();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(0.0001f, manager->GetFixedDeltaTime());
    EXPECT_EQ(0.1f, manager->GetMaximumDeltaTime());
    EXPECT_EQ(2.0f, manager->GetTimeScale());

    std::vector<std::uint8_t> written;
    MemoryCacheWriter sink(written);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    manager->VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    ASSERT_EQ(12u, written.size());
    // What is written back is the clamped step, not the 0 that was loaded.
    float back[3];
    std::memcpy(back, written.data(), sizeof(back));
    EXPECT_EQ(0.0001f, back[0]);
}
