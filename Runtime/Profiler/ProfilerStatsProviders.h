#pragma once
// Where the frame statistics of the modules and the managed heap come from.
// The profiler sits below them: each module fills its entry when it is
// registered and clears it at its clean-up; the script host fills the managed
// heap's once the runtime is up. An empty entry is an absent module, whose
// statistics keep their previous values. Main thread only; a provider must
// stay callable until its entry is cleared.
#include <cstdint>

struct AudioStats;
struct PhysicsStats;
struct Physics2DStats;

struct ProfilerStatsProviders
{
    void (*audio)(AudioStats& stats) = nullptr;
    void (*physics)(PhysicsStats& stats) = nullptr;
    void (*physics2D)(Physics2DStats& stats) = nullptr;
    // Bytes in use and the heap's whole size.
    uint64_t (*managedHeapUsed)() = nullptr;
    uint64_t (*managedHeapSize)() = nullptr;
};

ProfilerStatsProviders& GetProfilerStatsProviders();
