#pragma once
// Shader property names from managed strings, for the material and shader
// accessors that take a name. Main thread only (interning is not locked).

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// The interned property name's index; -1 for a null string.
int ScriptingStringToProperty(ScriptingStringPtr name);
