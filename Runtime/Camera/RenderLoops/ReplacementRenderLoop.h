#pragma once
// Shader replacement: draws renderers with one shader in place of their
// materials' shaders, keeping each material's properties. With a tag, a
// material takes part only when the active sub-shader of its own shader
// carries the tag, and the replacement's first sub-shader whose value for the
// tag matches draws it. One flat pass: no lights, no batching, no queues.
//
// Everything draws for the render manager's current camera, whose target,
// projection and viewport the caller has already set up.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ShaderReplaceData.h"

#include <cstdint>
#include <string>
#include <vector>

class Shader;

// One selected (renderer, material) pair.
struct RODataReplacement
{
    float distance; // larger is nearer the camera
    int subShaderIndex;
    Tovix::Material* material;
    const VisibleNode* visibleNode;
    Shader* shader;
    int materialIndex;
    int32_t layering;
    int16_t distanceSortPriority;
};

// Sorting layer, sorting order, sub-shader, nearer first, then higher
// priority. A distance that is not a number ranks behind every number, so
// this is a strict weak order.
struct ROSorterReplacement
{
    bool operator()(const RODataReplacement& a, const RODataReplacement& b) const;
};

typedef TempArray<VisibleNode> VisibleNodeList;

void RenderSceneShaderReplacement(const VisibleNodeList& nodes, Shader* shader, const std::string& tag);
// The shader must not be null.
void RenderSceneShaderReplacement(const VisibleNodeList& nodes, const ShaderReplaceData& data);
void RenderSceneShaderReplacement(const RenderObjectDataContainer& records, Shader* shader, const std::string& tag);
