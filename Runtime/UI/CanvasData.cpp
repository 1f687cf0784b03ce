/*
 * Ties canvas renderers' handles to draw instructions in a canvas's store. Adding a handle appends
 * one entry to each array and writes both positions into the handle. Removing one nulls its entry
 * instead of erasing it, so the indexes held by the other handles stay right until the whole store
 * is cleared.
 */
#include "Runtime/UI/CanvasData.h"

#include <cstring>

namespace UI
{
UIInstruction MakeFreshUIInstruction()
{
    UIInstruction instruction;
    instruction.material = 0;
    instruction.texture = 0;
    instruction.sortIndex = 0;
    std::memset(instruction.transform.m_Data, 0, sizeof(instruction.transform.m_Data));
    instruction.localBounds.Init();
    for (float& value : instruction.canvasRect)
        value = 0.0f;
    instruction.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    instruction.inheritedAlpha = 1.0f;
    instruction.vertices = nullptr;
    instruction.vertexCount = 0;
    instruction.maskMode = kMaskModeElement;
    instruction.isNestedCanvas = false;
    return instruction;
}

void CanvasHandle::Detach()
{
    data = nullptr;
    instructionIndex = -1;
    handleIndex = -1;
    absoluteDepth = -1;
}

static MemLabelId ArrayLabelWithCurrentRoot()
{
    return MemLabelId(kMemDynamicArrayId, get_current_allocation_root_header_internal());
}

CanvasData::CanvasData()
    : worldToCanvas(Matrix4x4f::identity), handles(ArrayLabelWithCurrentRoot()), instructions(ArrayLabelWithCurrentRoot())
{
}

void AddCanvasRendererToCanvas(CanvasHandle* handle, CanvasData& data)
{
    // The sizes are read before the pushes, so they are the positions the new entries get. The two
    // can differ: after 2 handles and 1 nested canvas placeholder, the next handle gets handle
    // index 2 and instruction index 3.
    handle->handleIndex = std::int32_t(data.handles.size());
    handle->instructionIndex = std::int32_t(data.instructions.size());
    handle->data = &data;
    data.instructions.push_back(MakeFreshUIInstruction());
    data.handles.push_back(handle);
    data.dirty = true;
    data.orderDirty = true;
}

void RemoveCanvasRendererFromCanvas(CanvasHandle* handle, CanvasData& data)
{
    if (handle->data != nullptr)
    {
        // Only an index this store handed out: a stale one is left alone.
        const std::int32_t index = handle->handleIndex;
        if (handle->data == &data && index >= 0 && size_t(index) < data.handles.size() && data.handles[size_t(index)] == handle)
            data.handles[size_t(index)] = nullptr;
        handle->Detach();
    }
    // The instruction itself stays in its array; orderDirty makes the canvas drop it when it next
    // rebuilds the list.
    data.dirty = true;
    data.orderDirty = true;
}

static void DetachOwnHandles(CanvasData& data)
{
    // A handle that now points at another store keeps its link.
    for (CanvasHandle* handle : data.handles)
        if (handle != nullptr && handle->data == &data)
            handle->Detach();
}

void ClearCanvasData(CanvasData& data)
{
    // Handles are reset first: once the array is emptied, they could no longer be reached from
    // here.
    DetachOwnHandles(data);
    data.handles.clear();
    data.instructions.clear();
}

void DestroyCanvasData(CanvasData& data)
{
    DetachOwnHandles(data);
    data.handles.clear_dealloc();
    data.instructions.clear_dealloc();
}
} // namespace UI
