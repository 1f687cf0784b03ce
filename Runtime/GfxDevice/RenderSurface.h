#pragma once
// The common record behind a RenderSurfaceHandle: one colour or depth buffer
// of a render texture, or one of the two surfaces that stand for the window.
// Back ends derive their own records from it.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

// Creation flags of a render surface.
enum RenderSurfaceFlags
{
    kSurfaceCreateMipmap = 2,       // has a mip chain
    kSurfaceCreateSRGB = 4,         // colour written as sRGB
    kSurfaceCreateShadowmap = 8,    // depth compared as a shadow map
    kSurfaceCreateAutoGenMips = 128 // with kSurfaceCreateMipmap: chain rebuilt after rendering
};

struct RenderSurfaceBase
{
    TextureID textureID;    // 0 for render-buffer storage only
    int width = 0;
    int height = 0;
    int samples = 1;        // 1 = not multisampled
    uint32_t flags = 0;     // RenderSurfaceFlags
    bool shouldDiscard = false;
    bool shouldClear = false;
    bool colorSurface = false;
    bool backBuffer = false;
};
