#pragma once
// Sleeping, naming, processor binding and processor-time queries for threads.

#include <pthread.h>
#include <time.h>

class Thread;

class ThreadHelper
{
public:
    // Linux keeps at most 15 characters of a thread name (16 with the NUL).
    enum { kMaxThreadNameLength = 15 };

    // Resolution is one microsecond: durations below it do not sleep at all.
    static void Sleep(double seconds);
    // The duration Sleep waits for: whole seconds (rounded down) and the
    // remaining whole microseconds expressed in nanoseconds.
    static timespec SleepDuration(double seconds);

    // Names the calling thread after `thread`'s name, cut to 15 characters.
    // Does nothing for a thread without a name.
    static void SetThreadName(const Thread* thread);

    // Binds the calling thread to a processor. Does nothing for processor -1,
    // or when `thread` is given and is not the calling thread. On Linux this is
    // a hard pin (not a scheduling hint), so the engine leaves it off by default.
    static void SetThreadProcessor(const Thread* thread, int processor);

    // Processor time (user + system) the thread has used, in seconds; 0 when
    // the query fails.
    static double GetThreadRunningTime(pthread_t thread);
};
