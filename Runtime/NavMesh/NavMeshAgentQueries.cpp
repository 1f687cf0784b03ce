/*
 * Lets an agent inspect, switch and finish the off-mesh link it is on, find the next one along its
 * corridor, and query the scene's mesh from where it is. The crowd holds the agent's state,
 * corridor and link animation, reached through m_AgentHandle; link data and polygon flags come
 * from the navigation mesh. Methods that begin with ReportOutsideCrowd stop when it returns true,
 * while the others test for a missing agent or crowd without reporting. m_HeldLinkInstanceID
 * carries state between calls: ActivateCurrentOffMeshLink stores a link there when switching it
 * off and takes it back when switching it on.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Utilities/LogAssert.h"

// The agent's off-mesh link operations and its queries of the scene's mesh.

// ---- Off-mesh links ---------------------------------------------------------------

std::uint32_t NavMeshAgent::GetInternalAnimationPolyRef() const
{
    dtCrowd* crowd = GetCrowdSystem();
    // A reference of 0 stands for no link, so callers get it both without a crowd and for an agent
    // that is not in one.
    if (crowd == nullptr || !InCrowdSystem())
        return 0;
    return crowd->getAgentAnimation(m_AgentHandle)->linkRef;
}

void NavMeshAgent::SetInternalAnimationPolyRef(std::uint32_t ref)
{
    dtCrowd* crowd = GetCrowdSystem();
    if (crowd != nullptr && InCrowdSystem())
        crowd->setAgentAnimationPolyRef(m_AgentHandle, ref);
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    return agent != nullptr && agent->state == kDtCrowdAgentOffMesh;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    const dtPolyRef linkRef = GetInternalAnimationPolyRef();
    int instanceID = 0;
    if (!activated)
    {
        // Switching off asks the mesh which object owns the link and keeps that instance ID. A
        // failed lookup counts as ID 0, a link without an object.
        const dtNavMeshQuery* query = GetInternalNavMeshQuery();
        if (query == nullptr || dtStatusFailed(query->getAttachedNavMesh()->getOffMeshLinkInstanceIDByRef(linkRef, &instanceID)))
            instanceID = 0;
        m_HeldLinkInstanceID = instanceID;
    }
    else
    {
        // Switching on uses the ID kept earlier instead of asking the mesh, and clears it. A
        // second activation in a row therefore finds 0 and goes through the settings.
        instanceID = m_HeldLinkInstanceID;
        m_HeldLinkInstanceID = 0;
    }
    Object* object = instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
    // An OffMeshLink object is switched itself. With ID 0, no object found or an object of another
    // type, access is set on the link's polygon instead.
    if (object != nullptr && object->IsDerivedFrom<OffMeshLink>())
        static_cast<OffMeshLink*>(object)->SetActivated(activated);
    else if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyAccess(linkRef, activated);
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData* data) const
{
    *data = OffMeshLinkData();
    if (!IsOnOffMeshLink())
        return false;
    const dtNavMesh* navmesh = GetInternalNavMeshQuery()->getAttachedNavMesh();
    const dtCrowdAgentAnimation* animation = GetCrowdSystem()->getAgentAnimation(m_AgentHandle);
    bool activated = false;
    // The lookup writes directly into the caller's record, so a failure clears it again rather
    // than leaving half-filled fields.
    if (!navmesh->GetOffMeshLinkData(animation->linkRef, &data->m_InstanceID, &data->m_LinkType, &activated))
    {
        *data = OffMeshLinkData();
        return false;
    }
    data->m_Valid = 1;
    data->m_Activated = activated ? 1 : 0;
    // Both end points come from the crowd's animation of this agent, not from the mesh as in
    // GetNextOffMeshLinkData.
    data->m_StartPos = ToVector3(animation->startPosition);
    data->m_EndPos = ToVector3(animation->endPosition);
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData* data) const
{
    *data = OffMeshLinkData();
    const dtCrowdAgent* agent = GetInternalAgent();
    // With fewer than two polygons there is nothing beyond the one the agent is on.
    if (agent == nullptr || !agent->corridor.isPathValid() || agent->corridor.getPathCount() < 2)
        return false;
    const dtNavMesh* navmesh = GetInternalNavMeshQuery()->getAttachedNavMesh();
    const dtPolyRef* path = agent->corridor.getPath();
    // The search starts at 1 because the end points are worked out from the polygon before the
    // link, path[i - 1]. The first link found decides the result; ground polygons fail the lookup
    // and are passed over.
    for (int i = 1; i < agent->corridor.getPathCount(); ++i)
    {
        bool activated = false;
        int instanceID = 0, linkType = 0;
        if (!navmesh->GetOffMeshLinkData(path[i], &instanceID, &linkType, &activated))
            continue;
        Vector3f start, end;
        // Each vector is filled as three consecutive floats from its x. The record is still in its
        // cleared state if this fails.
        if (navmesh->getOffMeshConnectionPolyEndPoints(path[i - 1], path[i], &start.x, &end.x) != kDtStatusSuccess)
            return false;
        data->m_Valid = 1;
        data->m_Activated = activated ? 1 : 0;
        data->m_InstanceID = instanceID;
        data->m_LinkType = linkType;
        data->m_StartPos = start;
        data->m_EndPos = end;
        return true;
    }
    return false;
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (ReportOutsideCrowd("CompleteOffMeshLink"))
        return;
    GetCrowdSystem()->completeOffMeshLink(m_AgentHandle);
}

// ---- Queries ----------------------------------------------------------------------

bool NavMeshAgent::DistanceToEdge(NavMeshHit* hit) const
{
    if (ReportOutsideCrowd("DistanceToEdge"))
        return false;
    NavMesh* navmesh = GetSceneNavMeshAsset();
    if (navmesh == nullptr)
        return false;
    // The query starts at the corridor's position, which belongs to the corridor's first polygon,
    // and uses the agent's own filter.
    return navmesh->DistanceToEdge(hit, ToVector3(GetInternalAgent()->corridor.getPos()), *GetFilter());
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit* hit) const
{
    if (ReportOutsideCrowd("Raycast"))
        return false;
    NavMesh* navmesh = GetSceneNavMeshAsset();
    // An infinite or NaN target is refused here, before it can reach the ray's arithmetic; the hit
    // is left untouched.
    if (navmesh == nullptr || !IsFinite(target))
        return false;
    return navmesh->Raycast(hit, ToVector3(GetInternalAgent()->corridor.getPos()), target, *GetFilter());
}

std::uint32_t NavMeshAgent::GetCurrentPolygonMask() const
{
    const dtCrowdAgent* agent = GetInternalAgent();
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    if (agent == nullptr || query == nullptr)
        return 0;
    // During a link traversal the flags are those of the link's polygon, otherwise those of the
    // first corridor polygon.
    if (agent->state == kDtCrowdAgentOffMesh)
        return query->getPolygonFlags(GetInternalAnimationPolyRef());
    return query->getPolygonFlags(agent->corridor.getFirstPoly());
}

bool NavMeshAgent::SamplePathPosition(std::uint32_t mask, float maxDistance, NavMeshHit* hit) const
{
    if (ReportOutsideCrowd("SamplePathPosition"))
        return false;
    const dtCrowdAgent* agent = GetInternalAgent();
    // Working on a copy lets the mask narrow this one query without changing the agent's filter.
    dtQueryFilter filter = *GetFilter();
    filter.includeMask &= mask;

    // Written as a negation so that a NaN distance also ends here, along with zero and negative
    // ones.
    if (agent->cornerCount == 0 || !(maxDistance > 0.0f))
    {
        hit->position = ToVector3(agent->position);
        hit->normal = Vector3f(0, 0, 0);
        hit->distance = 0.0f;
        hit->mask = GetCurrentPolygonMask();
        hit->hit = 0;
        return false;
    }
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    // If the narrowed filter rejects the polygon underfoot, the path is blocked at distance 0.
    if (!dtPassRef(*query->getAttachedNavMesh(), agent->corridor.getFirstPoly(), filter))
    {
        hit->position = ToVector3(agent->corridor.getPos());
        hit->normal = Vector3f(0, 0, 0);
        hit->distance = 0.0f;
        hit->mask = GetCurrentPolygonMask();
        hit->hit = 1;
        return true;
    }

    NavMesh* navmesh = GetSceneNavMeshAsset();
    Vector3f from = ToVector3(agent->corridor.getPos());
    float walked = 0.0f;
    // Walks corner to corner, casting a ray along each leg. With legs of 3 and 4 and maxDistance
    // 5, the first leg brings walked to 3; the second would reach 7, so it is cut to (5 - 3) / 4 =
    // half its length.
    for (int i = 0; i < agent->cornerCount; ++i)
    {
        Vector3f to = ToVector3(&agent->cornerVerts[i * 3]);
        const float length = Magnitude(to - from);
        const bool shortened = walked + length > maxDistance;
        if (shortened && length > 0.0f)
            to = from + (to - from) * ((maxDistance - walked) / length);
        if (navmesh != nullptr && navmesh->Raycast(hit, from, to, filter))
        {
            // The ray measures from the start of its own leg, so the legs already walked are
            // added.
            hit->distance += walked;
            return true;
        }
        if (shortened)
        {
            hit->distance = maxDistance;
            return false;
        }
        walked += length;
        from = to;
    }
    // The corners ran out before maxDistance: the last corner is the result, and distance holds
    // the length actually walked.
    hit->position = from;
    hit->normal = Vector3f(0, 0, 0);
    hit->distance = walked;
    hit->mask = GetCurrentPolygonMask();
    hit->hit = 0;
    return false;
}

void NavMeshAgent::SetLayerCost(unsigned int layer, float cost)
{
    if (ReportOutsideCrowd("SetLayerCost"))
        return;
    // The index is unsigned, so a negative value converted by a caller becomes huge and fails this
    // one test too.
    if (layer >= unsigned(NavMeshLayers::kLayerCount))
    {
        ErrorString("Index out of bounds");
        return;
    }
    GetCrowdSystem()->updateAgentFilterCost(m_AgentHandle, int(layer), cost);
}

float NavMeshAgent::GetLayerCost(unsigned int layer) const
{
    if (ReportOutsideCrowd("GetLayerCost"))
        return 0.0f;
    if (layer >= unsigned(NavMeshLayers::kLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return GetFilter()->areaCosts[layer];
}

