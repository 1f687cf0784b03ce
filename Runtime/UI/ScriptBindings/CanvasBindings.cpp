// Internal calls of TovixEngine.Canvas: render mode and camera, scales and
// pixel-perfect settings of the root, sorting, the manager's render order
// and the default UI materials.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/UI/ScriptBindings/UIBindings.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

#include <cfloat>
#include <string>

namespace
{
typedef ReadOnlyScriptingObjectOfType<UI::Canvas> CanvasArg;
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;

#define TOVIX_CANVAS_GET(name, Type, expression)                  \
    Type Canvas_Get_Custom_Prop_##name(CanvasArg self)             \
    {                                                             \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                  \
        UI::Canvas& canvas = GetRefOrRaise(self);                 \
        return Type(expression);                                  \
    }
#define TOVIX_CANVAS_SET(name, Type, Native, setter)                   \
    void Canvas_Set_Custom_Prop_##name(CanvasArg self, Type value)      \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                       \
        GetRefOrRaise(self).setter(Native(value));                     \
    }
// Scales and distances reach every child's layout and the sort: a NaN or an
// infinity is refused and the old value kept, and so is a scale factor or
// plane distance past the transform's range, which multiplies world positions.
#define TOVIX_CANVAS_SET_FINITE(name, setter, limit)                   \
    void Canvas_Set_Custom_Prop_##name(CanvasArg self, float value)     \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                       \
        UI::Canvas& canvas = GetRefOrRaise(self);                      \
        RequireFiniteWithin("Canvas." #name, value, limit);            \
        canvas.setter(value);                                          \
    }
TOVIX_CANVAS_GET(renderMode, int, canvas.GetRenderMode())
TOVIX_CANVAS_SET(renderMode, int, int, SetRenderMode)
TOVIX_CANVAS_GET(isRootCanvas, ScriptingBool, canvas.IsRootCanvas())
TOVIX_CANVAS_GET(scaleFactor, float, canvas.GetRootCanvas().GetScaleFactor())
TOVIX_CANVAS_SET_FINITE(scaleFactor, SetScaleFactor, kMaxTransformComponent)
TOVIX_CANVAS_GET(referencePixelsPerUnit, float, canvas.GetRootCanvas().GetReferencePixelsPerUnit())
// Only read back: no sum or product of it is taken.
TOVIX_CANVAS_SET_FINITE(referencePixelsPerUnit, SetReferencePixelsPerUnit, FLT_MAX)
TOVIX_CANVAS_GET(overridePixelPerfect, ScriptingBool, canvas.GetOverridePixelPerfect())
TOVIX_CANVAS_SET(overridePixelPerfect, ScriptingBool, bool, SetOverridePixelPerfect)
TOVIX_CANVAS_GET(pixelPerfect, ScriptingBool, canvas.GetPixelPerfect())
TOVIX_CANVAS_SET(pixelPerfect, ScriptingBool, bool, SetPixelPerfect)
TOVIX_CANVAS_GET(planeDistance, float, canvas.GetPlaneDistance())
TOVIX_CANVAS_SET_FINITE(planeDistance, SetPlaneDistance, kMaxTransformComponent)
TOVIX_CANVAS_GET(renderOrder, int, UI::GetCanvasManager() != nullptr ? UI::GetCanvasManager()->GetRenderOrder(&canvas) : 0)
TOVIX_CANVAS_GET(overrideSorting, ScriptingBool, canvas.GetOverrideSorting())
TOVIX_CANVAS_SET(overrideSorting, ScriptingBool, bool, SetOverrideSorting)
TOVIX_CANVAS_GET(sortingOrder, int, canvas.GetSortingOrder())
TOVIX_CANVAS_SET(sortingOrder, int, int, SetSortingOrder)
TOVIX_CANVAS_GET(sortingLayerID, int, canvas.GetSortingLayerID())
TOVIX_CANVAS_SET(sortingLayerID, int, std::uint32_t, SetSortingLayerID)
TOVIX_CANVAS_GET(cachedSortingLayerValue, int, canvas.GetCachedSortingLayerValue())
#undef TOVIX_CANVAS_SET
#undef TOVIX_CANVAS_SET_FINITE
#undef TOVIX_CANVAS_GET

MonoObject* Canvas_Get_Custom_PropWorldCamera(CanvasArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_worldCamera");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetRootCanvas().GetCamera());
}

void Canvas_Set_Custom_PropWorldCamera(CanvasArg self, CameraArg camera)
{
    TOVIX_BINDING_MAIN_THREAD("set_worldCamera");
    UI::Canvas& canvas = GetRefOrRaise(self);
    // The reference is kept as given, whether or not it resolves now.
    canvas.SetCamera(PPtr<Camera>(camera.GetInstanceID()));
}

void Canvas_CUSTOM_INTERNAL_get_pixelRect(CanvasArg self, Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_pixelRect");
    rect = GetRefOrRaise(self).GetPixelRect();
}

MonoString* Canvas_Get_Custom_PropSortingLayerName(CanvasArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sortingLayerName");
    UI::Canvas& canvas = GetRefOrRaise(self);
    const std::string name = canvas.GetSortingLayerName();
    return scripting_string_new(name);
}

void Canvas_Set_Custom_PropSortingLayerName(CanvasArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sortingLayerName");
    UI::Canvas& canvas = GetRefOrRaise(self);
    const std::string name = value.AsUTF8();
    canvas.SetSortingLayerName(name);
}

MonoObject* Canvas_CUSTOM_GetDefaultCanvasMaterial()
{
    TOVIX_BINDING_MAIN_THREAD("GetDefaultCanvasMaterial");
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUIMaterial());
}

MonoObject* Canvas_CUSTOM_GetDefaultCanvasTextMaterial()
{
    TOVIX_BINDING_MAIN_THREAD("GetDefaultCanvasTextMaterial");
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUITextMaterial());
}

#define TOVIX_CANVAS_CALLS(X)                                                                                \
    X("TovixEngine.Canvas::get_renderMode", Canvas_Get_Custom_Prop_renderMode)                                \
    X("TovixEngine.Canvas::set_renderMode", Canvas_Set_Custom_Prop_renderMode)                                \
    X("TovixEngine.Canvas::get_isRootCanvas", Canvas_Get_Custom_Prop_isRootCanvas)                            \
    X("TovixEngine.Canvas::get_worldCamera", Canvas_Get_Custom_PropWorldCamera)                               \
    X("TovixEngine.Canvas::set_worldCamera", Canvas_Set_Custom_PropWorldCamera)                               \
    X("TovixEngine.Canvas::INTERNAL_get_pixelRect", Canvas_CUSTOM_INTERNAL_get_pixelRect)                     \
    X("TovixEngine.Canvas::get_scaleFactor", Canvas_Get_Custom_Prop_scaleFactor)                              \
    X("TovixEngine.Canvas::set_scaleFactor", Canvas_Set_Custom_Prop_scaleFactor)                              \
    X("TovixEngine.Canvas::get_referencePixelsPerUnit", Canvas_Get_Custom_Prop_referencePixelsPerUnit)        \
    X("TovixEngine.Canvas::set_referencePixelsPerUnit", Canvas_Set_Custom_Prop_referencePixelsPerUnit)        \
    X("TovixEngine.Canvas::get_overridePixelPerfect", Canvas_Get_Custom_Prop_overridePixelPerfect)            \
    X("TovixEngine.Canvas::set_overridePixelPerfect", Canvas_Set_Custom_Prop_overridePixelPerfect)            \
    X("TovixEngine.Canvas::get_pixelPerfect", Canvas_Get_Custom_Prop_pixelPerfect)                            \
    X("TovixEngine.Canvas::set_pixelPerfect", Canvas_Set_Custom_Prop_pixelPerfect)                            \
    X("TovixEngine.Canvas::get_planeDistance", Canvas_Get_Custom_Prop_planeDistance)                          \
    X("TovixEngine.Canvas::set_planeDistance", Canvas_Set_Custom_Prop_planeDistance)                          \
    X("TovixEngine.Canvas::get_renderOrder", Canvas_Get_Custom_Prop_renderOrder)                              \
    X("TovixEngine.Canvas::get_overrideSorting", Canvas_Get_Custom_Prop_overrideSorting)                      \
    X("TovixEngine.Canvas::set_overrideSorting", Canvas_Set_Custom_Prop_overrideSorting)                      \
    X("TovixEngine.Canvas::get_sortingOrder", Canvas_Get_Custom_Prop_sortingOrder)                            \
    X("TovixEngine.Canvas::set_sortingOrder", Canvas_Set_Custom_Prop_sortingOrder)                            \
    X("TovixEngine.Canvas::get_sortingLayerID", Canvas_Get_Custom_Prop_sortingLayerID)                        \
    X("TovixEngine.Canvas::set_sortingLayerID", Canvas_Set_Custom_Prop_sortingLayerID)                        \
    X("TovixEngine.Canvas::get_cachedSortingLayerValue", Canvas_Get_Custom_Prop_cachedSortingLayerValue)      \
    X("TovixEngine.Canvas::get_sortingLayerName", Canvas_Get_Custom_PropSortingLayerName)                     \
    X("TovixEngine.Canvas::set_sortingLayerName", Canvas_Set_Custom_PropSortingLayerName)                     \
    X("TovixEngine.Canvas::GetDefaultCanvasMaterial", Canvas_CUSTOM_GetDefaultCanvasMaterial)                 \
    X("TovixEngine.Canvas::GetDefaultCanvasTextMaterial", Canvas_CUSTOM_GetDefaultCanvasTextMaterial)

TOVIX_ICALL_TABLES(Canvas, TOVIX_CANVAS_CALLS)
#undef TOVIX_CANVAS_CALLS
} // namespace

void ExportCanvasBindings()
{
    RegisterCanvasTable();
}
