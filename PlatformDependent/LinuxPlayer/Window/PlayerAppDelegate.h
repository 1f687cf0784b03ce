#pragma once
// The windowed player's application: it starts the engine, drives frames with
// a repeating timer whose interval follows the target frame rate, polls the
// development-tool connection every 0.1 second, pauses the player in the
// background (its timer then ticks slowly, for a terminate request only) and
// resumes it in the foreground, and turns the application's termination
// request into the engine's quit.
//
// The timers run on SDL's high-resolution counter: the run loop sleeps in
// SDL's event wait until the next timer is due. Like the system timers they
// stand in for, a late repeating timer skips the ticks it missed. Main thread only.

#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "Runtime/Misc/PlayerLoop.h"

union SDL_Event;
class ScreenManagerLinuxStandalone;

// What the application calls in the player. The process entry fills the start
// and quit; the rest default to the player loop's own functions. Tests replace any.
struct PlayerApplicationHooks
{
    void (*setupPlayer)() = nullptr; // starts the engine windowed; returns only on success
    bool (*doQuit)() = nullptr;      // false when a script cancelled the quit
    bool (*playerLoop)() = nullptr;  // one windowed frame
    PlayerPause (*getPlayerPause)() = nullptr;
    void (*setPlayerPause)(PlayerPause pause) = nullptr;
    float (*getTargetFrameRate)() = nullptr;
    bool (*getRunInBackground)() = nullptr;
    void (*setPlayerFocus)(bool focused) = nullptr;
    bool (*quitRequested)() = nullptr;
    // The development-tool connection's poll (the windowed player installs
    // PollPlayerConnection); unset, nothing is polled.
    void (*profilerPoll)() = nullptr;
    // Seconds on a monotonic clock.
    double (*now)() = nullptr;
};

// A repeating timer; never fires while not scheduled.
struct RepeatingTimer
{
    bool scheduled = false;
    double interval = 0.0; // seconds
    double nextFire = 0.0;
};

class PlayerAppDelegate
{
public:
    // Hooks left null take the player's functions.
    explicit PlayerAppDelegate(const PlayerApplicationHooks& hooks);

    void ApplicationDidFinishLaunching();
    // The reply to the termination request: false when a script cancelled the
    // quit (on success the process has ended). Before start the process ends at once.
    bool ApplicationShouldTerminate();
    void ApplicationDidResignActive();
    void ApplicationDidBecomeActive();
    void ToggleFullscreen();

    void UpdateTimer();
    void UpdateProfilerTimer();
    void UpdatePlayer();
    void ProfilerBackgroundTick();

    // Fires the timers that are due at that time; the run loop's tick.
    void FireDueTimers(double now);
    // Seconds until the next timer fires (never negative); a large value without timers.
    double SecondsUntilNextTimer(double now) const;
    // One event of SDL's queue: window changes, focus, the quit request, input.
    void HandleEvent(const SDL_Event& event);
    // Launches and runs until the process ends.
    int Run();

    bool DidStart() const { return m_DidStart; }
    bool IsActive() const { return m_IsActive; }
    const RepeatingTimer& GetUpdateTimer() const { return m_UpdateTimer; }
    const RepeatingTimer& GetProfilerTickTimer() const { return m_ProfilerTickTimer; }
    int GetTimerTargetFrameRate() const { return m_TargetFrameRate; }
    EventRoutingState GetEventRoutingState() const;

private:
    static void Schedule(RepeatingTimer& timer, double interval, double now);
    static bool FireIfDue(RepeatingTimer& timer, double now);
    ScreenManagerLinuxStandalone* GetPlayerScreen() const;

    PlayerApplicationHooks m_Hooks;
    bool m_DidStart = false;
    bool m_IsActive = true; // the application starts in the foreground
    RepeatingTimer m_UpdateTimer;
    RepeatingTimer m_ProfilerTickTimer;
    int m_TargetFrameRate = 0;
};

// The windowed player's run loop for the process entry: starts the window
// system and runs a PlayerAppDelegate with these hooks until the process ends.
int RunPlayerApplication(const PlayerApplicationHooks& hooks);
