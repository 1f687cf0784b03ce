/*
 * Gives the profiler a tick source that returns g_NowNS, so its time moves only when a test sets
 * it.
 */
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"

#include "Runtime/Profiler/ProfilerTime.h"

namespace profilertest
{
uint64_t g_NowNS = 0;

static uint64_t InjectedTicks()
{
    return g_NowNS;
}

void InstallClock()
{
    g_NowNS = 0;
    SetProfilerTickSourceForTesting(InjectedTicks, 1, 1);
}

void RemoveClock()
{
    SetProfilerTickSourceForTesting(nullptr);
}
}
