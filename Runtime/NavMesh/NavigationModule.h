#pragma once
// The navigation module's entry: its class registration and its internal
// calls, handed to the module registry.
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterNavMeshClasses();
// The module's script internal calls; none are registered yet.
void RegisterNavmeshICallModule();
