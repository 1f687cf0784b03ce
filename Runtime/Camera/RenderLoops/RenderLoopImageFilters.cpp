// The render loop's side of the image filter chain. No chain runs yet: a
// camera without filters composites straight into its target, and every
// query answers as for an empty chain.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

bool HasAfterOpaqueImageFilters(RenderLoop&)
{
    return false;
}

void PrepareImageFilters(RenderLoop&, bool, bool, int) {}

RenderTexture* GetImageFiltersBeforeOpaqueTarget(RenderLoop&)
{
    return nullptr;
}

RenderTexture* GetImageFiltersFinalTarget(RenderLoop&)
{
    return nullptr;
}

void BlitIntoImageFiltersTarget(RenderTexture*, RenderTexture*) {}

void RenderImageFilters(RenderLoop&, RenderTexture*, bool) {}
