/*
 * Joins the navigation classes and script calls to the module registry through two callbacks,
 * which the registry receives as function pointers.
 */
#include "Runtime/NavMesh/NavigationModule.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/NavMesh/ScriptBindings/NavMeshBindingSupport.h"

void RegisterNavMeshClasses()
{
    RegisterClass_NavMeshLayers();
    RegisterClass_NavMesh();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshSettings();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObstacle();
}

void RegisterNavmeshICallModule()
{
    ExportNavMeshAgentBindings();
    ExportNavMeshBindings();
    ExportNavMeshPathBindings();
    ExportNavMeshObstacleBindings();
}

void RegisterModule_Navigation()
{
    RegisterModuleFunctions(&RegisterNavMeshClasses, &RegisterNavmeshICallModule);
}

void CleanupModule_Navigation()
{
    // Must name the same two functions as RegisterModule_Navigation, or the pair given there is
    // not the one withdrawn.
    UnregisterModuleFunctions(&RegisterNavMeshClasses, &RegisterNavmeshICallModule);
}
