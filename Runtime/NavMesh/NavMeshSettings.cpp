/*
 * Ties the scene's NavMesh asset to the navigation manager and gives the rest of the code one
 * place to ask for the current mesh. Loading the settings builds the asset's run-time mesh and
 * passes it to the manager; destroying them makes the manager drop what it took from that mesh.
 * Off-mesh overrides and the free functions at the end look the mesh up again on each call and
 * tolerate its absence.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "External/Recast/Detour/DetourNavMesh.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshManager.h"

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

NavMeshSettings::~NavMeshSettings()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->CleanupMeshDependencies();
}

void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    CleanupNavMeshManager();
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    NavMesh* asset = m_NavMesh;
    if (asset != nullptr)
    {
        // Create comes first because the mesh and the height query are read from the asset on the
        // next line.
        asset->Create();
        manager->Initialize(asset->GetNavMesh(), asset->GetHeightMeshQuery());
        return;
    }
    // With no asset named, the manager lets go of an earlier scene's mesh before it is initialised
    // with none.
    manager->CleanupMeshDependencies();
    manager->Initialize(nullptr, nullptr);
}

dtNavMesh* NavMeshSettings::GetInternalNavMesh() const
{
    NavMesh* asset = m_NavMesh;
    return asset != nullptr ? asset->GetNavMesh() : nullptr;
}

bool NavMeshSettings::SetOffMeshPolyInstanceID(std::uint32_t ref, int instanceID)
{
    dtNavMesh* navmesh = GetInternalNavMesh();
    // False covers both cases: no mesh, or a reference the mesh refused.
    return navmesh != nullptr && dtStatusSucceed(navmesh->setOffMeshPolyInstanceID(ref, instanceID));
}

void NavMeshSettings::SetOffMeshPolyCostOverride(std::uint32_t ref, float cost)
{
    if (dtNavMesh* navmesh = GetInternalNavMesh())
        navmesh->setOffMeshPolyCostOverride(ref, cost);
}

void NavMeshSettings::SetOffMeshPolyAccess(std::uint32_t ref, bool access)
{
    if (dtNavMesh* navmesh = GetInternalNavMesh())
        navmesh->setOffMeshPolyAccess(ref, access);
}

NavMeshSettings* GetNavMeshSettingsPtr()
{
    // The cast is unchecked, so this context slot must hold a NavMeshSettings or null.
    return static_cast<NavMeshSettings*>(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
}

NavMesh* GetSceneNavMeshAsset()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMeshAsset() : nullptr;
}

dtNavMesh* GetSceneNavMesh()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetInternalNavMesh() : nullptr;
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
IMPLEMENT_CLASS_HAS_INIT(NavMeshSettings)
