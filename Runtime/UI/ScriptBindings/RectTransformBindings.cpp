// Internal calls of TovixEngine.RectTransform (its rectangle and layout
// values, the driven-properties stand-ins) and of the static
// TovixEngine.RectTransformUtility, whose object arguments never raise.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/UI/ScriptBindings/UIBindings.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/UIFloat.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<UI::RectTransform> RectArg;
typedef ReadOnlyScriptingObjectOfType<UI::Canvas> CanvasArg;
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;
typedef ReadOnlyScriptingObjectOfType<Transform> TransformArg;
typedef ReadOnlyScriptingObjectOfType<Object> ObjectArg;

void RectTransform_CUSTOM_INTERNAL_get_rect(RectArg self, Rectf& rect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_rect");
    rect = GetRefOrRaise(self).GetRect();
}

// Approximately equal values change nothing; others are stored and lay
// the rectangle out again. A NaN or an infinity is refused: it would spread
// to the rectangle and every child laid out in it; so is a value past its
// range, whose sums would overflow.
#define TOVIX_RECT_VALUE(name, getter, rawSetter, limit)                                \
    void RectTransform_CUSTOM_INTERNAL_get_##name(RectArg self, Vector2f& value)        \
    {                                                                                   \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_" #name);                               \
        value = GetRefOrRaise(self).getter();                                           \
    }                                                                                   \
    void RectTransform_CUSTOM_INTERNAL_set_##name(RectArg self, const Vector2f& value)  \
    {                                                                                   \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_" #name);                               \
        UI::RectTransform& rect = GetRefOrRaise(self);                                  \
        RequireFiniteWithin("RectTransform." #name, value, limit);                      \
        if (UI::CompareApproximately(rect.getter(), value))                             \
            return;                                                                     \
        rect.rawSetter(value);                                                          \
        rect.DirtyRect();                                                               \
    }
TOVIX_RECT_VALUE(anchorMin, GetAnchorMin, SetAnchorMinRaw, UI::kMaxRectTransformFraction)
TOVIX_RECT_VALUE(anchorMax, GetAnchorMax, SetAnchorMaxRaw, UI::kMaxRectTransformFraction)
TOVIX_RECT_VALUE(anchoredPosition, GetAnchoredPosition, SetAnchoredPositionRaw, kMaxTransformComponent)
TOVIX_RECT_VALUE(sizeDelta, GetSizeDelta, SetSizeDeltaRaw, kMaxTransformComponent)
#undef TOVIX_RECT_VALUE

void RectTransform_CUSTOM_INTERNAL_get_pivot(RectArg self, Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_pivot");
    value = GetRefOrRaise(self).GetPivot();
}

void RectTransform_CUSTOM_INTERNAL_set_pivot(RectArg self, const Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_pivot");
    UI::RectTransform& rect = GetRefOrRaise(self);
    RequireFiniteWithin("RectTransform.pivot", value, UI::kMaxRectTransformFraction);
    if (UI::CompareApproximately(rect.GetPivot(), value))
        return;
    rect.SetPivotRaw(value);
    rect.DirtyRect();
}

MonoObject* RectTransform_Get_Custom_PropDrivenByObject(RectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_drivenByObject");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetDrivenByObject());
}

void RectTransform_Set_Custom_PropDrivenByObject(RectArg self, ObjectArg object)
{
    TOVIX_BINDING_MAIN_THREAD("set_drivenByObject");
    GetRefOrRaise(self).SetDrivenByObject(object.GetPtr());
}

int RectTransform_Get_Custom_PropDrivenProperties(RectArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_drivenProperties");
    return GetRefOrRaise(self).GetDrivenProperties();
}

void RectTransform_Set_Custom_PropDrivenProperties(RectArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_drivenProperties");
    GetRefOrRaise(self).SetDrivenProperties(value);
}

ScriptingBool RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(RectArg rect, const Vector2f& screenPoint,
                                                                                     CameraArg camera)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RectangleContainsScreenPoint");
    return UI::PointInRectangle(screenPoint, rect.GetPtr(), camera.GetPtr());
}

void RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(const Vector2f& point, TransformArg element, CanvasArg canvas,
                                                                 Vector2f& result)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_PixelAdjustPoint");
    result = UI::PixelAdjustPoint(point, element.GetPtr(), canvas.GetPtr());
}

void RectTransformUtility_CUSTOM_PixelAdjustRect(RectArg rect, CanvasArg canvas, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("PixelAdjustRect");
    value = UI::PixelAdjustRect(rect.GetPtr(), canvas.GetPtr());
}

#define TOVIX_RECT_TRANSFORM_CALLS(X)                                                                                     \
    X("TovixEngine.RectTransform::INTERNAL_get_rect", RectTransform_CUSTOM_INTERNAL_get_rect)                              \
    X("TovixEngine.RectTransform::INTERNAL_get_anchorMin", RectTransform_CUSTOM_INTERNAL_get_anchorMin)                    \
    X("TovixEngine.RectTransform::INTERNAL_set_anchorMin", RectTransform_CUSTOM_INTERNAL_set_anchorMin)                    \
    X("TovixEngine.RectTransform::INTERNAL_get_anchorMax", RectTransform_CUSTOM_INTERNAL_get_anchorMax)                    \
    X("TovixEngine.RectTransform::INTERNAL_set_anchorMax", RectTransform_CUSTOM_INTERNAL_set_anchorMax)                    \
    X("TovixEngine.RectTransform::INTERNAL_get_anchoredPosition", RectTransform_CUSTOM_INTERNAL_get_anchoredPosition)      \
    X("TovixEngine.RectTransform::INTERNAL_set_anchoredPosition", RectTransform_CUSTOM_INTERNAL_set_anchoredPosition)      \
    X("TovixEngine.RectTransform::INTERNAL_get_sizeDelta", RectTransform_CUSTOM_INTERNAL_get_sizeDelta)                    \
    X("TovixEngine.RectTransform::INTERNAL_set_sizeDelta", RectTransform_CUSTOM_INTERNAL_set_sizeDelta)                    \
    X("TovixEngine.RectTransform::INTERNAL_get_pivot", RectTransform_CUSTOM_INTERNAL_get_pivot)                            \
    X("TovixEngine.RectTransform::INTERNAL_set_pivot", RectTransform_CUSTOM_INTERNAL_set_pivot)                            \
    X("TovixEngine.RectTransform::get_drivenByObject", RectTransform_Get_Custom_PropDrivenByObject)                        \
    X("TovixEngine.RectTransform::set_drivenByObject", RectTransform_Set_Custom_PropDrivenByObject)                        \
    X("TovixEngine.RectTransform::get_drivenProperties", RectTransform_Get_Custom_PropDrivenProperties)                    \
    X("TovixEngine.RectTransform::set_drivenProperties", RectTransform_Set_Custom_PropDrivenProperties)                    \
    X("TovixEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",                                      \
      RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint)                                              \
    X("TovixEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint) \
    X("TovixEngine.RectTransformUtility::PixelAdjustRect", RectTransformUtility_CUSTOM_PixelAdjustRect)

TOVIX_ICALL_TABLES(RectTransform, TOVIX_RECT_TRANSFORM_CALLS)
#undef TOVIX_RECT_TRANSFORM_CALLS
} // namespace

void ExportRectTransformBindings()
{
    RegisterRectTransformTable();
}
