#include "Runtime/NavMesh/NavigationModule.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/NavMesh/NavMeshBindingSupport.h"

void RegisterNavMeshClasses(ClassRegistrationContext&)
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
    ModuleRegistrationInfo info;
    info.registerClassesCallback = &RegisterNavMeshClasses;
    info.registerIcallsCallback = &RegisterNavmeshICallModule;
    RegisterModuleInfo(info);
}
