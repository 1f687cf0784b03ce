#include "Runtime/Modules/ModuleRegistration.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstring>

namespace
{
ModuleRegistrationInfo gModuleRegistrationInfos[kMaxModuleCount];
int gAvailableModuleCount = 0;
} // namespace

void ValidateRegisteredClassID(ClassRegistrationContext&, int, const char*) {}

void RegisterModuleInfo(const ModuleRegistrationInfo& info)
{
    if (gAvailableModuleCount >= kMaxModuleCount)
    {
        ErrorString("RegisterModuleInfo: too many modules");
        return;
    }
    gModuleRegistrationInfos[gAvailableModuleCount++] = info;
}

int GetAvailableModuleCount() { return gAvailableModuleCount; }

void ResetModuleRegistrationForTesting()
{
    for (ModuleRegistrationInfo& info : gModuleRegistrationInfos)
        info = ModuleRegistrationInfo();
    gAvailableModuleCount = 0;
}

namespace
{
BuiltModuleLookup* gBuiltModuleLookup = nullptr;

void RegisterBuiltModule(const char* name)
{
    if (gBuiltModuleLookup == nullptr)
        return;
    if (ModuleRegistrationFunction* registration = gBuiltModuleLookup(name))
        registration();
}
} // namespace

void SetBuiltModuleLookup(BuiltModuleLookup* lookup)
{
    gBuiltModuleLookup = lookup;
}

// Placeholders are defined below; built modules are found through the lookup.
#define TOVIX_STATIC_MODULE_P(name) RegisterModule_##name();
#define TOVIX_STATIC_MODULE_B(name) RegisterBuiltModule(#name);

void RegisterStaticallyLinkedModules()
{
#define TOVIX_MODULE(name, state) TOVIX_STATIC_MODULE_##state(name)
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
}
#undef TOVIX_STATIC_MODULE_B
#undef TOVIX_STATIC_MODULE_P

void RegisterAvailableModules()
{
    if (gAvailableModuleCount == 0)
        RegisterStaticallyLinkedModules();
}

void RegisterAllAvailableModuleClasses(ClassRegistrationContext& context)
{
    if (gAvailableModuleCount == 0)
        RegisterStaticallyLinkedModules();
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gModuleRegistrationInfos[i].registerClassesCallback != nullptr)
            gModuleRegistrationInfos[i].registerClassesCallback(context);
}

void RegisterAllAvailableModuleICalls()
{
    if (gAvailableModuleCount == 0)
        RegisterStaticallyLinkedModules();
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gModuleRegistrationInfos[i].registerIcallsCallback != nullptr)
            gModuleRegistrationInfos[i].registerIcallsCallback();
}

// ---- Modules that are not built yet ----------------------------------------
// Their class registration registers the rows of the class ID table that the
// module owns, in table order; they have no internal calls.

#define TOVIX_MODULE_PLACEHOLDER_B(name)
#define TOVIX_MODULE_PLACEHOLDER_P(name)                                                   \
    static void RegisterModuleClasses_##name(ClassRegistrationContext&)                    \
    {                                                                                     \
        RegisterModuleClassRows(#name);                                                   \
    }                                                                                     \
    void RegisterModule_##name()                                                          \
    {                                                                                     \
        ModuleRegistrationInfo info;                                                      \
        info.registerClassesCallback = &RegisterModuleClasses_##name;                      \
        RegisterModuleInfo(info);                                                         \
    }

namespace
{
BuiltClassRowLookup* gBuiltClassRowLookup = nullptr;

// The RegisterClass_<name>() hook of a row, by class ID: placeholders are
// here (ClassPlaceholders.cpp); built classes are found through the lookup
// the player installs.
ClassRowRegistration* RowRegisterHook(int classID)
{
    switch (classID)
    {
#define TOVIX_ROW_HOOK_B(id, name) case id: return gBuiltClassRowLookup != nullptr ? gBuiltClassRowLookup(id) : nullptr;
#define TOVIX_ROW_HOOK_P(id, name) case id: return &RegisterClass_##name;
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks, state) TOVIX_ROW_HOOK_##state(id, name)
#include "Runtime/BaseClasses/ClassIDTable.def"
#undef TOVIX_CLASS
#undef TOVIX_ROW_HOOK_P
#undef TOVIX_ROW_HOOK_B
    default: return nullptr;
    }
}

void CallRowRegisterHook(int classID)
{
    if (ClassRowRegistration* hook = RowRegisterHook(classID))
        hook();
}
} // namespace

void SetBuiltClassRowLookup(BuiltClassRowLookup* lookup)
{
    gBuiltClassRowLookup = lookup;
}

void RegisterModuleClassRows(const char* module)
{
    for (const ClassIDTableRow& row : kClassIDTable)
        if (std::strcmp(row.registeredBy, module) == 0)
            CallRowRegisterHook(row.classID);
}

#define TOVIX_MODULE(name, state) TOVIX_MODULE_PLACEHOLDER_##state(name)
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
