/*
 * Connects the profiler to the main thread's device. Timer queries and profile control are passed
 * straight on, while draw statistics are gathered from the device's frame counters, the capability
 * record and two installable readers. The device is looked up on each call, and without one the
 * calls do nothing or answer null or false. A reader that is not installed leaves its counts at 0.
 */
#include "Runtime/GfxDevice/opengl/ProfilerGfxDeviceGL.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"
#include "Runtime/Profiler/ProfilerStats.h"

#include <algorithm>
#include <cmath>

namespace
{
RenderTextureStatsSourceGL s_RenderTextureStats = nullptr;
VisibleSkinnedMeshCountSourceGL s_VisibleSkinnedMeshCount = nullptr;

// The profiler runs on the main thread: it reaches the device through the
// main thread's device, which with a render thread is the client device
// (its timer queries travel as commands, its statistics are the
// synchronised ones).
GfxDevice* MainThreadDevice()
{
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

class ProfilerGfxDeviceGL : public ProfilerGfxDevice
{
public:
    // Reads the capability record on each call, so it also follows a hasTimerQuery that a driver
    // workaround has cleared.
    bool HasTimerQueries() const override { return MainThreadDevice() != nullptr && gGraphicsCaps.hasTimerQuery; }
    GfxTimerQuery* CreateTimerQuery() override
    {
        GfxDevice* device = MainThreadDevice();
        return device ? device->CreateTimerQuery() : nullptr;
    }
    void DeleteTimerQuery(GfxTimerQuery* query) override
    {
        if (GfxDevice* device = MainThreadDevice())
            device->DeleteTimerQuery(query);
    }
    void BeginTimerQueries() override
    {
        if (GfxDevice* device = MainThreadDevice())
            device->BeginTimerQueries();
    }
    void EndTimerQueries() override
    {
        if (GfxDevice* device = MainThreadDevice())
            device->EndTimerQueries();
    }
    void ProfileControl(GfxProfileControl kind, int32_t value) override
    {
        if (GfxDevice* device = MainThreadDevice())
            device->ProfileControl(kind, unsigned(value));
    }
    void CollectDrawStats(DrawStats& stats) override;
};

void ProfilerGfxDeviceGL::CollectDrawStats(DrawStats& stats)
{
    GfxDevice* device = MainThreadDevice();
    // stats is left untouched here, so the caller's values stand.
    if (device == nullptr)
        return;
    GfxDeviceStats& frame = device->GetFrameStats();
    const GfxDeviceStats::DrawStats& draw = frame.GetDrawStats();
    stats.drawCalls = draw.calls;
    stats.triangles = draw.tris;
    stats.vertices = draw.verts;
    stats.batchedDrawCalls = draw.batchedCalls;
    stats.batchedTriangles = draw.batchedTris;
    stats.batchedVertices = draw.batchedVerts;
    stats.shadowCasters = frame.GetClientStats().shadowCasters;
    // draw is a reference into the frame's own record, so what this call changes there shows in
    // the two reads below; they must stay after it.
    frame.AccumulateUsedTextureUsage();
    stats.usedTextureCount = draw.usedTextureCount;
    stats.usedTextureBytes = draw.usedTextureBytes;
    // Render-texture and skinned-mesh counts belong to the texture and mesh
    // libraries, which the device does not link: render textures install a
    // reader, skinned meshes stay 0 here.
    int renderTextureCount = 0;
    int64_t renderTextureBytes = 0;
    if (s_RenderTextureStats != nullptr)
        s_RenderTextureStats(renderTextureCount, renderTextureBytes);
    stats.renderTextureCount = renderTextureCount;
    // Cut off at the 32-bit limit instead of wrapping: 3221225472 bytes (3 GB) are reported as
    // 2147483647.
    stats.renderTextureBytes = int32_t(std::min<int64_t>(renderTextureBytes, INT32_MAX));
    const GfxDeviceStats::StateStats& state = frame.GetStateStats();
    stats.renderTextureStateChanges = state.renderTexture;
    const GfxDeviceStats::ScreenParams& screen = frame.GetScreenParams();
    stats.screenWidth = screen.width;
    stats.screenHeight = screen.height;
    stats.screenFSAA = screen.antiAliasing;
    stats.screenBytes = screen.screenBytes;
    stats.vboTotal = device->GetTotalVBOCount();
    stats.vboTotalBytes = device->GetTotalVBOBytes();
    stats.vboUploads = state.vboUploads;
    stats.vboUploadBytes = state.vboUploadBytes;
    stats.ibUploads = state.ibUploads;
    stats.ibUploadBytes = state.ibUploadBytes;
    // Rounds to the nearest megabyte: 255.6 gives 256, where a plain cast would give 255.
    stats.totalAvailableVRamMBytes = int32_t(std::floor(gGraphicsCaps.videoMemoryMB + 0.5f));
    // With a reader installed this is its answer; 0 is only the value without one.
    stats.visibleSkinnedMeshes = s_VisibleSkinnedMeshCount != nullptr ? s_VisibleSkinnedMeshCount() : 0;
}
} // namespace

ProfilerGfxDevice& GetProfilerGfxDeviceGL()
{
    // Built on the first call and shared by all callers, so the returned reference stays valid
    // until the program shuts down.
    static ProfilerGfxDeviceGL s_Device;
    return s_Device;
}

// Null uninstalls the reader, and the render-texture count and bytes are 0 again.
void SetRenderTextureStatsSourceGL(RenderTextureStatsSourceGL source)
{
    s_RenderTextureStats = source;
}

void SetVisibleSkinnedMeshCountSourceGL(VisibleSkinnedMeshCountSourceGL source)
{
    s_VisibleSkinnedMeshCount = source;
}
