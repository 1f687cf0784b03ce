#pragma once
// The profiler's time base. Platform ticks come from the monotonic clock; the
// conversions go through a numerator/denominator pair read once (on this
// platform the ticks are nanoseconds already: 1/1). The development-tool
// connection uses the same base for its time-outs.
#include <cstdint>

typedef uint64_t (*ProfilerTickSource)();

namespace profiler_detail
{
extern ProfilerTickSource g_TickSource;
uint64_t PlatformTicks();
}

// Current platform tick count.
inline uint64_t GetProfilerTicks()
{
    ProfilerTickSource source = profiler_detail::g_TickSource;
    return source ? source() : profiler_detail::PlatformTicks();
}

// Ticks to nanoseconds (the product wraps modulo 2^64 before the division).
uint64_t GetProfileTime(uint64_t ticks);
// Nanoseconds to ticks.
uint64_t ProfileTimeToAbsoluteTime(uint64_t nanoseconds);
// The ticks in nanoseconds, divided, back in ticks.
uint64_t DivideAbsoluteTime(uint64_t ticks, uint64_t divisor);
// a - b, or 0 when a < b.
inline uint64_t SubtractAbsoluteTimeClamp(uint64_t a, uint64_t b)
{
    return a < b ? 0 : a - b;
}

// Tests: replaces the tick counter and its ratio; a null source puts the
// platform clock (1/1) back. Not thread-safe: call while nothing records.
void SetProfilerTickSourceForTesting(ProfilerTickSource source, uint32_t numerator = 1, uint32_t denominator = 1);
