#pragma once
// Every class the player registers: the engine core's classes in the fixed
// order of the class ID table, then each module's classes in module order.
// It names every library's classes, so it sits with the player at the top.
//
// The modules' lifetime: RegisterAvailableModules at the player's start,
// before RegisterAllClasses, and CleanupAvailableModules, its mirror, at its
// end once every object and class is cleaned up.
void RegisterAllClasses();

// Runs every linked module's RegisterModule_<name>() in ModuleTable.def's
// order.
void RegisterStaticallyLinkedModules();
// RegisterStaticallyLinkedModules when no module is registered; otherwise
// nothing.
void RegisterAvailableModules();
// Runs every CleanupModule_<name>() in reverse order: the module list ends
// empty and each module has freed what its registration made.
void CleanupAvailableModules();
