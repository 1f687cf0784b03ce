#pragma once
// What the object model asks of the script runtime host for the link between
// an engine object and its managed wrapper. The defaults answer "no runtime":
// no handles, no targets, no IDs. The script host installs its own link.

#include "Runtime/Interfaces/ObjectCoreServices.h"

struct _MonoObject;
typedef _MonoObject* ScriptingObjectPtr;

class IScriptingObjectLink
{
public:
    virtual ~IScriptingObjectLink() {}
    virtual UInt32 scripting_gchandle_new(ScriptingObjectPtr) { return 0; }
    virtual UInt32 scripting_gchandle_weak_new(ScriptingObjectPtr) { return 0; }
    virtual ScriptingObjectPtr scripting_gchandle_get_target(UInt32) { return nullptr; }
    virtual void scripting_gchandle_free(UInt32) {}
    virtual void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr, void*) {}
    virtual void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr) { return nullptr; }
    virtual int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr) { return 0; }
};

// Never null: the "no runtime" link until one is installed. Not owned.
IScriptingObjectLink& GetScriptingObjectLink();
void SetScriptingObjectLink(IScriptingObjectLink* link); // null restores the default
