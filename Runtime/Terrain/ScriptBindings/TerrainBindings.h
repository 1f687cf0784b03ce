#pragma once
// The terrain module's internal calls, registered by its module entry.

// The 51 calls of TovixEngine.Terrain and TovixEngine.Tree (Runtime/Export/Bindings/TerrainBindings.cpp).
void ExportTerrains();
// The 66 calls of TovixEngine.TerrainData (Runtime/Export/Bindings/TerrainDataBindings.cpp).
void ExportTerrainDataBindings();
// The twelve calls of TovixEngine.WindZone (Runtime/Export/Bindings/WindZoneBindings.cpp).
void ExportWindZoneBindings();
