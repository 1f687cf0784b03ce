#pragma once
// Windows keep the script objects they run with (function, style, skin) in
// GC handles, which follow the objects when the collector moves them; a raw
// managed pointer kept across frames would not.

#include <cstdint>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// 0 for a null object.
uintptr_t NewGUIWindowHandle(MonoObject* object);
// Makes the handles' owner, the window list, call back into scripts.
void InstallGUIWindowScripting();
