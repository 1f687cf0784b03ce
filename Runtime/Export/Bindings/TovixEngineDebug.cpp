// Internal calls of TovixEngine.Debug: script log lines and exceptions, the
// developer console and the debug-build flag. Drawing lines and breaking into
// a debugger do nothing in the player. The developer console lives with the
// GUI manager, so every console call checks that it exists first.
#include <string>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/IMGUI/DeveloperConsole.h"
#include "Runtime/Mono/ThrowingLines.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Object> ObjectArg;

// 0 log, 1 warning, anything else error; every one marked as from a script.
int LogModeOfLevel(int level)
{
    if (level == 0)
        return kLogModeFromScript | kLogModeScriptLog;
    if (level == 1)
        return kLogModeFromScript | kLogModeWarning;
    return kLogModeFromScript | kLogModeScriptError;
}

// Any thread: scripts log from their own threads too.
void Debug_CUSTOM_Internal_Log(int level, ICallString message, ObjectArg context)
{
    const std::string text = message.AsUTF8();
    DebugStringToFile(text.c_str(), 0, "", 0, LogModeOfLevel(level), context.GetInstanceID());
}

// A null exception has no message or trace to log: a script mistake.
void Debug_CUSTOM_Internal_LogException(MonoException* exception, ObjectArg context)
{
    if (exception == nullptr)
        Scripting::RaiseNullException("The exception to log is null.");
    Scripting::LogException(exception, context.GetInstanceID(), std::string());
}

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&, const ColorRGBAf&, float, ScriptingBool)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_DrawLine");
}

void Debug_CUSTOM_Break()
{
    TOVIX_BINDING_MAIN_THREAD("Break");
}

void Debug_CUSTOM_DebugBreak()
{
    TOVIX_BINDING_MAIN_THREAD("DebugBreak");
}

void Debug_CUSTOM_ClearDeveloperConsole()
{
    TOVIX_BINDING_MAIN_THREAD("ClearDeveloperConsole");
    if (DeveloperConsole* console = GetDeveloperConsolePtr())
        console->Clear();
}

ScriptingBool Debug_Get_Custom_PropDeveloperConsoleVisible()
{
    TOVIX_BINDING_MAIN_THREAD("get_developerConsoleVisible");
    DeveloperConsole* console = GetDeveloperConsolePtr();
    return console != nullptr && console->IsVisible();
}

void Debug_Set_Custom_PropDeveloperConsoleVisible(ScriptingBool visible)
{
    TOVIX_BINDING_MAIN_THREAD("set_developerConsoleVisible");
    if (DeveloperConsole* console = GetDeveloperConsolePtr())
        console->SetOpen(visible);
}

ScriptingBool Debug_Get_Custom_PropIsDebugBuild()
{
    TOVIX_BINDING_MAIN_THREAD("get_isDebugBuild");
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

void Debug_CUSTOM_OpenConsoleFile()
{
    TOVIX_BINDING_MAIN_THREAD("OpenConsoleFile");
    DeveloperConsole_OpenConsoleFile();
}
} // namespace

void ExportTovixEngineDebug()
{
    RegisterInternalCall("TovixEngine.Debug::Internal_Log", &Debug_CUSTOM_Internal_Log);
    RegisterInternalCall("TovixEngine.Debug::Internal_LogException", &Debug_CUSTOM_Internal_LogException);
    RegisterInternalCall("TovixEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_CUSTOM_INTERNAL_CALL_DrawLine);
    RegisterInternalCall("TovixEngine.Debug::Break", &Debug_CUSTOM_Break);
    RegisterInternalCall("TovixEngine.Debug::DebugBreak", &Debug_CUSTOM_DebugBreak);
    RegisterInternalCall("TovixEngine.Debug::ClearDeveloperConsole", &Debug_CUSTOM_ClearDeveloperConsole);
    RegisterInternalCall("TovixEngine.Debug::get_developerConsoleVisible", &Debug_Get_Custom_PropDeveloperConsoleVisible);
    RegisterInternalCall("TovixEngine.Debug::set_developerConsoleVisible", &Debug_Set_Custom_PropDeveloperConsoleVisible);
    RegisterInternalCall("TovixEngine.Debug::get_isDebugBuild", &Debug_Get_Custom_PropIsDebugBuild);
    RegisterInternalCall("TovixEngine.Debug::OpenConsoleFile", &Debug_CUSTOM_OpenConsoleFile);
    RegisterInternalCall("TovixEngine.StackTraceUtility::Internal_LineAtNativeOffset",
                         &StackTraceUtility_CUSTOM_Internal_LineAtNativeOffset);
}
