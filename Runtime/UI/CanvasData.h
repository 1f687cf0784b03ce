#pragma once
// A canvas's instruction store: one flat array of draw instructions in attach
// order, and the handles of the canvas renderers that write them. A renderer
// owns its handles; the store only points at them, so a handle's owner must
// detach it before the handle dies. Indexes held in handles are valid only
// until the canvas clears the store for its next rebuild. Main thread only.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace UI
{
class Canvas;
struct UIVertex;

enum MaskMode
{
    kMaskModeElement = 0, // drawn with the renderer's own material
    kMaskModeMask = 1,    // a mask's main instruction: drawn with its mask material
    kMaskModeMaskEnd = 2  // after the last element inside the mask: the unmask material
};

// One draw instruction; sorting copies whole records.
struct UIInstruction
{
    std::int32_t material;   // instance ID; 0: none, not drawable
    std::int32_t texture;    // instance ID bound as "_MainTex"; 0: none
    std::int32_t sortIndex;  // last tie-break of batch sorting
    Matrix4x4f transform;    // element local space to canvas space
    MinMaxAABB localBounds;  // of the vertex positions, element local space
    float canvasRect[4];     // x, y, width, height of localBounds in canvas space
    ColorRGBAf color;
    float inheritedAlpha;    // product of the canvas-group alphas up to the canvas
    const UIVertex* vertices; // not owned
    std::int32_t vertexCount;
    std::int32_t maskMode;   // a MaskMode
    bool isNestedCanvas;     // the placeholder that stands for a nested canvas
};

// The values of a freshly appended slot: a zero transform (not the
// identity), empty bounds, white, no geometry.
UIInstruction MakeFreshUIInstruction();

struct CanvasData;

// A canvas renderer's link to one slot.
struct CanvasHandle
{
    CanvasData* data = nullptr;
    std::int32_t instructionIndex = -1; // scripts read it as relativeDepth
    std::int32_t handleIndex = -1;
    std::int32_t absoluteDepth = -1;    // order across the root canvas and its nested ones

    bool IsAttached() const { return data != nullptr; }
    void Detach();
};

struct CanvasData
{
    CanvasData();

    Matrix4x4f worldToCanvas;
    dynamic_array<CanvasHandle*> handles;      // attach order; a removed handle leaves null
    dynamic_array<UIInstruction> instructions; // attach order
    bool dirty = false;      // some instruction changed: rebuild the batches
    bool orderDirty = false; // membership or order changed: rebuild the list
};

void AddCanvasRendererToCanvas(CanvasHandle* handle, CanvasData& data);
void RemoveCanvasRendererFromCanvas(CanvasHandle* handle, CanvasData& data);
// Detach every handle attached here; keep (clear) or free (destroy) the arrays.
void ClearCanvasData(CanvasData& data);
void DestroyCanvasData(CanvasData& data);
void SetCanvasDataDirty(Canvas* canvas);
} // namespace UI
