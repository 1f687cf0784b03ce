#pragma once
// What a device did during the current frame. Each counter only moves while
// the record is enabled (between BeginFrameStats and the end of the frame).
// A record belongs to the thread of its device.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>
#include <set>

class GfxDeviceStats
{
public:
    struct StateStats
    {
        int renderTexture;   // render-target changes
        int vboUploads;
        int vboUploadBytes;
        int ibUploads;
        int ibUploadBytes;
    };

    struct DrawStats
    {
        int calls;
        int tris, trisSent;
        int verts;
        int batches;
        int batchedCalls;
        int batchedTris;
        int batchedVerts;
        int64_t batchTime; // monotonic-clock ticks
        int usedTextureCount;
        int usedTextureBytes;
        std::set<TextureID> usedTextures;
    };

    struct ClientStats
    {
        int shadowCasters;
        int64_t clearTime; // monotonic-clock ticks spent in framebuffer clears
    };

    struct ScreenParams
    {
        int width, height;
        int bytesFront, bytesBack, bytesZ;
        int antiAliasing;
        int screenBytes;
    };

    // The texture-memory figure that the memory profiler records for an ID.
    typedef int64_t (*RelatedIDMemorySizeFunc)(int textureID);
    static void SetRelatedIDMemorySizeFunc(RelatedIDMemorySizeFunc func);

    GfxDeviceStats();
    virtual ~GfxDeviceStats() {}

    // Negative byte counts and sample counts keep their previous values.
    virtual void SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                 int depthBytesPerPixel, int antiAliasing);
    // Counts and sizes the frame's used textures, then empties the set.
    virtual void AccumulateUsedTextureUsage();

    void ResetFrame();
    void ResetClientStats();
    void BeginFrameStats();
    void EndClientFrameStats();
    void EndRenderFrameStats();

    bool IsEnabled() const { return m_StatsEnabled; }

    void AddUsedTexture(TextureID tex)
    {
        if (m_StatsEnabled)
            m_Draw.usedTextures.insert(tex);
    }
    // Primitives from count indices or vertices of that topology (two triangles a quad).
    void AddDrawCall(int primitives, int vertices)
    {
        if (!m_StatsEnabled)
            return;
        ++m_Draw.calls;
        m_Draw.tris += primitives;
        m_Draw.trisSent += primitives;
        m_Draw.verts += vertices;
    }
    void AddDrawCall(GfxPrimitiveType topology, int count, int vertices) { AddDrawCall(GetPrimitiveCount(count, topology), vertices); }
    // Buffer data sent to the GPU this frame.
    void AddVertexBufferUpload(int bytes)
    {
        if (!m_StatsEnabled)
            return;
        ++m_State.vboUploads;
        m_State.vboUploadBytes += bytes;
    }
    void AddIndexBufferUpload(int bytes)
    {
        if (!m_StatsEnabled)
            return;
        ++m_State.ibUploads;
        m_State.ibUploadBytes += bytes;
    }
    void AddBatch(int batchedTris, int batchedVerts, int batchedCalls, int64_t time)
    {
        if (!m_StatsEnabled)
            return;
        ++m_Draw.batches;
        m_Draw.batchedTris += batchedTris;
        m_Draw.batchedVerts += batchedVerts;
        m_Draw.batchedCalls += batchedCalls;
        m_Draw.batchTime += time;
    }

    void CopyAllDrawStats(const GfxDeviceStats& other);
    void CopyClientStats(const GfxDeviceStats& other);

    StateStats& GetStateStats() { return m_State; }
    const StateStats& GetStateStats() const { return m_State; }
    DrawStats& GetDrawStats() { return m_Draw; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    ClientStats& GetClientStats() { return m_Client; }
    const ClientStats& GetClientStats() const { return m_Client; }
    const ScreenParams& GetScreenParams() const { return m_Screen; }

    // Bytes of render textures alive; not per frame, not copied between records.
    int64_t GetTextureMemoryUsed() const { return m_TextureMemoryUsed; }
    void ChangeTextureMemoryUsed(int64_t delta) { m_TextureMemoryUsed += delta; }

    double GetFrameStartTime() const { return m_FrameStartTime; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    float GetRenderFrameTime() const { return m_RenderFrameTime; }
    // Time a thread spent blocked on the other comes off its frame time.
    void SubtractClientFrameTime(float seconds) { m_ClientFrameTime -= seconds; }
    void SubtractRenderFrameTime(float seconds) { m_RenderFrameTime -= seconds; }

private:
    void ResetDrawCounters();

    StateStats m_State;
    DrawStats m_Draw;
    ClientStats m_Client;
    ScreenParams m_Screen;
    int64_t m_TextureMemoryUsed;
    double m_FrameStartTime;
    float m_ClientFrameTime;
    float m_RenderFrameTime;
    bool m_StatsEnabled;
};
