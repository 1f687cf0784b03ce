#pragma once
// The vertex-lit loop: draws a list of render-loop records with per-vertex
// lighting only. Each object uses its shader's vertex-lit sub-shader (or the
// sub-shader a replacement chose) and draws its "VERTEX", "VERTEXLM" or
// "VERTEXLMRGBM" passes and its passes without a light mode. Consecutive
// passes of identical state form a run that shares one pass set-up and one
// batch. No shadows, no per-pixel lights.
//
// The sort orders are strict weak orders: a sort distance that is not a
// number ranks behind every number (and equal to another not-a-number), so
// the sort never sees two entries that each come first.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstdint>
#include <vector>

// One pass of one object: bits 0-7 the pass index, bit 16 the object's first
// collected pass, bit 17 set when the object has two or more.
struct RPDataVLit
{
    int32_t roIndex;
    uint32_t data;
};

enum
{
    kVLitPassIndexMask = 0xFF,
    kVLitFirstPassFlag = 1u << 16,
    kVLitMultiPassFlag = 1u << 17
};

// Orders passes of one list's records; opaque and transparent lists have
// their own rules.
struct VertexLitPassOrder
{
    const RenderObjectData* records;
    bool opaque;
    bool operator()(const RPDataVLit& a, const RPDataVLit& b) const;
};

// Prepares, sorts and draws the list. clearFirst clears the camera's target
// (without skybox) before drawing.
void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, bool linear,
                               bool clearFirst);
