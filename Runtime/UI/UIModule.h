#pragma once
// The UI module's entry: RegisterModule_UI registers the module's classes
// (canvas renderer, canvas group, rect transform, canvas, in this order)
// and its script bindings with the module registry.

#include "Runtime/Modules/ModuleRegistration.h"

void RegisterUIClasses();
void RegisterUIICallModule();
