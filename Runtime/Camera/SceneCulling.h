#pragma once
// Which nodes of the five renderer lists one cull sees: a cheap box test
// first, then the per-node test on the survivors, compacted in place.

#include "Runtime/Camera/CullingParameters.h"

// Layer mask, empty slot, disabled flag, LOD mask, per-layer distance.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& params);
// Frustum planes without occlusion data; every list comes out ascending.
void CullSceneWithoutUmbra(const SceneCullingParameters& params, CullingOutput& output);
