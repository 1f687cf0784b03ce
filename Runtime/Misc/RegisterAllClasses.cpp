#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterAllClasses()
{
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
