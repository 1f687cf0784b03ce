#pragma once
// GPU timing. Each mark (gpu_time_sample) starts a pooled timer query tied to
// the innermost CPU sample and to g_CurrentGPUSection; a query measures the
// GPU work from its mark to the next one. Results arrive late: the profiler
// polls a frame's queries one frame after it closed and waits for them the
// frame after that. Main thread only.
#include <cstdint>
#include "Runtime/Profiler/ProfilerSample.h"

// What GPU work is being issued now (0 other, 1 opaque, 2 transparent,
// 3 shadows and depth, 4 deferred pre-pass, 5 deferred lighting,
// 6 post-process). Rendering code sets it around its passes and restores it.
extern int32_t g_CurrentGPUSection;

// Sets the section for a scope and restores the previous one on leaving it.
class GPUSectionScope
{
public:
    explicit GPUSectionScope(int32_t section) : m_Saved(g_CurrentGPUSection) { g_CurrentGPUSection = section; }
    ~GPUSectionScope() { g_CurrentGPUSection = m_Saved; }
    GPUSectionScope(const GPUSectionScope&) = delete;
    GPUSectionScope& operator=(const GPUSectionScope&) = delete;

private:
    int32_t m_Saved;
};

namespace GPUProfiler
{
void GPUTimeSample();
void BeginFrame();
void EndFrame();
// Reads the results that are there (all of them, waiting, when wait is set).
// False when the device has no timer queries.
bool CollectGPUTime(ProfilerArray<ProfilerData::GPUTime>& samples, bool wait);
// Waits for every result; the frame's GPU time in microseconds.
int32_t ComputeGPUTime(ProfilerArray<ProfilerData::GPUTime>& samples);
// Returns every query still held to the pool.
void ClearTimerQueries(ProfilerArray<ProfilerData::GPUTime>& samples);
}
