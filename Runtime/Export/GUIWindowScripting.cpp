#include "Runtime/Export/GUIWindowScripting.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <mono/metadata/object.h>

namespace
{
MonoObject* Target(uintptr_t handle) { return handle != 0 ? mono_gchandle_get_target(uint32_t(handle)) : nullptr; }

// The managed side takes the function, ID, skin, force-rect flag, size and
// style in this order; a different order would hand it mistyped arguments.
void CallWindowFunction(IMGUI::GUIWindow& window)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoObject* function = Target(window.m_Delegate);
    if (manager == nullptr || function == nullptr)
        return;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    ScriptingInvocation call(common.callGUIWindowDelegate);
    call.arguments.AddObject(function);
    call.arguments.AddInt(window.m_ID);
    call.arguments.AddObject(Target(window.m_Skin));
    call.arguments.AddInt(window.m_ForceRect ? 1 : 0);
    call.arguments.AddFloat(window.m_Position.width);
    call.arguments.AddFloat(window.m_Position.height);
    call.arguments.AddObject(Target(window.m_Style));
    call.logException = false;
    MonoException* exception = nullptr;
    call.Invoke(&exception);
    if (exception == nullptr)
        return;
    // The GUI leaves an event early by throwing its own exception: not an error.
    ScriptingInvocation fromException(common.endGUIFromException);
    fromException.arguments.AddObject(reinterpret_cast<MonoObject*>(exception));
    MonoObject* handled = fromException.Invoke();
    if (handled == nullptr || !*static_cast<const bool*>(scripting_object_unbox(handled)))
        Scripting::LogException(exception, 0);
}

GUIStyle* ResolveStyle(uintptr_t handle) { return NativeRecordOf<GUIStyle>(Target(handle)); }

void ReleaseHandle(uintptr_t handle)
{
    if (handle != 0)
        mono_gchandle_free(uint32_t(handle));
}
} // namespace

uintptr_t NewGUIWindowHandle(MonoObject* object)
{
    return object != nullptr ? uintptr_t(mono_gchandle_new(object, 0)) : 0;
}

void InstallGUIWindowScripting()
{
    IMGUI::GUIWindowScripting scripting;
    scripting.callWindowFunction = &CallWindowFunction;
    scripting.resolveStyle = &ResolveStyle;
    scripting.releaseHandle = &ReleaseHandle;
    IMGUI::SetGUIWindowScripting(scripting);
}
