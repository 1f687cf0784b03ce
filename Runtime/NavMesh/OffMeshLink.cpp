/*
 * Keeps one off-mesh connection in step with its component, either a baked polygon (m_DtPolyRef)
 * or a link added at run time (m_DynamicPolyRef); 0 means none. Changes to the mesh or the
 * transforms lead to UpdatePositions, which closes the baked connection, removes the old dynamic
 * link and adds a new one. Access and cost go through the scene's settings, while dynamic links
 * are added to and removed from the mesh directly. Registration with the manager is tracked apart
 * from both references, by m_ManagerHandle.
 */
#include "Runtime/NavMesh/OffMeshLink.h"

#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"

#include <cmath>

namespace
{
void SetAccess(std::uint32_t ref, bool access)
{
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyAccess(ref, access);
}

void SetCost(std::uint32_t ref, float cost)
{
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyCostOverride(ref, cost);
}

float SquaredDistance(const Vector3f& a, const float* b)
{
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_NavMeshLayer(0),
      m_AutoUpdatePositions(false),
      m_ShouldUpdateDynamic(false),
      m_DtPolyRef(0),
      m_DynamicPolyRef(0),
      m_ManagerHandle(-1),
      m_CostOverride(-1.0f),
      m_BiDirectional(true),
      m_Activated(true)
{
}

OffMeshLink::~OffMeshLink()
{
    // Both calls do nothing when RemoveFromManager has already run, since the handle is then -1
    // and the dynamic reference 0.
    Unregister();
    RemoveDynamicLink();
}

void OffMeshLink::Register()
{
    if (m_ManagerHandle != -1)
        return;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RegisterOffMeshLink(*this, m_ManagerHandle);
}

void OffMeshLink::Unregister()
{
    if (m_ManagerHandle == -1)
        return;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnregisterOffMeshLink(m_ManagerHandle);
    // Also reached when the manager is gone, so the link never keeps a stale handle.
    m_ManagerHandle = -1;
}

void OffMeshLink::RemoveDynamicLink()
{
    if (m_DynamicPolyRef == 0)
        return;
    if (dtNavMesh* navmesh = GetSceneNavMesh())
        navmesh->RemoveDynamicOffMeshLink(m_DynamicPolyRef);
    // Cleared even without a mesh, because the reference means nothing once its mesh has gone.
    m_DynamicPolyRef = 0;
}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        // Only a flag is set here; the link itself is made by a later UpdateMovedPositions or
        // UpdatePositions.
        m_ShouldUpdateDynamic = true;
        Register();
        return;
    }
    // A baked connection that stays where it was baked.
    Unregister();
    RemoveDynamicLink();
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    // Cost and access are set only once the mesh has accepted the reference for this component.
    if (settings != nullptr && settings->SetOffMeshPolyInstanceID(m_DtPolyRef, GetInstanceID()))
    {
        settings->SetOffMeshPolyCostOverride(m_DtPolyRef, m_CostOverride);
        settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef != 0)
        SetAccess(m_DtPolyRef, m_Activated);
    else
        UpdatePositions();
}

void OffMeshLink::RemoveFromManager()
{
    // Hands a baked connection back after it was replaced by a dynamic link.
    if (m_DtPolyRef != 0)
        SetAccess(m_DtPolyRef, m_Activated);
    Unregister();
    RemoveDynamicLink();
}

void OffMeshLink::OnNavMeshChanged()
{
    // The old reference belongs to the previous mesh, so it is dropped without a removal call;
    // passing it to the new mesh could hit an unrelated link.
    m_DynamicPolyRef = 0;
    m_ShouldUpdateDynamic = true;
}

void OffMeshLink::UpdatePositions()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    // Returning here leaves m_ShouldUpdateDynamic set, so an inactive object's update stays
    // pending.
    if (go == nullptr || !go->IsActive())
        return;
    SetAccess(m_DtPolyRef, false);
    // The old link has to go first: EnableDynamic returns early while a dynamic reference exists.
    RemoveDynamicLink();
    EnableDynamic();
    m_ShouldUpdateDynamic = false;
}

void OffMeshLink::EnableDynamic()
{
    // Registration comes before the tests, so a link that lacks an end or a mesh is still known to
    // the manager.
    Register();
    if (m_DynamicPolyRef != 0 || !m_Activated)
        return;
    Transform* end = m_End;
    Transform* start = m_Start;
    if (end == nullptr || start == nullptr)
        return;
    if (m_NavMeshLayer == NavMeshLayers::kNotWalkable)
        return;
    dtNavMesh* navmesh = GetSceneNavMesh();
    if (navmesh == nullptr)
        return;
    const Vector3f startPos = start->GetPosition();
    const Vector3f endPos = end->GetPosition();
    if (!IsFinite(startPos) || !IsFinite(endPos))
        return;
    // The ends are passed as pointers to x and read as three floats each.
    m_DynamicPolyRef = navmesh->AddDynamicOffMeshLink(&startPos.x, &endPos.x, GetInstanceID(), m_BiDirectional,
                                                      static_cast<unsigned char>(m_NavMeshLayer));
    if (m_DynamicPolyRef != 0)
        SetCost(m_DynamicPolyRef, m_CostOverride);
}

void OffMeshLink::DisableDynamic(bool unregister)
{
    if (unregister)
        Unregister();
    RemoveDynamicLink();
}

void OffMeshLink::DisableStatic()
{
    SetAccess(m_DtPolyRef, false);
}

bool OffMeshLink::ShouldUpdateDynamic() const
{
    Transform* start = m_Start;
    Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    // With both ends present but no link yet, an update is due, so a failed attempt is repeated
    // while the link follows its transforms.
    if (m_DynamicPolyRef == 0)
        return true;
    dtNavMesh* navmesh = GetSceneNavMesh();
    if (navmesh == nullptr)
        return false;
    const dtDynamicOffMeshLinkData* link = navmesh->GetDynamicOffMeshLink(m_DynamicPolyRef);
    if (link == nullptr)
        return true;
    // Squared lengths avoid a square root. With a radius of 5, an end moved by (3, 0, 4) gives 25
    // >= 25 and counts as moved.
    const float r2 = link->rad * link->rad;
    return SquaredDistance(start->GetPosition(), &link->pos[0]) >= r2 ||
           SquaredDistance(end->GetPosition(), &link->pos[3]) >= r2;
}

void OffMeshLink::UpdateMovedPositions()
{
    if (!m_ShouldUpdateDynamic)
    {
        // A pending update runs even when the link does not follow its transforms; only the
        // distance test depends on that setting.
        if (!m_AutoUpdatePositions)
            return;
        m_ShouldUpdateDynamic = ShouldUpdateDynamic();
        if (!m_ShouldUpdateDynamic)
            return;
    }
    UpdatePositions();
}

void OffMeshLink::SetCostOverride(float cost)
{
    if (cost == m_CostOverride)
        return;
    // With neither reference set the cost still gets stored, and EnableDynamic applies it to the
    // next link.
    SetCost(LinkRef(), cost);
    m_CostOverride = cost;
}

void OffMeshLink::SetActivated(bool value)
{
    if (value == m_Activated)
        return;
    // Stored before the calls below, since EnableDynamic reads m_Activated and refuses while it is
    // false.
    m_Activated = value;
    if (m_DtPolyRef != 0)
    {
        SetAccess(m_DtPolyRef, value);
        return;
    }
    if (value && m_DynamicPolyRef == 0)
        EnableDynamic();
    else if (!value && m_DynamicPolyRef != 0)
    {
        // A switched-off dynamic link leaves the manager too; EnableDynamic registers it again.
        Unregister();
        RemoveDynamicLink();
    }
}

void OffMeshLink::SetNavMeshLayer(std::uint32_t layer)
{
    if (layer == m_NavMeshLayer)
        return;
    m_NavMeshLayer = layer;
    UpdatePositions();
}

bool OffMeshLink::GetOccupied() const
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    const dtCrowd* crowd = manager != nullptr ? manager->GetCrowdSystem() : nullptr;
    return crowd != nullptr && crowd->IsRefOccupied(LinkRef());
}

IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)
IMPLEMENT_CLASS(OffMeshLink)
