// Internal calls of TovixEngine.Gizmos. The player draws no gizmos: every
// call only checks its thread, and the colour and matrix read back as white
// and identity whatever was set.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Gives the scripts' gizmo calls native functions that accept their arguments and draw nothing.
// The functions share no state and call none of each other, so their order does not matter and a
// value given to a setter is dropped at once. ExportGizmoBindings connects them to their managed
// names, and control reaches them afterwards through those names.
typedef ReadOnlyScriptingObjectOfType<Object> AnyObjectArg;

void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawLine");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere(const Vector3f&, float)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawWireSphere");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere(const Vector3f&, float)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawSphere");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f&, const Vector3f&)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawWireCube");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f&, const Vector3f&)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawCube");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f&, ICallString, ScriptingBool)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawIcon");
}

// Neither object argument is resolved here, so this function raises nothing for a null or
// destroyed object. The parameters still have to be declared, because the argument list must match
// what the managed side passes.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture(const Rectf&, AnyObjectArg, int, int, int, int, AnyObjectArg)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawGUITexture");
}

// The result goes out through the reference, so it must be assigned: without that the caller would
// keep whatever its variable held before.
void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf& color)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_color");
    color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// A script that saves the colour, sets red and reads it back gets white, since the getter has no
// stored value to consult.
void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf&)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_color");
}

void Gizmos_CUSTOM_INTERNAL_get_matrix(Matrix4x4f& matrix)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_matrix");
    // Identity makes a script that multiplies its own matrix by this one get its own matrix back
    // unchanged.
    matrix = Matrix4x4f::identity;
}

void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f&)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_matrix");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum(const Vector3f&, float, float, float, float)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawFrustum");
}
} // namespace

void ExportGizmoBindings()
{
    // Mono finds an internal call by its Namespace.Class::Method text, so a renamed managed method
    // needs the same change here.
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawLine", &Gizmos_CUSTOM_INTERNAL_CALL_DrawLine);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", &Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawSphere", &Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawCube", &Gizmos_CUSTOM_INTERNAL_CALL_DrawCube);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawIcon", &Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawGUITexture", &Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_get_color", &Gizmos_CUSTOM_INTERNAL_get_color);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_set_color", &Gizmos_CUSTOM_INTERNAL_set_color);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_get_matrix", &Gizmos_CUSTOM_INTERNAL_get_matrix);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_set_matrix", &Gizmos_CUSTOM_INTERNAL_set_matrix);
    RegisterInternalCall("TovixEngine.Gizmos::INTERNAL_CALL_DrawFrustum", &Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum);
}
