/*
 * Keeps each canvas in the right draw list as its hierarchy, enabled state and settings change,
 * and marks its data for rebuilding. Two fields choose the list: with no m_ParentCanvas, or with
 * m_OverrideSorting set, the canvas belongs to the manager's list, otherwise to its parent's
 * nested list. Whoever changes either field must therefore move the canvas as well, leaving by the
 * old values and joining by the new. Enabling, disabling and reparenting all lead to
 * SyncTransformParent, reached by a broadcast message or a transform change. Settings owned by the
 * root are found by walking m_ParentCanvas, and transform walks gather the alpha of canvas groups.
 * Broadcasts can run scripts, so code that goes on after one in the life-cycle methods looks the
 * canvas up again by instance ID.
 */
#include "Runtime/UI/Canvas.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(data.GetData<int>());
}

// A canvas that is not added ignores the message, as neither list may hold it. This also keeps a
// canvas that RemoveFromManager is taking out from rejoining during its own broadcast.
void HierarchyChangedMessage(void* receiver, int, MessageData&)
{
    Canvas* canvas = static_cast<Canvas*>(receiver);
    if (canvas->IsAddedToManager())
        canvas->SyncTransformParent();
}

// Null when the component has no game object or that object has no transform; callers treat both
// alike.
Transform* TransformOf(const Tovix::Component& component)
{
    Tovix::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

Canvas* CanvasOn(const Transform& transform)
{
    Tovix::GameObject* go = transform.GetGameObjectPtr();
    return go != nullptr ? static_cast<Canvas*>(go->QueryComponentExactTypeImplementation(ClassID(Canvas))) : nullptr;
}

// The nearest canvas added to the manager at or above `from`.
Canvas* FindAddedCanvasFrom(Transform* from)
{
    // Canvases that are not added are stepped over, not stopped at: with A enabled above a
    // disabled B above C, the search from C's parent gives A.
    for (Transform* t = from; t != nullptr; t = t->GetParent())
    {
        Canvas* canvas = CanvasOn(*t);
        if (canvas != nullptr && canvas->IsAddedToManager())
            return canvas;
    }
    return nullptr;
}

void SortManagerList()
{
    // Without a manager there is no list to sort, so the setters can call this at any time.
    if (CanvasManager* manager = GetCanvasManager())
        manager->SortList();
}

// The sorting-layer table lives in the tag manager; without one only the
// default layer (ID 0, value 0) exists.
bool HasSortingLayers()
{
    return GetManagerPtrFromContext(ManagerContext::kTagManager) != nullptr;
}

float ClampedScale(float value)
{
    // Zero and negative values become 0.0001, which keeps the scale invertible; 2 stays 2.
    return value < 1e-4f ? 1e-4f : std::min(value, kMaxTransformComponent);
}
} // namespace

// Starts as a world-space root that is in neither list; AddToManager makes the first entry.
Canvas::Canvas(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_RenderMode(kWorldSpace), m_UseDefaultProjection(true),
      m_ProjectionMatrix(Matrix4x4f::identity), m_ParentCanvas(nullptr), m_NestedOrder(0.0f), m_ScaleFactor(1.0f),
      m_ReferencePixelsPerUnit(100.0f), m_PixelPerfect(false), m_OverridePixelPerfect(false), m_ReceivesEvents(true),
      m_PlaneDistance(100.0f), m_SortingLayerID(0), m_SortingOrder(0), m_OverrideSorting(false),
      m_CachedMeshBoundsDirty(true), m_CachedSortingLayerValue(0)
{
}

Canvas::~Canvas()
{
    // Destroyed without leaving first: no list may keep this canvas.
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveCanvas(this);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->RemoveNestedCanvas(this);
    // A nested canvas that has already moved to another parent keeps it; one still pointing here
    // would be left with a dangling pointer.
    for (Canvas* nested : m_NestedCanvases)
        if (nested->m_ParentCanvas == this)
            nested->m_ParentCanvas = nullptr;
    DestroyBatchOutput(m_BatchOutputs);
    DestroyCanvasData(m_CanvasData);
}

void Canvas::InitializeClass()
{
    // The payload type must match the handler: the transform message carries the change mask as an
    // int, which TransformChangedMessage reads back, while the hierarchy message carries nothing.
    Tovix::GameObject::RegisterMessageHandler(ClassID(Canvas), kTransformChanged, &TransformChangedMessage, kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Canvas), kCanvasHierarchyChanged, &HierarchyChangedMessage,
                                              kNoParameter);
    InitializeCanvasManager();
}

void Canvas::CleanupClass()
{
    CleanupCanvasManager();
}

// ---- Life cycle --------------------------------------------------------------

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Being added and laid out tells scripts, which may destroy the canvas at once.
    const int selfID = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (Object::IDToPointer(selfID) != this)
        return;
    SetDirtyAndOrderDirty();
    if (IsAddedToManager() && mode == kDefaultAwakeFromLoad)
    {
        UpdateCanvasRectTransform(true);
        if (Object::IDToPointer(selfID) != this)
            return;
        BroadcastToHierarchy(kOnRectTransformDimensionsChange);
        if (Object::IDToPointer(selfID) != this)
            return;
    }
    // Loading fills m_SortingLayerID directly, past SetSortingLayerID, so the value cached from it
    // has to be derived here.
    if (mode & (kDidLoadFromDisk | kDidLoadThreaded | kActivateAwakeFromLoad))
        UpdateCachedSortingLayerValue();
}

void Canvas::AddToManager()
{
    // Joins as a root first, which matches the null m_ParentCanvas. If the broadcast below then
    // finds a parent, SyncTransformParent takes the canvas out of the manager's list again and,
    // unless it overrides sorting, puts it in the parent's.
    JoinManagerList();
    // This canvas and every canvas below re-derive their parents. Scripts
    // hear it too ("OnCanvasHierarchyChanged") and may destroy this canvas.
    const int selfID = GetInstanceID();
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    if (FindLoadedCanvas(selfID) != this)
        return;
    UpdateCanvasInvMatrix();
    SetDirtyAndOrderDirty();
    // Read only after the broadcast, since that is what sets the parent.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetDirtyAndOrderDirty();
}

void Canvas::RemoveFromManager()
{
    // Must come before the broadcast and before m_ParentCanvas is cleared: the old parent and
    // override flag tell which list holds this canvas.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        LeaveManagerList();
    else
        m_ParentCanvas->RemoveNestedCanvas(this);
    // Nested canvases find their new parent (this one is no longer added).
    // Scripts hear it too and may destroy this canvas, whose own removal
    // then did the rest.
    const int selfID = GetInstanceID();
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    if (FindLoadedCanvas(selfID) != this)
        return;
    // Cleared so that a later AddToManager starts again from the root state.
    m_ParentCanvas = nullptr;
    DestroyBatchOutput(m_BatchOutputs);
    DestroyCanvasData(m_CanvasData);
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    m_ScaleFactor = std::isfinite(m_ScaleFactor) ? std::clamp(m_ScaleFactor, 0.001f, kMaxTransformComponent) : 1.0f;
    m_PlaneDistance =
        std::isfinite(m_PlaneDistance) ? std::clamp(m_PlaneDistance, -kMaxTransformComponent, kMaxTransformComponent) : 100.0f;
    // Transfer writes m_OverrideSorting without SetOverrideSorting, so the flag and the lists can
    // disagree here. Being listed by the parent must be the opposite of overriding; when it
    // already is, neither branch runs.
    if (m_ParentCanvas != nullptr)
    {
        const bool listed = m_ParentCanvas->NestedCanvasListContains(this);
        if (!listed && !m_OverrideSorting)
        {
            m_ParentCanvas->AddNestedCanvas(this);
            LeaveManagerList();
        }
        else if (listed && m_OverrideSorting)
        {
            m_ParentCanvas->RemoveNestedCanvas(this);
            JoinManagerList();
        }
    }
    // The stored sorting order and plane distance may have changed too, so the overlay order is
    // renewed.
    if (GetRenderMode() == kScreenSpaceOverlay)
        SortManagerList();
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // Reparenting is handled before sibling order, so that the order is marked dirty on the new
    // parent rather than the old one.
    if (mask & kParentingChanged)
        SyncTransformParent();
    if ((mask & kSiblingOrderChanged) && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetOrderDirty();
    SendIgnoreNextTransformChanged();
    UpdateCanvasInvMatrix();
}

// ---- Lists ---------------------------------------------------------------------

void Canvas::JoinManagerList()
{
    // Tested first so that joining twice leaves one entry.
    if (CanvasManager* manager = GetCanvasManager())
        if (!manager->Contains(this))
            manager->AddCanvas(this);
}

void Canvas::LeaveManagerList()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveCanvas(this);
}

void Canvas::AddNestedCanvas(Canvas* canvas)
{
    m_NestedCanvases.push_back(canvas);
    SetOrderDirty();
}

void Canvas::RemoveNestedCanvas(Canvas* canvas)
{
    // A canvas that is not listed is ignored and leaves the order as it was, so callers need not
    // check first.
    auto found = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), canvas);
    if (found == m_NestedCanvases.end())
        return;
    m_NestedCanvases.erase(found);
    SetOrderDirty();
}

bool Canvas::NestedCanvasListContains(const Canvas* canvas) const
{
    return std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), canvas) != m_NestedCanvases.end();
}

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

// Finds the new parent, leaves the list that the old parent called for, then joins the one for the
// new. An unchanged parent returns early, so repeated broadcasts cost only the walk and never
// duplicate an entry.
void Canvas::SyncTransformParent()
{
    Transform* own = TransformOf(*this);
    // Starts at the parent transform; starting at its own, an added canvas would find itself.
    Canvas* found = FindAddedCanvasFrom(own != nullptr ? own->GetParent() : nullptr);
    if (found == m_ParentCanvas)
        return;
    // The meshes leave one chain of ancestors and enter another, so the cached bounds of both are
    // marked.
    if (m_ParentCanvas != nullptr)
    {
        m_CachedMeshBoundsDirty = true;
        m_ParentCanvas->SetCachedMeshBoundsDirty();
    }
    if (found != nullptr)
        found->SetCachedMeshBoundsDirty();

    // Decided by the old m_ParentCanvas, so it must run before the assignment below. A canvas that
    // overrides sorting leaves and rejoins the manager's list, as it is never in a nested one.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        LeaveManagerList();
    else
        m_ParentCanvas->RemoveNestedCanvas(this);
    m_ParentCanvas = found;
    if (found == nullptr || m_OverrideSorting)
        JoinManagerList();
    else
        found->AddNestedCanvas(this);
}

void Canvas::BroadcastToHierarchy(const MessageIdentifier& message)
{
    if (Transform* own = TransformOf(*this))
    {
        MessageData data;
        own->BroadcastMessageAny(message, data);
    }
}

void Canvas::SetDirtyAndOrderDirty()
{
    m_CanvasData.dirty = true;
    m_CanvasData.orderDirty = true;
}

// ---- Settings ------------------------------------------------------------------

// The settings below belong to the root canvas; nested canvases reach it
// by a loop (nesting may be as deep as the hierarchy).
int Canvas::GetRenderMode() const
{
    const Canvas* root = this;
    while (root->m_ParentCanvas != nullptr)
        root = root->m_ParentCanvas;
    // Only the effective mode falls back to overlay; m_RenderMode keeps the camera mode, which
    // takes effect again once a camera is there.
    if (root->m_RenderMode == kScreenSpaceCamera && root->GetCamera() == nullptr)
        return kScreenSpaceOverlay;
    return root->m_RenderMode;
}

void Canvas::SetRenderMode(int mode)
{
    if (m_ParentCanvas != nullptr)
    {
        GetRootCanvas().SetRenderMode(mode);
        return;
    }
    // Compares the stored mode, not the effective one: asking for overlay on a camera-mode canvas
    // without a camera still changes the field.
    if (mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    UpdateCanvasRectTransform(true);
}

Camera* Canvas::GetCamera() const
{
    return m_Camera;
}

void Canvas::SetCamera(PPtr<Camera> camera)
{
    if (m_ParentCanvas != nullptr)
    {
        GetRootCanvas().SetCamera(camera);
        return;
    }
    m_Camera = camera;
}

void Canvas::SetScaleFactor(float factor)
{
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetScaleFactor(factor);
        return;
    }
    factor = ClampedScale(factor);
    // NaN passes the clamp, because its comparisons are all false, and is dropped here, leaving
    // the current factor.
    if (factor == m_ScaleFactor || std::isnan(factor))
        return;
    m_ScaleFactor = factor;
    UpdateCanvasRectTransform(true);
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float pixelsPerUnit)
{
    if (m_ParentCanvas != nullptr)
    {
        GetRootCanvas().SetReferencePixelsPerUnit(pixelsPerUnit);
        return;
    }
    pixelsPerUnit = ClampedScale(pixelsPerUnit);
    if (pixelsPerUnit == m_ReferencePixelsPerUnit)
        return;
    m_ReferencePixelsPerUnit = pixelsPerUnit;
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

// The nearest canvas that overrides the setting decides, or else the root. With root on, middle
// off and overriding, and a leaf that does not override, the leaf gets off.
bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

void Canvas::SetPixelPerfect(bool pixelPerfect)
{
    if (pixelPerfect == m_PixelPerfect)
        return;
    m_PixelPerfect = pixelPerfect;
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetPlaneDistance(float distance)
{
    m_PlaneDistance = distance;
    // A nested canvas only stores the distance; sorting and rebuilding are left to roots.
    if (m_ParentCanvas != nullptr)
        return;
    SortManagerList();
    SetDirtyAndOrderDirty();
}

void Canvas::SetSortingLayerID(std::uint32_t id)
{
    // In overlay mode the layer stays as it is. The mode is the root's, so this holds for nested
    // canvases too.
    if (GetRenderMode() == kScreenSpaceOverlay)
        return;
    // An unknown ID, or any ID without a layer table, becomes the default layer rather than being
    // refused.
    if (!HasSortingLayers() || !IsSortingLayerUniqueIDValid(int(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    UpdateCachedSortingLayerValue();
}

void Canvas::SetSortingLayerName(const std::string& name)
{
    SetSortingLayerID(HasSortingLayers() ? std::uint32_t(GetSortingLayerUniqueIDFromName(name)) : 0u);
}

std::string Canvas::GetSortingLayerName() const
{
    return HasSortingLayers() ? GetSortingLayerNameFromUniqueID(int(m_SortingLayerID)) : std::string();
}

void Canvas::SetSortingOrder(int order)
{
    m_SortingOrder = std::int16_t(order);
    if (GetRenderMode() == kScreenSpaceOverlay)
        SortManagerList();
}

void Canvas::SetOverrideSorting(bool value)
{
    // A root is in the manager's list either way, so the flag cannot be changed here without a
    // parent.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    if (value)
    {
        m_ParentCanvas->RemoveNestedCanvas(this);
        m_ParentCanvas->SetOrderDirty();
        JoinManagerList();
    }
    else
    {
        m_ParentCanvas->AddNestedCanvas(this);
        LeaveManagerList();
    }
}

void Canvas::UpdateCachedSortingLayerValue()
{
    m_CachedSortingLayerValue = HasSortingLayers() ? std::int16_t(GetSortingLayerValueFromUniqueID(int(m_SortingLayerID))) : 0;
}

// ---- Contents ------------------------------------------------------------------

void Canvas::UpdateCanvasInvMatrix()
{
    // Without a transform the previous matrix stays.
    if (Transform* own = TransformOf(*this))
        m_CanvasData.worldToCanvas = own->GetWorldToLocalMatrix();
}

void Canvas::SendIgnoreNextTransformChanged()
{
    Transform* own = TransformOf(*this);
    if (own == nullptr)
        return;
    // Depth first; another canvas ends the descent on its branch, since its
    // elements are relative to it.
    std::vector<Transform*> pending(1, own);
    while (!pending.empty())
    {
        Transform* t = pending.back();
        pending.pop_back();
        Tovix::GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        // The starting object is exempt, as it holds this very canvas and the walk would end at
        // once. Any other canvas counts, enabled or not.
        if (t != own && go->QueryComponentExactTypeImplementation(ClassID(Canvas)) != nullptr)
            continue;
        if (Tovix::Component* renderer = go->QueryComponentExactTypeImplementation(ClassID(CanvasRenderer)))
            static_cast<CanvasRenderer*>(renderer)->SetNextTransformChangedTriggeredByCanvas();
        // Pushed last to first, so that the stack yields children in sibling order: A, B, C go on
        // as C, B, A and A comes off first.
        for (int i = t->GetChildrenCount(); i-- > 0;)
            if (Transform* child = t->GetChildrenInternal()[size_t(i)])
                pending.push_back(child);
    }
}

float Canvas::CalculateCanvasAlpha() const
{
    // From the root canvas down to this one, each nested canvas's alpha
    // taken over its parent's: a loop, as nesting may be as deep as the
    // hierarchy.
    std::vector<const Canvas*> chain;
    for (const Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        chain.push_back(canvas);
    // The root's walk has no stop, so groups above the root canvas count as well.
    float alpha = CalculateNestedAlpha(TransformOf(*chain.back()), nullptr, 1.0f);
    // Each step stops short of the parent canvas's transform, whose groups are already in alpha.
    // With a 0.5 group on the root and another on a nested canvas, the first step gives 0.5 and
    // the second 0.25; if the nested group ignores its parents, the result is 0.5.
    for (size_t i = chain.size() - 1; i-- > 0;)
        alpha = CalculateNestedAlpha(TransformOf(*chain[i]), TransformOf(*chain[i + 1]), alpha);
    return alpha;
}

Rectf Canvas::GetPixelRect() const
{
    if (GetRenderMode() == kScreenSpaceCamera)
    {
        const Canvas* root = this;
        while (root->m_ParentCanvas != nullptr)
            root = root->m_ParentCanvas;
        if (Camera* camera = root->GetCamera())
            return camera->GetCameraRect(true);
    }
    // Overlay and world-space canvases both take the whole screen, or an empty rect when there is
    // no screen manager.
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    return Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()));
}

Canvas* FindCanvasInParents(const Transform* from)
{
    for (const Transform* t = from; t != nullptr; t = t->GetParent())
        if (Canvas* canvas = CanvasOn(*t))
            return canvas;
    return nullptr;
}

float CalculateNestedAlpha(const Transform* from, const Transform* stop, float base)
{
    float product = 1.0f;
    for (const Transform* t = from; t != nullptr && t != stop; t = t->GetParent())
    {
        Tovix::GameObject* go = t->GetGameObjectPtr();
        CanvasGroup* group =
            go != nullptr ? static_cast<CanvasGroup*>(go->QueryComponentExactTypeImplementation(ClassID(CanvasGroup))) : nullptr;
        // A disabled group is passed over before its ignore flag is read, so it cannot cut off the
        // groups above.
        if (group == nullptr || !group->GetEnabled())
            continue;
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return product * base;
}

// Sets the same two flags as SetDirtyAndOrderDirty for code outside the class, and accepts null so
// that an element without a canvas needs no test.
void SetCanvasDataDirty(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    CanvasData& data = canvas->GetCanvasData();
    data.dirty = true;
    data.orderDirty = true;
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)
} // namespace UI

using UI::Canvas;
IMPLEMENT_CLASS_HAS_INIT(Canvas)
