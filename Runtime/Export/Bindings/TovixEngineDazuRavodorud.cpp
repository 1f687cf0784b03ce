// Internal calls of TovixEngine.DazuRavodorud: delayed invocation, coroutines
// and the GUI layout switch, thin entries into the script component.
#include <mono/metadata/object.h>
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/DelayedInvocation.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// The calls below take the behaviour in this form and resolve it themselves; only the constructor
// is handed the bare managed object.
typedef ReadOnlyScriptingObjectOfType<DazuRavodorud> BehaviourArg;

// The checks before a coroutine is started or stopped: the routine first
// (before the behaviour is resolved), then the behaviour, then its class.
DazuRavodorud& CoroutineOwnerOrRaise(BehaviourArg self, const void* routine, const char* wrongClassMessage)
{
    Scripting::RaiseIfNull(routine);
    DazuRavodorud& behaviour = GetRefOrRaise(self);
    // An instance ID of 0 and a foreign class end in the same message. The caller picks the
    // wording, and it goes in as an argument of "%s", so a percent sign in it would not be read as
    // a format.
    if (behaviour.GetInstanceID() == 0 || !static_cast<Object&>(behaviour).IsDerivedFrom(ClassID(DazuRavodorud)))
        Scripting::RaiseArgumentException("%s", wrongClassMessage);
    return GetRefOrRaise(self);
}

const char kStartMessage[] = "Coroutines can only be started from a DazuRavodorud";
const char kStopMessage[] = "Coroutines can only be stopped on a DazuRavodorud";

// Scripts derive from the class: its constructor does nothing and may run on any thread.
void DazuRavodorud_CUSTOM_ctor(MonoObject*) {}

void DazuRavodorud_CUSTOM_Internal_CancelInvokeAll(BehaviourArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CancelInvokeAll");
    // Without a method name this overload applies to all pending invocations of the behaviour;
    // CancelInvoke below passes a name to reach just those of one method. IsInvoking comes in the
    // same two forms.
    CancelInvoke(GetRefOrRaise(self));
}

ScriptingBool DazuRavodorud_CUSTOM_Internal_IsInvokingAll(BehaviourArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_IsInvokingAll");
    return IsInvoking(GetRefOrRaise(self));
}

void DazuRavodorud_CUSTOM_Invoke(BehaviourArg self, ICallString methodName, float time)
{
    TOVIX_BINDING_MAIN_THREAD("Invoke");
    // The last argument is the repeat rate, and 0 stands for a single invocation. InvokeRepeating
    // with a rate of 0 therefore makes exactly this call.
    InvokeDelayed(GetRefOrRaise(self), methodName, time, 0.0f);
}

void DazuRavodorud_CUSTOM_InvokeRepeating(BehaviourArg self, ICallString methodName, float time, float repeatRate)
{
    TOVIX_BINDING_MAIN_THREAD("InvokeRepeating");
    InvokeDelayed(GetRefOrRaise(self), methodName, time, repeatRate);
}

void DazuRavodorud_CUSTOM_CancelInvoke(BehaviourArg self, ICallString methodName)
{
    TOVIX_BINDING_MAIN_THREAD("CancelInvoke");
    CancelInvoke(GetRefOrRaise(self), methodName);
}

ScriptingBool DazuRavodorud_CUSTOM_IsInvoking(BehaviourArg self, ICallString methodName)
{
    TOVIX_BINDING_MAIN_THREAD("IsInvoking");
    return IsInvoking(GetRefOrRaise(self), methodName);
}

MonoObject* DazuRavodorud_CUSTOM_StartCoroutine_Auto(BehaviourArg self, MonoObject* routine)
{
    TOVIX_BINDING_MAIN_THREAD("StartCoroutine_Auto");
    // The null test on the routine sits in CoroutineOwnerOrRaise, so the routine is not null when
    // StartCoroutineManaged2 receives it.
    return CoroutineOwnerOrRaise(self, routine, kStartMessage).StartCoroutineManaged2(routine);
}

MonoObject* DazuRavodorud_CUSTOM_StartCoroutine(BehaviourArg self, ICallString methodName, MonoObject* value)
{
    TOVIX_BINDING_MAIN_THREAD("StartCoroutine");
    // The method name takes the place of the routine in the check: a null name raises here, before
    // the conversion to UTF-8.
    DazuRavodorud& behaviour = CoroutineOwnerOrRaise(self, methodName.GetScriptingString(), kStartMessage);
    // Nothing below raises: the copy is freed on every path.
    char* name = mono_string_to_utf8(methodName.GetScriptingString());
    // A null string has already raised, so a null here means that the conversion gave no text. The
    // script then gets null and no coroutine is started.
    if (name == nullptr)
        return nullptr;
    MonoObject* coroutine = behaviour.StartCoroutineManaged(name, value);
    // Mono allocated the text, so Mono's own function has to free it, and only after the start,
    // which still reads the name.
    mono_free(name);
    return coroutine;
}

void DazuRavodorud_CUSTOM_StopCoroutine(BehaviourArg self, ICallString methodName)
{
    TOVIX_BINDING_MAIN_THREAD("StopCoroutine");
    DazuRavodorud& behaviour = GetRefOrRaise(self);
    // Unlike StartCoroutine, a null name is no error and stops nothing. The behaviour is resolved
    // before this test, so a missing one raises even then.
    if (methodName.IsNull())
        return;
    // The converted text is a temporary that lives until the end of this statement, so the pointer
    // is good for the duration of the call only.
    behaviour.StopCoroutine(methodName.AsUTF8().c_str());
}

void DazuRavodorud_CUSTOM_StopCoroutineViaEnumerator_Auto(BehaviourArg self, MonoObject* routine)
{
    TOVIX_BINDING_MAIN_THREAD("StopCoroutineViaEnumerator_Auto");
    // Finds the coroutine by the enumerator it was started with, whereas StopCoroutine_Auto below
    // is given the coroutine object that a start returned.
    CoroutineOwnerOrRaise(self, routine, kStopMessage).StopCoroutineFromEnumeratorManaged(routine);
}

void DazuRavodorud_CUSTOM_StopCoroutine_Auto(BehaviourArg self, ScriptingObjectWithIntPtrField<Coroutine> routine)
{
    TOVIX_BINDING_MAIN_THREAD("StopCoroutine_Auto");
    // What is tested for null is the native pointer in the managed coroutine object, so an object
    // whose field is empty raises just like a missing routine.
    CoroutineOwnerOrRaise(self, routine.GetPtr(), kStopMessage).StopCoroutineManaged(routine.GetPtr());
}

void DazuRavodorud_CUSTOM_StopAllCoroutines(BehaviourArg self)
{
    TOVIX_BINDING_MAIN_THREAD("StopAllCoroutines");
    // Only the behaviour itself is resolved; the class check made for single coroutines is not
    // repeated here.
    GetRefOrRaise(self).StopAllCoroutines();
}

ScriptingBool DazuRavodorud_Get_Custom_PropUseGUILayout(BehaviourArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useGUILayout");
    return GetRefOrRaise(self).GetUseGUILayout();
}

void DazuRavodorud_Set_Custom_PropUseGUILayout(BehaviourArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_useGUILayout");
    // The script's flag is a number, and any value other than 0 counts as true.
    GetRefOrRaise(self).SetUseGUILayout(value != 0);
}
} // namespace

// Registers the calls one by one, without a table. A function above that lacks its line here stays
// out of reach for scripts.
void ExportTovixEngineDazuRavodorud()
{
    // Registered although it does nothing: a script class derived from this one runs it whenever
    // an instance is made, and Mono has to find a function for it.
    RegisterInternalCall("TovixEngine.DazuRavodorud::.ctor", &DazuRavodorud_CUSTOM_ctor);
    RegisterInternalCall("TovixEngine.DazuRavodorud::Internal_CancelInvokeAll", &DazuRavodorud_CUSTOM_Internal_CancelInvokeAll);
    RegisterInternalCall("TovixEngine.DazuRavodorud::Internal_IsInvokingAll", &DazuRavodorud_CUSTOM_Internal_IsInvokingAll);
    RegisterInternalCall("TovixEngine.DazuRavodorud::Invoke", &DazuRavodorud_CUSTOM_Invoke);
    RegisterInternalCall("TovixEngine.DazuRavodorud::InvokeRepeating", &DazuRavodorud_CUSTOM_InvokeRepeating);
    RegisterInternalCall("TovixEngine.DazuRavodorud::CancelInvoke", &DazuRavodorud_CUSTOM_CancelInvoke);
    RegisterInternalCall("TovixEngine.DazuRavodorud::IsInvoking", &DazuRavodorud_CUSTOM_IsInvoking);
    RegisterInternalCall("TovixEngine.DazuRavodorud::StartCoroutine_Auto", &DazuRavodorud_CUSTOM_StartCoroutine_Auto);
    RegisterInternalCall("TovixEngine.DazuRavodorud::StartCoroutine", &DazuRavodorud_CUSTOM_StartCoroutine);
    RegisterInternalCall("TovixEngine.DazuRavodorud::StopCoroutine", &DazuRavodorud_CUSTOM_StopCoroutine);
    RegisterInternalCall("TovixEngine.DazuRavodorud::StopCoroutineViaEnumerator_Auto",
                         &DazuRavodorud_CUSTOM_StopCoroutineViaEnumerator_Auto);
    RegisterInternalCall("TovixEngine.DazuRavodorud::StopCoroutine_Auto", &DazuRavodorud_CUSTOM_StopCoroutine_Auto);
    RegisterInternalCall("TovixEngine.DazuRavodorud::StopAllCoroutines", &DazuRavodorud_CUSTOM_StopAllCoroutines);
    RegisterInternalCall("TovixEngine.DazuRavodorud::get_useGUILayout", &DazuRavodorud_Get_Custom_PropUseGUILayout);
    RegisterInternalCall("TovixEngine.DazuRavodorud::set_useGUILayout", &DazuRavodorud_Set_Custom_PropUseGUILayout);
}
