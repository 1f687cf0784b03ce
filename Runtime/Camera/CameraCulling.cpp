// The camera's frame cull and the shape of its render. The render draws
// nothing yet: it keeps the guards, the velocity, the current camera and the
// one-frame renderers right until the render loop exists.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
enum CameraCullFlags
{
    kCullEvenWhenInactive = 1,
    kCullWithOcclusion = 2,
    kCullLightsAndShadowCasters = 4
};

enum CameraRenderFlags
{
    kRenderKeepIntermediateRenderers = 64
};

enum RenderingPathValue
{
    kPathVertexLit = 0,
    kPathForward = 1,
    kPathPrePass = 2
};

RendererCullData CullData(const AABB* bounds, const SceneNode* nodes, size_t count)
{
    RendererCullData data;
    data.bounds = bounds;
    data.nodes = nodes;
    data.count = count;
    return data;
}
} // namespace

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

void Camera::Cull(CullResults& results)
{
    const int flags = kCullLightsAndShadowCasters | (m_OcclusionCulling ? kCullWithOcclusion : 0);
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr)
    {
        MessageData none;
        go->SendMessageAny(kPreCull, none);
    }
    // The scripts of OnPreCull may have switched the camera off.
    go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive() && GetEnabled();
    if (!active && (flags & kCullEvenWhenInactive) == 0)
        return;
    Tovix::Scene* scene = Tovix::GetScenePtr();
    if (scene == nullptr)
        return;

    m_IsCulling = true;
    scene->RecalculateDirtyBounds();

    // Occlusion data arrives with the occlusion kit; until then none is used.
    const UmbraTomeData tome;
    const IntermediateRenderers& sceneIntermediate = scene->GetIntermediateRenderers();
    const RendererCullData lists[kCullingListCount] = {
        CullData(scene->GetStaticBoundingBoxes(), scene->GetStaticSceneNodes(), scene->GetStaticObjectCount()),
        CullData(scene->GetDynamicBoundingBoxes(), scene->GetDynamicSceneNodes(), scene->GetDynamicObjectCount()),
        CullData(sceneIntermediate.GetBoundingBoxes(), sceneIntermediate.GetSceneNodes(), sceneIntermediate.GetRendererCount()),
        CullData(m_IntermediateRenderers->GetBoundingBoxes(), m_IntermediateRenderers->GetSceneNodes(),
                 m_IntermediateRenderers->GetRendererCount()),
        CullData(nullptr, nullptr, 0)};
    results.Init(tome, lists);

    SceneCullingParameters& params = results.sceneCullParameters;
    for (int k = 0; k < kCullingListCount; ++k)
        params.renderers[k] = lists[k];
    CalculateCullingParameters(params);
    params.useOcclusionCulling = tome.HasData();
    params.cameraCullingOutput = &results.sceneCullingOutput;
    params.umbraDebugRenderer = nullptr;
    params.umbraQueryFlags = 0;
    params.umbraTome = tome;
    params.umbraQuery = nullptr;
    params.useShadowCasterOcclusion = false;
    params.useLightOcclusion = false;
    params.cullLights = (flags & kCullLightsAndShadowCasters) != 0;
    params.excludeLightmappedShadowCasters = false;
    const int path = CalculateRenderingPath();
    params.cullPerObjectLights = path != kPathPrePass;
    params.renderPath = path;

    const LODGroupManager* lods = GetLODGroupManagerPtr();
    const size_t groupCount = lods != nullptr ? lods->GetLODGroupCount() : 0;
    results.lodMasks.resize(groupCount);
    results.lodFades.resize(groupCount);
    if (lods != nullptr && groupCount > 0)
        lods->CalculateLODMasks(params, results.lodMasks.data(), results.lodFades.data());
    params.lodMasks = results.lodMasks.data();
    params.lodGroupCount = groupCount;

    CullScene(params, results);
    results.isValid = true;
    m_IsCulling = false;
}

void Camera::Render(CullResults& results, int renderFlags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    if (m_IsRendering)
    {
        DebugStringToFile("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                          "(Camear.CopyFrom) if you wish to do this.",
                          0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 1.0f);
    m_LastPosition = position;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    // Drawing arrives with the render loop.
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    if ((renderFlags & kRenderKeepIntermediateRenderers) == 0)
        m_IntermediateRenderers->Clear(0);
}
