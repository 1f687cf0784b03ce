#pragma once
// The crowd's frame update split into stages over ranges of the active
// agents. Jobs of one stage write only the agents of their own range; what
// they read of other agents does not change while the stage runs (positions
// and velocities come from the snapshot taken before steering and before
// planning), so the result is the same whatever the split.
#include "External/Recast/DetourCrowd/DetourCrowd.h"

struct UpdateCrowdInfo
{
    dtCrowdAgent* agents;
    dtCrowdAgentAnimation* agentAnims;
    const int* activeAgents; // where this range starts in the active list
    int count;
};

struct ReadonlyCrowdInfo
{
    const dtObstacleAvoidanceParams* avoidanceParams;
    const dtProximityGrid* grid;
    const dtQueryFilter* filters;
    const dtCrowdAgent* agents;
    const dtCrowdObstacle* obstacles;
    const int* activeAgents;
    const int* activeObstacles;
    int activeAgentCount;
    int activeObstacleCount;
    // Position, velocity and desired velocity (9 floats) of every active
    // agent by active index, as they were when the running stage began.
    const float* snapshot;
};

static const int kDtCrowdMaxJobs = 16;
static const int kDtCrowdAgentsPerJob = 50;

// 1 below 50 agents or without workers, else min(4 W + 4, 16, agents / 50).
int CalculateNumberOfJobs(int activeAgents, int workerCount);
// Cuts the range into jobs consecutive ranges, later ranges taking the remainder.
void PrepareJobData(const UpdateCrowdInfo& all, int jobs, UpdateCrowdInfo* ranges);

void CalculateRangeBounds(float* bounds, const float* pos, const float* vel, float radius);
float CalculateKnownPathLength(const float* pos, int cornerCount, const unsigned char* cornerFlags,
                               const float* cornerVerts, const dtPathCorridor& corridor);
void GetSteerTarget(float* out, const dtCrowdAgent& agent);
bool ValidateLocalPath(const dtNavMeshQuery* query, const dtCrowdAgent& agent, const dtQueryFilter* filter);
void CollectNeighbourObstacles(dtCrowdAgent& agent, const ReadonlyCrowdInfo& readonly);

void UpdateProximityCollectMultiThreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                                         const dtNavMeshQuery* query);
void UpdateCornersMultithreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                                const dtNavMeshQuery* query);
void UpdateEnterOffMeshSingleThreaded(const UpdateCrowdInfo& all, dtCrowd& crowd);
void UpdateSteeringMultithreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly, float dt);
void UpdateVelocityMultiThreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                                 dtObstacleAvoidanceQuery* avoidance);
void UpdateIntegrateMultithreaded(const UpdateCrowdInfo& range, float dt);
void UpdateCollisionSingleThreaded(const UpdateCrowdInfo& all, const ReadonlyCrowdInfo& readonly);
void UpdateMoveOffMeshSingleThreaded(const UpdateCrowdInfo& all, dtCrowd& crowd, float dt);
void UpdateMoveMultiThreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                             const dtNavMeshQuery* query, float dt);
