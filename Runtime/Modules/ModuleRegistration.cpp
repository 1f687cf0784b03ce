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

void RegisterStaticallyLinkedModules()
{
#define TOVIX_MODULE(name, state) RegisterModule_##name();
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
}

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
        for (const ClassIDTableRow& row : kClassIDTable)                                  \
            if (std::strcmp(row.registeredBy, #name) == 0)                                 \
                CallRowRegisterHook(row.classID);                                          \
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

#define TOVIX_MODULE(name, state) TOVIX_MODULE_PLACEHOLDER_##state(name)
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
