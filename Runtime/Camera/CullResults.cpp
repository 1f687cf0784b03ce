#include "Runtime/Camera/CullResults.h"

#include "External/Umbra/UmbraQuery.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/VisibilityNotifiedCallbacks.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <cstring>
#include <new>

void InitIndexList(IndexList& list, int count)
{
    const size_t entries = count > 0 ? size_t(count) : 0;
    list.indices = entries == 0 ? nullptr : static_cast<int*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, entries * sizeof(int), 16));
    list.size = 0;
    list.reservedSize = int(entries);
}

void DestroyIndexList(IndexList& list)
{
    TOVIX_FREE(kMemTempAlloc, list.indices);
    list.indices = nullptr;
    list.size = 0;
    list.reservedSize = 0;
}

void CreateCullingOutput(const RendererCullData* renderers, CullingOutput& output)
{
    for (int k = 0; k < kCullingListCount; ++k)
        InitIndexList(output.visible[k], int(renderers[k].count));
}

void DestroyCullingOutput(CullingOutput& output)
{
    // Reverse order: the temporary stack frees its top inline.
    for (int k = kCullingListCount - 1; k >= 0; --k)
        DestroyIndexList(output.visible[k]);
}

CullResults::CullResults()
{
    // Plain record: zero it so that nothing the camera leaves unset is garbage.
    std::memset(static_cast<void*>(&sceneCullParameters), 0, sizeof(sceneCullParameters));
}

namespace
{
template<class T> T* NewTemp(size_t bytes)
{
    return static_cast<T*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
}

template<class T> void DeleteTemp(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    TOVIX_FREE(kMemTempAlloc, object);
}

// The kit's objects of one cull: the static list over visible list 0, the
// occlusion buffer, and the reached clusters.
Umbra::Visibility* CreateUmbraVisibility(const Umbra::Tome& tome, IndexList& staticVisible)
{
    const int clusterCount = std::max(tome.getClusterCount(), 0);
    int* clusters = clusterCount == 0 ? nullptr : NewTemp<int>(size_t(clusterCount) * sizeof(int));
    Umbra::IndexList* objects =
        new (NewTemp<void>(sizeof(Umbra::IndexList))) Umbra::IndexList(staticVisible.indices, staticVisible.reservedSize, 0);
    Umbra::OcclusionBuffer* buffer = new (NewTemp<void>(Umbra::kOcclusionBufferBytes)) Umbra::OcclusionBuffer();
    Umbra::Visibility* visibility = new (NewTemp<void>(sizeof(Umbra::Visibility))) Umbra::Visibility(objects, buffer);
    Umbra::IndexList* clusterList = new (NewTemp<void>(sizeof(Umbra::IndexList))) Umbra::IndexList(clusters, clusterCount, 0);
    visibility->setOutputClusters(clusterList);
    return visibility;
}

void DestroyUmbraVisibility(Umbra::Visibility* visibility)
{
    Umbra::IndexList* clusters = visibility->getOutputClusters();
    TOVIX_FREE(kMemTempAlloc, clusters->getPtr());
    DeleteTemp(visibility->getOutputObjects());
    DeleteTemp(visibility->getOutputBuffer());
    DeleteTemp(clusters);
    DeleteTemp(visibility);
}
} // namespace

CullResults::~CullResults()
{
    if (sceneCullingOutput.umbraVisibility != nullptr)
        DestroyUmbraVisibility(static_cast<Umbra::Visibility*>(sceneCullingOutput.umbraVisibility));
    sceneCullingOutput.umbraVisibility = nullptr;
    DestroyCullingOutput(sceneCullingOutput);
}

void CullResults::Init(const UmbraTomeData& tome, const RendererCullData* renderers)
{
    CreateCullingOutput(renderers, sceneCullingOutput);
    sceneCullingOutput.umbraVisibility = nullptr;
    if (tome.tome != nullptr)
        sceneCullingOutput.umbraVisibility = CreateUmbraVisibility(*tome.tome, sceneCullingOutput.visible[kStaticRenderers]);
}

namespace
{
// The whole cull's "Culling" sample is the camera's.
ProfilerInformation gCullSceneObjects("CullSceneObjects", kProfilerRender);
ProfilerInformation gCacheTransformInfo("CacheTransformInfo.", kProfilerRender);

void CacheTransformInfo(TempArray<VisibleNode>& nodes)
{
    ProfilerScope sample(gCacheTransformInfo);
    for (VisibleNode& node : nodes)
        node.transformInfo = node.renderer->GetTransformInfo();
}

void AppendVisibleNode(CullResults& results, BaseRenderer* renderer)
{
    VisibleNode& node = results.nodes.emplace_back();
    node.renderer = renderer;
    node.lodFade = 0.0f;
}
} // namespace

void InvokeOnWillRenderObject(const TempArray<BaseRenderer*>& renderers)
{
    Tovix::Scene* scene = Tovix::GetScenePtr();
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(true);
    for (BaseRenderer* renderer : renderers)
    {
        // Only renderer components are on game objects that scripts listen on.
        if (renderer->GetRendererType() == kRendererIntermediate)
            continue;
        MessageData data;
        static_cast<Renderer*>(renderer)->SendMessageAny(kOnWillRenderObject, data);
    }
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
}

void CullScene(SceneCullingParameters& params, CullResults& results)
{
    CullingOutput& output = results.sceneCullingOutput;
    profiler_begin(&gCullSceneObjects, nullptr);
    if (params.useOcclusionCulling)
        CullSceneWithUmbra(params, output);
    else
        CullSceneWithoutUmbra(params, output);
    profiler_end();

    TempArray<BaseRenderer*> callbacks;
    for (int k = 0; k < kCullingListCount; ++k)
    {
        const RendererCullData& list = params.renderers[k];
        const IndexList& visible = output.visible[k];
        for (int i = 0; i < visible.size; ++i)
        {
            const SceneNode& node = list.nodes[visible.indices[i]];
            if (node.needsCullCallback)
                callbacks.push_back(node.renderer);
            AppendVisibleNode(results, node.renderer);
        }
    }

    if (params.cullLights)
        CullLights(params, results);

    if (Tovix::Scene* scene = Tovix::GetScenePtr())
    {
        const IndexList& staticList = output.visible[kStaticRenderers];
        const IndexList& dynamicList = output.visible[kDynamicRenderers];
        scene->NotifyVisible(staticList.indices, size_t(staticList.size), dynamicList.indices, size_t(dynamicList.size));
        // What the events started (an Animator's catch-up) runs now, before
        // the camera reads any Transform; the arrays must not change meanwhile.
        scene->SetPreventAddRemoveRenderer(true);
        InvokeVisibilityNotifiedCallbacks();
        scene->SetPreventAddRemoveRenderer(false);
    }

    InvokeOnWillRenderObject(callbacks);

    // After the callbacks, so that a renderer a script moved is drawn where it moved.
    CacheTransformInfo(results.nodes);
}

void CullIntermediateRenderersOnly(const SceneCullingParameters& params, CullResults& results)
{
    const RendererCullData& list = params.renderers[kCameraIntermediateRenderers];
    for (size_t i = 0; i < list.count; ++i)
        AppendVisibleNode(results, list.nodes[i].renderer);
    CacheTransformInfo(results.nodes);
    if (params.cullLights)
        CullLights(params, results);
}

namespace
{
// Each visible node's lights, appended to the forward light lists.
void CullPerObjectLightsOfNodes(const SceneCullingParameters& params, CullResults& results)
{
    const bool dualLightmaps = GetLightmapSettingsPtr() != nullptr && GetLightmapSettings().GetLightmapsMode() == kDualLightmapsMode;
    results.forwardLightOffsets.resize(results.nodes.size() + 1);
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        results.forwardLightOffsets[i] = uint32_t(results.forwardLightIndices.size());
        const VisibleNode& node = results.nodes[i];
        const BaseRenderer* renderer = node.renderer;
        // On the pre-pass path only the renderers lit forward get lights.
        if (params.renderPath == 2 && !renderer->GetNeedsForwardLighting())
            continue;
        // A probe-lit renderer already has the light baked into the probes
        // (outside the vertex-lit path, which ignores probes), as a
        // lightmapped one has it in its lightmap.
        const bool lightmapped = renderer->IsLightmappedForRendering();
        const bool probesReplaceBaked = params.renderPath != 0 && !dualLightmaps && LightManager::IsProbeLit(node);
        const TransformInfo& info = node.transformInfo;
        CullPerObjectLights(results.activeLights, info.worldAABB, info.localAABB, info.worldMatrix, info.invScale,
                            renderer->GetRendererType(), 1 << renderer->GetLayer(), lightmapped || probesReplaceBaked, dualLightmaps,
                            results.forwardLightIndices);
    }
    results.forwardLightOffsets[results.nodes.size()] = uint32_t(results.forwardLightIndices.size());
}

// The on-screen lights whose shadows this camera may draw, each active light
// pointing at its entry; left alone with the quality level's shadows off.
void MarkShadowedLights(CullResults& results)
{
    results.shadowedLights.clear();
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return;
    ActiveLights& lights = results.activeLights;
    const size_t onScreen = size_t(lights.numDirLights + lights.numSpotLights + lights.numPointLights);
    // Reserved first: the active lights keep pointers into the list.
    results.shadowedLights.reserve(onScreen);
    for (size_t i = 0; i < onScreen && i < lights.lights.size(); ++i)
    {
        ActiveLight& active = lights.lights[i];
        if (active.isVisible && active.insideShadowRange && active.light->GetShadows() != 0)
        {
            results.shadowedLights.push_back(int(i));
            active.shadowedLight = &results.shadowedLights.back();
        }
        else
            active.shadowedLight = nullptr;
    }
}
} // namespace

void CullLights(const SceneCullingParameters& params, CullResults& results)
{
    // The per-object tests need current bounds.
    CacheTransformInfo(results.nodes);
    results.activeLights.Clear();
    FindAndCullActiveLights(params, results.shadowCullData, results.activeLights);
    if (params.cullPerObjectLights)
        CullPerObjectLightsOfNodes(params, results);
    MarkShadowedLights(results);
}
