#pragma once
// Destroy and unload as scripts ask them (the Object bindings): destroying the
// way the scene expects (GameObjectDestruction.h), refused outside play.

#include "Runtime/BaseClasses/PPtr.h"

class Object;

namespace Scripting
{
// Destroy requested by a script: a delay of 0 or less first disables the
// behaviours of a game object and of its direct children.
void DestroyObjectFromScripting(PPtr<Object> object, float delay);
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets);
void UnloadAssetFromScripting(Object* object);
} // namespace Scripting
