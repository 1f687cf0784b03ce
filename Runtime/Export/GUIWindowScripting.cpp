#include "Runtime/Export/GUIWindowScripting.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

#include <mono/metadata/object.h>

namespace
{
MonoObject* Target(uintptr_t handle) { return handle != 0 ? mono_gchandle_get_target(uint32_t(handle)) : nullptr; }

void CallWindowFunction(IMGUI::GUIWindow& window)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoObject* function = Target(window.m_Delegate);
    if (manager == nullptr || function == nullptr)
        return;
    ScriptingInvocation call(manager->GetCommonClasses().callGUIWindowDelegate);
    call.arguments.AddObject(function);
    call.arguments.AddInt(window.m_ID);
    call.arguments.AddObject(Target(window.m_Style));
    call.arguments.AddInt(int(window.m_Position.width));
    call.arguments.AddInt(int(window.m_Position.height));
    call.Invoke();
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
