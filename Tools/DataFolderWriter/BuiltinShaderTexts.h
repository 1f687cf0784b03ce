#pragma once
// The project's own texts of the built-in shaders, by their built-in resource
// names, and of the default Diffuse shader that games register by name.

#include <cstddef>

// Null for a name the project has no text for yet.
const char* FindBuiltinShaderText(const char* resourceName);
// "Diffuse": one lit pass of the main colour over the main texture.
extern const char* const kDiffuseShaderText;
// "Lit": the main texture lit per pixel in the forward base and add passes,
// with shadow caster and collector passes for the main light's shadows.
extern const char* const kLitShaderText;

// Shaders of the built-in resources file that the player's resource table
// does not list: the engine finds them by their text's name through the
// game's script mapper ("UI/Default", "UI/Default Font").
struct BuiltinShaderByName
{
    const char* resourceName;
    int fileID;
};
extern const BuiltinShaderByName kBuiltinShadersFoundByName[];
extern const size_t kBuiltinShadersFoundByNameCount;
