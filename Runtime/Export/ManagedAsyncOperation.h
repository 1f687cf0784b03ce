#pragma once
// Managed handles of native background operations: a new instance of the
// managed class whose first field takes the operation. The operation's
// creation reference passes to the managed object, whose finaliser drops it.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AsyncOperation;

// Null, with the reference dropped, when the class is missing.
MonoObject* CreateManagedAsyncOperation(MonoClass* klass, AsyncOperation* operation);
// Of TovixEngine.AsyncOperation.
MonoObject* CreateManagedAsyncOperation(AsyncOperation* operation);
