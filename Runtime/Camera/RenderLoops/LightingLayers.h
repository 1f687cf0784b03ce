#pragma once
// The layers some light leaves unlit, and the stencil bit that tags each of
// them in the light pre-pass. Only four stencil bits are free for layers: the
// first four such layers, lowest first, take bits 3, 2, 1 and 0; any further
// layer is counted but untagged, so lights that exclude it still light it.

#include <cstdint>

class LightManager;

const int kLightingLayerCount = 32;
const int kLightingLayerStencilBits = 4;

struct LightingLayers
{
    uint32_t lightingLayerMask = 0;
    int32_t layerToStencil[kLightingLayerCount];
    int layerCount = 0;

    // From the culling masks of every light; a mask of 0 counts as all layers.
    LightingLayers(const uint32_t* cullingMasks, int lightCount);
    explicit LightingLayers(const LightManager& lights);

    // The stencil bits of the layers a light with this culling mask leaves
    // out; 0 for a light that lights every layer.
    uint32_t GetExcludedLayerStencilBits(uint32_t cullingMask) const;

private:
    void Assign(uint32_t allLightsMask);
};
