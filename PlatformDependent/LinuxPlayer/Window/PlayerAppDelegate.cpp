#include "PlatformDependent/LinuxPlayer/Window/PlayerAppDelegate.h"

#include "PlatformDependent/LinuxPlayer/Window/Cursor.h"
#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Utilities/LogAssert.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The development-tool connection is polled this often while the player runs.
const float kProfilerTickInterval = 0.1f;
// While paused the frame timer ticks this slowly: its ticks run no frame but
// still look at the quit flag.
const float kPausedTickInterval = 0.25f;
// The run loop wakes at least this often to look at its timers, in milliseconds.
const int kMaxWaitMilliseconds = 100;

double SecondsOnHighResolutionCounter()
{
    static const double frequency = double(SDL_GetPerformanceFrequency());
    return double(SDL_GetPerformanceCounter()) / frequency;
}

bool PlayerLoopWindowed()
{
    return PlayerLoop(false, true, nullptr);
}

float CurrentTargetFrameRate()
{
    return GetActualTargetFrameRate();
}

void PlayerHasNoProfiler() {}

template<class Function>
void UseUnlessSet(Function*& hook, Function* fallback)
{
    if (hook == nullptr)
        hook = fallback;
}

[[noreturn]] void EndProcessBeforeStart()
{
    std::fflush(nullptr);
    _Exit(0);
}
} // namespace

PlayerAppDelegate::PlayerAppDelegate(const PlayerApplicationHooks& hooks) : m_Hooks(hooks)
{
    UseUnlessSet(m_Hooks.playerLoop, PlayerLoopWindowed);
    UseUnlessSet(m_Hooks.getPlayerPause, GetPlayerPause);
    UseUnlessSet(m_Hooks.setPlayerPause, SetPlayerPause);
    UseUnlessSet(m_Hooks.getTargetFrameRate, CurrentTargetFrameRate);
    UseUnlessSet(m_Hooks.getRunInBackground, GetPlayerRunInBackground);
    UseUnlessSet(m_Hooks.setPlayerFocus, SetPlayerFocus);
    UseUnlessSet(m_Hooks.quitRequested, GetInputQuitRequested);
    UseUnlessSet(m_Hooks.profilerPoll, PlayerHasNoProfiler);
    UseUnlessSet(m_Hooks.now, SecondsOnHighResolutionCounter);
}

ScreenManagerLinuxStandalone* PlayerAppDelegate::GetPlayerScreen() const
{
    return dynamic_cast<ScreenManagerLinuxStandalone*>(GetScreenManagerPtr());
}

EventRoutingState PlayerAppDelegate::GetEventRoutingState() const
{
    EventRoutingState state;
    state.didStart = m_DidStart;
    const ScreenManagerLinuxStandalone* screen = GetPlayerScreen();
    state.playerWindowID = screen != nullptr ? screen->GetWindowID() : 0;
    return state;
}

void PlayerAppDelegate::ApplicationDidFinishLaunching()
{
    if (m_Hooks.setupPlayer != nullptr)
        m_Hooks.setupPlayer();
    m_DidStart = true;
    UpdateTimer();
}

bool PlayerAppDelegate::ApplicationShouldTerminate()
{
    if (!m_DidStart)
        EndProcessBeforeStart();
    return m_Hooks.doQuit != nullptr && m_Hooks.doQuit();
}

void PlayerAppDelegate::ApplicationDidResignActive()
{
    m_IsActive = false;
    m_Hooks.setPlayerFocus(false);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(false);
}

void PlayerAppDelegate::ApplicationDidBecomeActive()
{
    m_IsActive = true;
    UpdateTimer();
    m_Hooks.setPlayerFocus(true);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(true);
}

void PlayerAppDelegate::ToggleFullscreen()
{
    if (!m_DidStart)
        return;
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsFullScreenImmediate(!screen->IsFullScreen());
}

void PlayerAppDelegate::Schedule(RepeatingTimer& timer, double interval, double now)
{
    timer.scheduled = true;
    timer.interval = interval;
    timer.nextFire = now + interval;
}

void PlayerAppDelegate::UpdateTimer()
{
    if (!m_DidStart)
        return;
    if (m_IsActive && m_Hooks.getPlayerPause() != kPlayerRunning)
        m_Hooks.setPlayerPause(kPlayerRunning);
    m_UpdateTimer.scheduled = false;
    m_TargetFrameRate = int(m_Hooks.getTargetFrameRate());
    // A rate below one frame a second truncates to 0; it runs one frame a second
    // instead of never firing.
    const int rate = std::max(m_TargetFrameRate, 1);
    // Paused, no frames are due; a slow tick still lets a terminate request in
    // (a timer re-created while pausing, at a fractional rate, would else be lost).
    const double interval = m_Hooks.getPlayerPause() != kPlayerPaused ? double(float(1.0 / double(rate)))
                                                                       : double(kPausedTickInterval);
    Schedule(m_UpdateTimer, interval, m_Hooks.now());
    UpdateProfilerTimer();
}

void PlayerAppDelegate::UpdateProfilerTimer()
{
    Schedule(m_ProfilerTickTimer, double(kProfilerTickInterval), m_Hooks.now());
}

void PlayerAppDelegate::ProfilerBackgroundTick()
{
    m_Hooks.profilerPoll();
}

void PlayerAppDelegate::UpdatePlayer()
{
    Cursors::ResetCursor();
    if (m_Hooks.getPlayerPause() == kPlayerPaused)
    {
        // A terminate request must not wait for the foreground: paused ticks
        // run no frame, but they still quit.
        if (m_Hooks.quitRequested() && m_Hooks.doQuit != nullptr)
            m_Hooks.doQuit();
        return;
    }
    // The frame in which the background is noticed still runs.
    if (!m_IsActive && !m_Hooks.getRunInBackground() && m_Hooks.getPlayerPause() == kPlayerRunning)
        m_Hooks.setPlayerPause(kPlayerPaused);
    if (float(m_TargetFrameRate) != m_Hooks.getTargetFrameRate())
        UpdateTimer();

    IPlayerInput* input = GetPlayerInput();
    if (input != nullptr)
    {
        input->ReadMouseState();
        input->ReadMousePosition();
        if (m_IsActive)
        {
            input->ReadJoysticks();
            input->ReadKeyboardIMEMode();
        }
    }
    m_Hooks.playerLoop();
    if (m_Hooks.quitRequested() && m_Hooks.doQuit != nullptr)
        m_Hooks.doQuit();
}

bool PlayerAppDelegate::FireIfDue(RepeatingTimer& timer, double now)
{
    if (!timer.scheduled || now < timer.nextFire)
        return false;
    // Ticks missed while the loop was busy are skipped, not caught up.
    const double missed = std::floor((now - timer.nextFire) / timer.interval);
    timer.nextFire += (missed + 1.0) * timer.interval;
    return true;
}

void PlayerAppDelegate::FireDueTimers(double now)
{
    if (FireIfDue(m_ProfilerTickTimer, now))
        ProfilerBackgroundTick();
    if (FireIfDue(m_UpdateTimer, now))
        UpdatePlayer();
}

double PlayerAppDelegate::SecondsUntilNextTimer(double now) const
{
    double next = 1e9;
    for (const RepeatingTimer* timer : {&m_UpdateTimer, &m_ProfilerTickTimer})
        if (timer->scheduled)
            next = std::min(next, timer->nextFire - now);
    return std::max(next, 0.0);
}

void PlayerAppDelegate::HandleEvent(const SDL_Event& event)
{
    if (event.type == SDL_QUIT)
    {
        ApplicationShouldTerminate();
        return;
    }
    if (event.type == SDL_WINDOWEVENT)
    {
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !m_IsActive)
            ApplicationDidBecomeActive();
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_IsActive)
            ApplicationDidResignActive();
        if (ScreenManagerLinuxStandalone* screen = GetPlayerScreen())
            screen->HandleWindowEvent(event.window);
        return;
    }
    DidSendEvent(event, GetEventRoutingState());
}

int PlayerAppDelegate::Run()
{
    ApplicationDidFinishLaunching();
    for (;;)
    {
        const double wait = SecondsUntilNextTimer(m_Hooks.now());
        // Limited before the conversion: without a timer the wait is 1e9 s, past the int range in milliseconds.
        const int milliseconds = int(std::min(std::ceil(wait * 1000.0), double(kMaxWaitMilliseconds)));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, milliseconds))
        {
            HandleEvent(event);
            while (SDL_PollEvent(&event))
                HandleEvent(event);
        }
        FireDueTimers(m_Hooks.now());
    }
}

int RunPlayerApplication(const PlayerApplicationHooks& hooks)
{
    if (!InitializeWindowSystem())
    {
        printf_console("The player needs a window system; run it with -batchmode without one.\n");
        return 1;
    }
    PlayerAppDelegate delegate(hooks);
    return delegate.Run();
}
