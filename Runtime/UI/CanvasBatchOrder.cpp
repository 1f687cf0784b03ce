// The canvas's instruction list in hierarchy order: every canvas renderer
// below the canvas re-attached depth first, a mask's end after the last
// element inside it, one placeholder per inline nested canvas at its first
// element, and the elements' running order across the sorting root.

#include "Runtime/UI/Canvas.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace UI
{
namespace
{
// Own components first, then the children in sibling order, active or not;
// an explicit stack, so that a deep hierarchy costs no native stack.
void CollectCanvasRenderers(Transform& root, std::vector<CanvasRenderer*>& out)
{
    std::vector<Transform*> open{&root};
    while (!open.empty())
    {
        Transform& transform = *open.back();
        open.pop_back();
        if (Tovix::GameObject* go = transform.GetGameObjectPtr())
            for (int i = 0; i < go->GetComponentCount(); ++i)
                if (go->GetComponentClassIDAtIndex(i) == ClassID(CanvasRenderer))
                    out.push_back(static_cast<CanvasRenderer*>(&go->GetComponentAtIndex(i)));
        const Transform::TransformComList& children = transform.GetChildrenInternal();
        for (size_t i = children.size(); i-- > 0;)
            if (Transform* child = children[i])
                open.push_back(child);
    }
}

Transform* TransformOf(const Tovix::Component& component)
{
    Tovix::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

bool IsProperAncestor(const Transform* ancestor, const Transform* of)
{
    if (ancestor == nullptr || of == nullptr)
        return false;
    for (const Transform* t = of->GetParent(); t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

float NestedOrderKey(float order)
{
    // No placeholder sorts after every other position.
    return order == -1.0f ? std::numeric_limits<float>::infinity() : order;
}
} // namespace

bool CompareCanvasDepth(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != Canvas::kScreenSpaceOverlay && a->GetCachedSortingLayerValue() != b->GetCachedSortingLayerValue())
        return a->GetCachedSortingLayerValue() < b->GetCachedSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return NestedOrderKey(a->GetNestedOrder()) < NestedOrderKey(b->GetNestedOrder());
}

void SetNestedCanvasInstruction(Canvas& nested, UIInstruction& instruction)
{
    instruction = MakeFreshUIInstruction();
    Matrix4x4f rectMatrix = Matrix4x4f::identity;
    Rectf rect(0.0f, 0.0f, 0.0f, 0.0f);
    if (Transform* own = TransformOf(nested))
    {
        own->CalculateTransformMatrix(rectMatrix);
        if (own->GetClassID() == ClassID(RectTransform))
            rect = static_cast<RectTransform*>(own)->GetRect();
    }
    MultiplyMatrices3x4(nested.GetCanvasData().worldToCanvas, rectMatrix, instruction.transform);
    const Vector3f min(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0.0f);
    const Vector3f max(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0.0f);
    instruction.localBounds = MinMaxAABB(min, max);
    AABB box;
    TransformAABBSlow(MinMaxToAABB(instruction.localBounds), instruction.transform, box);
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    instruction.canvasRect[0] = c.x - e.x;
    instruction.canvasRect[1] = c.y - e.y;
    instruction.canvasRect[2] = 2.0f * e.x;
    instruction.canvasRect[3] = 2.0f * e.y;
    instruction.isNestedCanvas = true;
}

void Canvas::ClearNestedCanvasDepths()
{
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedOrder = -1.0f;
}

void Canvas::UpdateBatchOrder()
{
    if (!m_CanvasData.orderDirty)
        return;
    std::vector<CanvasRenderer*> renderers;
    if (Transform* own = TransformOf(*this))
        CollectCanvasRenderers(*own, renderers);

    ClearCanvasData(m_CanvasData);
    ClearNestedCanvasDepths();
    std::vector<CanvasRenderer*> masks;
    int placeholders = 0;
    for (CanvasRenderer* renderer : renderers)
    {
        Transform* at = TransformOf(*renderer);
        while (!masks.empty() && masks.back() != renderer)
        {
            if (IsProperAncestor(TransformOf(*masks.back()), at))
                break;
            masks.back()->AttachToCanvas(this, kMaskModeMaskEnd);
            masks.pop_back();
        }
        MaskMode mode = kMaskModeElement;
        if (renderer->GetIsMask())
        {
            masks.push_back(renderer);
            mode = kMaskModeMask;
        }
        Canvas* found = renderer->AttachToCanvas(this, mode);
        if (found == nullptr || found == this)
            continue;
        // The child canvas of this one that holds the renderer. Only inline
        // canvases get a placeholder: one that sorts on its own is drawn by
        // the manager, and a placeholder for it would shift the matching of
        // the later ones.
        Canvas* child = found;
        while (child->m_ParentCanvas != nullptr && child->m_ParentCanvas != this)
            child = child->m_ParentCanvas;
        if (child->m_NestedOrder == -1.0f && NestedCanvasListContains(child))
        {
            m_CanvasData.instructions.push_back(MakeFreshUIInstruction());
            SetNestedCanvasInstruction(*child, m_CanvasData.instructions.back());
            child->m_NestedOrder = float(placeholders++);
        }
    }
    while (!masks.empty())
    {
        masks.back()->AttachToCanvas(this, kMaskModeMaskEnd);
        masks.pop_back();
    }
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CompareCanvasDepth);
    UpdateEventIndexes();
    m_CanvasData.dirty = true;
    m_CanvasData.orderDirty = false;
}

void Canvas::UpdateEventIndexes()
{
    // The sorting root numbers its handles: the nearest canvas up that
    // overrides sorting, or the root.
    int counter = 0;
    GetOrderOverrideCanvas().NumberEventIndexes(counter);
}

void Canvas::NumberEventIndexes(int& counter)
{
    // Handle slots and placeholders share the instruction positions: a
    // handle whose slot lies beyond the next position has a nested canvas's
    // placeholder before it, which is numbered there. An explicit stack of
    // the canvases being numbered: nesting may be as deep as the hierarchy.
    struct Open
    {
        Canvas* canvas;
        size_t handle; // the handle to number next
        size_t next;   // the nested canvas to number next
        int position;
    };
    std::vector<Open> open{{this, 0, 0, 0}};
    while (!open.empty())
    {
        Open& top = open.back();
        Canvas& canvas = *top.canvas;
        if (top.handle < canvas.m_CanvasData.handles.size())
        {
            if (CanvasHandle* handle = canvas.m_CanvasData.handles[top.handle])
            {
                if (handle->instructionIndex > top.position && top.next < canvas.m_NestedCanvases.size())
                {
                    Canvas* nested = canvas.m_NestedCanvases[top.next++];
                    ++top.position;
                    open.push_back({nested, 0, 0, 0}); // may move `top`
                    continue;
                }
                handle->absoluteDepth = counter++;
            }
            ++top.position;
            ++top.handle;
            continue;
        }
        if (top.next < canvas.m_NestedCanvases.size())
        {
            Canvas* nested = canvas.m_NestedCanvases[top.next++];
            open.push_back({nested, 0, 0, 0}); // may move `top`
            continue;
        }
        open.pop_back();
    }
}

Canvas& Canvas::GetOrderOverrideCanvas()
{
    Canvas* canvas = this;
    while (!canvas->m_OverrideSorting && canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}
} // namespace UI
