#pragma once
// The one navigation manager: registries of the scene's agents, obstacles and
// off-mesh links, the crowd over the scene's navigation mesh, and the
// navigation frame run from the player loop just before the scripts' Update.
// Created by the class initialisation of NavMeshSettings. Main thread only.
#include "Runtime/NavMesh/NavMeshRegistry.h"

class dtCrowd;
class dtHeightQuery;
class dtNavMesh;
class dtNavMeshQuery;
struct dtMeshHeader;
class CrowdProfiler;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;

class NavMeshManager
{
public:
    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    void RegisterAgent(NavMeshAgent& agent, int& handle);
    void UnregisterAgent(int& handle);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& handle);
    void UnregisterObstacle(int& handle);
    void RegisterOffMeshLink(OffMeshLink& link, int& handle);
    void UnregisterOffMeshLink(int& handle);

    // Sets up the crowd over the mesh and tells every component; without a
    // usable mesh everything built on the old one is dropped.
    void Initialize(const dtNavMesh* navmesh, const dtHeightQuery* heightQuery);
    bool InitializeCrowdSystem(const dtNavMesh* navmesh, const dtHeightQuery* heightQuery, const dtMeshHeader* header);
    void InitializeCarvingSystem();
    void InitializeObstacleSamplingQuality();

    void NotifyNavMeshChanged();
    void NotifyNavMeshCleanup();
    void CleanupMeshDependencies();
    // Only when the crowd runs on that mesh (no crowd counts as a null mesh).
    void CleanupMeshDependencies(const dtNavMesh* navmesh);

    // The frame, with the time manager's delta time.
    virtual void Update();
    // The frame with a given delta time (0: paused, links only).
    void UpdateWithDeltaTime(float dt);
    void UpdateCarving();
    void UpdateDynamicLinks();
    void UpdateCrowdSystem(float dt);
    void InvalidateDynamicLinks();

    void UpdateAllNavMeshAgentCosts(int area, float cost);

    dtCrowd* GetCrowdSystem() const { return m_Crowd; }
    NavMeshCarving* GetCarvingSystem() const { return m_Carving; }
    const dtNavMeshQuery* GetInternalNavMeshQuery() const;
    const dtNavMesh* GetInternalNavMesh() const;
    static const dtMeshHeader* GetNavMeshHeader(const dtNavMesh* navmesh);

    const NavMeshRegistry<NavMeshAgent>& GetAgents() const { return m_Agents; }
    const NavMeshRegistry<NavMeshObstacle>& GetObstacles() const { return m_Obstacles; }
    const NavMeshRegistry<OffMeshLink>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    CrowdProfiler& GetProfilerContext() { return *m_Profiler; }

private:
    NavMeshRegistry<NavMeshAgent> m_Agents;
    NavMeshRegistry<NavMeshObstacle> m_Obstacles;
    NavMeshRegistry<OffMeshLink> m_OffMeshLinks;
    NavMeshCarving* m_Carving = nullptr;
    dtCrowd* m_Crowd = nullptr;
    CrowdProfiler* m_Profiler = nullptr;
};

// Null outside the NavMeshSettings class's life.
NavMeshManager* GetNavMeshManagerPtr();
NavMeshManager& GetNavMeshManager();
void InitializeNavMeshManager();
void CleanupNavMeshManager();

