#pragma once
// The plain state that drawing tests start from: the device's cache
// forgotten, identity matrices, no depth test, no culling, opaque blending,
// no fog or lights, and the frame cleared to black.
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

inline void ResetToPlainStateGL(GfxDeviceGL& device)
{
    device.InvalidateState();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    GfxDepthState noDepth;
    noDepth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepth));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0);
    device.DisableFog();
    device.DisableLights(0);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1, 0);
}
