#pragma once
// Managed wrappers of engine objects: made on first demand from the managed
// class that stands for the object's class (no constructor runs), then kept
// linked to the object through its pinned handle. A script component's
// wrapper is its script instance, which the component links itself.
//
// Linking takes the object-creation lock, so the loading thread and the main
// thread may ask for the same object's wrapper; reading an existing link does
// not. The rest is main-thread code.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

class Object;

namespace Scripting
{
// A new uninitialised instance of the class ID's managed class; null when
// the class ID has none.
MonoObject* InstantiateScriptingWrapperForClassID(int classID);
// The object's wrapper, made and linked when missing; null for a null
// object, an object of a class without managed class, and a script
// component without instance.
MonoObject* ScriptingWrapperFor(Object* object);
// Links the wrapper unless the object already has one; returns the linked one.
MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object);
// The wrapper of the object of that ID, loaded when needed; null for 0.
MonoObject* GetScriptingWrapperForInstanceID(int instanceID);
// The engine class the managed class stands for; -1 when none.
int GetClassIDFromScriptingClass(MonoClass* klass);

// A new array of the element class filled with the objects in order.
MonoArray* CreateScriptingArrayFromScriptingObjects(MonoObject* const* objects, int count, MonoClass* elementClass);

enum FindMode
{
    kFindAssets = 0,        // everything not hidden with flag value 4
    kFindActiveSceneObjects = 1, // and only active objects of the scene
    kFindAnything = 2
};
// The wrappers of every object of the type's class, by ascending instance ID;
// null (logged) for a bad type.
MonoArray* FindObjectsOfType(MonoObject* typeObject, FindMode mode);
MonoArray* FindObjectsOfType(MonoClass* klass, FindMode mode);

// Destroy and unload as scripts ask them: ScriptObjectDestruction.h (Runtime/Misc).
} // namespace Scripting

// Managed class of the class ID, from the script manager's table; null when none.
MonoClass* ClassIDToScriptingClassChecked(int classID);
