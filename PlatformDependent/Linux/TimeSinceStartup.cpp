#include "PlatformDependent/Linux/TimeSinceStartup.h"

#include <atomic>
#include <time.h>

namespace
{
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Taken during static initialisation, so the count starts with the process.
const double gStartup = MonotonicSeconds();

double MonotonicSinceStartup() { return MonotonicSeconds() - gStartup; }

std::atomic<TimeSinceStartupSource*> gSource{&MonotonicSinceStartup};
} // namespace

double GetTimeSinceStartup()
{
    return gSource.load(std::memory_order_acquire)();
}

void SetTimeSinceStartupSource(TimeSinceStartupSource* source)
{
    gSource.store(source != nullptr ? source : &MonotonicSinceStartup, std::memory_order_release);
}
