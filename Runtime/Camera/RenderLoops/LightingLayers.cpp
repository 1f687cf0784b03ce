/*
 * Both constructors intersect the lights' culling masks and pass the result to Assign, which gives
 * stencil bits to layers missing from it. GetExcludedLayerStencilBits later translates one light's
 * mask through that table.
 */
#include "Runtime/Camera/RenderLoops/LightingLayers.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"

namespace
{
uint32_t EffectiveMask(uint32_t cullingMask)
{
    return cullingMask == 0 ? 0xFFFFFFFFu : cullingMask;
}
} // namespace

LightingLayers::LightingLayers(const uint32_t* cullingMasks, int lightCount)
{
    uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < lightCount; ++i)
        all &= EffectiveMask(cullingMasks[i]);
    Assign(all);
}

LightingLayers::LightingLayers(const LightManager& lights)
{
    // Without lights the mask stays full, so no layer is tagged.
    uint32_t all = 0xFFFFFFFFu;
    for (Light* light = lights.GetFirstLight(); light != nullptr; light = lights.GetNextLight(light))
        all &= EffectiveMask(light->GetCullingMask());
    Assign(all);
}

void LightingLayers::Assign(uint32_t allLightsMask)
{
    lightingLayerMask = ~allLightsMask;
    layerCount = 0;
    for (int layer = 0; layer < kLightingLayerCount; ++layer)
    {
        layerToStencil[layer] = -1;
        if ((lightingLayerMask & (1u << layer)) == 0)
            continue;
        // If some light leaves out layers 5 and 9, layer 5 gets bit 4 - 1 - 0 = 3 and layer 9 gets
        // bit 2.
        if (layerCount < kLightingLayerStencilBits)
            layerToStencil[layer] = kLightingLayerStencilBits - 1 - layerCount;
        ++layerCount;
    }
}

uint32_t LightingLayers::GetExcludedLayerStencilBits(uint32_t cullingMask) const
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (int layer = 0; layer < kLightingLayerCount; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && layerToStencil[layer] != -1)
            bits |= 1u << layerToStencil[layer];
    return bits;
}
