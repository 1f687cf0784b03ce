#pragma once
// The 3D physics module: its registration with the module registry and the
// implementation of the module interface the rest of the engine calls
// (IPhysics). The interface exists from the physics manager's class
// initialisation to its clean-up.

// Allocates the interface (label Physics, root "PhysicsInterface") and
// installs it; CleanupPhysicsModule frees it and installs null.
void InitializePhysicsModule();
void CleanupPhysicsModule();

// The class registration of the module, in the module's order.
struct ClassRegistrationContext;
void RegisterPhysicsClasses(ClassRegistrationContext& context);
void RegisterPhysicsICallModule();
// Registers the physics internal calls (ScriptBindings/), from
// RegisterPhysicsICallModule.
void ExportNewDynamics();
