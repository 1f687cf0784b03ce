/*
 * Draws the registered GUI elements for one camera and finds the element under a screen point.
 * Both paths start from the shared element set, resolve each reference afresh, and filter by the
 * camera's culling mask. Drawing first applies the pending changes and sorts by depth; hit testing
 * only reads the set and keeps the deepest match in a single pass. InitializeClass has to run
 * before either does anything.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUIElementSet.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
ProfilerInformation gGUILayerProfile("Camera.GUILayer", kProfilerRender);

// The layer "Ignore Raycast" is never hit.
const int kIgnoreRaycastLayer = 2;

// The element must be on a game object.
float DepthOf(const GUIElement& element)
{
    return element.GetGameObject().GetTransform().GetLocalPosition().z;
}

GUIElement* Resolve(const PPtr<GUIElement>& reference)
{
    // The cast also gives null for an ID that names an object of another type.
    return dynamic_cast<GUIElement*>(Object::IDToPointer(reference.GetInstanceID()));
}

bool IsInMask(const GUIElement& element, uint32_t mask)
{
    // Each layer is one bit of the mask: layer 5 tests 1 << 5 = 32. An element without a game
    // object is in no mask, so callers that pass this test may use DepthOf.
    const Tovix::GameObject* go = element.GetGameObjectPtr();
    return go != nullptr && (mask & (1u << go->GetLayer())) != 0;
}
} // namespace

GUIElementSet* GUILayer::ms_GUIElements = nullptr;

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

GUILayer::~GUILayer()
{
}

void GUILayer::InitializeClass()
{
    if (ms_GUIElements == nullptr)
        ms_GUIElements = TOVIX_NEW(GUIElementSet, kMemRenderer);
}

void GUILayer::CleanupClass()
{
    TOVIX_DELETE(ms_GUIElements, kMemRenderer);
    // Cleared so that RenderGUILayer and HitTest return early afterwards, and a later
    // InitializeClass makes a new set.
    ms_GUIElements = nullptr;
}

bool SortGUIByDepth(const GUIElement* a, const GUIElement* b)
{
    // A depth that is not a number ranks below every other (drawn first):
    // compared as it is, it would leave the sort without a strict order and
    // the other elements out of theirs.
    const float da = DepthOf(*a), db = DepthOf(*b);
    const bool aIsNaN = std::isnan(da), bIsNaN = std::isnan(db);
    // Two NaN depths compare as equal, since both orders return false.
    if (aIsNaN || bIsNaN)
        return aIsNaN && !bIsNaN;
    return da < db;
}

Camera* GUILayer::GetLayerCamera() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    return static_cast<Camera*>(go->QueryComponentExactTypeImplementation(ClassID(Camera)));
}

void GUILayer::RenderGUILayer()
{
    if (ms_GUIElements == nullptr)
        return;
    ProfilerScope sample(gGUILayerProfile, this);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
        device->BeginProfileEvent("Camera.GUILayer");

    // Runs before the camera is looked up, so requests take effect even when this layer has no
    // camera to draw for. Requests made while elements draw only join the pending list and wait
    // for the next draw.
    ms_GUIElements->ApplyPendingChanges();
    const GUIElementSet::Elements& elements = ms_GUIElements->GetElements();
    Camera* camera = GetLayerCamera();
    if (!elements.empty() && camera != nullptr)
    {
        // References that no longer resolve are left out rather than sorted.
        std::vector<GUIElement*> sorted;
        sorted.reserve(elements.size());
        for (const PPtr<GUIElement>& reference : elements)
            if (GUIElement* element = Resolve(reference))
                if (element->GetGameObjectPtr() != nullptr)
                    sorted.push_back(element);
        // The comparison reads transforms through DepthOf, so elements without a game object had
        // to be dropped above.
        std::sort(sorted.begin(), sorted.end(), SortGUIByDepth);

        const uint32_t mask = camera->GetCullingMask();
        const Rectf cameraRect = camera->GetCameraRect(true);
        for (GUIElement* element : sorted)
            if (IsInMask(*element, mask))
                element->RenderGUIElement(cameraRect);
    }

    if (device != nullptr)
        device->EndProfileEvent();
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = GetLayerCamera();
    if (camera == nullptr || ms_GUIElements == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    // Written as a negated range so that a NaN coordinate also fails it.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = camera->GetCameraRect(true);
    const RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : cameraRect;
    // The point is scaled to the window, not to the camera's rectangle, to match
    // GUIText::GetScreenRect: a viewport x of 0.5 in a window 800 wide gives 400, whatever the
    // camera's width.
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);

    GUIElement* best = nullptr;
    float bestDepth = -std::numeric_limits<float>::infinity();
    for (const PPtr<GUIElement>& reference : ms_GUIElements->GetElements())
    {
        GUIElement* element = Resolve(reference);
        if (element == nullptr || !IsInMask(*element, mask) || !element->HitTest(point, cameraRect))
            continue;
        const float depth = DepthOf(*element);
        // The strict comparison from minus infinity means a NaN depth never wins, and between
        // equal depths the element with the lower instance ID stays, as the set is walked in ID
        // order.
        if (depth > bestDepth)
        {
            bestDepth = depth;
            best = element;
        }
    }
    return best;
}

IMPLEMENT_CLASS_HAS_INIT(GUILayer)
