// Internal calls of TovixEngine.LineRenderer and TrailRenderer. The trail's
// settings are plain reads and writes (widths only when finite); the line's go
// through the component (positions and widths mark its bounds changed, colours
// are stored as bytes).
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/GraphicsBindingAreas.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

namespace
{
// A line of n positions draws as one strip of 2n vertices from the device's
// dynamic buffer; past a million positions (48 MB of strip) no draw holds it.
const int kMaxLinePositions = 1 << 20;

typedef ReadOnlyScriptingObjectOfType<TrailRenderer> TrailArg;
typedef ReadOnlyScriptingObjectOfType<LineRenderer> LineArg;

// Widths reach the trail's bounds, the time its points' ages: refused when
// not finite, as the line's widths are, and past the ranges the trail keeps.
float FiniteWithin(const char* member, float value, float limit)
{
    RequireFiniteWithin(member, value, limit);
    return value;
}

#define TOVIX_TRAIL_PROPERTY(name, Type, Getter, Setter, Convert)  \
    Type TrailRenderer_Get_##name(TrailArg self)                    \
    {                                                               \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                    \
        return Type(GetRefOrRaise(self).Getter());                  \
    }                                                               \
    void TrailRenderer_Set_##name(TrailArg self, Type value)        \
    {                                                               \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                    \
        GetRefOrRaise(self).Setter(Convert(value));                 \
    }
#define TOVIX_AS_IS(value) (value)
#define TOVIX_AS_BOOL(value) ((value) != 0)
#define TOVIX_START_WIDTH(value) FiniteWithin("TrailRenderer.startWidth", value, TrailRenderer::kMaxTrailWidth)
#define TOVIX_END_WIDTH(value) FiniteWithin("TrailRenderer.endWidth", value, TrailRenderer::kMaxTrailWidth)
#define TOVIX_TIME(value) FiniteWithin("TrailRenderer.time", value, TrailRenderer::kMaxTrailTime)
TOVIX_TRAIL_PROPERTY(time, float, GetTime, SetTime, TOVIX_TIME)
TOVIX_TRAIL_PROPERTY(startWidth, float, GetStartWidth, SetStartWidth, TOVIX_START_WIDTH)
TOVIX_TRAIL_PROPERTY(endWidth, float, GetEndWidth, SetEndWidth, TOVIX_END_WIDTH)
TOVIX_TRAIL_PROPERTY(autodestruct, ScriptingBool, GetAutodestruct, SetAutodestruct, TOVIX_AS_BOOL)
#undef TOVIX_TRAIL_PROPERTY
#undef TOVIX_AS_IS
#undef TOVIX_AS_BOOL
#undef TOVIX_START_WIDTH
#undef TOVIX_END_WIDTH
#undef TOVIX_TIME

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(LineArg self, float start, float end)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetWidth");
    // Each vertex lies half a width off the line: the trail's width range holds for lines too.
    RequireFiniteWithin("LineRenderer.SetWidth", start, TrailRenderer::kMaxTrailWidth);
    RequireFiniteWithin("LineRenderer.SetWidth", end, TrailRenderer::kMaxTrailWidth);
    GetRefOrRaise(self).SetWidth(start, end);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(LineArg self, const ColorRGBAf& start, const ColorRGBAf& end)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetColors");
    GetRefOrRaise(self).SetColors(start, end);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(LineArg self, int count)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetVertexCount");
    // Negative counts are the component's to report.
    RequireAtMost("LineRenderer.SetVertexCount", count, kMaxLinePositions);
    GetRefOrRaise(self).SetVertexCount(count);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(LineArg self, int index, const Vector3f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetPosition");
    RequireFinite("LineRenderer.SetPosition", position);
    GetRefOrRaise(self).SetPosition(index, position);
}

ScriptingBool LineRenderer_Get_useWorldSpace(LineArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useWorldSpace");
    return GetRefOrRaise(self).GetUseWorldSpace() ? 1 : 0;
}

void LineRenderer_Set_useWorldSpace(LineArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_useWorldSpace");
    GetRefOrRaise(self).SetUseWorldSpace(value != 0);
}

#define TOVIX_LINE_TRAIL_ICALLS(X)                                                                        \
    X("TovixEngine.TrailRenderer::get_time", TrailRenderer_Get_time)                                      \
    X("TovixEngine.TrailRenderer::set_time", TrailRenderer_Set_time)                                      \
    X("TovixEngine.TrailRenderer::get_startWidth", TrailRenderer_Get_startWidth)                          \
    X("TovixEngine.TrailRenderer::set_startWidth", TrailRenderer_Set_startWidth)                          \
    X("TovixEngine.TrailRenderer::get_endWidth", TrailRenderer_Get_endWidth)                              \
    X("TovixEngine.TrailRenderer::set_endWidth", TrailRenderer_Set_endWidth)                              \
    X("TovixEngine.TrailRenderer::get_autodestruct", TrailRenderer_Get_autodestruct)                      \
    X("TovixEngine.TrailRenderer::set_autodestruct", TrailRenderer_Set_autodestruct)                      \
    X("TovixEngine.LineRenderer::INTERNAL_CALL_SetWidth", LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth)     \
    X("TovixEngine.LineRenderer::INTERNAL_CALL_SetColors", LineRenderer_CUSTOM_INTERNAL_CALL_SetColors)   \
    X("TovixEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount) \
    X("TovixEngine.LineRenderer::INTERNAL_CALL_SetPosition", LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition) \
    X("TovixEngine.LineRenderer::get_useWorldSpace", LineRenderer_Get_useWorldSpace)                      \
    X("TovixEngine.LineRenderer::set_useWorldSpace", LineRenderer_Set_useWorldSpace)

TOVIX_ICALL_TABLES(LineTrailGraphicsBindings, TOVIX_LINE_TRAIL_ICALLS)
} // namespace

void ExportLineTrailGraphicsBindings()
{
    RegisterLineTrailGraphicsBindingsTable();
}
