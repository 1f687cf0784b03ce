/*
 * Turns two tables into registration calls: the module table becomes an array of register and
 * cleanup pairs, and the class table becomes direct calls for its core rows. Cleanup walks the
 * same array backwards, so both directions stay in step with one table.
 */
#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ProceduralCacheStoreInstall.h"
#include "Runtime/Modules/ModuleRegistration.h"

#include <iterator>

namespace
{
struct StaticModule
{
    void (*registerModule)();
    void (*cleanupModule)();
};

const StaticModule kStaticModules[] = {
#define TOVIX_MODULE(name) {&RegisterModule_##name, &CleanupModule_##name},
#include "Runtime/Modules/ModuleTable.def"
#undef TOVIX_MODULE
};
} // namespace

void RegisterStaticallyLinkedModules()
{
    // The terrain collider's library sits above 3D physics, which registers its class.
    SetTerrainColliderClassRegistration(&RegisterClass_TerrainCollider);
    for (const StaticModule& module : kStaticModules)
        module.registerModule();
}

void RegisterAvailableModules()
{
    // Modules that are already registered are left as they are, so this path does not register
    // them twice.
    if (GetAvailableModuleCount() == 0)
        RegisterStaticallyLinkedModules();
}

void CleanupAvailableModules()
{
    for (auto module = std::rbegin(kStaticModules); module != std::rend(kStaticModules); ++module)
        module->cleanupModule();
    SetTerrainColliderClassRegistration(nullptr);
}

void RegisterAllClasses()
{
    InstallGameObjectUtilityCalls();
    InstallProceduralCacheStore();
// The module field of a row picks the macro: a core row named Foo becomes a call of
// RegisterClass_Foo, while a UI row expands to nothing because its class comes with its module
// below. A module name new to the table needs its own empty macro here, or the build fails.
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks) TOVIX_CORE_ROW_##module(name)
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
    RegisterAllAvailableModuleClasses();
}
