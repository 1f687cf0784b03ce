#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDrawHelperServices.h"
#include "Runtime/Camera/CameraScreenshotScene.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CulledObjectDestruction.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>

namespace
{
RenderManager* s_RenderManager = nullptr;
RenderManager::InvokeOnRenderObjectFunction* s_InvokeOnRenderObject = nullptr;
RenderManager::SyncParticleJobsFunction* s_SyncParticleJobs = nullptr;

ProfilerInformation gCameraRenderProfile("Camera.Render", kProfilerRender);
ProfilerInformation gUpdateDirtyRenderersProfile("Rendering.UpdateDirtyRenderers", kProfilerRender);

const int kRenderFlagStandard = 2;

// Through the instance-ID map only: a listed camera is always loaded, and a
// destroyed one must resolve to null rather than be read again.
Camera* ResolveCamera(const PPtr<Camera>& camera)
{
    return dynamic_cast<Camera*>(Object::IDToPointer(camera.GetInstanceID()));
}

void EraseAll(RenderManager::CameraContainer& list, int instanceID)
{
    list.remove_if([instanceID](const PPtr<Camera>& entry) { return entry.GetInstanceID() == instanceID; });
}

// The profiler sample and the device's profile event of one camera.
class CameraRenderSample
{
public:
    explicit CameraRenderSample(const Camera* camera)
        : m_Sample(gCameraRenderProfile, camera)
        , m_Device(GetUncheckedGfxDevice())
    {
        if (m_Device != nullptr)
            m_Device->BeginProfileEvent(gCameraRenderProfile.name);
    }
    ~CameraRenderSample()
    {
        if (m_Device != nullptr)
            m_Device->EndProfileEvent();
    }
    CameraRenderSample(const CameraRenderSample&) = delete;
    CameraRenderSample& operator=(const CameraRenderSample&) = delete;

private:
    ProfilerScope m_Sample;
    GfxDevice* m_Device;
};
} // namespace

RenderManager::RenderManager()
    : m_InsideRenderOrCull(false)
    , m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_CurrentViewPort{0, 0, 128, 128}
{
}

// The behaviours' nodes are unlinked by the list, never destroyed.
RenderManager::~RenderManager() {}

void RenderManager::InitializeClass()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
    InstallCameraDrawHelperServices();
    InstallCameraScreenshotScene();
}

void RenderManager::CleanupClass()
{
    RemoveCameraScreenshotScene();
    RemoveCameraDrawHelperServices();
    delete s_RenderManager;
    s_RenderManager = nullptr;
}

RenderManager& GetRenderManager()
{
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

// ---- Camera lists ---------------------------------------------------------

void RenderManager::InsertByDepth(CameraContainer& list, Camera& camera)
{
    const float depth = camera.GetDepth();
    for (CameraContainer::iterator i = list.begin(); i != list.end(); ++i)
    {
        const Camera* listed = ResolveCamera(*i);
        if (listed != nullptr && listed->GetDepth() > depth)
        {
            list.insert(i, PPtr<Camera>(&camera));
            return;
        }
    }
    list.push_back(PPtr<Camera>(&camera));
}

void RenderManager::AddCamera(Camera* camera)
{
    const int instanceID = camera != nullptr ? camera->GetInstanceID() : 0;
    if (m_InsideRenderOrCull)
    {
        // Queued once, however often it is asked for.
        EraseAll(m_CamerasToRemove, instanceID);
        EraseAll(m_CamerasToAdd, instanceID);
        m_CamerasToAdd.push_back(PPtr<Camera>(instanceID));
        return;
    }
    EraseAll(m_CamerasToAdd, instanceID);
    EraseAll(m_CamerasToRemove, instanceID);
    RemoveCameraFromAllLists(instanceID);
    if (camera == nullptr)
        return;
    InsertByDepth(camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras, *camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    RemoveCameraByID(camera != nullptr ? camera->GetInstanceID() : 0);
}

// By instance ID, so that a camera destroyed while its removal was pending
// still leaves the lists.
void RenderManager::RemoveCameraByID(int instanceID)
{
    EraseAll(m_CamerasToAdd, instanceID);
    EraseAll(m_CamerasToRemove, instanceID);
    if (m_InsideRenderOrCull)
        m_CamerasToRemove.push_back(PPtr<Camera>(instanceID));
    else
        RemoveCameraFromAllLists(instanceID);

    if (instanceID != 0 && m_CurrentCamera.GetInstanceID() == instanceID)
        m_CurrentCamera = m_Cameras.empty() ? PPtr<Camera>() : m_Cameras.front();
}

void RenderManager::RemoveCameraFromAllLists(int instanceID)
{
    EraseAll(m_Cameras, instanceID);
    EraseAll(m_OffScreenCameras, instanceID);
}

void RenderManager::AddRemoveCamerasDelayed()
{
    CameraContainer toRemove;
    toRemove.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& camera : toRemove)
        RemoveCameraByID(camera.GetInstanceID());

    CameraContainer toAdd;
    toAdd.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& camera : toAdd)
        if (Camera* resolved = ResolveCamera(camera))
            AddCamera(resolved);
}

Camera* RenderManager::GetCurrentCameraPtr() const
{
    return ResolveCamera(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = PPtr<Camera>(camera);
}

// ---- The per-frame passes -------------------------------------------------

template<bool kOffscreen>
void RenderManager::RenderCameraList(CameraContainer& list)
{
    // A pass started from inside another (a capture from a script callback)
    // leaves the queued changes to the outer one, whose walk is still running.
    const bool outermost = !m_InsideRenderOrCull;
    m_InsideRenderOrCull = true;
    Tovix::Scene* scene = Tovix::GetScenePtr();
    for (const PPtr<Camera>& entry : list)
    {
        Camera* camera = ResolveCamera(entry);
        CameraRenderSample sample(camera);
        if (!kOffscreen && scene != nullptr)
            scene->BeginCameraRender();
        m_CurrentCamera = PPtr<Camera>(camera);
        if (camera != nullptr)
        {
            // Renderers destroyed by scripts meanwhile go once the results are
            // gone, and so does the camera, should its own callbacks destroy it.
            CulledObjectDestructionBracket delay(camera->GetInstanceID());
            if (!kOffscreen && camera->GetEnabled() && camera->GetStereoEnabled())
                camera->RenderStereo(kRenderFlagStandard);
            else
            {
                CullResults results;
                if (camera->GetEnabled())
                    camera->Cull(results);
                if (camera->GetEnabled())
                    camera->Render(results, kRenderFlagStandard);
            }
        }
        // The off-screen pass has no camera bracket, yet renderers removed
        // during its cameras must leave the scene before anything notifies
        // them again, also when no on-screen camera follows.
        if (scene != nullptr)
            scene->EndCameraRender();
    }
    if (!outermost)
        return;
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderCameras()
{
    RenderCameraList<false>(m_Cameras);
}

void RenderManager::RenderOffscreenCameras()
{
    int savedViewPort[4];
    std::copy(m_CurrentViewPort, m_CurrentViewPort + 4, savedViewPort);
    RenderCameraList<true>(m_OffScreenCameras);
    std::copy(savedViewPort, savedViewPort + 4, m_CurrentViewPort);
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (const PPtr<Camera>& entry : m_Cameras)
        if (Camera* camera = ResolveCamera(entry))
            camera->WindowSizeHasChanged();
}

// ---- Camera renderables and render-object callbacks ----------------------

void RenderManager::AddCameraRenderable(Renderable* renderable, int queue)
{
    // A multimap inserts after the entries of an equal key.
    m_Renderables.insert(Renderables::value_type(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    for (Renderables::iterator i = m_Renderables.begin(); i != m_Renderables.end();)
    {
        if (i->second == renderable)
            i = m_Renderables.erase(i);
        else
            ++i;
    }
}

void RenderManager::SetInvokeOnRenderObject(InvokeOnRenderObjectFunction* function)
{
    s_InvokeOnRenderObject = function;
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectCallbacks.empty())
        return;
    // Each node goes back to the manager's list before its call: one that
    // unlinks itself meanwhile leaves the walk, one that links itself joins
    // the manager's list for the next camera, and the order is kept.
    RenderObjectBehaviours pending;
    pending.swap_in(m_OnRenderObjectCallbacks);
    while (!pending.empty())
    {
        BehaviourListNode& node = *pending.front();
        m_OnRenderObjectCallbacks.push_back(node);
        if (s_InvokeOnRenderObject != nullptr && node.GetData() != nullptr)
            s_InvokeOnRenderObject(*node.GetData());
    }
}

void RenderManager::SetSyncParticleJobs(SyncParticleJobsFunction* function)
{
    s_SyncParticleJobs = function;
}

void RenderManager::UpdateAllRenderers()
{
    // The particle jobs write the bounds the renderers are about to read.
    if (s_SyncParticleJobs != nullptr)
        s_SyncParticleJobs();
    ProfilerScope sample(gUpdateDirtyRenderersProfile);
    Renderer::UpdateAllRenderersInternal();
    // Only culls empty the scene's dirty list: without them (batch mode, no
    // camera) it must not grow with every renderer that moves and goes.
    if (Tovix::Scene* scene = Tovix::GetScenePtr())
        scene->CompactDirtyAABBList();
}
