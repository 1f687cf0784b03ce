#pragma once
// The component that turns a game-object hierarchy into one drawable
// surface: screen-space overlay (drawn after all cameras), screen-space
// camera (drawn through one camera at a plane distance) or world space.
//
// A canvas below another enabled canvas is nested: it forwards its render
// mode, camera and scales to its root and, unless it overrides sorting, is
// drawn inline by its parent and listed in the parent's m_NestedCanvases.
// Root canvases and nested ones that override sorting are in the canvas
// manager's list instead; an added canvas is in exactly one of the two.
// Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/UI/BatchOutput.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIMetaFlags.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Camera;
class Transform;
struct MessageIdentifier;
namespace Tovix
{
class Material;
}

namespace UI
{
class RectTransform;

class Canvas : public Behaviour
{
    REGISTER_DERIVED_CLASS(Canvas, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum RenderMode
    {
        kScreenSpaceOverlay = 0,
        kScreenSpaceCamera = 1,
        kWorldSpace = 2
    };
    typedef std::map<unsigned, BatchOutput> BatchOutputs;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Settings (a nested canvas forwards the first four to its root)
    // The effective mode: the root's; camera mode without a camera is overlay.
    int GetRenderMode() const;
    int GetStoredRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    Camera* GetCamera() const;
    // Kept as given, resolved when read.
    void SetCamera(PPtr<Camera> camera);
    // At most kMaxTransformComponent, set or stored: it becomes the local
    // scale of the canvas's rect transform and multiplies every element's
    // world position. A repaired value that is not finite takes 1, and the
    // repair's low end is 0.001.
    float GetScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float factor);
    float GetReferencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float pixelsPerUnit);
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool pixelPerfect);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    void SetReceivesEvents(bool value) { m_ReceivesEvents = value; }
    // Within kMaxTransformComponent, set or stored (a stored one that is not
    // finite takes 100): the canvas lies that far in front of its camera.
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    std::uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(std::uint32_t id);
    void SetSortingLayerName(const std::string& name);
    std::string GetSortingLayerName() const;
    std::int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order);
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    std::int16_t GetCachedSortingLayerValue() const { return m_CachedSortingLayerValue; }
    void UpdateCachedSortingLayerValue();

    // ---- Nesting
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    void AddNestedCanvas(Canvas* canvas);
    void RemoveNestedCanvas(Canvas* canvas);
    bool NestedCanvasListContains(const Canvas* canvas) const;
    // Re-derives the nearest enabled ancestor canvas and moves between lists.
    void SyncTransformParent();
    float GetNestedOrder() const { return m_NestedOrder; }
    void SetNestedOrder(float order) { m_NestedOrder = order; }

    // ---- Contents
    CanvasData& GetCanvasData() { return m_CanvasData; }
    BatchOutputs& GetBatchOutputs() { return m_BatchOutputs; }
    void UpdateCanvasInvMatrix();
    // Tells the canvas renderers below that the canvas itself moved.
    void SendIgnoreNextTransformChanged();
    float CalculateCanvasAlpha() const;
    Rectf GetPixelRect() const;
    bool GetCachedMeshBoundsDirty() const { return m_CachedMeshBoundsDirty; }
    // Marks the cached bounds of this canvas and every ancestor.
    void SetCachedMeshBoundsDirty();
    MinMaxAABB& GetCachedMeshBounds() { return m_CachedMeshBounds; }

    // ---- Batch order and drawing
    // Rebuilds the instruction list in hierarchy order, with masks and
    // nested canvases' placeholders, when the order is dirty.
    void UpdateBatchOrder();
    // Numbers the elements of the sorting root and its inline canvases.
    void UpdateEventIndexes();
    // Order, renderer syncs and batches brought up to date; true when the
    // outputs hold at least one sub-batch.
    bool UpdateBatch();
    // The union of this canvas's mesh bounds, and with its nested canvases'.
    MinMaxAABB GetCanvasMeshBounds() const;
    const MinMaxAABB& EncapsulateChildrenMeshBounds();
    const MinMaxAABB& GetRootCanvasMeshBounds();
    // An overlay canvas drawn by the device, nested canvases inline.
    void RenderOverlays();
    void DrawRawMesh(const BatchOutput& output, int subBatch);
    // Hands every sub-mesh to the camera (or, without one, to the scene) as
    // a one-frame renderer, sort orders taken from the shared counter.
    void EmitWorldGeometry(Camera* camera, std::uint16_t& sortCounter, bool updateRectTransform, bool force);
    void DrawIntermediateRenderer(const BatchOutput& output, const Matrix4x4f& matrix, int subBatch, int layer, Camera* camera,
                                  std::uint16_t sortOrder);
    // The nearest canvas from this one up that overrides sorting, or the root.
    Canvas& GetOrderOverrideCanvas();
    void ClearNestedCanvasDepths();

    // ---- Own rect transform and projection (screen-space root canvases)
    void UpdateCanvasRectTransform(bool alignWithCamera);
    void AlignCanvasRectTransformWithCamera(int& changeMask);
    void AlignCanvasRectTransformWithCamera();
    const Matrix4x4f& GetProjectionMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void SetupOverlayMatrices();

    void OnTransformChanged(int mask);

private:
    void BroadcastToHierarchy(const MessageIdentifier& message);
    void NumberEventIndexes(int& counter);
    // Draws the sub-batches in order, entering each nested canvas at its
    // placeholder (all of them when there are no sub-batches), with an
    // explicit stack: nesting may be as deep as the hierarchy.
    template<class State, class Enter, class Draw, class Leave, class Resume>
    void VisitSubBatches(Enter enter, Draw draw, Leave leave, Resume resume);
    RectTransform* GetOwnRectTransform() const;
    // The own rect transform's driving; false when a script told of a
    // changed rect destroyed this canvas or its rect transform meanwhile.
    bool DriveOwnRectTransform(bool alignWithCamera);
    void SetOrderDirty() { m_CanvasData.orderDirty = true; }
    void SetDirtyAndOrderDirty();
    void JoinManagerList();
    void LeaveManagerList();

    int m_RenderMode;
    PPtr<Camera> m_Camera;
    bool m_UseDefaultProjection;
    Matrix4x4f m_ProjectionMatrix;
    CanvasData m_CanvasData;
    BatchOutputs m_BatchOutputs;
    Canvas* m_ParentCanvas;
    float m_NestedOrder;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    float m_PlaneDistance;
    std::uint32_t m_SortingLayerID;
    std::int16_t m_SortingOrder;
    bool m_OverrideSorting;
    MinMaxAABB m_CachedMeshBounds;
    bool m_CachedMeshBoundsDirty;
    std::int16_t m_CachedSortingLayerValue;
    std::vector<Canvas*> m_NestedCanvases;
};

// The canvas of the instance ID, null when it is gone: the walks that call
// scripts hold IDs.
Canvas* FindLoadedCanvas(int instanceID);

template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kUINotEditableMask);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
}

// The nearest canvas on the transform's game object or above it, enabled or not.
Canvas* FindCanvasInParents(const Transform* from);

// The product of the enabled canvas groups' alphas from `from` up to (not
// including) `stop`, times base; a group that ignores its parents ends the
// product there, without base.
float CalculateNestedAlpha(const Transform* from, const Transform* stop, float base);

// The order of nested canvases: sorting layer (except for overlays), sorting
// order, then placeholder position (none last).
bool CompareCanvasDepth(const Canvas* a, const Canvas* b);
// Fills the placeholder that stands for a nested canvas in its parent's list.
void SetNestedCanvasInstruction(Canvas& nested, UIInstruction& instruction);

// Made on first use from "UI/Default" and "UI/Default Font".
Tovix::Material* GetDefaultUIMaterial();
Tovix::Material* GetDefaultUITextMaterial();
} // namespace UI
