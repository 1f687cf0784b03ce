// A camera's culls: the rendering path in force and the cull of the scene
// into the results its render draws.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PrePassBasePass.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/tessaline/Library/ShaderTags.h"

namespace
{
// The numbers are those held in m_RenderingPath and returned by CalculateRenderingPath, where -1
// additionally means "use the player settings".
const int kPathVertexLit = 0;
const int kPathForward = 1;
const int kPathPrePass = 2;

ProfilerInformation gCullingProfile("Culling", kProfilerRender);

// On the pre-pass path only renderers with a material the path cannot draw
// are lit forward and need per-object lights: flags them, and answers whether
// any got the flag.
bool FlagRenderersNeedingForwardLighting(const RendererCullData* lists, int listCount)
{
    bool any = false;
    for (int k = 0; k < listCount; ++k)
        for (size_t i = 0; i < lists[k].count; ++i)
        {
            BaseRenderer* renderer = lists[k].nodes != nullptr ? lists[k].nodes[i].renderer : nullptr;
            if (renderer == nullptr)
                continue;
            // The flag lives on the renderer and outlasts a cull, so it is cleared first;
            // otherwise a renderer whose material has since changed would stay lit forward.
            renderer->SetNeedsForwardLighting(false);
            for (int m = 0; m < renderer->GetMaterialCount(); ++m)
            {
                const Tovix::Material* material = dynamic_cast<Tovix::Material*>(
                    PPtrToObject(renderer->GetMaterial(m).GetInstanceID()));
                // A negative index means the material's shader has no sub-shader for the pre-pass.
                // One such material is enough to flag the whole renderer, hence the break.
                if (material != nullptr && PrePassSubShaderOf(material->GetShader()) < 0)
                {
                    renderer->SetNeedsForwardLighting(true);
                    any = true;
                    break;
                }
            }
        }
    return any;
}

RendererCullData CullData(const AABB* bounds, const SceneNode* nodes, size_t count)
{
    RendererCullData data;
    data.bounds = bounds;
    data.nodes = nodes;
    data.count = count;
    return data;
}
} // namespace

// Settles the path in steps that only ever lower it: -1 is replaced by the player settings' path,
// or forward without settings; pre-pass drops to forward when the device lacks support or the
// camera is orthographic; forward drops to vertex lit below shader level 20. The order matters,
// since a path lowered by one step is tested by the next: an orthographic camera asking for 2 at
// shader level 10 goes to 1 and then to 0.
int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kPathForward;
    }
    if (path == kPathPrePass)
    {
        if (!gGraphicsCaps.hasPrePassRenderLoop || m_Orthographic)
            path = kPathForward;
        else
            path = gGraphicsCaps.hasRenderToTexture ? kPathPrePass : kPathForward;
    }
    if (path == kPathForward && gGraphicsCaps.shaderLevel < 20)
        path = kPathVertexLit;
    return path;
}

// Leaves out the flag for inactive cameras, so a camera that is disabled or whose object is
// inactive gets no cull here.
void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.cullingCamera = this;
    parameters.cullFlag = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    CustomCull(parameters, results);
}

// Unlike Cull, this also works for a camera that is switched off. A null replacement shader leaves
// the explicit replacement unset, and CustomCull then falls back to the camera's own.
void Camera::StandaloneCull(Shader* replacementShader, const std::string& replacementTag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.cullingCamera = this;
    parameters.cullFlag = kCullFlagNeedsLighting | kCullFlagNeedsCullEvenWhenInactive | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    if (replacementShader != nullptr)
    {
        parameters.explicitShaderReplace.replacementShader = replacementShader;
        parameters.explicitShaderReplace.replacementTagSet = !replacementTag.empty();
        parameters.explicitShaderReplace.replacementTagID = Tessaline::GetShaderTagID(replacementTag);
    }
    CustomCull(parameters, results);
}

// Fills the results in a fixed order: OnPreCull, terrain and tree collection, the renderer lists,
// the culling parameters, LOD masks, shader replacement, shadow data and last CullScene. isValid
// is set only at the very end, so after an early return the results are not marked as valid by
// this call.
void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    ProfilerScope sample(gCullingProfile, this);
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // The guard covers OnPreCull too: a script that culls or renders this
    // camera from there would otherwise recurse without end.
    m_IsCulling = true;
    // OnPreCull may destroy the caller's replacement shader: it is looked up
    // again afterwards, and one that is gone counts as none.
    const Shader* explicitShader = parameters.explicitShaderReplace.replacementShader;
    const int explicitShaderID = explicitShader != nullptr ? explicitShader->GetInstanceID() : 0;
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr)
    {
        MessageData none;
        go->SendMessageAny(kPreCull, none);
    }
    // The scripts of OnPreCull may have switched the camera off.
    go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive() && GetEnabled();
    Tovix::Scene* scene = Tovix::GetScenePtr();
    // From here on every exit has to drop m_IsCulling; if it stayed set, each later cull of this
    // camera would be refused as recursive.
    if ((!active && (parameters.cullFlag & kCullFlagNeedsCullEvenWhenInactive) == 0) || scene == nullptr)
    {
        m_IsCulling = false;
        return;
    }
    const int flags = parameters.cullFlag;
    // Terrains queue this camera's patch drawers into its own list first.
    if (m_CullingMask != 0)
        if (ITerrainManager* terrains = GetITerrainManager())
            terrains->CullAllTerrains(int(m_CullingMask));
    // The lists built below point straight at the scene's bounds, so bounds that are out of date
    // are recalculated before those pointers are taken.
    scene->RecalculateDirtyBounds();
    const UmbraTomeData tome = (flags & kCullFlagOcclusionCull) != 0 ? scene->GetUmbraTome() : UmbraTomeData();
    const IntermediateRenderers& sceneIntermediate = scene->GetIntermediateRenderers();
    // The terrains' full-detail trees are culled with the scene.
    results.terrainNodes.clear();
    results.terrainBounds.clear();
    if (ITerrainManager* terrains = GetITerrainManager())
    {
        std::vector<SceneNode> treeNodes;
        std::vector<AABB> treeBounds;
        terrains->CollectTreeRenderers(treeNodes, treeBounds);
        // The results own these copies, because the last list below points into them and the local
        // vectors are gone at the end of this block.
        results.terrainNodes.assign(treeNodes.begin(), treeNodes.end());
        results.terrainBounds.assign(treeBounds.begin(), treeBounds.end());
    }
    // Only pointers and counts are stored, not copies. Nothing may add or remove scene nodes,
    // intermediate renderers or terrain nodes until CullScene has returned, or the lists would
    // point at moved memory.
    const RendererCullData lists[kCullingListCount] = {
        CullData(scene->GetStaticBoundingBoxes(), scene->GetStaticSceneNodes(), scene->GetStaticObjectCount()),
        CullData(scene->GetDynamicBoundingBoxes(), scene->GetDynamicSceneNodes(), scene->GetDynamicObjectCount()),
        CullData(sceneIntermediate.GetBoundingBoxes(), sceneIntermediate.GetSceneNodes(), sceneIntermediate.GetRendererCount()),
        CullData(m_IntermediateRenderers->GetBoundingBoxes(), m_IntermediateRenderers->GetSceneNodes(),
                 m_IntermediateRenderers->GetRendererCount()),
        CullData(results.terrainBounds.data(), results.terrainNodes.data(), results.terrainNodes.size())};
    results.Init(tome, lists);

    SceneCullingParameters& params = results.sceneCullParameters;
    for (int k = 0; k < kCullingListCount; ++k)
        params.renderers[k] = lists[k];
    CalculateCullingParameters(params);
    // The caller's flag alone is not enough: occlusion culling is on only if the tome fetched
    // above has data. Shadow caster and light occlusion further need its tome pointer to be set.
    params.useOcclusionCulling = tome.HasData();
    params.cameraCullingOutput = &results.sceneCullingOutput;
    params.umbraDebugRenderer = parameters.umbraDebugRenderer;
    params.umbraQueryFlags = parameters.umbraQueryFlags;
    params.umbraTome = tome;
    params.umbraQuery = scene->GetUmbraQuery();
    params.useShadowCasterOcclusion = params.useOcclusionCulling && tome.tome != nullptr;
    params.useLightOcclusion = params.useShadowCasterOcclusion;
    params.cullLights = (flags & kCullFlagNeedsLighting) != 0;
    const int path = CalculateRenderingPath();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // True only on the forward path without dual lightmaps in use there. Missing lightmap settings
    // count as not using them, so forward with no settings excludes lightmapped casters, while
    // paths 0 and 2 never do.
    params.excludeLightmappedShadowCasters =
        path == kPathForward && !(lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward());
    // The || stops early: on paths 0 and 1 the result is true and the renderers are not walked.
    // Only on the pre-pass path does the call run, and it sets the renderers' flags as well as
    // giving the answer.
    params.cullPerObjectLights = path != kPathPrePass || FlagRenderersNeedingForwardLighting(lists, kCullingListCount);
    params.renderPath = path;

    const LODGroupManager* lods = GetLODGroupManagerPtr();
    const size_t groupCount = lods != nullptr ? lods->GetLODGroupCount() : 0;
    // Sized even when there are no groups, so masks from an earlier use of the same results do not
    // linger. The parameters keep a pointer into this vector, so it must not be resized after that
    // is taken.
    results.lodMasks.resize(groupCount);
    results.lodFades.resize(groupCount);
    if (lods != nullptr && groupCount > 0)
        lods->CalculateLODMasks(params, results.lodMasks.data(), results.lodFades.data());
    params.lodMasks = results.lodMasks.data();
    params.lodGroupCount = groupCount;


    // Starts from no replacement, then takes the caller's shader if it still exists, else the
    // camera's own. The caller's tag fields are copied along, but its pointer is overwritten with
    // the one just looked up, since the old one may be dangling.
    results.shaderReplaceData = ShaderReplaceData();
    if (Shader* given = dynamic_cast<Shader*>(Object::IDToPointer(explicitShaderID)))
    {
        results.shaderReplaceData = parameters.explicitShaderReplace;
        results.shaderReplaceData.replacementShader = given;
    }
    else if (Shader* own = dynamic_cast<Shader*>(PPtrToObject(m_ReplacementShader.GetInstanceID())))
    {
        results.shaderReplaceData.replacementShader = own;
        results.shaderReplaceData.replacementTagSet = !m_ReplacementTag.empty();
        results.shaderReplaceData.replacementTagID = Tessaline::GetShaderTagID(m_ReplacementTag);
    }
    // The hold is taken by instance ID and is kept in the results, not in this call, so it lasts
    // beyond the cull into the render that draws them. One that is already there is left in place.
    if (results.shaderReplaceData.replacementShader != nullptr && !results.replacementShaderHold)
        results.replacementShaderHold.emplace(results.shaderReplaceData.replacementShader->GetInstanceID());

    // Comes after the replacement is settled, because the shadow setup is given that data, and
    // before CullScene, which receives the results holding the shadow data.
    if (params.cullLights)
    {
        SetupShadowCullData(*this, GetPosition(), results.shaderReplaceData, &params, results.shadowCullData);
        // Caster culling reads the camera's occlusion visibility through it.
        if (tome.tome != nullptr && results.sceneCullingOutput.umbraVisibility != nullptr)
            results.shadowCullData.cameraCullingOutput = &results.sceneCullingOutput;
    }
    CullScene(params, results);
    results.isValid = true;
    m_IsCulling = false;
}


