#pragma once
// Render textures drawn through GL frame-buffer objects: the storage behind
// colour and depth surfaces (textures, render buffers, multisampled render
// buffers), switching the active targets, resolving multisampled colour,
// copying depth into textures and grabbing the screen into a texture.
//
// The device owns two frame buffers and passes them in: the shared one that
// every render texture is drawn through, and a secondary one at the other
// end of blits. The active targets are tracked here, so a switch to the
// targets already active costs no GL call.
//
// Thread warning: runs only on the thread that owns the GL context; the
// tracked state has no lock.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>

class GfxDeviceGL;

struct RenderColorSurfaceGL : RenderSurfaceBase
{
    uint32_t renderBuffer = 0;
    RenderTextureFormat format = kRTFormatARGB32;
    TextureDimension dim = kTexDim2D;
};

struct RenderDepthSurfaceGL : RenderSurfaceBase
{
    uint32_t renderBuffer = 0;
    DepthBufferFormat depthFormat = kDepthFormatNone;
};

// The frame buffer that stands for the screen when the window is drawn
// through an off-screen buffer; 0 means the window's own drawable.
extern uint32_t gDefaultFBOGL;

// The frame buffer the back-buffer surfaces bind: gDefaultFBOGL, or else the
// main context's own frame buffer (surfaceless contexts draw into one).
uint32_t GetBackBufferFramebufferGL();

// Null when render textures or the format are unsupported.
RenderSurfaceHandle CreateRenderColorSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height,
                                               int samples, TextureDimension dim, uint32_t flags,
                                               RenderTextureFormat format, uint32_t sharedFBO);
RenderSurfaceHandle CreateRenderDepthSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height,
                                               int samples, uint32_t flags, DepthBufferFormat depthFormat,
                                               uint32_t sharedFBO);
// True when a switch was made, false when these targets were already active.
bool SetRenderTargetGL(GfxDeviceGL& device, int count, const RenderSurfaceHandle* colorHandles,
                       RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, uint32_t framebuffer);
RenderSurfaceHandle GetActiveRenderColorSurfaceGL(int index);
RenderSurfaceHandle GetActiveRenderDepthSurfaceGL();
// Whether drawing into the active target writes colour.
bool IsActiveRenderTargetWithColorGL();
void ResolveColorSurfaceGL(RenderSurfaceHandle source, RenderSurfaceHandle dest, uint32_t sharedFBO,
                           uint32_t helperFBO);
void ResolveDepthIntoTextureGL(GfxDeviceGL& device, RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle,
                               uint32_t sharedFBO, uint32_t helperFBO);
// Copies the rectangle of the bound frame buffer into the surface's texture.
void GrabIntoRenderTextureGL(GfxDeviceGL& device, RenderSurfaceHandle dest, int x, int y, int width, int height,
                             uint32_t helperFBO);
// Frees the surface and clears the handle; back-buffer surfaces are kept.
// An active surface is switched away from first (to the back buffer).
void DestroyRenderSurfaceGL(GfxDeviceGL& device, RenderSurfaceHandle& handle);

// The two records that stand for the window; the device frees them.
RenderSurfaceBase* CreateBackBufferColorSurfaceGL();
RenderSurfaceBase* CreateBackBufferDepthSurfaceGL();
void DestroyBackBufferSurfaceGL(RenderSurfaceBase* surface);

// Forgets the tracked targets (the device that owned them is gone).
// Deletes the frame buffers made for sets of targets (the context is current).
void DeleteTargetFramebuffersGL();
void ResetActiveRenderTargetsGL();
