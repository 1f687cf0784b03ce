/*
 * Converts between monotonic clock ticks and nanoseconds through one shared ratio, which the test
 * hook replaces together with the tick source.
 */
#include "Runtime/Profiler/ProfilerTime.h"

#include <ctime>

namespace profiler_detail
{
ProfilerTickSource g_TickSource = nullptr;

uint64_t PlatformTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}
}

namespace
{
// The monotonic clock counts nanoseconds, so the ratio is 1/1 unless a test
// injects another one.
uint32_t g_Numerator = 1;
uint32_t g_Denominator = 1;
}

uint64_t GetProfileTime(uint64_t ticks)
{
    if (g_Numerator == g_Denominator)
        return ticks;
    return ticks * g_Numerator / g_Denominator;
}

uint64_t ProfileTimeToAbsoluteTime(uint64_t nanoseconds)
{
    if (g_Numerator == g_Denominator)
        return nanoseconds;
    return nanoseconds * g_Denominator / g_Numerator;
}

uint64_t DivideAbsoluteTime(uint64_t ticks, uint64_t divisor)
{
    // With a ratio of 125/3, 24 ticks are 1000 ns; half is 500 ns, which converts back to 12
    // ticks.
    return ProfileTimeToAbsoluteTime(GetProfileTime(ticks) / divisor);
}

void SetProfilerTickSourceForTesting(ProfilerTickSource source, uint32_t numerator, uint32_t denominator)
{
    profiler_detail::g_TickSource = source;
    // A null source or a zero term falls back to 1, so the conversions never divide by zero.
    g_Numerator = source && numerator ? numerator : 1;
    g_Denominator = source && denominator ? denominator : 1;
}
