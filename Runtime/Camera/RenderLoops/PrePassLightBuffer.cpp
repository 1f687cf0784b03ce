#include "Runtime/Camera/RenderLoops/PrePassLightBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"

void GetPrePassLightBufferClearColor(bool hdr, float outColor[4])
{
    const float value = hdr ? 0.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        outColor[i] = value;
}

RenderTexture* MakePrePassEmptyLightBuffer(RenderTexture* cameraTarget, bool hdr)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // Without a pool the result is null, just as when the pool has no buffer to give.
    RenderTexture* buffer = pool != nullptr ? pool->GetTempBuffer(16, 16, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear) : nullptr;
    if (buffer == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // The clear acts on the active target, so the buffer is bound first; it's still bound on
    // return.
    RenderTexture::SetActive(buffer);
    float color[4];
    GetPrePassLightBufferClearColor(hdr, color);
    device.Clear(kGfxClearColor, color, 1.0f, 0);
    GPUProfiler::GPUTimeSample();
    device.IgnoreNextUnresolveOnRS(cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface());
    return buffer;
}
