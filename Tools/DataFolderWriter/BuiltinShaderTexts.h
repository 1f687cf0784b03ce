#pragma once
// The project's own texts of the built-in shaders, by their built-in resource
// names, and of the default Diffuse shader that games register by name.

// Null for a name the project has no text for yet.
const char* FindBuiltinShaderText(const char* resourceName);
// "Diffuse": one lit pass of the main colour over the main texture.
extern const char* const kDiffuseShaderText;
// "Lit": the main texture lit per pixel in the forward base and add passes,
// with shadow caster and collector passes for the main light's shadows.
extern const char* const kLitShaderText;
