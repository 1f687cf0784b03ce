#pragma once
// The built-in skin: a script object of the engine assembly's GUISkin class
// whose styles draw with the "GameSkin/..." images of the same file. It is
// stored through the script-field writers, so it needs the engine assembly
// loaded; without it there is no skin to write.

#include <vector>

#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

class MonoScript;

// The skin's script row ("GUISkin") and its own row.
const int kBuiltinGUISkinScriptID = 12001;
const int kBuiltinGameSkinID = 11000;

// The GUISkin class of the loaded engine assembly, or null.
MonoClass* FindGUISkinClass();

// Fills the stored script asset of the skin class.
void FillGUISkinScript(MonoScript& script, MonoClass* klass);

// Writes the skin at its row, its images referred to by the rows of `rows`.
// False, with an error, when the skin could not be made.
bool AddGameSkin(SerializedFileWriter& writer, MonoClass* klass,
                 const std::vector<BuiltinResourceManager::Resource>& rows);
