#pragma once
// The 2D physics module's entry: its class registration and its internal
// calls, handed to the module registry.

#include "Runtime/Modules/ModuleRegistration.h"

void RegisterPhysics2DClasses();
void RegisterPhysics2DICallModule();
// Registers the module's script internal calls (RegisterPhysics2DICallModule
// calls it).
void ExportPhysics2DBindings();
