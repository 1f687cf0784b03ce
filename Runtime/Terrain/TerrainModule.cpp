/*
 * Hands the module registry one callback for classes and one for script calls, and ties the node
 * drawers' static set-up and clean-up to the runtime's own.
 */
#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Here, where the module's entry keeps it linked into the player.
RegisterRuntimeInitializeAndCleanup sDrawerPool(&QuadTreeNodeRenderer::StaticInitialize,
                                                &QuadTreeNodeRenderer::StaticDestroy, 0);
} // namespace

void RegisterTerrainClasses()
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
}

void RegisterTerrainICallModule()
{
    ExportTerrains();
    ExportTerrainDataBindings();
    ExportWindZoneBindings();
}

void RegisterModule_Terrain()
{
    RegisterModuleFunctions(&RegisterTerrainClasses, &RegisterTerrainICallModule);
}

void CleanupModule_Terrain()
{
    // Takes the same two function pointers as the registration, so a change to one call must be
    // made in both.
    UnregisterModuleFunctions(&RegisterTerrainClasses, &RegisterTerrainICallModule);
}
