#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ProceduralCacheStoreInstall.h"
#include "Runtime/Modules/ModuleRegistration.h"

#include <cstring>

// The registration of every built class by class ID, for the modules that are
// not built yet but own some built classes.
static ClassRowRegistration* BuiltClassRow(int classID)
{
    switch (classID)
    {
#define TOVIX_ROW_HOOK_B(id, name) case id: return &RegisterClass_##name;
#define TOVIX_ROW_HOOK_P(id, name)
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks, state) TOVIX_ROW_HOOK_##state(id, name)
#include "Runtime/BaseClasses/ClassIDTable.def"
#undef TOVIX_CLASS
#undef TOVIX_ROW_HOOK_P
#undef TOVIX_ROW_HOOK_B
    default: return nullptr;
    }
}

// The registration of every built module by name.
static ModuleRegistrationFunction* BuiltModule(const char* name)
{
#define TOVIX_BUILT_MODULE_B(module) \
    if (std::strcmp(name, #module) == 0) \
        return &RegisterModule_##module;
#define TOVIX_BUILT_MODULE_P(module)
#define TOVIX_MODULE(module, state) TOVIX_BUILT_MODULE_##state(module)
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
#undef TOVIX_BUILT_MODULE_P
#undef TOVIX_BUILT_MODULE_B
    (void)name;
    return nullptr;
}

static const bool sBuiltLookupsInstalled =
    (SetBuiltClassRowLookup(&BuiltClassRow), SetBuiltModuleLookup(&BuiltModule), true);

void RegisterAllClasses()
{
    InstallGameObjectUtilityCalls();
    InstallProceduralCacheStore();
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks, state) TOVIX_CORE_ROW_##module(name)
#define TOVIX_CORE_ROW_core(name) RegisterClass_##name();
#define TOVIX_CORE_ROW_Navigation(name)
#define TOVIX_CORE_ROW_Animation(name)
#define TOVIX_CORE_ROW_Physics(name)
#define TOVIX_CORE_ROW_Terrain(name)
#define TOVIX_CORE_ROW_Physics2D(name)
#define TOVIX_CORE_ROW_Audio(name)
#define TOVIX_CORE_ROW_UI(name)
#include "Runtime/BaseClasses/ClassIDTable.def"
#undef TOVIX_CLASS
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
}
