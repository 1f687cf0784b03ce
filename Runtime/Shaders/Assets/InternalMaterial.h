#pragma once
// Materials the engine makes over its own built-in shaders, hidden and never
// saved.

namespace Tovix
{
class Material;
}

// The material over the shader the mapper gives for the name now, kept by
// instance ID in materialID (a destroyed one is made again, never dangles);
// made again, the old one destroyed, when the mapper gives another shader.
// Null without that shader.
Tovix::Material* GetInternalMaterial(const char* shaderName, int& materialID);
