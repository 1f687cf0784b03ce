#pragma once
// Engine objects made from code (not read from a file).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"

class Object;

// A new engine object of the class made from code: allocated under the label
// as an allocation root, given an instance ID, then reset and awoken with the
// mode while it is the current root. No script object is made; a caller that
// hands it to a script asks Scripting::ScriptingWrapperFor. Null when the
// class cannot be produced.
Object* CreateObjectFromCode(int classID, AwakeFromLoadMode mode, MemLabelId label);
template<class T>
T* CreateObjectFromCode(AwakeFromLoadMode mode = kInstantiateOrCreateFromCodeAwakeFromLoad, MemLabelId label = kMemBaseObject)
{
    return static_cast<T*>(CreateObjectFromCode(T::GetClassIDStatic(), mode, label));
}
