#pragma once
// A controllable clock for the profiler tests.
#include <cstdint>

namespace profilertest
{
// Nanoseconds of the injected tick source (ratio 1/1).
extern uint64_t g_NowNS;
inline void SetNowUS(uint64_t us)
{
    g_NowNS = us * 1000;
}
void InstallClock();
void RemoveClock();
}
