#pragma once
// The two engine fields every wrapper of an engine object starts with (the
// managed TovixEngine.Object): the instance ID and the cached native pointer.
// Plain values, not references: stores need no write barrier.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// After the object header (vtable and monitor words).
const int kScriptingWrapperInstanceIDOffset = 16;
const int kScriptingWrapperCachedPtrOffset = 24;

namespace Scripting
{
// 0 for a null wrapper.
int GetInstanceIDFromScriptingWrapper(MonoObject* wrapper);
void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID);
// Null for a null wrapper.
void* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper);
void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* pointer);
// Wrappers carry no error text in this runtime.
inline void SetErrorOnScriptingWrapper(MonoObject*, const char*) {}
} // namespace Scripting
