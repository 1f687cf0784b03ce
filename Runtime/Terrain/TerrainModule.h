#pragma once
// The terrain module's entry: its classes (TerrainData, then Tree) and the
// internal calls of the terrain component, the terrain data and wind zones,
// handed to the module registry.
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterTerrainClasses();
void RegisterTerrainICallModule();
