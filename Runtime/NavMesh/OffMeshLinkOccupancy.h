#pragma once
// Keeps agents that are traversing an off-mesh link attached to it while the
// mesh is rebuilt under them: their link references are recorded before the
// rebuild and re-resolved after it (a baked connection by tile slot and
// connection number, a dynamic link through its owning component).
#include <vector>

class NavMeshAgent;

struct AgentLinkState
{
    int agentIndex;
    int tileIndex;
    int staticIndex; // -1 for a dynamic link
    int instanceID;  // the owning component of a dynamic link, 0 for a baked one
};

void ExtractAgentLinkStates(const std::vector<NavMeshAgent*>& agents, std::vector<AgentLinkState>& states);
void UpdateAgentLinkStates(const std::vector<AgentLinkState>& states, const std::vector<NavMeshAgent*>& agents);
