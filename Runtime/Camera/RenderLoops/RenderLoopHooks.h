#pragma once
// What the render loops ask of the render settings (ambient light per
// object), which install their function when they exist. Without one the
// device's ambient stays as it is.

typedef void (*RenderLoopAmbientFunction)();
// Null removes it.
void SetRenderLoopAmbientFunction(RenderLoopAmbientFunction function);
void SetupAmbientForRenderLoop();

// The sections GPU time is charged to while a loop draws.
enum RenderLoopGPUSection
{
    kGPUSectionOther = 0,
    kGPUSectionOpaque = 1,
    kGPUSectionTransparent = 2,
    kGPUSectionShadowsDepth = 3,
    kGPUSectionPostProcess = 6
};
