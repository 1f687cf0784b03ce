#pragma once
// The crowd: every moving agent and moving obstacle on one navigation mesh.
// It owns their storage (addressed by slot handles, grown by doubling), the
// per-agent filters, the move requests that become paths through the shared
// path queue, the occupied off-mesh links, the avoidance settings and the
// proximity grid. update() runs once per frame; five of its nine stages run
// as jobs on the engine's job scheduler (DetourCrowdUpdate.cpp) and give the
// same result whatever the split. Everything else runs on the main thread.
//
// Pointers from getAgent and its siblings are valid until the next add.
#include "External/Recast/DetourCrowd/DetourCrowdAgent.h"
#include "External/Recast/DetourCrowd/DetourObstacleAvoidance.h"
#include "External/Recast/DetourCrowd/DetourOccupiedOffMeshLinks.h"

class dtContext;
class dtProximityGrid;
class dtPathQueryInfo;
struct ReadonlyCrowdInfo;
struct UpdateCrowdInfo;

static const int kDtCrowdThreadQueries = 16;
static const int kDtCrowdSnapshotFloats = 9; // position, velocity, desired velocity

class dtCrowd
{
public:
    dtCrowd();
    ~dtCrowd();
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    void purge();
    bool init(int agentCapacity, int iterationBudget);
    bool setNavMesh(const dtNavMesh* navmesh, float maxAgentRadius);
    void setHeightMeshQuery(const dtHeightQuery* heightQuery);
    bool ReserveAgents(int capacity);
    bool ReserveObstacles(int capacity);
    void ResizeProximityGrid();

    void setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params);
    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int index) const;

    // ---- Agents (positions and targets must be finite) ----------------------------
    bool addAgent(dtCrowdHandle& handle, const float* pos, const dtCrowdAgentParams* params);
    void removeAgent(dtCrowdHandle& handle);
    // Null for a handle that names no slot.
    dtCrowdAgent* getAgent(dtCrowdHandle handle);
    const dtCrowdAgent* getAgent(dtCrowdHandle handle) const;
    dtCrowdAgentAnimation* getAgentAnimation(dtCrowdHandle handle);
    const dtQueryFilter* getAgentFilter(dtCrowdHandle handle) const;
    void updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params);
    void updateAgentPosition(dtCrowdHandle handle, const float* pos);
    void updateAgentVelocity(dtCrowdHandle handle, const float* vel);
    bool moveAgent(dtCrowdHandle handle, const float* pos);
    bool warpAgent(dtCrowdHandle handle, const float* pos);
    void stopAgent(dtCrowdHandle handle);
    void resumeAgent(dtCrowdHandle handle);
    bool requestMoveTarget(dtCrowdHandle handle, dtPolyRef targetRef, const float* targetPos);
    bool adjustMoveTarget(dtCrowdHandle handle, dtPolyRef targetRef, const float* targetPos);
    // The agent's pending request is searched whole in the next update instead
    // of over several: for re-plans after a change of the mesh, which comes
    // again before a sliced search could end and wipes the corridor each time.
    void searchRequestWhole(dtCrowdHandle handle);
    void resetAgentPath(dtCrowdHandle handle);
    void setAgentPath(dtCrowdHandle handle, const float* startPos, const float* endPos, const dtPolyRef* polys,
                      int count, bool partial);
    bool remapAgentPathStart(dtCrowdHandle handle);
    void completeOffMeshLink(int agentIndex);
    void setAgentAnimationPolyRef(dtCrowdHandle handle, dtPolyRef linkRef);
    bool IsRefOccupied(dtPolyRef linkRef) const;
    void OccupyRef(dtPolyRef linkRef);
    void updateAgentFilterCost(int agentIndex, int area, float cost);
    void UpdateFilterCost(int area, float cost);
    void initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count);
    void markPathStale(int agentIndex);
    // Whether the agent's corridor, its link or its pending search reach a
    // marked tile (tileMarks: one byte per tile slot).
    bool agentTouchesTiles(dtCrowdHandle handle, const unsigned char* tileMarks, int tileCount) const;
    float CalculateRemainingPath(dtCrowdHandle handle) const;
    void getSteerTarget(float* out, const dtCrowdAgent* agent) const;

    // ---- Obstacles --------------------------------------------------------------------
    bool AddObstacle(dtCrowdHandle& handle);
    void RemoveObstacle(dtCrowdHandle& handle);
    dtCrowdObstacle* GetObstacle(dtCrowdHandle handle);
    void SetObstaclePosition(dtCrowdHandle handle, const float* pos);
    void SetObstacleVelocity(dtCrowdHandle handle, const float* vel);
    void SetObstacleDimensions(dtCrowdHandle handle, float radius, float height);

    // ---- Move requests ------------------------------------------------------------------
    dtCrowdMoveRequest* FindMoveRequest(int agentIndex);
    dtCrowdMoveRequest* CreateMoveRequest(int agentIndex);
    int getMoveRequestCount() const { return m_moveRequestCount; }
    const dtCrowdMoveRequest* getMoveRequest(int i) const { return &m_moveRequests[i]; }

    // ---- The frame update (DetourCrowdUpdate.cpp) ------------------------------------
    void update(float dt, dtContext* context);
    int prepareUpdate(float dt, dtContext* context);
    void UpdateActiveAgentIDs();
    void UpdateActiveObstacleIDs();
    void CollectOccupiedOffMeshLinks();
    void UpdateProximityGrid(dtProximityGrid* grid);
    void UpdateProximityGridCellSize(dtProximityGrid* grid, const dtCrowdAgent* agents, const dtCrowdObstacle* obstacles);
    void InsertActiveAgentsIntoProximityGrid(dtProximityGrid* grid, const dtCrowdAgent* agents,
                                             const dtCrowdObstacle* obstacles);
    void updateMoveRequest();
    void updateTopologyOptimization(float dt);

    // ---- Reading the state --------------------------------------------------------------
    int getAgentCapacity() const { return m_maxAgents; }
    int getObstacleCapacity() const { return m_maxObstacles; }
    int getObstacleCount() const { return m_obstacleCount; }
    int getActiveAgentCount() const { return m_activeAgentCount; }
    const int* getActiveAgents() const { return m_activeAgents; }
    const dtProximityGrid* getGrid() const { return m_grid; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_navquery; }
    const dtOccupiedOffMeshLinks& getOccupiedLinks() const { return m_occupiedLinks; }
    const float* getQueryExtents() const { return m_halfExtents; }
    int getIterationBudget() const { return m_maxIterations; }
    dtPathQueue& getPathQueue() { return m_pathq; }
    // The jobs of the last update (1 when it ran inline).
    int getLastJobCount() const { return m_lastJobCount; }
    // The per-thread query of job k (null when it could not be made).
    const dtNavMeshQuery* getThreadQuery(int k) const { return m_threadQueries[k]; }
    // For the tests: make thread query k unusable.
    void dropThreadQueryForTests(int k);

private:

    bool validAgent(dtCrowdHandle handle) const { return handle >= 0 && handle < m_maxAgents; }
    bool validObstacle(dtCrowdHandle handle) const { return handle >= 0 && handle < m_maxObstacles; }
    void releaseHeldLink(int index);
    // A move request is on its way: walking unless on a link.
    void markRequestPending(int index);
    void removeMoveRequest(int i);
    void finishWaitingRequest(dtCrowdMoveRequest& request);
    // Agents at the end of a cut corridor ask for the rest of the way.
    void requestCutContinuations();
    void AllocateStaticQueries(const dtNavMesh* navmesh);
    void FreeStaticQueries();
    void runStages(float dt);

    int m_maxAgents;
    int m_freeAgentHead;
    int m_maxIterations;
    dtCrowdAgent* m_agents;
    dtCrowdAgentAnimation* m_agentAnims;
    dtQueryFilter* m_filters;
    dtPathQueue m_pathq;
    dtObstacleAvoidanceParams m_obstacleParams[kDtCrowdAvoidanceParamSets];
    dtObstacleAvoidanceQuery* m_obstacleQuery;
    dtProximityGrid* m_grid;
    dtPolyRef* m_pathResult;
    dtOccupiedOffMeshLinks m_occupiedLinks;
    int* m_activeAgents;
    int* m_activeObstacles;
    int m_activeAgentCount;
    int m_activeObstacleCount;
    int m_maxObstacles;
    int m_obstacleCount;
    unsigned char* m_obstacleInUse;
    dtCrowdObstacle* m_obstacles;
    bool m_recordSearchTrees;
    dtPathQueryInfo** m_searchTrees;
    int m_searchTreeCount;
    float m_halfExtents[3];
    dtCrowdMoveRequest* m_moveRequests;
    int m_moveRequestCount;
    dtNavMeshQuery* m_navquery;

    // The update's jobs: one query per job index, the ranges, and the
    // positions and velocities of the active agents at the start of the
    // steering and planning steps (neighbours are read from there).
    dtNavMeshQuery* m_threadQueries[kDtCrowdThreadQueries];
    float* m_snapshot;
    int m_lastJobCount;
};
