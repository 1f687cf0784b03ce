// Internal calls of TovixEngine.CanvasRenderer: colour, material and
// texture, the mask switch, the vertices (script arrays and lists read in
// place with a stride of 60 bytes) and the element's depths.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/UI/ScriptBindings/UIBindings.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"

#include <algorithm>
#include <cstdint>

namespace
{
typedef ReadOnlyScriptingObjectOfType<UI::CanvasRenderer> RendererArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Texture> TextureArg;

// The first `count` records of a managed UIVertex array; count never
// exceeds the array's length and is never negative.
void SetVerticesFromArray(UI::CanvasRenderer& renderer, MonoArray* array, std::intptr_t count)
{
    const std::intptr_t length = std::intptr_t(scripting_array_length_safe(array));
    count = std::max<std::intptr_t>(0, std::min(count, length));
    const UI::UIVertex* first =
        count > 0 ? static_cast<const UI::UIVertex*>(scripting_array_element_ptr(array, 0, int(sizeof(UI::UIVertex)))) : nullptr;
    // A position that is not finite would reach the canvas's bounds and sort: refused, the old vertices kept.
    for (std::intptr_t i = 0; i < count; ++i)
        if (!IsFinite(first[i].position))
            Scripting::RaiseArgumentException("CanvasRenderer.SetVertices: vertex %lld has a position that is not finite",
                                              (long long)i);
    renderer.SetVertices(first, int(count));
}

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(RendererArg self, const ColorRGBAf& color)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetColor");
    GetRefOrRaise(self).SetColor(color);
}

void CanvasRenderer_CUSTOM_GetColor(RendererArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetColor");
    value = GetRefOrRaise(self).GetColor();
}

float CanvasRenderer_CUSTOM_GetAlpha(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetAlpha");
    return GetRefOrRaise(self).GetColor().a;
}

void CanvasRenderer_CUSTOM_SetAlpha(RendererArg self, float alpha)
{
    TOVIX_BINDING_MAIN_THREAD("SetAlpha");
    ColorRGBAf color = GetRefOrRaise(self).GetColor();
    color.a = alpha;
    GetRefOrRaise(self).SetColor(color);
}

ScriptingBool CanvasRenderer_Get_Custom_PropIsMask(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isMask");
    return GetRefOrRaise(self).GetIsMask();
}

void CanvasRenderer_Set_Custom_PropIsMask(RendererArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_isMask");
    GetRefOrRaise(self).SetIsMask(value != 0);
}

void CanvasRenderer_CUSTOM_SetMaterial(RendererArg self, MaterialArg material, TextureArg texture)
{
    TOVIX_BINDING_MAIN_THREAD("SetMaterial");
    GetRefOrRaise(self).SetMaterial(material.GetPtr(), texture.GetPtr());
}

MonoObject* CanvasRenderer_CUSTOM_GetMaterial(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetMaterial");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetMaterial());
}

void CanvasRenderer_CUSTOM_SetVerticesInternal(RendererArg self, MonoObject* list)
{
    TOVIX_BINDING_MAIN_THREAD("SetVerticesInternal");
    UI::CanvasRenderer& renderer = GetRefOrRaise(self);
    ScriptingListLayout layout;
    if (list == nullptr || !GetScriptingListLayout(scripting_object_get_class(list), layout))
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    const char* base = reinterpret_cast<const char*>(list);
    MonoArray* items = *reinterpret_cast<MonoArray* const*>(base + layout.itemsOffset);
    const int size = *reinterpret_cast<const int*>(base + layout.sizeOffset);
    SetVerticesFromArray(renderer, items, size);
}

void CanvasRenderer_CUSTOM_SetVerticesInternalArray(RendererArg self, MonoArray* vertices, int size)
{
    TOVIX_BINDING_MAIN_THREAD("SetVerticesInternalArray");
    // A negative size counts as none.
    SetVerticesFromArray(GetRefOrRaise(self), vertices, size);
}

void CanvasRenderer_CUSTOM_Clear(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Clear");
    GetRefOrRaise(self).Clear();
}

int CanvasRenderer_Get_Custom_PropRelativeDepth(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_relativeDepth");
    const UI::CanvasHandle& handle = GetRefOrRaise(self).GetHandle();
    return handle.IsAttached() ? handle.instructionIndex : -1;
}

int CanvasRenderer_Get_Custom_PropAbsoluteDepth(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_absoluteDepth");
    const UI::CanvasHandle& handle = GetRefOrRaise(self).GetHandle();
    return handle.IsAttached() ? handle.absoluteDepth : -1;
}

#define TOVIX_CANVAS_RENDERER_CALLS(X)                                                                    \
    X("TovixEngine.CanvasRenderer::INTERNAL_CALL_SetColor", CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor)  \
    X("TovixEngine.CanvasRenderer::GetColor", CanvasRenderer_CUSTOM_GetColor)                              \
    X("TovixEngine.CanvasRenderer::GetAlpha", CanvasRenderer_CUSTOM_GetAlpha)                              \
    X("TovixEngine.CanvasRenderer::SetAlpha", CanvasRenderer_CUSTOM_SetAlpha)                              \
    X("TovixEngine.CanvasRenderer::get_isMask", CanvasRenderer_Get_Custom_PropIsMask)                      \
    X("TovixEngine.CanvasRenderer::set_isMask", CanvasRenderer_Set_Custom_PropIsMask)                      \
    X("TovixEngine.CanvasRenderer::SetMaterial", CanvasRenderer_CUSTOM_SetMaterial)                        \
    X("TovixEngine.CanvasRenderer::GetMaterial", CanvasRenderer_CUSTOM_GetMaterial)                        \
    X("TovixEngine.CanvasRenderer::SetVerticesInternal", CanvasRenderer_CUSTOM_SetVerticesInternal)        \
    X("TovixEngine.CanvasRenderer::SetVerticesInternalArray", CanvasRenderer_CUSTOM_SetVerticesInternalArray) \
    X("TovixEngine.CanvasRenderer::Clear", CanvasRenderer_CUSTOM_Clear)                                    \
    X("TovixEngine.CanvasRenderer::get_relativeDepth", CanvasRenderer_Get_Custom_PropRelativeDepth)        \
    X("TovixEngine.CanvasRenderer::get_absoluteDepth", CanvasRenderer_Get_Custom_PropAbsoluteDepth)

TOVIX_ICALL_TABLES(CanvasRenderer, TOVIX_CANVAS_RENDERER_CALLS)
#undef TOVIX_CANVAS_RENDERER_CALLS
} // namespace

void ExportCanvasRendererBindings()
{
    RegisterCanvasRendererTable();
}
