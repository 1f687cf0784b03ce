#pragma once
// The stencil tags of the light pre-pass. The base pass writes one byte per
// pixel (never bit 4, which the lights use to mark their volumes):
//   bit 7     the base pass drew the pixel
//   bit 6     the object is neither lightmapped nor probe-lit
//   bit 5     the object lies wholly beyond the shadow distance
//   bits 0-3  the object's lighting-layer bit
// A light then draws only where its tags match: one pass for realtime
// lights, or one or two passes split by the lightmapped bit for lights that
// are also baked.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstdint>

const uint32_t kPrePassStencilDrawn = 128;
const uint32_t kPrePassStencilUnlightmapped = 64;
const uint32_t kPrePassStencilBeyondShadows = 32;
const uint32_t kPrePassStencilVolume = 16;
const uint32_t kPrePassBaseWriteMask = 0xEF;

// The base pass's value; layerStencilBit is -1 for an untagged layer.
uint32_t PrePassBaseStencilValue(bool lightmapped, bool usesProbes, bool beyondShadowDistance, int layerStencilBit);

// Beyond the shadow distance only when the object's nearest extent along the
// view axis is, not merely its centre.
bool IsBeyondShadowDistance(float viewDistance, const Matrix4x4f& worldToCamera, const AABB& worldBounds,
                            float shadowDistance);

// How a light's lightmapping mode (0 realtime, 1 auto, 2 baked only) splits
// its drawing: passCount passes, each over the pixels whose tag matches
// 128 + stencilBase[i] under readMaskBase[i].
struct PrePassLightStencilPlan
{
    int passCount;
    uint32_t stencilBase[2];
    uint32_t readMaskBase[2];
};

PrePassLightStencilPlan MakePrePassLightStencilPlan(int lightmappingMode, bool dualLightmaps);

// A stencil state with the reference to set it with.
struct PrePassStencilSetup
{
    GfxStencilState state;
    int reference;
};

// The base pass's tagging state; its reference is the object's tag.
GfxStencilState MakePrePassBaseStencilState();

// Marks the light's volume in bit 4: the depth-failing faces invert it, so a
// pixel ends marked when scene depth lies inside the volume. The light passes
// mask out the layers the light leaves out themselves.
PrePassStencilSetup MakePrePassVolumeMarkStencil(uint32_t layerBits);

// One light pass over the pixels the plan's pass and the layer bits allow;
// after volume marking it also needs bit 4 and clears it as it draws.
PrePassStencilSetup MakePrePassLightStencil(const PrePassLightStencilPlan& plan, int pass, uint32_t layerBits,
                                            bool volumeMarked);

// The lightmap fade and shadow data of one light pass. The second pass of a
// baked light (its lightmapped pixels) takes the whole fade vector; every
// other pass carries the fade's z and w in the shadow data instead.
struct PrePassLightPassFades
{
    Vector4f lightmapFade;
    Vector4f shadowData;
};

PrePassLightPassFades MakePrePassLightPassFades(int lightmappingMode, int pass, const Vector4f& fade, float shadowStrength);
