#pragma once
// Test and build tooling: writes the player's built-in resource file
// ("tovix default resources") through the engine's writers. Each row of the
// built-in table whose class is concrete becomes an object of that class
// made from code, named by its row and stored at the row's local identifier;
// rows of abstract or unknown classes are left out, so looking them up fails
// as for any object the file lacks. Shaders carry the
// project's own texts (BuiltinShaderTexts.h); shader rows without one stay
// out. The one material written is the default font's; the primitive mesh
// rows carry their shapes (PrimitiveMeshes.h). The GUI skin row is written
// only while the engine assembly is loaded (GameSkin.h); its images are the
// "GameSkin/..." rows (GameSkinImages.h).
//
// Start-up looks for the file as "Resources/tovix default resources" in the
// application's contents folder.

#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <string>
#include <vector>

// The rows the default font "Arial.ttf" refers to.
const int kBuiltinDefaultFontTextureID = 10103;
const int kBuiltinDefaultFontMaterialID = 10100; // the font shader over the font texture
const int kBuiltinDefaultFontShaderID = 10101;
const int kBuiltinSpritesDefaultShaderID = 10753;
const int kBuiltinSpritesDefaultMaterialID = 10754; // the sprite shader, no texture of its own

// Where start-up finds the file below the contents folder.
extern const char* const kBuiltinResourcesFileInContents;

// The rows of a table (BuiltinResourceManager::GetResources). False when the
// file could not be written.
bool WriteBuiltinResourcesFile(const std::string& path, const std::vector<BuiltinResourceManager::Resource>& rows);
// The engine's own table.
bool WriteBuiltinResourcesFile(const std::string& path);
