#pragma once
// Modules: optional engine features that contribute their classes to the class
// registry and their internal calls to the scripting bindings through one
// registration record each. All modules are linked into the player and
// registered in a fixed order (ModuleTable.def).

// Carries no data; passed to each module's class registration.
struct ClassRegistrationContext
{
};

void ValidateRegisteredClassID(ClassRegistrationContext& context, int classID, const char* name);

struct ModuleRegistrationInfo
{
    void (*registerClassesCallback)(ClassRegistrationContext&) = nullptr;
    void (*registerIcallsCallback)() = nullptr;
};

enum { kMaxModuleCount = 10 };

// Appends the record; callers stay within kMaxModuleCount (the player registers 7).
void RegisterModuleInfo(const ModuleRegistrationInfo& info);
int GetAvailableModuleCount();
void ResetModuleRegistrationForTesting();

void RegisterStaticallyLinkedModules();
void RegisterAvailableModules();
void RegisterAllAvailableModuleClasses(ClassRegistrationContext& context);
void RegisterAllAvailableModuleICalls();

// RegisterAllClasses (Runtime/Misc/RegisterAllClasses.h) registers the engine
// core's classes, then these.

#define TOVIX_MODULE(name, state) void RegisterModule_##name();
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
