#pragma once
// The one managed runtime of the scripting test process, with the engine
// assembly and the tests' own script assembly loaded.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

MonoImage* GetTestScriptsImage();
MonoClass* GetTestClass(const char* name);
