/*
 * Ties the navigation mesh, the crowd and the registered components together and runs them once
 * per frame. Initialize builds or retargets the crowd and then tells the components, while
 * CleanupMeshDependencies tells them first and deletes the crowd afterwards. The current mesh is
 * reached through the crowd: without a crowd there is no query and no frame work. A frame carves,
 * refreshes links, steps the crowd and lastly moves the agents. Free functions create the single
 * manager and hook it into the player loop, mesh cleanup and layer costs.
 */
#include "Runtime/NavMesh/NavMeshManager.h"

#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/NavMesh/OffMeshLinkOccupancy.h"

#include <algorithm>
#include <vector>

namespace
{
NavMeshManager* gManager = nullptr;

const int kCrowdAgentCapacity = 4;
const int kCrowdIterationBudget = 100;
// With a walkable radius of 0.5 the crowd is set up for agent radii up to 5.
const float kMaxAgentRadiusPerWalkableRadius = 10.0f;

void UpdateNavMeshManager()
{
    if (gManager != nullptr)
        gManager->Update();
}

void CleanupHook(const dtNavMesh* navmesh)
{
    if (gManager != nullptr)
        gManager->CleanupMeshDependencies(navmesh);
}

// SetLayerCost has already refused layers past 31, so the conversion to int keeps the value.
void CostHook(unsigned int layer, float cost)
{
    if (gManager != nullptr)
        gManager->UpdateAllNavMeshAgentCosts(int(layer), cost);
}
} // namespace

NavMeshManager* GetNavMeshManagerPtr()
{
    return gManager;
}

// Dereferences without a check: call it only between InitializeNavMeshManager and
// CleanupNavMeshManager, or take the pointer form and test it.
NavMeshManager& GetNavMeshManager()
{
    return *gManager;
}

// A repeated call keeps the existing manager with its registries and just installs the same hooks
// again.
void InitializeNavMeshManager()
{
    if (gManager == nullptr)
        gManager = new NavMeshManager();
    gPlayerLoopCallbacks.NavMeshUpdate = &UpdateNavMeshManager;
    SetCleanupMeshDependenciesHook(&CleanupHook);
    SetUpdateAllNavMeshAgentCostsHook(&CostHook);
}

void CleanupNavMeshManager()
{
    // The hooks go before the manager, so they cannot route a call into it during deletion. The
    // player loop slot is cleared only while it still holds UpdateNavMeshManager, which leaves
    // another callback in place.
    SetUpdateAllNavMeshAgentCostsHook(nullptr);
    SetCleanupMeshDependenciesHook(nullptr);
    if (gPlayerLoopCallbacks.NavMeshUpdate == &UpdateNavMeshManager)
        gPlayerLoopCallbacks.NavMeshUpdate = nullptr;
    delete gManager;
    gManager = nullptr;
}

NavMeshManager::NavMeshManager() : m_Profiler(new CrowdProfiler()) {}

NavMeshManager::~NavMeshManager()
{
    delete m_Carving;
    if (m_Crowd != nullptr)
    {
        m_Crowd->purge();
        delete m_Crowd;
    }
    delete m_Profiler;
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& handle)
{
    m_Agents.Add(&agent, handle);
}

void NavMeshManager::UnregisterAgent(int& handle)
{
    m_Agents.Remove(handle);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& handle)
{
    m_Obstacles.Add(&obstacle, handle);
}

void NavMeshManager::UnregisterObstacle(int& handle)
{
    m_Obstacles.Remove(handle);
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& handle)
{
    m_OffMeshLinks.Add(&link, handle);
}

void NavMeshManager::UnregisterOffMeshLink(int& handle)
{
    m_OffMeshLinks.Remove(handle);
}

// The first tile's header speaks for the whole mesh. Null means there is nothing to run a crowd
// on, and Initialize then drops the old setup.
const dtMeshHeader* NavMeshManager::GetNavMeshHeader(const dtNavMesh* navmesh)
{
    if (navmesh == nullptr || !navmesh->isInitialised() || navmesh->getLoadedTileCount() == 0)
        return nullptr;
    return navmesh->getTile(0)->header;
}

void NavMeshManager::Initialize(const dtNavMesh* navmesh, const dtHeightQuery* heightQuery)
{
    InitializeCarvingSystem();
    const dtMeshHeader* header = GetNavMeshHeader(navmesh);
    // A crowd left on another mesh would keep corridors into it: purge it
    // first, so the agents rejoin the new one from scratch.
    if (m_Crowd != nullptr && GetInternalNavMesh() != navmesh)
        CleanupMeshDependencies();
    // InitializeCrowdSystem can fail with a new crowd already stored in m_Crowd; the cleanup
    // deletes it, so no half-built crowd reaches a frame.
    if (header == nullptr || !InitializeCrowdSystem(navmesh, heightQuery, header))
    {
        CleanupMeshDependencies();
        return;
    }
    InitializeObstacleSamplingQuality();
    // Comes last because components react by joining the crowd, an obstacle through
    // AddToCrowdSystem, and the mesh query must exist by then.
    NotifyNavMeshChanged();
}

bool NavMeshManager::InitializeCrowdSystem(const dtNavMesh* navmesh, const dtHeightQuery* heightQuery,
                                           const dtMeshHeader* header)
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = new dtCrowd();
        if (!m_Crowd->init(kCrowdAgentCapacity, kCrowdIterationBudget))
            return false;
    }
    if (!m_Crowd->setNavMesh(navmesh, kMaxAgentRadiusPerWalkableRadius * header->walkableRadius))
        return false;
    m_Crowd->setHeightMeshQuery(heightQuery);
    return true;
}

void NavMeshManager::InitializeCarvingSystem()
{
    if (m_Carving == nullptr)
        m_Carving = new NavMeshCarving();
}

void NavMeshManager::InitializeObstacleSamplingQuality()
{
    if (m_Crowd == nullptr)
        return;
    // Set 0 is the template of the four quality levels.
    dtObstacleAvoidanceParams sets[kDtCrowdAvoidanceParamSets];
    for (int i = 0; i < kDtCrowdAvoidanceParamSets; ++i)
        sets[i] = *m_Crowd->getObstacleAvoidanceParams(0);
    dtApplyAvoidanceQualityLevels(sets);
    // Set 0 is not written back, so a second call starts from the same template instead of an
    // already adjusted one.
    for (int i = 1; i < kDtCrowdAvoidanceParamSets; ++i)
        m_Crowd->setObstacleAvoidanceParams(i, &sets[i]);
}

void NavMeshManager::NotifyNavMeshChanged()
{
    // A component may leave a registry while it is told (an agent no longer
    // near the mesh stays registered; nothing unregisters here), so walk by index.
    for (int i = 0; i < m_Agents.Size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
    for (int i = 0; i < m_Obstacles.Size(); ++i)
        m_Obstacles[i]->OnNavMeshChanged();
    for (int i = 0; i < m_OffMeshLinks.Size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshChanged();
}

void NavMeshManager::NotifyNavMeshCleanup()
{
    for (int i = 0; i < m_Agents.Size(); ++i)
        m_Agents[i]->RemoveFromCrowdSystem();
    for (int i = 0; i < m_Obstacles.Size(); ++i)
        m_Obstacles[i]->OnNavMeshCleanup();
    for (int i = 0; i < m_OffMeshLinks.Size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshCleanup();
}

void NavMeshManager::CleanupMeshDependencies()
{
    // Components must leave while the crowd still exists, since an obstacle hands its handle back
    // to it in RemoveFromCrowdSystem.
    NotifyNavMeshCleanup();
    if (m_Crowd != nullptr)
    {
        m_Crowd->purge();
        delete m_Crowd;
        m_Crowd = nullptr;
    }
}

void NavMeshManager::CleanupMeshDependencies(const dtNavMesh* navmesh)
{
    if (navmesh == GetInternalNavMesh())
        CleanupMeshDependencies();
}

const dtNavMeshQuery* NavMeshManager::GetInternalNavMeshQuery() const
{
    return m_Crowd != nullptr ? m_Crowd->getNavMeshQuery() : nullptr;
}

const dtNavMesh* NavMeshManager::GetInternalNavMesh() const
{
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    return query != nullptr ? query->getAttachedNavMesh() : nullptr;
}

void NavMeshManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    UpdateWithDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::UpdateWithDeltaTime(float dt)
{
    if (m_Crowd == nullptr || m_Crowd->getNavMeshQuery() == nullptr)
        return;

    // UpdateCarving may clear the dynamic links, so the agents' link states are taken beforehand
    // and applied again once UpdateDynamicLinks has run. Extracting them later would read states
    // whose links are already gone.
    std::vector<AgentLinkState> linkStates;
    ExtractAgentLinkStates(m_Agents.Members(), linkStates);
    UpdateCarving();
    UpdateDynamicLinks();
    UpdateAgentLinkStates(linkStates, m_Agents.Members());

    // Paused frames stop here, after carving and links, so an obstacle moved while paused can
    // still cut the mesh.
    if (dt == 0.0f)
        return;
    profiler_begin(&navigation_profiler::gCrowdUpdate, nullptr);
    UpdateCrowdSystem(dt);
    profiler_end();

    profiler_begin(&navigation_profiler::gAgentStates, nullptr);
    for (int i = 0; i < m_Agents.Size(); ++i)
        m_Agents[i]->UpdateState();
    profiler_end();

    profiler_begin(&navigation_profiler::gAgentTransforms, nullptr);
    for (int i = 0; i < m_Agents.Size(); ++i)
        m_Agents[i]->UpdateTransform(dt);
    profiler_end();
}

void NavMeshManager::UpdateCarving()
{
    if (m_Carving == nullptr || !m_Carving->Carve())
        return;
    // Rebuilt tiles dropped their dynamic links and the corridors into them.
    InvalidateDynamicLinks();
    // Only agents whose way reaches a rebuilt tile lost anything: re-planning
    // the others would flood the path queue on every cut.
    const dtNavMesh* navmesh = GetInternalNavMesh();
    const int tileCount = navmesh != nullptr ? navmesh->getMaxTiles() : 0;
    // One flag per tile slot, for direct lookup by slot number: with 4 slots and rebuilt tiles 1
    // and 3 it holds 0, 1, 0, 1.
    std::vector<unsigned char> rebuilt(size_t(std::max(tileCount, 0)), 0);
    for (int slot : m_Carving->GetRebuiltTiles())
        if (slot >= 0 && slot < tileCount)
            rebuilt[size_t(slot)] = 1;
    for (int i = 0; i < m_Agents.Size(); ++i)
    {
        NavMeshAgent* agent = m_Agents[i];
        // An agent outside the crowd has no entry to test and is told every time. The order of the
        // conditions also keeps a null m_Crowd from being used.
        if (!agent->InCrowdSystem() || m_Crowd == nullptr ||
            m_Crowd->agentTouchesTiles(agent->GetAgentHandle(), rebuilt.data(), tileCount))
            agent->OnNavMeshChanged();
    }
}

void NavMeshManager::UpdateDynamicLinks()
{
    profiler_begin(&navigation_profiler::gDynamicOffMeshLinks, nullptr);
    const bool playing = IsWorldPlaying();
    for (int i = 0; i < m_OffMeshLinks.Size(); ++i)
    {
        OffMeshLink* link = m_OffMeshLinks[i];
        if (playing)
            link->UpdateMovedPositions();
        else
            link->UpdatePositions();
    }
    profiler_end();
}

void NavMeshManager::UpdateCrowdSystem(float dt)
{
    if (m_Crowd != nullptr)
        m_Crowd->update(dt, m_Profiler);
}

void NavMeshManager::InvalidateDynamicLinks()
{
    dtNavMesh* navmesh = GetSceneNavMesh();
    if (navmesh == nullptr)
        return;
    navmesh->ClearDynamicOffMeshLinks();
    for (int i = 0; i < m_OffMeshLinks.Size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshChanged();
}

// Without a crowd the change is dropped here; the cost itself stays in NavMeshLayers.
void NavMeshManager::UpdateAllNavMeshAgentCosts(int area, float cost)
{
    if (m_Crowd != nullptr)
        m_Crowd->UpdateFilterCost(area, cost);
}
