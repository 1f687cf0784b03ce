#pragma once
// The sample game's compiled scripts, read back through the engine's managed
// runtime: one script asset per class that derives from DazuRavodorud or
// ScriptableObject, for "mainData".

#include <string>
#include "Tools/DataFolderWriter/GameDataFolder.h"

// Starts the runtime on <data folder>/Managed, loads the engine assembly and
// Assembly-CSharp.dll there, and fills `content`; false when they do not load.
bool CollectSampleScripts(const std::string& dataFolder, ScriptAssemblyContent& content);
// Destroys the script assets and stops the runtime.
void ReleaseSampleScripts(ScriptAssemblyContent& content);
