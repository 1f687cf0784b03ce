// Internal calls of TovixEngine.Behaviour: the enabled state.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
// Reads and writes of a behaviour's enabled state go from script to the native Behaviour through
// this handle. Each call checks the thread, resolves the handle with GetRefOrRaise and forwards to
// one method, so no state is kept here.
typedef ReadOnlyScriptingObjectOfType<Behaviour> BehaviourArg;

ScriptingBool Behaviour_Get_Custom_PropEnabled(BehaviourArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    return GetRefOrRaise(self).GetEnabled();
}

void Behaviour_Set_Custom_PropEnabled(BehaviourArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    // Comparing with 0 makes a real bool out of the ScriptingBool. The reference is used at once
    // and not kept, so the handle is resolved anew on the next call.
    GetRefOrRaise(self).SetEnabled(value != 0);
}

// Enabled, on an active game object and registered with its managers.
ScriptingBool Behaviour_Get_Custom_PropIsActiveAndEnabled(BehaviourArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isActiveAndEnabled");
    return GetRefOrRaise(self).IsAddedToManager();
}
} // namespace

void ExportTovixEngineBehaviour()
{
    // Each string has to match the managed class and method name exactly, since the name is what
    // ties the two sides together.
    RegisterInternalCall("TovixEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled);
    RegisterInternalCall("TovixEngine.Behaviour::set_enabled", &Behaviour_Set_Custom_PropEnabled);
    RegisterInternalCall("TovixEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_Get_Custom_PropIsActiveAndEnabled);
}
