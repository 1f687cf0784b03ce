#pragma once
// The forward loop: draws a list of render-loop records with per-pixel
// lighting. Each object gets a base pass lit by its main directional light,
// its vertex lights and spherical harmonics, and one additive pass per extra
// per-pixel light; an object whose shader has no forward sub-shader falls
// back to its vertex-lit passes in the same loop. Consecutive passes of equal
// state share one pass set-up and one batch; additive passes draw directly.
// With shadows on for an opaque list (platform, quality level and shadow
// distance allow them), the shadowing lights' maps are rendered first
// (ForwardShadows.h) and receivers within the shadow range sample them.
//
// The sort orders are strict weak orders: a sort distance that is not a
// number ranks behind every number (and equal to another not-a-number).

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstddef>
#include <cstdint>

class RenderTexture;

// One pass of one object: bits 0-7 the pass index, bits 8-15 its light mode,
// bit 24 the object's first collected pass, bit 25 set when it has two or more.
struct RenderPassData
{
    int32_t roIndex;
    uint32_t data;
};

enum
{
    kFwdPassIndexMask = 0xFF,
    kFwdLightModeShift = 8,
    kFwdFirstPassFlag = 1u << 24,
    kFwdMultiPassFlag = 1u << 25
};

struct ForwardPassOrder
{
    const RenderObjectData* records;
    bool opaque;
    bool operator()(const RenderPassData& a, const RenderPassData& b) const;
};

// Sorts the passes into the order ForwardPassOrder gives, through keys made
// once per pass where they fit 128 bits.
void SortForwardPasses(RenderPassData* passes, size_t count, const RenderObjectData* records, bool opaque);

// Prepares, sorts and draws the list. An opaque list first renders the
// shadow maps of the lights shadowing its receivers; handedOverShadowMap, a
// collected map of the main light owned by the caller, stands in for the
// main light's. clearFirst clears the camera's target (without skybox)
// after the shadow maps, before drawing.
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool disableDynamicBatching, RenderTexture* handedOverShadowMap, bool linear,
                               bool clearFirst);
