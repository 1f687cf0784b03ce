#pragma once
// The benchmark scripts' assembly, loaded once through a script manager on
// the first call, with the scene the script components need.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

MonoImage* BenchScriptImage();
