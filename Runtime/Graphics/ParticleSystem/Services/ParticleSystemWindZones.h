#pragma once
// The wind manager's active zones as the external-forces module reads them.

#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

#include <cstddef>

// Writes the first min(count, capacity) active zones, in list order, and
// returns the count of active zones. Main thread.
size_t CollectParticleSystemWindZones(ParticleSystemWindZone* zones, size_t capacity);
// Makes the module read the wind manager's zones (start-up).
void InstallParticleSystemWindZoneSource();
