/*
 * Wraps a native operation in a new managed object by writing its address into the object's first
 * field; a non-null operation's creation reference passes to that object or is released.
 */
#include "Runtime/Export/ManagedAsyncOperation.h"

#include <cstring>
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

MonoObject* CreateManagedAsyncOperation(MonoClass* klass, AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    MonoObject* managed = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (managed == nullptr)
    {
        // Without a managed object no finaliser would drop the reference, so it is dropped here.
        operation->Release();
        return nullptr;
    }
    // A plain pointer field: no write barrier needed.
    std::memcpy(reinterpret_cast<char*>(managed) + scripting_detail::kFirstFieldOffset, &operation, sizeof(operation));
    return managed;
}

MonoObject* CreateManagedAsyncOperation(AsyncOperation* operation)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Without a manager the class is null, and the other overload releases the operation.
    return CreateManagedAsyncOperation(manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr,
                                       operation);
}
