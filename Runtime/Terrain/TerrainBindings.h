#pragma once
// The terrain module's internal calls, registered by its module entry.

// The 51 calls of TovixEngine.Terrain and TovixEngine.Tree (Runtime/Export/Bindings/TerrainBindings.cpp).
void ExportTerrains();
// The twelve calls of TovixEngine.WindZone (Runtime/Export/Bindings/WindZoneBindings.cpp).
void ExportWindZoneBindings();
