#pragma once
// Which nodes of the five renderer lists one cull sees: a cheap box test
// first, then the per-node test on the survivors, compacted in place.

#include "Runtime/Camera/CullingParameters.h"

// Layer mask, empty slot, disabled flag, LOD mask, per-layer distance.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& params);
// Frustum planes without occlusion data; every list comes out ascending.
void CullSceneWithoutUmbra(const SceneCullingParameters& params, CullingOutput& output);
// Through the occlusion kit's portal query; a query that cannot place the
// camera falls back to the plain cull and withdraws occlusion from the
// camera's shadow caster culling (the parameters' flags are cleared).
void CullSceneWithUmbra(SceneCullingParameters& params, CullingOutput& output);
// A directional light's casters through the kit, then the caster volume of
// the parameters and the per-node test: the same set as the plain cull's.
void CullShadowCastersWithUmbra(const SceneCullingParameters& params, CullingOutput& output);
// Keeps, in order and in place, the indices whose node passes IsNodeVisible.
int CompactVisibleNodes(const RendererCullData& list, int* indices, int count, const SceneCullingParameters& params);
