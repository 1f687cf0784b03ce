#pragma once
// Scriptable objects made by scripts: a script component without a game
// object whose script instance is what the script gets. Main thread.

#include <string>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
// Of the runtime script of that class name; null, logged, when there is no
// such script, it is no scriptable object or it did not compile.
MonoObject* CreateScriptableObject(const std::string& className);
// Of the class of the System.Type; null for a null type.
MonoObject* CreateScriptableObjectWithType(MonoObject* typeObject);
// Binds a new engine object to an instance made with `new`, with a warning
// that CreateInstance is the way. An instance already bound is left alone.
// Raises ArgumentException off the main thread.
void CreateEngineScriptableObject(MonoObject* instance);
} // namespace Scripting
