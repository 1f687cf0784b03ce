#pragma once
// Where the main thread is in its frames, for a watchdog on another thread:
// the frame it is in and when that frame began. The player loop marks each
// frame's beginning and end.

#include <cstdint>

struct FrameWatchState
{
    uint64_t frame = 0;          // the frame in progress, counted from 1; 0 between frames
    long long beganNanoseconds = 0; // CLOCK_MONOTONIC at its beginning
};

// Main thread.
void FrameWatchBegin();
void FrameWatchEnd();
// Any thread; a consistent pair.
FrameWatchState GetFrameWatchState();

// Called on the main thread at the end of every frame (after FrameWatchEnd's
// marking); null for none. Set before frames run.
typedef void (*FrameEndHook)();
void SetFrameEndHook(FrameEndHook hook);

long long FrameWatchNowNanoseconds();
