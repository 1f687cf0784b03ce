#pragma once
// What the profiler needs of the graphics device: timer queries, the
// begin/end of a frame's queries, frame notices for the render thread and the
// frame's drawing counters. The device issue implements this interface (and
// installs it with SetProfilerGfxDevice); until then no device is installed
// and the profiler takes no GPU samples.
#include <cstdint>

struct DrawStats;

class GfxTimerQuery
{
public:
    // GetElapsed flags: wait until the GPU has the result; with the threaded
    // device also wait until the render thread has handled the request.
    enum { kWaitForResult = 1, kWaitClientThread = 2 };
    // Special answers of GetElapsed.
    static constexpr uint64_t kNotReady = ~uint64_t(0);
    static constexpr uint64_t kInvalid = ~uint64_t(0) - 1;

    virtual ~GfxTimerQuery() {}
    // Starts this query; also ends the query started by the previous mark.
    virtual void Measure() = 0;
    // Nanoseconds, or kNotReady / kInvalid.
    virtual uint64_t GetElapsed(uint32_t flags) = 0;
};

// Notices of GfxDevice::ProfileControl (the plain device ignores them).
enum GfxProfileControl
{
    kGfxProfBeginFrame = 0,
    kGfxProfEndFrame = 1,
    kGfxProfDisableSampling = 2,
    kGfxProfSetActive = 3
};

class ProfilerGfxDevice
{
public:
    virtual ~ProfilerGfxDevice() {}
    // The capabilities report timer queries, and GPU timing is not switched off.
    virtual bool HasTimerQueries() const = 0;
    virtual GfxTimerQuery* CreateTimerQuery() = 0;
    virtual void DeleteTimerQuery(GfxTimerQuery* query) = 0;
    virtual void BeginTimerQueries() = 0;
    virtual void EndTimerQueries() = 0;
    virtual void ProfileControl(GfxProfileControl kind, int32_t value) = 0;
    // The current frame's drawing counters (GfxDeviceStats and friends).
    virtual void CollectDrawStats(DrawStats& stats) = 0;
};

// The installed device, or null (no GPU timing, drawing counters stay 0).
ProfilerGfxDevice* GetProfilerGfxDevice();
void SetProfilerGfxDevice(ProfilerGfxDevice* device);
