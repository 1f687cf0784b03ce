#pragma once
// The records of the crowd: agent parameters and state, the off-mesh
// animation record beside every agent, obstacles and move requests. Handles
// into the crowd are plain slot indices.
#include "External/Recast/DetourCrowd/DetourLocalBoundary.h"
#include "External/Recast/DetourCrowd/DetourPathCorridor.h"
#include "External/Recast/DetourCrowd/DetourPathQueue.h"

typedef int dtCrowdHandle; // -1: no slot

enum dtCrowdAgentState
{
    kDtCrowdAgentIdle = 0,
    kDtCrowdAgentWalking = 1,
    kDtCrowdAgentOffMesh = 2,
    kDtCrowdAgentWaitingForLink = 3
};

enum dtCrowdUpdateFlags
{
    kDtCrowdObstacleAvoidance = 1,
    kDtCrowdAutoTraverseOffMeshLink = 2,
    kDtCrowdAutoBraking = 4
};

static const int kDtCrowdMaxNeighbours = 8;
static const int kDtCrowdMaxCorners = 4;
static const int kDtCrowdAvoidanceParamSets = 5;
static const int kDtCrowdMaxPathResult = 256;
static const int kDtCrowdMovedTargetPath = 32;

struct dtCrowdNeighbour
{
    int idx;   // active-agent position, or active count + active-obstacle position
    float key; // 0 when overlapping, else the estimated time to contact
};

struct dtCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int priority; // larger is more important
    unsigned char updateFlags;
    unsigned char obstacleAvoidanceType; // 0..4
    unsigned int includeMask;
};

struct dtCrowdAgent
{
    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNeighbour neighbours[kDtCrowdMaxNeighbours];
    int neighbourCount; // the next free slot while the slot is free
    dtPolyRef cornerPolys[kDtCrowdMaxCorners];
    float cornerVerts[kDtCrowdMaxCorners * 3];
    unsigned char cornerFlags[kDtCrowdMaxCorners];
    int cornerCount;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float newVelocity[3];
    // The position at the start of integration during the update, afterwards
    // the position change over the frame's dt.
    float measuredVelocity[3];
    float remainingDistance; // -1 unknown, +infinity not known to be finite
    float topologyOptTime;
    float desiredSpeed;
    unsigned char state;
    bool active;
    bool stopped;
    bool velocityOverride;
    bool moveRequestPending;
    // The corridor was cut short of this target (0: not cut); the agent asks
    // for the rest from the corridor's end when it gets there.
    dtPolyRef cutTargetRef = 0;
    float cutTargetPos[3] = {0, 0, 0};
};

struct dtCrowdAgentAnimation
{
    float initialPosition[3];
    float startPosition[3];
    float endPosition[3];
    dtPolyRef linkRef; // 0: not on a link
    float elapsed;
    float duration;
};

struct dtCrowdObstacle
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

enum dtMoveRequestState
{
    kDtMoveRequestFailed = 0,
    kDtMoveRequestValid = 1,
    kDtMoveRequestRequesting = 2,
    kDtMoveRequestWaitingForQueue = 3,
    kDtMoveRequestAdjustOnly = 4
};

struct dtCrowdMoveRequest
{
    unsigned char state;
    int agentIndex;
    dtPolyRef targetRef;
    float targetPos[3];
    dtPathQueueRef pathQueueRef;
    dtPolyRef adjustedRef; // 0: no adjustment pending
    float adjustedPos[3];
    dtPolyRef movedTargetPath[kDtCrowdMovedTargetPath];
    int movedTargetCount;
    bool fromCorridorEnd; // continues a cut corridor instead of replacing it
    bool searchWhole;     // searched whole in the next update, not over several
};
