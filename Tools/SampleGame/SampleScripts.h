#pragma once
// The sample game's compiled scripts, read back through the engine's managed
// runtime: one script asset per class that derives from DazuRavodorud or
// ScriptableObject, for "mainData".

#include <string>
#include "Tools/DataFolderWriter/GameDataFolder.h"

// Starts the runtime on <data folder>/Managed, loads the engine assembly and
// Assembly-CSharp.dll there, and fills `content`; false when they do not load.
// The runtime starts once per process: a later call reuses it and what it
// loaded, and refuses a folder whose assemblies differ from those.
bool CollectSampleScripts(const std::string& dataFolder, ScriptAssemblyContent& content);
// Destroys the script assets; the runtime stays for the next collection.
void ReleaseSampleScripts(ScriptAssemblyContent& content);
// Stops the runtime (also at the process's end, when not called before).
void StopSampleScripts();
