// Internal calls of TovixEngine.CrashReport: this platform keeps no crash
// reports, so the list is empty and no report can be read or removed. Any
// thread: they touch no engine state.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
MonoArray* CrashReport_CUSTOM_GetReports()
{
    return scripting_array_new(GetScriptingManager().GetCommonClasses().string, sizeof(MonoString*), 0);
}

void CrashReport_CUSTOM_GetReportData(ICallString, double& time, MonoString*& data)
{
    time = 0.0;
    // The slot may be a field of a heap object: stored through the barrier.
    scripting_generic_store(&data, reinterpret_cast<MonoObject*>(scripting_string_new("")));
}

ScriptingBool CrashReport_CUSTOM_RemoveReport(ICallString)
{
    return false;
}
} // namespace

void ExportCrashReporter()
{
    RegisterInternalCall("TovixEngine.CrashReport::GetReports", &CrashReport_CUSTOM_GetReports);
    RegisterInternalCall("TovixEngine.CrashReport::GetReportData", &CrashReport_CUSTOM_GetReportData);
    RegisterInternalCall("TovixEngine.CrashReport::RemoveReport", &CrashReport_CUSTOM_RemoveReport);
}
