/*
 * Drives the listed canvases through a frame. Free functions placed in the player loop's callback
 * slots forward to the one manager, which lays canvases out, tells scripts, draws overlays and
 * emits geometry for cameras. Walks that call into the canvases go through ForEachListed, which
 * copes with scripts changing the list midway. List order is drawing order, so AddCanvas and
 * SortList decide what is drawn first. Beside the list, a map keeps for a canvas the renderers
 * waiting for a sync, which UpdateDirtyRenderers takes out and runs.
 */
#include "Runtime/UI/CanvasManager.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCanvasHook.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
CanvasManager* gCanvasManager = nullptr;

// A NaN plane distance (scripts store any) sorts as the nearest plane, so the
// order stays a strict weak one.
float PlaneKey(const Canvas& canvas)
{
    const float distance = canvas.GetPlaneDistance();
    // Left as NaN, the distance would compare equal to both 100 and 10, which are not equal to
    // each other, and the sort needs equality to carry over. With this key, distances 100, NaN, 10
    // sort as 100, 10, NaN.
    return std::isnan(distance) ? -INFINITY : distance;
}

// Canvases of one effective mode ordered among themselves; other pairs
// have no required order, so modes are grouped in mode order.
bool RendersBefore(const Canvas* a, const Canvas* b)
{
    const int modeA = a->GetRenderMode();
    const int modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == Canvas::kScreenSpaceOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    // Greater first: a plane at 100 comes before one at 10, so the nearer canvas is emitted later.
    if (modeA == Canvas::kScreenSpaceCamera)
        return PlaneKey(*a) > PlaneKey(*b);
    // Any other mode compares equal, so the stable sort keeps those canvases in their present
    // order.
    return false;
}

const ProfilerInformation kRenderOverlaysSample("CanvasManager.RenderOverlays", kProfilerRender);

// Depth test of the UI shaders: always for overlays, less-or-equal for
// geometry drawn by cameras.
const float kZTestAlways = 8.0f;
const float kZTestLessEqual = 4.0f;

// The mode is a global shader property and stays set until the next pass changes it, so each
// drawing or emitting pass must set its own before its first canvas. Without a global sheet the
// call does nothing.
void SetGUIZTestMode(float mode)
{
    const Tessaline::FastPropertyName name = Tessaline::MakeFastPropertyName("tovix_GUIZTestMode");
    if (Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetFloat(name, mode);
}

// A nested canvas that overrides sorting is listed as well; the camera is then asked of its root.
Camera* RootCamera(Canvas& canvas)
{
    return canvas.GetRootCanvas().GetCamera();
}

// Clean-up leaves the slots filled, so this may run with no manager. The same holds for the slot
// functions below.
void CanvasManagerEmitWorldGeometry()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->EmitWorldGeometry();
}

void CanvasmanagerEmitScreenSpaceCameraGeometry()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->EmitScreenSpaceCamerasGeometry();
}

void CanvasManagerRenderOverlays()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->RenderOverlays();
}

void UpdateCanvasRectTransformSlot()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->UpdateCanvasRectTransform();
}

void AlignCanvasRectTransformWithCameraSlot()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->AlignCanvasRectTransformWithCamera();
}

void WillRenderCanvasesSlot()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->WillRenderCanvases();
}

void EmitGeometryForScriptedCamera(Camera& camera)
{
    if (gCanvasManager != nullptr)
        gCanvasManager->EmitGeometryForCamera(&camera);
}
} // namespace

template<class Each>
void CanvasManager::ForEachListed(Each each)
{
    // Layout, drawing and emitting tell scripts, which may destroy, add or
    // remove any canvas: the walk holds the listed canvases' IDs, looks each
    // up again and passes those that are gone or left the list meanwhile.
    std::vector<int> ids;
    ids.reserve(m_Canvases.size());
    for (const Canvas* canvas : m_Canvases)
        ids.push_back(canvas->GetInstanceID());
    // While the generation is unchanged the linear Contains is skipped, so an undisturbed walk
    // costs one ID lookup per canvas. Canvases added during the walk are not visited, and a sort
    // during it does not change the walk's order.
    const std::uint64_t generation = m_ListGeneration;
    for (int id : ids)
    {
        Canvas* canvas = FindLoadedCanvas(id);
        if (canvas == nullptr || (m_ListGeneration != generation && !Contains(canvas)))
            continue;
        // Nothing may touch the canvas after this call, as the callback can end in its
        // destruction.
        each(*canvas);
    }
}

// The canvas must not be listed already: there is no test for it, and RemoveCanvas takes out one
// entry. With overlays of order 0, 2 and 5 listed, a new one of order 2 stops at the 5 and lands
// after the older 2, so equals keep the order of arrival.
void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas->GetRenderMode() == Canvas::kScreenSpaceOverlay)
    {
        const int order = canvas->GetSortingOrder();
        auto later = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                                  [order](const Canvas* listed) { return listed->GetSortingOrder() > order; });
        m_Canvases.insert(later, canvas);
        ++m_ListGeneration;
        return;
    }
    m_Canvases.push_back(canvas);
    ++m_ListGeneration;
}

// Also accepts a canvas that is not listed, as it may still have queued renderers. Dropping its
// set matters because the key is a bare pointer: a later canvas at the same address would inherit
// the queue.
void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    ++m_ListGeneration;
    m_DirtyRenderers.erase(canvas);
}

int CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    return int(found - m_Canvases.begin());
}

void CanvasManager::SortList()
{
    // Stable, so canvases that compare equal do not swap places from one sort to the next.
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(), &RendersBefore);
    ++m_ListGeneration;
}

bool CanvasManager::Contains(const Canvas* canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end();
}

// The set folds repeated requests into one sync. With a null canvas nothing is queued; the
// renderer still holds its dirty bits.
void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].insert(renderer);
}

// Indexing creates an empty set for a canvas that had none, so an entry in the map does not prove
// that work is waiting.
void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr)
        m_DirtyRenderers[canvas].erase(renderer);
}

void CanvasManager::UpdateDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    // Taken out first: a sync may queue renderers again.
    std::set<CanvasRenderer*> renderers;
    // Renderers queued during the loop land in the member set and wait for the next update.
    // RemoveDirtyRenderer cannot reach the local set, so a sync must not destroy another renderer
    // in it.
    renderers.swap(m_DirtyRenderers[canvas]);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncDirtyElements();
}

void CanvasManager::UpdateCanvasRectTransform()
{
    // False leaves camera placement to the separate alignment pass.
    ForEachListed([](Canvas& canvas) { canvas.UpdateCanvasRectTransform(false); });
}

void CanvasManager::AlignCanvasRectTransformWithCamera()
{
    ForEachListed([](Canvas& canvas) {
        if (canvas.GetRenderMode() == Canvas::kScreenSpaceCamera)
            canvas.AlignCanvasRectTransformWithCamera();
    });
}

void CanvasManager::WillRenderCanvases()
{
    // Without the scripting manager there is nobody to tell, and the method is not looked up.
    if (!IsManagerContextAvailable(ManagerContext::kMonoManager))
        return;
    const ScriptingMethodMono method = m_SendWillRenderCanvases.Get();
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

void CanvasManager::RenderOverlays()
{
    ProfilerScope sample(kRenderOverlaysSample);
    GfxDevice& device = GetGfxDevice();
    // Set once for all overlays. Without a render manager the device keeps the viewport it has.
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        int viewport[4];
        RectfToViewport(renderManager->GetWindowRect(), viewport);
        // The flip is against the screen's height; without a screen there is none.
        if (ScreenManager* screen = GetScreenManagerPtr())
            FlipScreenRectIfNeeded(device, viewport, screen->GetHeight());
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    SetGUIZTestMode(kZTestAlways);
    ForEachListed([](Canvas& canvas) {
        if (canvas.GetRenderMode() == Canvas::kScreenSpaceOverlay)
            canvas.RenderOverlays();
    });
}

// Emits, in list order, every canvas that `into` gives a target for (the
// camera, or null for the scene), all sharing one sort counter.
template<class Target>
void CanvasManager::EmitCanvases(Target into)
{
    SetGUIZTestMode(kZTestLessEqual);
    // Starts at 0 in each call, so values do not continue from one emitting pass to the next.
    std::uint16_t counter = 0;
    ForEachListed([&](Canvas& canvas) {
        Camera* camera = nullptr;
        if (into(canvas, camera))
            canvas.EmitWorldGeometry(camera, counter, false, false);
    });
}

void CanvasManager::EmitWorldGeometry()
{
    EmitCanvases([](Canvas& canvas, Camera*& camera) {
        camera = nullptr;
        return canvas.GetRenderMode() == Canvas::kWorldSpace;
    });
}

void CanvasManager::EmitScreenSpaceCamerasGeometry()
{
    EmitCanvases([](Canvas& canvas, Camera*& camera) {
        camera = RootCamera(canvas);
        return canvas.GetRenderMode() == Canvas::kScreenSpaceCamera;
    });
}

// The two cameras play different parts: `target` selects the canvases, `render` receives their
// geometry.
void CanvasManager::EmitScreenSpaceCamerasGeometryForCamera(Camera* target, Camera* render)
{
    EmitCanvases([target, render](Canvas& canvas, Camera*& camera) {
        camera = render;
        return canvas.GetRenderMode() == Canvas::kScreenSpaceCamera && RootCamera(canvas) == target;
    });
}

void CanvasManager::EmitGeometryForCamera(Camera* cameraToFill)
{
    EmitCanvases([cameraToFill](Canvas& canvas, Camera*& camera) {
        camera = cameraToFill;
        const int mode = canvas.GetRenderMode();
        // For camera A this takes all listed world canvases and the camera canvases whose root
        // uses A; one whose root uses B is passed over.
        return mode == Canvas::kWorldSpace || (mode == Canvas::kScreenSpaceCamera && RootCamera(canvas) == cameraToFill);
    });
}

void InitializeCanvasManager()
{
    // A second call keeps the existing manager with its list and stores the same slot pointers
    // again.
    if (gCanvasManager == nullptr)
        gCanvasManager = TOVIX_NEW_AS_ROOT(CanvasManager, kMemRenderer, "CanvasManager", "");
    gPlayerLoopCallbacks.CanvasManagerEmitWorldGeometry = &CanvasManagerEmitWorldGeometry;
    gPlayerLoopCallbacks.CanvasmanagerEmitScreenSpaceCameraGeometry = &CanvasmanagerEmitScreenSpaceCameraGeometry;
    gPlayerLoopCallbacks.CanvasManagerRenderOverlays = &CanvasManagerRenderOverlays;
    gPlayerLoopCallbacks.UpdateCanvasRectTransform = &UpdateCanvasRectTransformSlot;
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = &AlignCanvasRectTransformWithCameraSlot;
    gPlayerLoopCallbacks.WillRenderCanvases = &WillRenderCanvasesSlot;
    SetEmitCanvasGeometryForCamera(&EmitGeometryForScriptedCamera);
}

void CleanupCanvasManager()
{
    TOVIX_DELETE(gCanvasManager, kMemRenderer);
    // The slot functions and GetCanvasManager's callers rely on this null once the manager is
    // gone.
    gCanvasManager = nullptr;
}

CanvasManager* GetCanvasManager()
{
    return gCanvasManager;
}
} // namespace UI
