#pragma once
// Profiler samples of the persistent manager. Loading runs on the main thread
// and on the loading thread, so every sample uses the thread-safe calls.
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Mutex.h"

class LoadingProfilerScope
{
public:
    explicit LoadingProfilerScope(const ProfilerInformation& information, const Object* object = nullptr)
    {
        profiler_begin_thread_safe(&information, object);
    }
    ~LoadingProfilerScope() { profiler_end_thread_safe(); }
    LoadingProfilerScope(const LoadingProfilerScope&) = delete;
    LoadingProfilerScope& operator=(const LoadingProfilerScope&) = delete;
};

// Takes the mutex at once when it is free; otherwise the wait is sampled, so
// that a frame stalled behind the loading thread shows where it waited.
inline void LockSampled(Mutex& mutex, const ProfilerInformation& waitSample)
{
    if (mutex.TryLock())
        return;
    LoadingProfilerScope sample(waitSample);
    mutex.Lock();
}
