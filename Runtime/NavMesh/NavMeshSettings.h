#pragma once
// The per-scene navigation settings (manager-context slot 21): names the
// scene's NavMesh asset, hands it to the navigation manager on load, and
// forwards off-mesh overrides to its run-time mesh. Its class initialisation
// creates the manager and fills the player loop's navigation slot.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

class dtNavMesh;

class NavMeshSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void SetNavMesh(PPtr<NavMesh> navmesh) { m_NavMesh = navmesh; }
    PPtr<NavMesh> GetNavMesh() const { return m_NavMesh; }
    // The referenced asset (loaded when needed), or null.
    NavMesh* GetNavMeshAsset() const { return m_NavMesh; }
    // The run-time mesh of the referenced asset (loaded when needed), or null.
    dtNavMesh* GetInternalNavMesh() const;

    bool SetOffMeshPolyInstanceID(std::uint32_t ref, int instanceID);
    void SetOffMeshPolyCostOverride(std::uint32_t ref, float cost);
    void SetOffMeshPolyAccess(std::uint32_t ref, bool access);

private:
    PPtr<NavMesh> m_NavMesh;
};

NavMeshSettings* GetNavMeshSettingsPtr();
// The scene's asset and its run-time mesh; null without settings or mesh.
NavMesh* GetSceneNavMeshAsset();
dtNavMesh* GetSceneNavMesh();

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}
