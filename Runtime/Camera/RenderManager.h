#pragma once
// The one render manager: it knows every active camera and renders them all
// once per frame, the cameras with a target texture first, then the on-screen
// cameras in depth order. Lists hold instance IDs, so a camera destroyed
// while listed resolves to null and is skipped instead of dangling.
//
// Scripts run inside a camera's cull and render and may add, remove or
// re-sort cameras; while a pass walks a list those changes are queued and
// applied when the pass ends, so the walk itself never sees the list change.
//
// Besides the cameras it holds the current camera, the window rectangle and
// the current viewport, the camera renderables (drawn once per camera at
// their render queue) and the behaviours that receive OnRenderObject. Main
// thread only; no locks.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Rect.h"

#include <list>
#include <map>

class Behaviour;
class Camera;
class CullResults;

// An object drawn once per camera by the render loops when their drawing
// reaches its render queue (halos, projectors).
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(const CullResults& cullResults) = 0;
};

class RenderManager
{
public:
    typedef std::list<PPtr<Camera>> CameraContainer;
    typedef std::multimap<int, Renderable*> Renderables;
    typedef List<Behaviour> RenderObjectBehaviours;
    // Calls a behaviour's OnRenderObject; installed by the script host.
    typedef void InvokeOnRenderObjectFunction(Behaviour& behaviour);

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Created and destroyed by the graphics settings' class callbacks.
    static void InitializeClass();
    static void CleanupClass();

    // Both accept null.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);

    // The per-frame passes; the off-screen one runs first.
    void RenderOffscreenCameras();
    void RenderCameras();
    void AddRemoveCamerasDelayed();

    Camera* GetCurrentCameraPtr() const;
    Camera& GetCurrentCamera() const { return *GetCurrentCameraPtr(); }
    void SetCurrentCamera(Camera* camera);
    CameraContainer& GetOnscreenCameras() { return m_Cameras; }
    CameraContainer& GetOffscreenCameras() { return m_OffScreenCameras; }
    bool IsInsideRenderingPass() const { return m_InsideRenderOrCull; }

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // Tells the on-screen cameras; off-screen ones follow their target texture.
    void SetWindowRect(const Rectf& rect);
    const int* GetCurrentViewPort() const { return m_CurrentViewPort; }
    int* GetCurrentViewPortWriteable() { return m_CurrentViewPort; }

    // Renderables of one queue keep the order in which they were added.
    void AddCameraRenderable(Renderable* renderable, int queue);
    // Removing one that is not there does nothing.
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // Behaviours link their own node here while they are enabled and unlink
    // it when removed; the manager never owns them.
    RenderObjectBehaviours& GetRenderObjectBehaviours() { return m_OnRenderObjectCallbacks; }
    // Called by every camera after its render loop.
    void InvokeOnRenderObjectCallbacks();
    static void SetInvokeOnRenderObject(InvokeOnRenderObjectFunction* function);

    // Renderer transforms and bounds brought up to date before rendering;
    // the particle update jobs are waited for first.
    static void UpdateAllRenderers();
    // The wait for the particle update jobs (installed by the particle
    // systems above); null when there are none.
    typedef void SyncParticleJobsFunction();
    static void SetSyncParticleJobs(SyncParticleJobsFunction* function);

private:
    void RemoveCameraByID(int instanceID);
    void RemoveCameraFromAllLists(int instanceID);
    static void InsertByDepth(CameraContainer& list, Camera& camera);
    template<bool kOffscreen> void RenderCameraList(CameraContainer& list);

    PPtr<Camera> m_CurrentCamera;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderOrCull;
    Rectf m_WindowRect;
    int m_CurrentViewPort[4];
    Renderables m_Renderables;
    RenderObjectBehaviours m_OnRenderObjectCallbacks;
};

// Null before InitializeClass and after CleanupClass.
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
