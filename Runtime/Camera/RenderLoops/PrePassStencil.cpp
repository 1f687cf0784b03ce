/*
 * Builds the stencil values and states by which the base pass tags pixels and the lights select
 * them, as pure functions that leave setting the state to the caller. A light's plan fixes a
 * reference and read mask for each pass, and the light stencil adds the left-out layers and the
 * volume mark to them. Marking must precede the light pass that tests the mark.
 */
#include "Runtime/Camera/RenderLoops/PrePassStencil.h"

#include <cmath>

uint32_t PrePassBaseStencilValue(bool lightmapped, bool usesProbes, bool beyondShadowDistance, int layerStencilBit)
{
    uint32_t value = kPrePassStencilDrawn;
    if (!lightmapped && !usesProbes)
        value += kPrePassStencilUnlightmapped;
    if (beyondShadowDistance)
        value += kPrePassStencilBeyondShadows;
    // An index outside 0 to 3 adds nothing, which keeps bit 4 free. An unlightmapped object within
    // shadow range and with layer bit 2 gets 128 + 64 + 4 = 196.
    if (layerStencilBit >= 0 && layerStencilBit < 4)
        value += 1u << layerStencilBit;
    return value;
}

bool IsBeyondShadowDistance(float viewDistance, const Matrix4x4f& worldToCamera, const AABB& worldBounds,
                            float shadowDistance)
{
    // If the centre is not beyond the distance, the nearest point cannot be either. The negated
    // form also returns false for a not-a-number.
    if (!(viewDistance > shadowDistance))
        return false;
    const Vector3f& extent = worldBounds.GetExtent();
    // The absolute view-axis row projects the box's half-size onto the view direction. With the
    // centre at 110 and a limit of 100, a reach of 8 gives 102, beyond; a reach of 15 gives 95,
    // not beyond.
    const float reach = std::fabs(worldToCamera.Get(2, 0)) * extent.x + std::fabs(worldToCamera.Get(2, 1)) * extent.y +
                        std::fabs(worldToCamera.Get(2, 2)) * extent.z;
    return viewDistance - reach > shadowDistance;
}

PrePassLightStencilPlan MakePrePassLightStencilPlan(int lightmappingMode, bool dualLightmaps)
{
    PrePassLightStencilPlan plan = {};
    if (lightmappingMode == 0)
    {
        plan.passCount = 1;
        plan.stencilBase[0] = 0;
        // Only the drawn bit is compared, so lightmapped and unlightmapped pixels are both lit in
        // one pass.
        plan.readMaskBase[0] = kPrePassStencilDrawn;
        return plan;
    }
    const uint32_t baked = kPrePassStencilDrawn + kPrePassStencilUnlightmapped;
    if (lightmappingMode == 1 && !dualLightmaps)
    {
        plan.passCount = 1;
        plan.stencilBase[0] = kPrePassStencilUnlightmapped;
        plan.readMaskBase[0] = baked;
        return plan;
    }
    // First the unlightmapped pixels, then the lightmapped ones within the
    // shadow distance, where the realtime light replaces the baked one.
    plan.passCount = 2;
    plan.stencilBase[0] = kPrePassStencilUnlightmapped;
    plan.stencilBase[1] = 0;
    plan.readMaskBase[0] = baked;
    // The mask is 224 and the reference 128, so a lightmapped pixel beyond the shadow distance,
    // 128 + 32 = 160, is rejected.
    plan.readMaskBase[1] = baked + kPrePassStencilBeyondShadows;
    return plan;
}

GfxStencilState MakePrePassBaseStencilState()
{
    GfxStencilState state;
    state.stencilEnable = true;
    state.readMask = 0xFF;
    state.writeMask = kPrePassBaseWriteMask;
    state.stencilFuncFront = state.stencilFuncBack = kFuncAlways;
    state.stencilPassOpFront = state.stencilPassOpBack = kStencilOpReplace;
    state.stencilFailOpFront = state.stencilFailOpBack = kStencilOpKeep;
    state.stencilZFailOpFront = state.stencilZFailOpBack = kStencilOpKeep;
    return state;
}

PrePassStencilSetup MakePrePassVolumeMarkStencil(uint32_t layerBits)
{
    PrePassStencilSetup setup;
    GfxStencilState& state = setup.state;
    state.stencilEnable = true;
    state.readMask = 0xFF;
    state.writeMask = kPrePassStencilVolume;
    state.stencilFuncFront = state.stencilFuncBack = layerBits == 0 ? kFuncAlways : kFuncNotEqual;
    state.stencilPassOpFront = state.stencilPassOpBack = kStencilOpKeep;
    state.stencilFailOpFront = state.stencilFailOpBack = kStencilOpKeep;
    // Each face behind the scene's depth flips bit 4. Scene in front of the volume flips it twice,
    // back to clear; scene inside flips it once, for the far face; scene behind it never does.
    state.stencilZFailOpFront = state.stencilZFailOpBack = kStencilOpInvert;
    setup.reference = int(layerBits + kPrePassStencilDrawn + kPrePassStencilUnlightmapped);
    return setup;
}

PrePassStencilSetup MakePrePassLightStencil(const PrePassLightStencilPlan& plan, int pass, uint32_t layerBits,
                                            bool volumeMarked)
{
    PrePassStencilSetup setup;
    GfxStencilState& state = setup.state;
    state.stencilEnable = true;
    state.stencilFuncFront = state.stencilFuncBack = kFuncEqual;
    // Layer bits enter the mask but not the reference, so a pixel carrying any of them fails. For
    // a realtime light leaving out bit 2, the mask is 132 and tag 196 reads as 132, not 128.
    uint32_t readMask = plan.readMaskBase[pass] + layerBits;
    uint32_t reference = kPrePassStencilDrawn + plan.stencilBase[pass];
    state.writeMask = 0xFF;
    int op = kStencilOpKeep;
    if (volumeMarked)
    {
        readMask |= kPrePassStencilVolume;
        reference |= kPrePassStencilVolume;
        state.writeMask = kPrePassStencilVolume;
        // Zero on every outcome, limited to bit 4 by the write mask, wipes the mark for the next
        // light. A second pass would find no marks, which holds because volumes are marked only
        // for realtime lights, whose plan has one pass.
        op = kStencilOpZero;
    }
    state.readMask = uint8_t(readMask);
    state.stencilPassOpFront = state.stencilPassOpBack = op;
    state.stencilFailOpFront = state.stencilFailOpBack = op;
    state.stencilZFailOpFront = state.stencilZFailOpBack = op;
    setup.reference = int(reference);
    return setup;
}

PrePassLightPassFades MakePrePassLightPassFades(int lightmappingMode, int pass, const Vector4f& fade, float shadowStrength)
{
    PrePassLightPassFades out;
    // Stored inverted: strength 0.8 gives 0.2, the light left in full shadow.
    const float shadow = 1.0f - shadowStrength;
    if (lightmappingMode != 0 && pass == 1)
    {
        out.lightmapFade = fade;
        out.shadowData = Vector4f(shadow, fade.y, 0.0f, 0.0f);
    }
    else
    {
        out.lightmapFade = Vector4f(fade.x, fade.y, 0.0f, 0.0f);
        out.shadowData = Vector4f(shadow, fade.y, fade.z, fade.w);
    }
    return out;
}
