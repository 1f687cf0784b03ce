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

// A module that is not built yet registers its rows of the class ID table;
// a row whose class is built has its registration in that class's library,
// above this one. The player installs the lookup of those (during static
// initialisation of RegisterAllClasses.cpp, which names every class); without
// it such rows are left out.
typedef void ClassRowRegistration();
typedef ClassRowRegistration* BuiltClassRowLookup(int classID);
void SetBuiltClassRowLookup(BuiltClassRowLookup* lookup);

// Registers the rows of the class ID table that the module owns, in table
// order: what a module that is not built yet registers, and what a built
// module's class registration calls for its rows.
void RegisterModuleClassRows(const char* module);

// A built module (state B in ModuleTable.def) defines RegisterModule_<name>()
// in its own library, above this one; the player installs the lookup of
// those by module name (beside the class row lookup). Without it a built
// module is left out of the static registration.
typedef void ModuleRegistrationFunction();
typedef ModuleRegistrationFunction* BuiltModuleLookup(const char* name);
void SetBuiltModuleLookup(BuiltModuleLookup* lookup);

#define TOVIX_MODULE(name, state) void RegisterModule_##name();
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
