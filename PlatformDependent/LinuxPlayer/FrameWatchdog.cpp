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

void Watch()
{
    uint64_t reported = 0;
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const FrameWatchState state = GetFrameWatchState();
        if (state.frame == 0)
            continue;
        const long long now = FrameWatchNowNanoseconds();
        // Counted from the request, or from the frame's beginning for a frame
        // begun later (a paused player runs none until it is woken).
        const long long request = GetTerminateRequestTime();
        if (request != 0 && now - std::max(request, state.beganNanoseconds) >= kUnansweredQuit)
            QuitUnanswered();
        if (state.frame != reported && now - state.beganNanoseconds >= kStuckFrame)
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
