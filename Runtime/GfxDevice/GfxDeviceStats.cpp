/*
 * Gathers a device's counters and timings for one frame. ResetFrame zeroes them, BeginFrameStats
 * turns counting on and stamps the start, and either end call turns it off and adds the elapsed
 * time to its own total. Used textures collect as a set of IDs until AccumulateUsedTextureUsage
 * turns them into a count and a size. Screen parameters and the texture memory total are not
 * touched by the reset.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

namespace
{
int64_t NoMemorySize(int)
{
    return 0;
}

// Shared by all records, and never null, so the accumulation can call it without a check.
GfxDeviceStats::RelatedIDMemorySizeFunc s_RelatedIDMemorySize = NoMemorySize;

// Seconds since the first call, on the steady clock: the frame times are
// differences of it.
double TimeSinceStartup()
{
    static const std::chrono::steady_clock::time_point s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
}
}

void GfxDeviceStats::SetRelatedIDMemorySizeFunc(RelatedIDMemorySizeFunc func)
{
    s_RelatedIDMemorySize = func ? func : NoMemorySize;
}

GfxDeviceStats::GfxDeviceStats()
    : m_TextureMemoryUsed(0), m_FrameStartTime(0.0), m_ClientFrameTime(0.0f), m_RenderFrameTime(0.0f), m_StatsEnabled(false)
{
    m_State = StateStats();
    ResetDrawCounters();
    m_Client = ClientStats();
    m_Screen = ScreenParams();
    // In a constructor this virtual call runs this class's own version, not an override in a
    // derived class.
    SetScreenParams(64, 64, 4, 4, 4, 0);
}

void GfxDeviceStats::ResetDrawCounters()
{
    m_Draw.calls = m_Draw.tris = m_Draw.trisSent = m_Draw.verts = 0;
    m_Draw.batches = m_Draw.batchedCalls = m_Draw.batchedTris = m_Draw.batchedVerts = 0;
    m_Draw.batchTime = 0;
    m_Draw.usedTextureCount = 0;
    m_Draw.usedTextureBytes = 0;
    m_Draw.usedTextures.clear();
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                     int depthBytesPerPixel, int antiAliasing)
{
    m_Screen.width = width;
    m_Screen.height = height;
    if (backBytesPerPixel >= 0)
        m_Screen.bytesBack = backBytesPerPixel;
    if (frontBytesPerPixel >= 0)
        m_Screen.bytesFront = frontBytesPerPixel;
    if (depthBytesPerPixel >= 0)
        m_Screen.bytesZ = depthBytesPerPixel;
    if (antiAliasing >= 0)
        m_Screen.antiAliasing = antiAliasing;
    // Back and depth buffers count once per sample, the front buffer once. The constructor's
    // values give 64 * 64 * (1 * (4 + 4) + 4) = 49152 bytes, with antiAliasing 0 taken as one
    // sample.
    const int samples = std::max(m_Screen.antiAliasing, 1);
    // In 64 bits, kept at the int field's top: about 8192 squared with 8
    // samples would wrap to a negative size.
    const int64_t bytes = int64_t(width) * height * (int64_t(samples) * (m_Screen.bytesZ + m_Screen.bytesBack) + m_Screen.bytesFront);
    m_Screen.screenBytes = int(std::clamp<int64_t>(bytes, 0, INT_MAX));
}

void GfxDeviceStats::AccumulateUsedTextureUsage()
{
    // Totals are added to, and the set is emptied below, so a repeated call adds nothing; a
    // texture used again afterwards is counted a second time.
    m_Draw.usedTextureCount += int(m_Draw.usedTextures.size());
    for (const TextureID& id : m_Draw.usedTextures)
        m_Draw.usedTextureBytes += int(s_RelatedIDMemorySize(id.m_ID));
    m_Draw.usedTextures.clear();
}

void GfxDeviceStats::ResetFrame()
{
    m_State = StateStats();
    ResetDrawCounters();
    m_Client = ClientStats();
    m_ClientFrameTime = 0.0f;
    m_RenderFrameTime = 0.0f;
}

void GfxDeviceStats::ResetClientStats()
{
    m_Client = ClientStats();
    m_ClientFrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_StatsEnabled = true;
    m_FrameStartTime = TimeSinceStartup();
}

void GfxDeviceStats::EndClientFrameStats()
{
    m_StatsEnabled = false;
    // Added, not assigned, so several begin and end spans in one frame sum up until a reset.
    m_ClientFrameTime += float(TimeSinceStartup() - m_FrameStartTime);
}

void GfxDeviceStats::EndRenderFrameStats()
{
    m_StatsEnabled = false;
    m_RenderFrameTime += float(TimeSinceStartup() - m_FrameStartTime);
}

void GfxDeviceStats::CopyAllDrawStats(const GfxDeviceStats& other)
{
    if (&other == this)
        return;
    // Client counters, screen parameters, texture memory and the start time stay as they are;
    // CopyClientStats brings over the client part.
    m_State = other.m_State;
    m_Draw = other.m_Draw;
    m_RenderFrameTime = other.m_RenderFrameTime;
}

void GfxDeviceStats::CopyClientStats(const GfxDeviceStats& other)
{
    m_Client = other.m_Client;
    m_ClientFrameTime = other.m_ClientFrameTime;
}
