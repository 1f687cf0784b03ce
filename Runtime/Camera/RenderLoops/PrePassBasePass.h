#pragma once
// The light pre-pass base pass: every object with pre-pass passes writes its
// normals into a camera-sized buffer and its depth into the camera target's
// depth surface, tagging each pixel in the stencil. Objects without such
// passes are handed back as leftovers for the forward loop. Statically
// batched runs of equal state share one pass set-up.

#include "Runtime/Camera/RenderLoops/LightingLayers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"

#include <cstdint>
#include <vector>

class RenderTexture;

class Shader;

// The sub-shader of the pre-pass path, by the render-path table.
const int kPrePassRenderPath = 3;

// The shader's sub-shader for the pre-pass path; -1 when it has none or is
// not parsed.
int PrePassSubShaderOf(const Shader* shader);
// The record's own sub-shader when it has one, else its shader's pre-pass one.
int PrePassSubShaderOf(const RenderObjectData& record);

// Draws the records in draw order; returns the normals buffer (null when no
// temporary could be made). Receiving objects grow receiverBounds.
RenderTexture* RenderPrePassBasePass(RenderLoopContext& context, const RenderObjectDataContainer& records,
                                     const std::vector<int32_t>& drawOrder, RenderTexture* cameraTarget,
                                     const LightingLayers& layers, float shadowDistance,
                                     RenderObjectDataContainer& leftovers, MinMaxAABB& receiverBounds);
