/*
 * Keeps the one provider table that modules and profiler share, created empty on first use.
 */
#include "Runtime/Profiler/ProfilerStatsProviders.h"

ProfilerStatsProviders& GetProfilerStatsProviders()
{
    static ProfilerStatsProviders providers;
    return providers;
}
