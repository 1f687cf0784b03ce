// Internal calls of TovixEngine.LightProbeGroup. The player keeps no probe
// positions of a group: it always reads an empty array and ignores what is set.
#include "Runtime/Camera/LightProbeGroup.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<LightProbeGroup> LightProbeGroupArg;

MonoArray* LightProbeGroup_Get_Custom_PropProbePositions(LightProbeGroupArg)
{
    TOVIX_BINDING_MAIN_THREAD("get_probePositions");
    return scripting_array_new(GetScriptingManager().GetCommonClasses().vector3, sizeof(Vector3f), 0);
}

void LightProbeGroup_Set_Custom_PropProbePositions(LightProbeGroupArg, MonoArray*)
{
    TOVIX_BINDING_MAIN_THREAD("set_probePositions");
}
} // namespace

void ExportLightProbeBindings()
{
    RegisterInternalCall("TovixEngine.LightProbeGroup::get_probePositions", &LightProbeGroup_Get_Custom_PropProbePositions);
    RegisterInternalCall("TovixEngine.LightProbeGroup::set_probePositions", &LightProbeGroup_Set_Custom_PropProbePositions);
}
