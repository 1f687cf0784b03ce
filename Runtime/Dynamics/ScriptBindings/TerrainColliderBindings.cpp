// Internal calls of TovixEngine.TerrainCollider: its terrain data.
#include "Runtime/Dynamics/ScriptBindings/PhysicsBindingSupport.h"

#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Terrain/TerrainData.h"

using namespace PhysicsBindings;

namespace
{
MonoObject* TerrainCollider_Get_Custom_PropTerrainData(Self<TerrainCollider> self)
{
    TOVIX_BINDING_MAIN_THREAD("get_terrainData");
    // The native terrain data is wrapped as a managed object for the return to script.
    return Wrap(GetRefOrRaise(self).GetTerrainData());
}

void TerrainCollider_Set_Custom_PropTerrainData(Self<TerrainCollider> self, MonoObject* terrainData)
{
    TOVIX_BINDING_MAIN_THREAD("set_terrainData");
    // The reference is built from the object's instance ID, so this binding never dereferences the
    // terrain data itself.
    GetRefOrRaise(self).SetTerrainData(PPtr<TerrainData>(InstanceIDOf(terrainData)));
}

#define TERRAIN_COLLIDER_ICALLS(X)                                                                    \
    X("TovixEngine.TerrainCollider::get_terrainData", TerrainCollider_Get_Custom_PropTerrainData)     \
    X("TovixEngine.TerrainCollider::set_terrainData", TerrainCollider_Set_Custom_PropTerrainData)

// Must stay ahead of the export function, which calls the register function generated here.
TOVIX_ICALL_TABLES(TerrainColliderBindings, TERRAIN_COLLIDER_ICALLS)
#undef TERRAIN_COLLIDER_ICALLS

void ExportTerrainColliderBindings()
{
    RegisterTerrainColliderBindingsTable();
}

// Installed when the terrain collider is linked in (its class is always).
const bool sInstalled = (SetTerrainColliderBindingsExport(&ExportTerrainColliderBindings), true);
} // namespace

// Reads true once this source's static initialisation has run, and false before that. Referring to
// this function from elsewhere also makes a linker keep this object when it sits in a static
// library.
bool TerrainColliderBindingsInstalled()
{
    return sInstalled;
}
