#pragma once
// The navigation module's entry: its class registration and its internal
// calls, handed to the module registry.
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterNavMeshClasses();
// Registers the internal calls of the agent, the mesh, paths and obstacles.
void RegisterNavmeshICallModule();
