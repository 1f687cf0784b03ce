#pragma once
// What the texture binding files share: their registration entries, run in
// this order by ExportTextureBindings, and the tests every pixel call makes.

#include <cstdint>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Texture2D;

void RegisterTextureClassBindings();
void RegisterTexture2DBindings();
void RegisterCubemapBindings();
void RegisterVolumeAndSparseTextureBindings();
void RegisterRenderTextureBindings();

// Raises TovixException naming the texture when scripts may not touch its pixels.
void RaiseIfNotReadable(const Texture2D& texture);

// A new Color array of count elements, or null (logged with the call's name)
// when the count is negative or larger than a managed array holds.
MonoArray* NewColorArrayOrNull(int64_t count, const char* memberName);
