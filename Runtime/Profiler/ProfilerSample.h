#pragma once
// The records one recorded frame is made of: samples in begin order
// (pre-order: each sample is followed by the subtrees of its direct
// children), GPU timer samples and managed allocations.
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"

struct ProfilerInformation;
class GfxTimerQuery;

struct ProfilerSample
{
    uint64_t startTimeUS; // microseconds in the profiler's time base
    uint32_t timeUS;      // duration in microseconds, set when the sample ends
    const ProfilerInformation* information; // none for the frame's root
    uint32_t nbChildren;  // direct children
};

namespace ProfilerData
{
struct GPUTime
{
    uint32_t relatedSampleIndex; // innermost open sample when the timer started
    GfxTimerQuery* timerQuery;   // none once resolved
    int32_t gpuTimeInMicroSec;   // -1 until measured
    int32_t gpuSection;          // g_CurrentGPUSection at that moment
};

struct AllocatedGCMemory
{
    uint32_t relatedSampleIndex;
    uint32_t allocatedGCMemory; // bytes
};
}

// (sample index, instance ID of the engine object given to the sample)
struct ProfilerSampleObject
{
    uint32_t sampleIndex;
    int32_t instanceID;
};

// The profiler's growable arrays, all under kMemProfiler.
template <class T> using ProfilerArray = std::vector<T, stl_allocator<T, kMemProfilerId>>;

// Position just behind the subtree of the sample at the index, never past
// the count: a subtree claiming more children than there are ends there.
// One forward pass counting the samples still owed (the samples are in
// pre-order), so a subtree of any depth costs no stack.
inline uint32_t SkipSampleRecurse(const ProfilerSample* samples, uint32_t count, uint32_t index)
{
    if (index >= count)
        return count;
    uint64_t owed = 1; // 64 bits: the counts of a long run of samples add up
    while (owed > 0 && index < count)
    {
        owed += samples[index].nbChildren;
        --owed;
        ++index;
    }
    return index;
}
