#include "PlatformDependent/LinuxPlayer/FrameWatchdog.h"

#include "PlatformDependent/LinuxPlayer/TerminateSignals.h"
#include "Runtime/Misc/FrameWatch.h"
#include "Runtime/Mono/ManagedStackSampler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace
{
const long long kSecond = 1000000000LL;
const long long kStuckFrame = 5 * kSecond;
const long long kUnansweredQuit = 3 * kSecond;
const long long kWatchStep = kSecond / 10;
// A wake this much later than asked means the process was stopped (Ctrl-Z,
// SIGSTOP): that time was no frame time.
const long long kStoppedGap = kSecond;

std::atomic<bool> gStarted{false};

// Apart from the watching thread: naming the frames asks the runtime, which a
// stuck main thread may hold up, and the quit deadline must not wait for it.
void ReportStuckFrame()
{
    const std::string stack = SampleManagedStack(1.0);
    printf_console("The main thread has not finished its frame for 5 s\n%s",
                   stack.empty() ? "It runs no script method: the frame is held up in the engine.\n" : stack.c_str());
}

[[noreturn]] void QuitUnanswered()
{
    printf_console("The frame did not end within 3 s of the terminate request: the player quits without its quit "
                   "path, keeping the preferences of its last completed frame\n");
    PlayerPrefs::SyncAsOfLastCompletedFrame();
    std::fflush(nullptr);
    _exit(1);
}

// The times the frame began and the terminate request came, moved on by any
// time the process spent stopped since.
struct WatchedTimes
{
    uint64_t frame = 0;
    long long frameBegan = 0;
    long long request = 0;
    long long requestSeen = 0;
};

void Watch()
{
    uint64_t reported = 0;
    WatchedTimes times;
    long long lastWake = FrameWatchNowNanoseconds();
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::nanoseconds(kWatchStep));
        const long long now = FrameWatchNowNanoseconds();
        const long long gap = now - lastWake - kWatchStep;
        lastWake = now;
        const FrameWatchState state = GetFrameWatchState();
        if (state.frame != times.frame)
        {
            times.frame = state.frame;
            times.frameBegan = state.beganNanoseconds;
        }
        const long long request = GetTerminateRequestTime();
        if (request != times.requestSeen)
            times.requestSeen = times.request = request;
        // Only what was already running when the process stopped: this
        // thread wakes as soon as it resumes, so what began a step ago or
        // earlier began before the stop (nothing begins during it).
        if (gap >= kStoppedGap)
        {
            const long long beforeStop = now - kWatchStep;
            if (times.frameBegan < beforeStop)
                times.frameBegan += gap;
            if (times.request != 0 && times.request < beforeStop)
                times.request += gap;
        }
        if (state.frame == 0)
            continue;
        // Counted from the request, or from the frame's beginning for a frame
        // begun later (a paused player runs none until it is woken).
        if (times.request != 0 && now - std::max(times.request, times.frameBegan) >= kUnansweredQuit)
            QuitUnanswered();
        if (state.frame != reported && now - times.frameBegan >= kStuckFrame)
        {
            reported = state.frame;
            std::thread(ReportStuckFrame).detach();
        }
    }
}
} // namespace

void StartFrameWatchdog()
{
    if (gStarted.exchange(true))
        return;
    InstallManagedStackSampler(pthread_self());
    SetFrameEndHook(&PlayerPrefs::NoteFrameCompleted);
    std::thread(Watch).detach();
}
