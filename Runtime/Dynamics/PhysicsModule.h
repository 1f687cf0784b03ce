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
void RegisterPhysicsClasses();
// The terrain collider's class is the module's last; its library sits above
// this one (it needs the terrain), so the player's start-up hands in its
// registration. Null leaves the class out.
void SetTerrainColliderClassRegistration(void (*registerClass)());
void RegisterPhysicsICallModule();
// Registers the physics internal calls (ScriptBindings/), from
// RegisterPhysicsICallModule.
void ExportNewDynamics();
