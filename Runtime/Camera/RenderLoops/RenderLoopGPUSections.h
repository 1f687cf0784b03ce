#pragma once
// The sections GPU time is charged to while the render loops draw.

enum RenderLoopGPUSection
{
    kGPUSectionOther = 0,
    kGPUSectionOpaque = 1,
    kGPUSectionTransparent = 2,
    kGPUSectionShadowsDepth = 3,
    kGPUSectionPostProcess = 6
};
