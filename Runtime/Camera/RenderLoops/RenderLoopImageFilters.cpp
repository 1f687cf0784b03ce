// The render loop's side of the camera's image filter chain: preparation
// and targets for the camera's set-up, and the two points where the chain
// runs (after the opaque queues, and after everything the camera draws).

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>

namespace
{
ProfilerInformation gAAResolveProfile("Camera.AAResolve", kProfilerRender);
const int32_t kGPUSectionPostProcess = 6;

ImageFilters& FiltersOf(RenderLoop& loop)
{
    return loop.GetContext().camera->GetImageFilters();
}

// A camera that draws straight into the back buffer hands the chain what it
// drew there: the screen is copied into the chain's first texture.
void GrabScreenIntoChain(Camera& camera, ImageFilters& filters, bool needsRT, bool afterOpaqueOnly)
{
    RenderTexture* into = nullptr;
    if (afterOpaqueOnly)
        into = filters.GetAfterOpaqueFilters().empty() ? nullptr : filters.GetTargetBeforeOpaque();
    else
        into = EnsureRenderTextureIsCreated(filters.GetTargetAfterOpaque(needsRT, true));
    if (into == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ProfilerScope sample(gAAResolveProfile);
    device.BeginProfileEvent("Camera.AAResolve");
    const int32_t savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = kGPUSectionPostProcess;
    device.IgnoreNextUnresolveOnCurrentRenderTarget();
    const Rectf rect = camera.GetCameraRect(false);
    into->GrabPixels(int(rect.x), int(rect.y), std::min(int(rect.width), into->GetGLWidth()),
                     std::min(int(rect.height), into->GetGLHeight()));
    into->CorrectVerticalTexelSize(false);
    g_CurrentGPUSection = savedSection;
    device.EndProfileEvent();
}
} // namespace

bool HasAfterOpaqueImageFilters(RenderLoop& loop)
{
    return !FiltersOf(loop).GetAfterOpaqueFilters().empty();
}

void PrepareImageFilters(RenderLoop& loop, bool needsRenderTexture, bool hdr, int antiAliasing)
{
    FiltersOf(loop).Prepare(needsRenderTexture, hdr, antiAliasing);
}

RenderTexture* GetImageFiltersBeforeOpaqueTarget(RenderLoop& loop)
{
    return FiltersOf(loop).GetTargetBeforeOpaque();
}

RenderTexture* GetImageFiltersFinalTarget(RenderLoop& loop)
{
    return FiltersOf(loop).GetTargetFinal();
}

void BlitIntoImageFiltersTarget(RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(source, destination);
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaqueOnly)
{
    Camera& camera = *loop.GetContext().camera;
    ImageFilters& filters = camera.GetImageFilters();
    const bool needsRT = camera.CalculateNeedsToRenderIntoRT();
    const bool usingScreen = filters.HasAnyFilter() && camera.GetUsesScreenForCompositing(needsRT);
    if (usingScreen)
        GrabScreenIntoChain(camera, filters, needsRT, afterOpaqueOnly);
    filters.DoRender(targetTexture, needsRT, afterOpaqueOnly, usingScreen, camera.GetUsingHDR());
    if (!usingScreen && afterOpaqueOnly)
    {
        // Transparent geometry goes where the after-opaque filters wrote; a
        // camera without a chain keeps drawing into its own target.
        RenderTexture* afterOpaque = filters.GetTargetAfterOpaque(needsRT, false);
        camera.SetCurrentTargetTexture(afterOpaque != nullptr ? afterOpaque : camera.GetTargetTexture());
    }
}
