/*
 * Times GPU work through marks, each of which takes a pooled timer query and records it in the
 * thread's recorder with the innermost CPU sample and the current section. BeginFrame and EndFrame
 * bracket a frame's marks. CollectGPUTime later turns the queries into microseconds and gives them
 * back to the pool, and ComputeGPUTime waits for them and adds them up. With no device set, marks
 * and frame calls do nothing.
 */
#include "Runtime/Profiler/GPUProfiler.h"

#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"

int32_t g_CurrentGPUSection = 0;

static ProfilerInformation gBeginQueriesProfile("GPUProfiler.BeginQueries", kProfilerOverhead);
static ProfilerInformation gEndQueriesProfile("GPUProfiler.EndQueries", kProfilerOverhead);

static ProfilerGfxDevice* g_ProfilerGfxDevice = nullptr;

ProfilerGfxDevice* GetProfilerGfxDevice()
{
    return g_ProfilerGfxDevice;
}

void SetProfilerGfxDevice(ProfilerGfxDevice* device)
{
    g_ProfilerGfxDevice = device;
}

static bool HasTimerQueries()
{
    return g_ProfilerGfxDevice != nullptr && g_ProfilerGfxDevice->HasTimerQueries();
}

void gpu_time_sample()
{
    GPUProfiler::GPUTimeSample();
}

void GPUProfiler::GPUTimeSample()
{
    if (!HasTimerQueries())
        return;
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    if (recorder == nullptr || !recorder->IsRecording())
        return;
    // Taken only after the recorder checks, because a query that ends up in no sample would never
    // be released.
    GfxTimerQuery* query = ProfilerFrameData::AllocTimerQuery();
    if (query == nullptr)
        return;
    query->Measure();
    recorder->GetGPUSamples().push_back(
        ProfilerData::GPUTime{recorder->GetInnermostSampleIndex(), query, -1, g_CurrentGPUSection});
}

void GPUProfiler::BeginFrame()
{
    if (g_ProfilerGfxDevice == nullptr)
        return;
    profiler_begin(&gBeginQueriesProfile, nullptr);
    g_ProfilerGfxDevice->BeginTimerQueries();
    profiler_end();
}

void GPUProfiler::EndFrame()
{
    if (g_ProfilerGfxDevice == nullptr)
        return;
    // The last mark goes in while the device's timer queries are still open.
    GPUTimeSample();
    profiler_begin(&gEndQueriesProfile, nullptr);
    g_ProfilerGfxDevice->EndTimerQueries();
    profiler_end();
}

bool GPUProfiler::CollectGPUTime(ProfilerArray<ProfilerData::GPUTime>& samples, bool wait)
{
    if (!HasTimerQueries())
        return false;
    const uint32_t flags = wait ? (GfxTimerQuery::kWaitForResult | GfxTimerQuery::kWaitClientThread)
                                : GfxTimerQuery::kWaitForResult;
    for (ProfilerData::GPUTime& sample : samples)
    {
        GfxTimerQuery* query = sample.timerQuery;
        // A sample without a query has been read already, so its stored time is kept.
        if (query == nullptr)
            continue;
        uint64_t elapsed = query->GetElapsed(flags);
        bool special = elapsed == GfxTimerQuery::kNotReady || elapsed == GfxTimerQuery::kInvalid;
        // The two special codes are not times and become -1. A reading of 2,500,000 ns becomes
        // 2500.
        sample.gpuTimeInMicroSec = special ? -1 : int32_t(elapsed / 1000);
        // When polling, a result that is not ready keeps its query for a later call. With wait
        // set, the query is released whatever it answered.
        if (wait || sample.gpuTimeInMicroSec != -1 || elapsed == GfxTimerQuery::kInvalid)
        {
            ProfilerFrameData::ReleaseTimerQuery(query);
            sample.timerQuery = nullptr;
        }
    }
    return true;
}

int32_t GPUProfiler::ComputeGPUTime(ProfilerArray<ProfilerData::GPUTime>& samples)
{
    if (!CollectGPUTime(samples, true))
        return 0;
    if (samples.empty())
        return 0;
    // The first sample measures the work before the frame's first mark.
    samples[0].gpuTimeInMicroSec = 0;
    int32_t total = 0;
    for (const ProfilerData::GPUTime& sample : samples)
    {
        // Unknown times add nothing: 40, 300, -1 and 200 give 500, as the first was set to 0.
        if (sample.gpuTimeInMicroSec != -1)
            total += sample.gpuTimeInMicroSec;
    }
    return total;
}

void GPUProfiler::ClearTimerQueries(ProfilerArray<ProfilerData::GPUTime>& samples)
{
    for (ProfilerData::GPUTime& sample : samples)
    {
        if (sample.timerQuery != nullptr)
            ProfilerFrameData::ReleaseTimerQuery(sample.timerQuery);
        sample.timerQuery = nullptr;
    }
}
