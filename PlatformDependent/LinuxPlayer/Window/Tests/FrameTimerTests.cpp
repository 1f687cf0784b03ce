/*
 * Drives PlayerAppDelegate with a clock moved by hand and checks its frame and profiler timers,
 * and how focus, pause and quit requests affect them. FakePlayer keeps the player's state in
 * static members; the hooks read and change them, and the tests set them or read the call counts.
 * Since the tests share these members, the fixture resets them before each one. RunFor takes the
 * place of the event loop, so no real time passes. A test that counts frames calls
 * ApplicationDidFinishLaunching first, because no timer is scheduled before that.
 */
#include "PlatformDependent/LinuxPlayer/Window/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/InputRecorder.h"

#include <gtest/gtest.h>

namespace
{
// The player as the application sees it, with a clock the test moves.
struct FakePlayer
{
    // Static, because the hooks are lambdas without captures and could not reach members of an
    // object.
    static double clock;
    static float targetFrameRate;
    static PlayerPause pause;
    static bool runInBackground, focused, quit, quitCancelled;
    static int frames, quitCalls, profilerPolls, setups;

    static void Reset()
    {
        clock = 100.0;
        targetFrameRate = 60.0f;
        pause = kPlayerRunning;
        runInBackground = quit = false;
        // Starting with quitCancelled true makes doQuit return false, so a test can raise a quit
        // request and go on running afterwards.
        focused = quitCancelled = true;
        frames = quitCalls = profilerPolls = setups = 0;
    }
    static PlayerApplicationHooks Hooks()
    {
        PlayerApplicationHooks hooks;
        hooks.setupPlayer = [] { ++setups; };
        hooks.doQuit = [] { ++quitCalls; return !quitCancelled; };
        hooks.playerLoop = [] { ++frames; return true; };
        hooks.getPlayerPause = [] { return pause; };
        hooks.setPlayerPause = [](PlayerPause p) { pause = p; };
        hooks.getTargetFrameRate = [] { return targetFrameRate; };
        hooks.getRunInBackground = [] { return runInBackground; };
        hooks.setPlayerFocus = [](bool f) { focused = f; };
        hooks.quitRequested = [] { return quit; };
        hooks.profilerPoll = [] { ++profilerPolls; };
        hooks.now = [] { return clock; };
        return hooks;
    }
};
double FakePlayer::clock;
float FakePlayer::targetFrameRate;
PlayerPause FakePlayer::pause;
bool FakePlayer::runInBackground, FakePlayer::focused, FakePlayer::quit, FakePlayer::quitCancelled;
int FakePlayer::frames, FakePlayer::quitCalls, FakePlayer::profilerPolls, FakePlayer::setups;

class FrameTimer : public testing::Test
{
protected:
    void SetUp() override { FakePlayer::Reset(); }

    // Moves the clock in steps of one millisecond, firing what is due.
    static void RunFor(PlayerAppDelegate& app, double seconds)
    {
        const double end = FakePlayer::clock + seconds;
        while (FakePlayer::clock < end)
        {
            // A timer fires on the first step that reaches its due time, so up to a millisecond
            // late. That and the rounding of the added steps are why frame counts are compared
            // with some slack.
            FakePlayer::clock += 0.001;
            app.FireDueTimers(FakePlayer::clock);
        }
    }
};
} // namespace

TEST_F(FrameTimer, IntervalIsOneOverTheTruncatedRateInSinglePrecision)
{
    struct Case
    {
        float rate;
        int timerRate;
        // The rate is cut to a whole number first: 37.5 becomes 37, and 0.5 becomes 0, for which
        // one second is used instead of a division by zero. The interval is worked out as a float
        // and then widened, so the expected values take the same route; 1.0 / 60.0 in double would
        // not match.
        double interval;
    } cases[] = {{60.0f, 60, double(1.0f / 60.0f)}, {37.5f, 37, double(float(1.0 / 37.0))}, {0.5f, 0, 1.0}};
    for (const Case& c : cases)
    {
        FakePlayer::targetFrameRate = c.rate;
        PlayerAppDelegate app(FakePlayer::Hooks());
        app.ApplicationDidFinishLaunching();
        EXPECT_EQ(c.timerRate, app.GetTimerTargetFrameRate());
        EXPECT_DOUBLE_EQ(c.interval, app.GetUpdateTimer().interval) << c.rate;
    }
    EXPECT_NEAR(0.0166666675, double(1.0f / 60.0f), 1e-10);
}

TEST_F(FrameTimer, RunsFramesAtTheRateAndPollsTheToolsEveryTenthOfASecond)
{
    PlayerAppDelegate app(FakePlayer::Hooks());
    app.ApplicationDidFinishLaunching();
    EXPECT_EQ(1, FakePlayer::setups);
    RunFor(app, 1.0);
    EXPECT_NEAR(60, FakePlayer::frames, 1);
    EXPECT_NEAR(10, FakePlayer::profilerPolls, 1);

    // A stalled loop skips the ticks it missed.
    FakePlayer::frames = 0;
    FakePlayer::clock += 0.5;
    // Half a second at 60 Hz is about 30 missed ticks, but one call may run only one frame and has
    // to move the due time past the clock, or a burst of frames would follow the stall.
    app.FireDueTimers(FakePlayer::clock);
    EXPECT_EQ(1, FakePlayer::frames);
    EXPECT_GT(app.GetUpdateTimer().nextFire, FakePlayer::clock);
}

TEST_F(FrameTimer, AFractionalRateRecreatesTheTimerEveryFrame)
{
    // 37.5 never equals the whole rate of 37 that the timer remembers, so it looks like a changed
    // rate in every frame.
    FakePlayer::targetFrameRate = 37.5f;
    PlayerAppDelegate app(FakePlayer::Hooks());
    app.ApplicationDidFinishLaunching();
    FakePlayer::clock += 0.03;
    app.UpdatePlayer();
    // Re-created from this frame's time: a full interval from now.
    EXPECT_DOUBLE_EQ(FakePlayer::clock + double(float(1.0 / 37.0)), app.GetUpdateTimer().nextFire);

    // A changed whole rate re-creates it once, then it stays.
    FakePlayer::targetFrameRate = 30.0f;
    app.UpdatePlayer();
    EXPECT_EQ(30, app.GetTimerTargetFrameRate());
    const double next = app.GetUpdateTimer().nextFire;
    // Were the timer created again here, its due time would move on by this millisecond; an
    // unchanged value shows that it was left alone.
    FakePlayer::clock += 0.001;
    app.UpdatePlayer();
    EXPECT_EQ(next, app.GetUpdateTimer().nextFire);
}

TEST_F(FrameTimer, TheBackgroundPausesAfterOneFrameAndTheForegroundResumes)
{
    InputRecorder input;
    PlayerAppDelegate app(FakePlayer::Hooks());
    app.ApplicationDidFinishLaunching();
    app.ApplicationDidResignActive();
    EXPECT_FALSE(FakePlayer::focused);

    app.UpdatePlayer(); // the frame in which it is noticed still runs
    EXPECT_EQ(1, FakePlayer::frames);
    EXPECT_EQ(kPlayerPaused, FakePlayer::pause);
    // At 60 Hz this would be about 12 frames; while paused it must add none.
    RunFor(app, 0.2);
    EXPECT_EQ(1, FakePlayer::frames);

    // A terminate request still quits while paused.
    FakePlayer::quit = true;
    app.UpdatePlayer();
    EXPECT_EQ(1, FakePlayer::quitCalls);
    EXPECT_EQ(1, FakePlayer::frames);
    FakePlayer::quit = false;

    app.ApplicationDidBecomeActive();
    EXPECT_EQ(kPlayerRunning, FakePlayer::pause);
    EXPECT_TRUE(FakePlayer::focused);
    RunFor(app, 0.1);
    // A tenth of a second at 60 Hz gives about 6 new frames on top of the 1 from before the pause.
    EXPECT_GT(FakePlayer::frames, 4);
}

TEST_F(FrameTimer, PausedAtAFractionalRateTheTimerStillTicksForATerminateRequest)
{
    // 75 Hz with a vertical-sync count of 2: the frame that notices the
    // background re-creates the timer while already paused.
    FakePlayer::targetFrameRate = 37.5f;
    PlayerAppDelegate app(FakePlayer::Hooks());
    app.ApplicationDidFinishLaunching();
    app.ApplicationDidResignActive();
    // Covers one interval of about 0.027 seconds but not a second one, so exactly the frame that
    // notices the background runs.
    RunFor(app, 0.05);
    EXPECT_EQ(1, FakePlayer::frames);
    EXPECT_EQ(kPlayerPaused, FakePlayer::pause);
    // An unscheduled timer would mean that nothing calls UpdatePlayer any more, and a quit request
    // would go unnoticed for as long as the player is paused.
    EXPECT_TRUE(app.GetUpdateTimer().scheduled);

    RunFor(app, 2.0);
    EXPECT_EQ(1, FakePlayer::frames) << "paused ticks run no frame";
    EXPECT_EQ(0, FakePlayer::quitCalls);
    FakePlayer::quit = true;
    RunFor(app, 1.0);
    // How often a paused timer ticks is left open, so one second has to bring at least one quit
    // call.
    EXPECT_GE(FakePlayer::quitCalls, 1);
    EXPECT_EQ(1, FakePlayer::frames);
    FakePlayer::quit = false;

    // The foreground brings the frame interval back.
    app.ApplicationDidBecomeActive();
    EXPECT_DOUBLE_EQ(double(float(1.0 / 37.0)), app.GetUpdateTimer().interval);
    RunFor(app, 0.5);
    EXPECT_GT(FakePlayer::frames, 10);
}

TEST_F(FrameTimer, RunningInTheBackgroundKeepsFramesWithoutReadingJoysticks)
{
    struct CountingInput : InputRecorder
    {
        int joystickReads = 0, mouseReads = 0;
        void ReadJoysticks() override { ++joystickReads; }
        void ReadMouseState() override { ++mouseReads; }
    } input;
    FakePlayer::runInBackground = true;
    PlayerAppDelegate app(FakePlayer::Hooks());
    app.ApplicationDidFinishLaunching();
    app.UpdatePlayer();
    EXPECT_EQ(1, input.joystickReads);
    app.ApplicationDidResignActive();
    app.UpdatePlayer();
    app.UpdatePlayer();
    EXPECT_EQ(3, FakePlayer::frames);
    EXPECT_EQ(kPlayerRunning, FakePlayer::pause);
    // Only the first of the three frames had the focus, so the joystick count stays at 1 while the
    // mouse is read in all three.
    EXPECT_EQ(1, input.joystickReads);
    EXPECT_EQ(3, input.mouseReads);
}

TEST_F(FrameTimer, ACancelledQuitKeepsThePlayerRunning)
{
    PlayerAppDelegate app(FakePlayer::Hooks());
    app.ApplicationDidFinishLaunching();
    FakePlayer::quit = true;
    app.UpdatePlayer();
    EXPECT_EQ(1, FakePlayer::quitCalls);
    // The first quit call came from the frame update that saw the flag, the second comes from this
    // terminate request. Both are refused, so both timers have to stay scheduled or the player
    // would live on without frames.
    EXPECT_FALSE(app.ApplicationShouldTerminate());
    EXPECT_EQ(2, FakePlayer::quitCalls);
    EXPECT_TRUE(app.GetUpdateTimer().scheduled);
    EXPECT_TRUE(app.GetProfilerTickTimer().scheduled);
}

TEST_F(FrameTimer, NothingRunsBeforeLaunchAndTerminationThenEndsAtOnce)
{
    PlayerAppDelegate app(FakePlayer::Hooks());
    // Before launch these two calls must not schedule anything.
    app.UpdateTimer();
    app.ToggleFullscreen();
    EXPECT_FALSE(app.GetUpdateTimer().scheduled);
    EXPECT_FALSE(app.GetProfilerTickTimer().scheduled);
    // The quit hook would refuse, as quitCancelled is true after Reset, but before launch a
    // refusal does not count and the process ends with code 0. The exit happens in a child
    // process.
    EXPECT_EXIT(app.ApplicationShouldTerminate(), testing::ExitedWithCode(0), "");
}
