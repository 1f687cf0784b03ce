/*
 * Publishes the current frame number and its start time through atomics, so another thread can
 * read both without a lock.
 */
#include "Runtime/Misc/FrameWatch.h"

#include <atomic>
#include <ctime>

namespace
{
std::atomic<uint64_t> gFrameInProgress{0};
std::atomic<long long> gFrameBegan{0};
// Not atomic, as only FrameWatchBegin touches it, on the main thread.
uint64_t gFramesBegun = 0;
std::atomic<FrameEndHook> gFrameEndHook{nullptr};
} // namespace

long long FrameWatchNowNanoseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

void FrameWatchBegin()
{
    // The time first: a reader that sees the new frame sees its time.
    gFrameBegan.store(FrameWatchNowNanoseconds());
    gFrameInProgress.store(++gFramesBegun);
}

void FrameWatchEnd()
{
    // Cleared before the hook runs, so time spent in the hook does not count as part of the frame.
    gFrameInProgress.store(0);
    if (FrameEndHook hook = gFrameEndHook.load())
        hook();
}

FrameWatchState GetFrameWatchState()
{
    FrameWatchState state;
    for (;;)
    {
        const uint64_t frame = gFrameInProgress.load();
        const long long began = gFrameBegan.load();
        // The number is read before and after the time. If frame 5 ended and frame 6 stored its
        // time in between, the second read no longer gives 5 and the loop tries again.
        if (gFrameInProgress.load() != frame)
            continue;
        state.frame = frame;
        state.beganNanoseconds = frame != 0 ? began : 0;
        return state;
    }
}

void SetFrameEndHook(FrameEndHook hook)
{
    gFrameEndHook.store(hook);
}
