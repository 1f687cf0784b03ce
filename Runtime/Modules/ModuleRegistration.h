#pragma once
// Modules: optional engine features that contribute their classes to the class
// registry and their internal calls to the scripting bindings through one
// registration record each. The player registers every linked module once at
// start-up, in a fixed order (ModuleTable.def), and cleans them up in reverse
// (RegisterAvailableModules and CleanupAvailableModules,
// Runtime/Misc/RegisterAllClasses.h). This library holds only the list: the
// modules' libraries sit above it.

typedef void ModuleClassRegistration();
typedef void ModuleICallRegistration();

struct ModuleRegistrationInfo
{
    ModuleClassRegistration* registerClassesCallback = nullptr;
    ModuleICallRegistration* registerIcallsCallback = nullptr;
};

enum { kMaxModuleCount = 10 };

// Appends the record; callers stay within kMaxModuleCount (the player registers 7).
void RegisterModuleInfo(const ModuleRegistrationInfo& info);
// Removes the record with these functions, keeping the order of the others;
// a record that is not in the list is left alone.
void UnregisterModuleInfo(const ModuleRegistrationInfo& info);
int GetAvailableModuleCount();
void ResetModuleRegistrationForTesting();

// What every RegisterModule_<name>() and CleanupModule_<name>() does with the
// list: its record of the module's two functions, added and removed again.
void RegisterModuleFunctions(ModuleClassRegistration* classes, ModuleICallRegistration* icalls);
void UnregisterModuleFunctions(ModuleClassRegistration* classes, ModuleICallRegistration* icalls);

// Run the registered modules' functions in list order; records without one are
// skipped. RegisterAllClasses calls the first after the core's classes,
// RegisterAllInternalCalls the second after the core's bindings.
void RegisterAllAvailableModuleClasses();
void RegisterAllAvailableModuleICalls();

#define TOVIX_MODULE(name) \
    void RegisterModule_##name(); \
    void CleanupModule_##name();
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
