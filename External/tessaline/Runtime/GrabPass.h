#pragma once
// Grab passes copy what the current camera has drawn so far into a pooled
// render texture and publish it as a global texture. Cameras and render
// textures live above this library: their layer installs a GrabPassHost;
// until one is installed grab passes draw nothing.
//
// Grab textures stay until ClearGrabPassFrameState, which the render loop
// calls after each camera: all grabs of one name share one copy per camera.
// Main thread only.

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

class RenderTexture;

namespace Tessaline
{
class TexEnv;

struct GrabCamera
{
    Rectf cameraRect;      // pixel rectangle in its current target
    Rectf renderRectangle; // the rectangle it renders into
    Matrix4x4f projection;
    bool hdr = false;      // renders into an HDR target
};

class GrabPassHost
{
public:
    virtual ~GrabPassHost() {}
    // The render manager's current camera; false outside camera rendering.
    virtual bool GetCurrentCamera(GrabCamera& camera) = 0;
    // The active render texture's size; false when none is active.
    virtual bool GetActiveRenderTextureSize(int& width, int& height) = 0;
    virtual RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                         uint32_t flags, int readWrite, int antiAliasing) = 0;
    virtual void ReleaseTempBuffer(RenderTexture* texture) = 0;
    // Copies the rectangle of the current render target into the texture.
    virtual void GrabPixels(RenderTexture* texture, int x, int y, int width, int height) = 0;
    virtual void CorrectVerticalTexelSize(RenderTexture* texture, bool shouldFlip) = 0;
    virtual void SetFilterMode(RenderTexture* texture, int filterMode) = 0;
    // Binds the texture to the name in the global sheet; its TexEnv there.
    virtual TexEnv* SetGlobalProperty(RenderTexture* texture, FastPropertyName name) = 0;
};

// The host stays the caller's; null uninstalls it.
void SetGrabPassHost(GrabPassHost* host);

// grabTextureName -1 grabs into "_GrabTexture".
void ApplyGrabPass(int grabTextureName);
// Gives the frame's grab textures back to the pool.
void ClearGrabPassFrameState();
}
