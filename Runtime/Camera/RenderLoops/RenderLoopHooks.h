#pragma once
// What the render loops ask of the level's render settings (the ambient
// light of each object), which install their function when their class
// initialises. Without one the device's ambient stays as it is.

typedef void (*RenderLoopAmbientFunction)();
// Null removes it.
void SetRenderLoopAmbientFunction(RenderLoopAmbientFunction function);
void SetupAmbientForRenderLoop();

// The sections GPU time is charged to while the render loops draw.
enum RenderLoopGPUSection
{
    kGPUSectionOther = 0,
    kGPUSectionOpaque = 1,
    kGPUSectionTransparent = 2,
    kGPUSectionShadowsDepth = 3,
    kGPUSectionDeferredPrePass = 4,
    kGPUSectionDeferredLighting = 5,
    kGPUSectionPostProcess = 6
};
