/*
 * Carries agents' link references across a mesh rebuild in two passes. The first turns each
 * polygon reference into a record that does not depend on the old mesh, and the second looks up a
 * new reference from it. Records hold positions in the agent array, so both passes need the same
 * agents in the same order. Dynamic links must have been re-made before the second pass, which
 * reads their current reference.
 */
#include "Runtime/NavMesh/OffMeshLinkOccupancy.h"

#include "External/Recast/Detour/DetourNavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/OffMeshLink.h"

void ExtractAgentLinkStates(const std::vector<NavMeshAgent*>& agents, std::vector<AgentLinkState>& states)
{
    states.clear();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    const dtNavMesh* navmesh = manager != nullptr ? manager->GetInternalNavMesh() : nullptr;
    if (navmesh == nullptr)
        return;
    for (size_t i = 0; i < agents.size(); ++i)
    {
        const dtPolyRef ref = agents[i]->GetInternalAnimationPolyRef();
        if (ref == 0)
            continue;
        const int staticIndex = navmesh->GetStaticOffMeshLinkIndexFromPolyRef(ref);
        int instanceID = 0;
        if (staticIndex == -1)
        {
            if (dtStatusFailed(navmesh->getOffMeshLinkInstanceIDByRef(ref, &instanceID)))
                instanceID = 0;
            // An unowned dynamic link is skipped, because instance ID 0 in a record marks a baked
            // connection and would send the second pass down the wrong branch.
            if (instanceID == 0)
                continue;
        }
        states.push_back({int(i), int(navmesh->decodePolyIdTile(ref)), staticIndex, instanceID});
    }
}

void UpdateAgentLinkStates(const std::vector<AgentLinkState>& states, const std::vector<NavMeshAgent*>& agents)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    const dtNavMesh* navmesh = manager != nullptr ? manager->GetInternalNavMesh() : nullptr;
    if (navmesh == nullptr)
        return;
    for (const AgentLinkState& state : states)
    {
        // Guards against an agent array that has become shorter since the records were taken.
        if (state.agentIndex < 0 || size_t(state.agentIndex) >= agents.size())
            continue;
        dtPolyRef ref = 0;
        if (state.instanceID == 0)
        {
            // 0 when the slot holds no tile any more: the agent keeps its reference.
            ref = navmesh->GetPolyRefFromStaticOffMeshLinkIndex(state.tileIndex, state.staticIndex);
        }
        else
        {
            // Loaded when needed; anything but a link gives no new reference.
            Object* object = PPtrToObject(state.instanceID);
            if (object != nullptr && object->IsDerivedFrom<OffMeshLink>())
                ref = static_cast<OffMeshLink*>(object)->GetDynamicPolyRef();
        }
        if (ref != 0)
            agents[size_t(state.agentIndex)]->SetInternalAnimationPolyRef(ref);
    }
}
