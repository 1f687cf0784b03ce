#pragma once
// Everything one camera cull produces for its render: the visible indices of
// the five renderer lists and the visible renderers with their transforms.
// It lives for one camera render; all of it is temporary memory.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CulledObjectDestruction.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/ShaderReplaceData.h"

#include <optional>
#include <vector>

template<class T> using TempArray = std::vector<T, stl_allocator<T, kMemTempAllocId>>;

struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
};

class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // The index lists for the five renderer lists and, with occlusion data,
    // the occlusion kit's visibility of this cull.
    void Init(const UmbraTomeData& tome, const RendererCullData* renderers);

    CullingOutput sceneCullingOutput;
    TempArray<VisibleNode> nodes;
    TempArray<uint32_t> forwardLightIndices;
    TempArray<uint32_t> forwardLightOffsets;
    TempArray<int> shadowedLights;
    // The camera's active lights; the camera fills the cull data before the cull.
    ActiveLights activeLights;
    ShadowCullData shadowCullData;
    SceneCullingParameters sceneCullParameters;
    TempArray<uint8_t> lodMasks;
    TempArray<float> lodFades;
    TempArray<SceneNode> terrainNodes;
    TempArray<AABB> terrainBounds;
    // The replacement the camera or its caller asked for; no shader when none.
    ShaderReplaceData shaderReplaceData;
    // The replacement shader is held from the end of the cull to the end of
    // these results: scripts of the cull and the render (OnWillRenderObject,
    // OnPreRender, image filters) that destroy it have it destroyed after.
    std::optional<CulledObjectDestructionBracket> replacementShaderHold;
    bool isValid = false;
};

// The whole scene cull of one camera render.
void CullScene(SceneCullingParameters& params, CullResults& results);
// The camera's own intermediate renderers, all taken as visible.
void CullIntermediateRenderersOnly(const SceneCullingParameters& params, CullResults& results);
// Light culling of a finished scene cull.
void CullLights(const SceneCullingParameters& params, CullResults& results);
// Sends "OnWillRenderObject" to each renderer in order, with scene changes deferred.
void InvokeOnWillRenderObject(const TempArray<BaseRenderer*>& renderers);
