#pragma once
// The pool of temporary render textures. Render loops, image filters, grab
// passes and scripts ask for a texture of a description every frame and give
// it back; a released texture waits in the free list with its surfaces and is
// handed out again for the same description, so steady frames create no
// device surfaces. Textures nobody asked for during 15 collection calls are
// destroyed.
//
// Textures are held by instance ID: one destroyed behind the pool's back is
// skipped. Main thread only.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

class RenderTexture;

// Request flags of GetTempBuffer.
enum
{
    kRBCubemap = 1,          // dimension cube instead of 2D
    kRBCreatedFromScript = 2, // a reused texture's contents are discarded
    kRBDepthSurfaceHint = 4  // part of the match
};

// 0 follows the active colour space (sRGB in linear space).
enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2
};

class RenderBufferManager
{
public:
    static void InitRenderBufferManager();
    // Frees the pool's records without destroying textures; the global becomes null.
    static void CleanupRenderBufferManager();

    // Null for a non-square or non-power-of-two cube, a sample count other
    // than 1, 2, 4 or 8, or a camera-relative size (0 or -n: the current
    // camera's size, divided by n) without a current camera.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                 unsigned flags, RenderTextureReadWrite readWrite, int antiAliasing = 1);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Destroys free textures released more than maxAge calls ago.
    void GarbageCollect(int maxAge);
    // Destroys every texture of the pool (taken ones too).
    void Cleanup();

    int GetTempBufferCounter() const { return m_TempBufferCounter; }
    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    size_t GetFreeCount() const { return m_FreeTextures.size(); }
    size_t GetTakenCount() const { return m_TakenTextures.size(); }
    // Tests reach the counter wrap without 2³² calls.
    void SetCurrentFrameForTests(uint32_t frame) { m_CurrentFrame = frame; }

private:
    // A request as GetTempBuffer resolved it. A texture is matched on the
    // request that made it, not on its description: Create may shrink it or
    // give it a 16-bit depth buffer, and the same request must find it again.
    struct Request
    {
        int width, height;
        DepthBufferFormat depthFormat;
        RenderTextureFormat colorFormat;
        TextureDimension dimension;
        bool sRGB; // as the texture stores it
        int antiAliasing;
        bool depthSurfaceHint;
        bool operator==(const Request&) const = default;
    };
    struct FreeEntry
    {
        uint32_t releasedAt;
        int instanceID;
        Request request;
    };

    std::list<FreeEntry> m_FreeTextures;     // oldest first
    std::map<int, Request> m_TakenTextures;  // by instance ID
    int m_TempBufferCounter = 0;
    // Counts GarbageCollect calls; ages are taken modulo 2³² so the wrap is harmless.
    uint32_t m_CurrentFrame = 0;
};

RenderBufferManager& GetRenderBufferManager();
RenderBufferManager* GetRenderBufferManagerPtr();
