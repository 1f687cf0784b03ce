// Internal calls of TovixEngine.Object: identity, cloning, destruction,
// search, name, hide flags, survival across level loads and the text form.
#include <string>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/ScriptObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// Both operands are passed on as managed objects and neither is resolved to a native one, so this
// call does not raise for a null or destroyed operand. That lets scripts use the comparison to
// test for exactly those cases.
ScriptingBool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectOfType<Object> lhs,
                                                       ScriptingObjectOfType<Object> rhs)
{
    TOVIX_BINDING_MAIN_THREAD("CompareBaseObjectsInternal");
    return Scripting::CompareBaseObjects(lhs.GetScriptingObject(), rhs.GetScriptingObject());
}

MonoObject* Object_CUSTOM_Internal_CloneSingle(ReadOnlyScriptingObjectOfType<Object> data)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CloneSingle");
    // The original must resolve: a missing one raises before CloneObject runs. The script gets the
    // clone's wrapper.
    return Scripting::ScriptingWrapperFor(CloneObject(GetRefOrRaise(data)));
}

// Position and rotation arrive by reference, as structs do in the INTERNAL_CALL form. They go to
// InstantiateObject together with the original, so no separate step here moves the clone after it
// is made.
MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ReadOnlyScriptingObjectOfType<Object> data,
                                                                   const Vector3f& position,
                                                                   const Quaternionf& rotation)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_InstantiateSingle");
    return Scripting::ScriptingWrapperFor(InstantiateObject(GetRefOrRaise(data), position, rotation));
}

// Shared by Destroy and DestroyObject. It goes by instance ID and does not resolve the object, so
// a missing one does not raise here and no raw pointer is handed over along with the delay. It
// opens no binding frame; each caller opens one under its own name first.
void DestroyByInstanceID(ReadOnlyScriptingObjectOfType<Object> obj, float delay)
{
    Scripting::DestroyObjectFromScripting(PPtr<Object>(obj.GetInstanceID()), delay);
}

void Object_CUSTOM_Destroy(ReadOnlyScriptingObjectOfType<Object> obj, float t)
{
    TOVIX_BINDING_MAIN_THREAD("Destroy");
    DestroyByInstanceID(obj, t);
}

void Object_CUSTOM_DestroyImmediate(ReadOnlyScriptingObjectOfType<Object> obj, ScriptingBool allowDestroyingAssets)
{
    TOVIX_BINDING_MAIN_THREAD("DestroyImmediate");
    // There is no delay here, so the pointer itself is passed, and it may be null. The flag is
    // turned into a bool by comparing with 0.
    Scripting::DestroyObjectFromScriptingImmediate(obj.GetPtr(), allowDestroyingAssets != 0);
}

MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("FindObjectsOfType");
    // Uses the same search mode as FindSceneObjectsOfType below, so the two give the same kind of
    // result; a change to one belongs in the other.
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}

MonoString* Object_Get_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_name");
    // Raises when the object is missing, unlike ToString below, which accepts one.
    return scripting_string_new(GetRefOrRaise(self).GetName());
}

void Object_Set_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_name");
    // The object is resolved before the text is converted, so a missing object raises without any
    // conversion work.
    Object& object = GetRefOrRaise(self);
    // The converted text need not outlive this statement, so its c_str pointer must not be kept in
    // a local. Passing a C string also means that a name ends at its first zero character.
    object.SetName(value.AsUTF8().c_str());
}

void Object_CUSTOM_DontDestroyOnLoad(ReadOnlyScriptingObjectOfType<Object> target)
{
    TOVIX_BINDING_MAIN_THREAD("DontDestroyOnLoad");
    // A null or destroyed target is ignored without an error, in contrast to the name and hide
    // flag calls.
    if (Object* object = target.GetPtr())
        DontDestroyOnLoad(object);
}

int Object_Get_Custom_PropHideFlags(ReadOnlyScriptingObjectOfType<Object> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_hideFlags");
    return GetRefOrRaise(self).GetHideFlags();
}

void Object_Set_Custom_PropHideFlags(ReadOnlyScriptingObjectOfType<Object> self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_hideFlags");
    // The value is passed as the whole set of flags and is not merged here. A script that wants to
    // add one flag has to read the flags, combine them and write the result back.
    GetRefOrRaise(self).SetHideFlags(value);
}

void Object_CUSTOM_DestroyObject(ReadOnlyScriptingObjectOfType<Object> obj, float t)
{
    TOVIX_BINDING_MAIN_THREAD("DestroyObject");
    // Same path as Destroy, with the delay in seconds or other units left to the shared helper's
    // callee.
    DestroyByInstanceID(obj, t);
}

MonoArray* Object_CUSTOM_FindSceneObjectsOfType(MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("FindSceneObjectsOfType");
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}

MonoArray* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("FindObjectsOfTypeIncludingAssets");
    // Only the mode differs from the two searches above: kFindAssets in place of
    // kFindActiveSceneObjects.
    return Scripting::FindObjectsOfType(type, Scripting::kFindAssets);
}

MonoString* Object_CUSTOM_ToString(ReadOnlyScriptingObjectOfType<Object> self)
{
    TOVIX_BINDING_MAIN_THREAD("ToString");
    // GetPtr is used so that a null or destroyed object still gets a text form and does not raise.
    const std::string text = TovixObjectToString(self.GetPtr());
    return scripting_string_new(text);
}
} // namespace

void ExportTovixEngineObject()
{
    // The names are matched as text with the script side's declarations, so renaming a C++
    // function is harmless while changing a string breaks the binding.
    RegisterInternalCall("TovixEngine.Object::CompareBaseObjectsInternal", &Object_CUSTOM_CompareBaseObjectsInternal);
    RegisterInternalCall("TovixEngine.Object::Internal_CloneSingle", &Object_CUSTOM_Internal_CloneSingle);
    // The INTERNAL_CALL_ prefix is part of the registered name and has to stay in the string.
    RegisterInternalCall("TovixEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                         &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle);
    RegisterInternalCall("TovixEngine.Object::Destroy", &Object_CUSTOM_Destroy);
    RegisterInternalCall("TovixEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate);
    RegisterInternalCall("TovixEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType);
    RegisterInternalCall("TovixEngine.Object::get_name", &Object_Get_Custom_PropName);
    RegisterInternalCall("TovixEngine.Object::set_name", &Object_Set_Custom_PropName);
    RegisterInternalCall("TovixEngine.Object::DontDestroyOnLoad", &Object_CUSTOM_DontDestroyOnLoad);
    RegisterInternalCall("TovixEngine.Object::get_hideFlags", &Object_Get_Custom_PropHideFlags);
    RegisterInternalCall("TovixEngine.Object::set_hideFlags", &Object_Set_Custom_PropHideFlags);
    RegisterInternalCall("TovixEngine.Object::DestroyObject", &Object_CUSTOM_DestroyObject);
    RegisterInternalCall("TovixEngine.Object::FindSceneObjectsOfType", &Object_CUSTOM_FindSceneObjectsOfType);
    RegisterInternalCall("TovixEngine.Object::FindObjectsOfTypeIncludingAssets",
                         &Object_CUSTOM_FindObjectsOfTypeIncludingAssets);
    RegisterInternalCall("TovixEngine.Object::ToString", &Object_CUSTOM_ToString);
}
