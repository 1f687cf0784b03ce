#pragma once
// The terrain module's internal calls, registered by its module entry.

// The 51 calls of TovixEngine.Terrain and TovixEngine.Tree (TerrainBindings.cpp).
void ExportTerrains();
// The 66 calls of TovixEngine.TerrainData (TerrainDataBindings.cpp).
void ExportTerrainDataBindings();
// The twelve calls of TovixEngine.WindZone (WindZoneBindings.cpp).
void ExportWindZoneBindings();
