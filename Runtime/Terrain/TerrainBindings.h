#pragma once
// The terrain module's internal calls, registered by its module entry.

// The twelve calls of TovixEngine.WindZone (Runtime/Export/Bindings/WindZoneBindings.cpp).
void ExportWindZoneBindings();
