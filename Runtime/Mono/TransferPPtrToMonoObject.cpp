/*
 * Turns an instance ID into a managed wrapper by one of two routes, picked by
 * kThreadedSerialization, and the checked entry then tests that wrapper's class against the
 * field's class.
 */
#include "Runtime/Mono/TransferPPtrToMonoObject.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

MonoObject* TransferPPtrToMonoObjectUnChecked(int instanceID, TransferInstructionFlags flags)
{
    if ((flags & kThreadedSerialization) == 0)
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    LockObjectCreation();
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    UnlockObjectCreation();
    // The manager is asked for the object when the lookup missed, with the lock already released;
    // with no manager the pointer stays null.
    if (object == nullptr)
        if (IPersistentManager* manager = GetPersistentManagerInterface())
            object = manager->ReadObjectThreaded(instanceID);
    return Scripting::ScriptingWrapperFor(object);
}

MonoObject* TransferPPtrToMonoObject(int instanceID, MonoClass* fieldClass, DataToCreateNullWrapper*,
                                     TransferInstructionFlags flags)
{
    MonoObject* wrapper = TransferPPtrToMonoObjectUnChecked(instanceID, flags);
    // With no field class there is nothing to test against, so the wrapper goes back as it is.
    if (wrapper == nullptr || fieldClass == nullptr)
        return wrapper;
    MonoClass* wrapperClass = scripting_object_get_class(wrapper);
    return wrapperClass == fieldClass || scripting_class_is_subclass_of(wrapperClass, fieldClass) ? wrapper : nullptr;
}
