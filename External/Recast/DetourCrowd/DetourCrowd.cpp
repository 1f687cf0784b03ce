/*
 * Keeps a crowd's agents and obstacles in growable arrays addressed by handle, and turns move
 * orders into corridors on the navigation mesh. init comes first and setNavMesh after it, because
 * init frees the mesh query that addAgent and the path calls need. A move order becomes a record
 * in a packed request list. updateMoveRequest hands those records to the shared path queue, lets
 * the queue search within an iteration budget, and joins finished paths to the agents' corridors.
 * Changes to an agent's filter mark its corridor stale rather than searching again at once.
 */
#include "External/Recast/DetourCrowd/DetourCrowd.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/DetourCrowd/DetourCrowdStorage.h"
#include "External/Recast/DetourCrowd/DetourCrowdUpdate.h"
#include "External/Recast/DetourCrowd/DetourPathQueryInfo.h"
#include "External/Recast/DetourCrowd/DetourProximityGrid.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const int kPathQueueMaxPath = 256;
const int kPathQueueNodes = 4096;
// The cap of a search run whole at once, as for the mesh's own path queries.
const int kWholeSearchIterations = 65535;
const int kCrowdQueryNodes = 512;
const int kMaxRemapPolys = 32;
const int kMaxAdjustVisited = 16;

// Screens the vectors callers pass in. A null pointer, NaN or infinity is refused here, before it
// can be copied into an agent or obstacle and spread through later arithmetic.
bool Finite3(const float* v)
{
    return v != nullptr && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
} // namespace

// Starts with null arrays and zero counts, a state purge can run on. addAgent fails until
// setNavMesh has made a query.
dtCrowd::dtCrowd()
    : m_maxAgents(0), m_freeAgentHead(0), m_maxIterations(0), m_agents(nullptr), m_agentAnims(nullptr),
      m_filters(nullptr), m_obstacleQuery(nullptr), m_grid(nullptr), m_pathResult(nullptr), m_activeAgents(nullptr),
      m_activeObstacles(nullptr), m_activeAgentCount(0), m_activeObstacleCount(0), m_maxObstacles(0),
      m_obstacleCount(0), m_obstacleInUse(nullptr), m_obstacles(nullptr), m_recordSearchTrees(false),
      m_searchTrees(nullptr), m_searchTreeCount(0), m_moveRequests(nullptr), m_moveRequestCount(0),
      m_navquery(nullptr), m_snapshot(nullptr), m_lastJobCount(0)
{
    dtVset(m_halfExtents, 0, 0, 0);
    for (dtNavMeshQuery*& query : m_threadQueries)
        query = nullptr;
    for (dtObstacleAvoidanceParams& params : m_obstacleParams)
        dtResetObstacleAvoidanceParams(params);
}

// purge, which init also calls, does not touch the path queue, so the queue is released separately
// here.
dtCrowd::~dtCrowd()
{
    purge();
    m_pathq.purge();
}

// Returns the crowd to its empty state. The record arrays are freed before m_maxAgents and
// m_maxObstacles are zeroed, because those counts tell dtFreeRecords how many records there are.
void dtCrowd::purge()
{
    dtFreeRecords(m_agents, m_maxAgents);
    dtFreeRecords(m_agentAnims, m_maxAgents);
    dtFreeRecords(m_filters, m_maxAgents);
    dtFreeRecords(m_moveRequests, m_maxAgents);
    dtFree(m_activeAgents);
    m_activeAgents = nullptr;
    dtFree(m_snapshot);
    m_snapshot = nullptr;
    m_maxAgents = 0;
    m_freeAgentHead = 0;
    m_activeAgentCount = 0;
    m_moveRequestCount = 0;

    dtFree(m_obstacleInUse);
    m_obstacleInUse = nullptr;
    dtFreeRecords(m_obstacles, m_maxObstacles);
    dtFree(m_activeObstacles);
    m_activeObstacles = nullptr;
    m_maxObstacles = 0;
    m_obstacleCount = 0;
    m_activeObstacleCount = 0;

    dtFreeProximityGrid(m_grid);
    m_grid = nullptr;
    dtFreeObstacleAvoidanceQuery(m_obstacleQuery);
    m_obstacleQuery = nullptr;
    dtFree(m_pathResult);
    m_pathResult = nullptr;
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    // The trees go before the array that holds their pointers.
    for (int i = 0; i < m_searchTreeCount; ++i)
        dtFreePathQueryInfo(m_searchTrees[i]);
    dtFree(m_searchTrees);
    m_searchTrees = nullptr;
    m_searchTreeCount = 0;
    FreeStaticQueries();
}

// Starts again from nothing: agents, obstacles and the mesh query of an earlier use are gone
// afterwards, so setNavMesh has to follow. A capacity of 0 fails, because ReserveAgents refuses a
// size that is not a growth. After a failure the parts already built stay until the next purge.
bool dtCrowd::init(int agentCapacity, int iterationBudget)
{
    purge();
    m_maxIterations = iterationBudget;
    m_obstacleQuery = dtAllocObstacleAvoidanceQuery();
    if (m_obstacleQuery == nullptr)
        return false;
    for (dtObstacleAvoidanceParams& params : m_obstacleParams)
        dtResetObstacleAvoidanceParams(params);
    if (!ReserveAgents(agentCapacity) || !ReserveObstacles(agentCapacity))
        return false;
    m_pathResult = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * kDtCrowdMaxPathResult));
    return m_pathResult != nullptr;
}

// Makes one query per thread slot, replacing the earlier ones. An allocation that fails leaves
// null in its slot and is not reported, so users of m_threadQueries must check for null.
void dtCrowd::AllocateStaticQueries(const dtNavMesh* navmesh)
{
    FreeStaticQueries();
    for (dtNavMeshQuery*& query : m_threadQueries)
        query = dtAllocNavMeshQuery(navmesh, 0);
}

void dtCrowd::FreeStaticQueries()
{
    for (dtNavMeshQuery*& query : m_threadQueries)
    {
        dtFreeNavMeshQuery(query);
        query = nullptr;
    }
}

// Puts slot k into the same state as a failed allocation. k is not range checked.
void dtCrowd::dropThreadQueryForTests(int k)
{
    dtFreeNavMeshQuery(m_threadQueries[k]);
    m_threadQueries[k] = nullptr;
}

// Points the path queue, the crowd's own query and the thread queries at the mesh, and sets how
// far findNearestPoly looks around a position. A radius of 0.5 gives half extents of 1, 0.75 and
// 1.
bool dtCrowd::setNavMesh(const dtNavMesh* navmesh, float maxAgentRadius)
{
    if (!m_pathq.init(kPathQueueMaxPath, kPathQueueNodes, navmesh))
        return false;
    dtNavMeshQuery* query = dtAllocNavMeshQuery(navmesh, kCrowdQueryNodes);
    if (query == nullptr)
        return false;
    // The old query is freed only once its replacement exists, so a failed allocation above does
    // not leave m_navquery null.
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = query;
    AllocateStaticQueries(navmesh);
    dtVset(m_halfExtents, maxAgentRadius * 2.0f, maxAgentRadius * 1.5f, maxAgentRadius * 2.0f);
    return true;
}

// Reaches the queries that exist at the time of the call. setNavMesh creates new ones, so the
// height query has to be set after it.
void dtCrowd::setHeightMeshQuery(const dtHeightQuery* heightQuery)
{
    if (m_navquery != nullptr)
        m_navquery->setHeightQuery(heightQuery);
    for (dtNavMeshQuery* query : m_threadQueries)
        if (query != nullptr)
            query->setHeightQuery(heightQuery);
    m_pathq.setHeightQuery(heightQuery);
}

// Grows the arrays that run parallel to the agents. Handles stay good because they are indexes,
// but pointers from getAgent, getAgentFilter or FindMoveRequest do not survive a growth. Unlike
// ReserveObstacles, it returns false when the capacity is already there.
bool dtCrowd::ReserveAgents(int capacity)
{
    if (m_maxAgents >= capacity)
        return false;
    const int old = m_maxAgents;
    dtCrowdAgent* agents = dtAllocRecords<dtCrowdAgent>(capacity);
    dtCrowdMoveRequest* requests = dtAllocRecords<dtCrowdMoveRequest>(capacity);
    dtQueryFilter* filters = dtAllocRecords<dtQueryFilter>(capacity);
    dtCrowdAgentAnimation* anims = dtAllocRecords<dtCrowdAgentAnimation>(capacity);
    int* active = dtAllocRecords<int>(capacity);
    float* snapshot = dtAllocRecords<float>(capacity * kDtCrowdSnapshotFloats);
    // All six blocks are obtained before a member changes, so running out of memory leaves the
    // crowd as it was.
    if (agents == nullptr || requests == nullptr || filters == nullptr || anims == nullptr || active == nullptr ||
        snapshot == nullptr)
    {
        dtFree(agents);
        dtFree(requests);
        dtFree(filters);
        dtFree(anims);
        dtFree(active);
        dtFree(snapshot);
        return false;
    }
    m_agents = dtMoveRecords(agents, m_agents, old, capacity);
    m_moveRequests = dtMoveRecords(requests, m_moveRequests, old, capacity);
    m_filters = dtMoveRecords(filters, m_filters, old, capacity);
    m_agentAnims = dtMoveRecords(anims, m_agentAnims, old, capacity);
    if (old > 0)
        std::memcpy(active, m_activeAgents, sizeof(int) * size_t(old));
    dtFree(m_activeAgents);
    m_activeAgents = active;
    // The snapshot's contents are not carried over to the new block.
    dtFree(m_snapshot);
    m_snapshot = snapshot;
    // While a slot is free, neighbourCount holds the index of the next free slot; an index equal
    // to the capacity ends the list. Growing from 4 to 8 links 4 to 5, 5 to 6, 6 to 7, and 7 to
    // the end mark 8.
    for (int i = old; i < capacity; ++i)
    {
        dtCrowdAgent& agent = m_agents[i];
        agent.boundary.reset();
        agent.active = false;
        agent.neighbourCount = i + 1;
        m_agentAnims[i].linkRef = 0;
    }
    // The new slots chain on to the free ones.
    if (m_freeAgentHead < old)
    {
        // Walks to the last free slot, whose link points at or past the old capacity, and joins
        // the new slots there. With slots 2 and 3 free out of 4, the walk stops at 3 and links it
        // to 4.
        int last = m_freeAgentHead;
        while (m_agents[last].neighbourCount < old)
            last = m_agents[last].neighbourCount;
        m_agents[last].neighbourCount = old;
    }
    else
        m_freeAgentHead = old;
    // Set before the grid is resized, since the grid's size is computed from it.
    m_maxAgents = capacity;
    ResizeProximityGrid();
    return true;
}

// Grows the obstacle arrays, or returns true at once if they are large enough. As with agents,
// handles survive and pointers from GetObstacle do not.
bool dtCrowd::ReserveObstacles(int capacity)
{
    if (m_maxObstacles >= capacity)
        return true;
    const int old = m_maxObstacles;
    unsigned char* inUse = dtAllocRecords<unsigned char>(capacity);
    dtCrowdObstacle* obstacles = dtAllocRecords<dtCrowdObstacle>(capacity);
    int* active = dtAllocRecords<int>(capacity);
    if (inUse == nullptr || obstacles == nullptr || active == nullptr)
    {
        dtFree(inUse);
        dtFree(obstacles);
        dtFree(active);
        return false;
    }
    if (old > 0)
    {
        std::memcpy(inUse, m_obstacleInUse, size_t(old));
        std::memcpy(active, m_activeObstacles, sizeof(int) * size_t(old));
    }
    // AddObstacle takes a zero byte to mean a free slot, so the new part must be cleared.
    std::memset(inUse + old, 0, size_t(capacity - old));
    dtFree(m_obstacleInUse);
    m_obstacleInUse = inUse;
    m_obstacles = dtMoveRecords(obstacles, m_obstacles, old, capacity);
    dtFree(m_activeObstacles);
    m_activeObstacles = active;
    m_maxObstacles = capacity;
    ResizeProximityGrid();
    return true;
}

// Sizes the grid for four times the agents and obstacles together: 100 of each give 800. If the
// new grid cannot be made, the current one stays in use and the caller is not told.
void dtCrowd::ResizeProximityGrid()
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    if (grid == nullptr)
        return;
    if (!grid->init(4 * (m_maxAgents + m_maxObstacles)))
    {
        dtFreeProximityGrid(grid);
        return;
    }
    dtFreeProximityGrid(m_grid);
    m_grid = grid;
}

// An index out of range or null params is ignored without a report.
void dtCrowd::setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params)
{
    if (index >= 0 && index < kDtCrowdAvoidanceParamSets && params != nullptr)
        m_obstacleParams[index] = *params;
}

const dtObstacleAvoidanceParams* dtCrowd::getObstacleAvoidanceParams(int index) const
{
    return index >= 0 && index < kDtCrowdAvoidanceParamSets ? &m_obstacleParams[index] : nullptr;
}

// ---- Agents -------------------------------------------------------------------------------

bool dtCrowd::addAgent(dtCrowdHandle& handle, const float* pos, const dtCrowdAgentParams* params)
{
    // The handle is -1 on each failing path and gets its slot only after the last check that can
    // fail.
    handle = -1;
    if (!Finite3(pos) || params == nullptr)
        return false;
    // A head at or past the capacity means no slot is free. Doubling with a floor of 1 takes an
    // empty crowd through 1, 2, 4 and 8 slots.
    if (m_freeAgentHead >= m_maxAgents && !ReserveAgents(dtMax(1, 2 * m_maxAgents)))
        return false;
    if (m_navquery == nullptr)
        return false;

    const int index = m_freeAgentHead;
    dtCrowdAgent& agent = m_agents[index];

    // A temporary filter is used for the lookup, so the slot's own filter is untouched if the
    // agent is refused.
    dtQueryFilter filter;
    filter.includeMask = params->includeMask;
    dtPolyRef ref = 0;
    float nearest[3];
    m_navquery->findNearestPoly(pos, m_halfExtents, &filter, &ref, nearest);
    if (ref == 0)
        return false; // the slot stays at the head of the free list
    if (!agent.corridor.init(m_navquery->getAttachedNavMesh(), kDtCrowdMaxPathResult))
        return false;
    // Takes the slot off the free list. This has to happen before neighbourCount is reset below,
    // because until then it is the link to the next free slot.
    m_freeAgentHead = agent.neighbourCount;
    handle = index;

    agent.corridor.reset(ref, nearest);
    agent.boundary.reset();
    agent.params = *params;
    m_filters[index].includeMask = params->includeMask;
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    dtVset(agent.displacement, 0, 0, 0);
    dtVset(agent.desiredVelocity, 0, 0, 0);
    dtVset(agent.velocity, 0, 0, 0);
    dtVset(agent.newVelocity, 0, 0, 0);
    dtVset(agent.measuredVelocity, 0, 0, 0);
    // The agent starts at the nearest point on the mesh, not at the position passed in.
    dtVcopy(agent.position, nearest);
    agent.topologyOptTime = 0;
    agent.desiredSpeed = 0;
    // A negative value means the distance is not known, and CalculateRemainingPath then works it
    // out from the corridor.
    agent.remainingDistance = -1.0f;
    agent.state = kDtCrowdAgentIdle;
    agent.active = true;
    agent.stopped = false;
    agent.velocityOverride = false;
    agent.moveRequestPending = false;
    agent.cutTargetRef = 0;
    return true;
}

// Ends an off-mesh link the agent holds: the link becomes free for others, and the agent is put at
// the link's end and set walking. Without a link it does nothing. Callers that want another state,
// such as resetAgentPath, must set it afterwards.
void dtCrowd::releaseHeldLink(int index)
{
    dtCrowdAgentAnimation& anim = m_agentAnims[index];
    if (anim.linkRef == 0)
        return;
    dtCrowdAgent& agent = m_agents[index];
    m_occupiedLinks.remove(anim.linkRef);
    anim.linkRef = 0;
    agent.state = kDtCrowdAgentWalking;
    dtVcopy(agent.position, anim.endPosition);
}

// Frees the slot and sets the caller's handle to -1 in either case. A move request still in the
// list is left there; the next updateMoveRequest fails it, because the agent is inactive or, if
// the slot was reused, has no request pending.
void dtCrowd::removeAgent(dtCrowdHandle& handle)
{
    // The active test stops a second removal through a copied handle, which would put the slot on
    // the free list twice.
    if (!validAgent(handle) || !m_agents[handle].active)
    {
        handle = -1;
        return;
    }
    // Done first, so a link does not stay occupied by an agent that is gone.
    releaseHeldLink(handle);
    dtCrowdAgent& agent = m_agents[handle];
    agent.active = false;
    agent.corridor.freePath();
    agent.neighbourCount = m_freeAgentHead;
    m_freeAgentHead = handle;
    handle = -1;
}

// Code that needs a live agent tests active on the result too, as updateMoveRequest does.
dtCrowdAgent* dtCrowd::getAgent(dtCrowdHandle handle)
{
    return validAgent(handle) ? &m_agents[handle] : nullptr;
}

const dtCrowdAgent* dtCrowd::getAgent(dtCrowdHandle handle) const
{
    return validAgent(handle) ? &m_agents[handle] : nullptr;
}

dtCrowdAgentAnimation* dtCrowd::getAgentAnimation(dtCrowdHandle handle)
{
    return validAgent(handle) ? &m_agentAnims[handle] : nullptr;
}

const dtQueryFilter* dtCrowd::getAgentFilter(dtCrowdHandle handle) const
{
    return validAgent(handle) ? &m_filters[handle] : nullptr;
}

// Flags the corridor as out of date after a filter change. An agent with no corners and a complete
// path of one polygon has no route that could change, so it is skipped. A search still under way
// is flagged as well, since it began with the old filter.
void dtCrowd::markPathStale(int agentIndex)
{
    if (!validAgent(agentIndex))
        return;
    dtCrowdAgent& agent = m_agents[agentIndex];
    if (agent.cornerCount > 0 || agent.corridor.getPathCount() > 1 || agent.corridor.isPathPartial())
        agent.corridor.SetPathStale(true);
    if (agent.moveRequestPending)
        if (const dtCrowdMoveRequest* request = FindMoveRequest(agentIndex))
            m_pathq.setStaleInProgress(request->pathQueueRef);
}

void dtCrowd::updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params)
{
    if (!validAgent(handle) || params == nullptr)
        return;
    m_agents[handle].params = *params;
    // Only a different include mask can change which polygons are allowed, so other parameter
    // changes leave the path alone.
    if (m_filters[handle].includeMask != params->includeMask)
    {
        m_filters[handle].includeMask = params->includeMask;
        markPathStale(handle);
    }
}

// Takes a position from outside. For an agent that is not idle the position is stored as given and
// the corridor does not follow; an idle agent's corridor moves with it and is cut to the polygon
// reached.
void dtCrowd::updateAgentPosition(dtCrowdHandle handle, const float* pos)
{
    if (!validAgent(handle) || !Finite3(pos))
        return;
    dtCrowdAgent& agent = m_agents[handle];
    dtVcopy(agent.position, pos);
    agent.remainingDistance = -1.0f;
    if (agent.state != kDtCrowdAgentIdle || m_navquery == nullptr)
        return;
    agent.corridor.movePosition(pos, m_navquery, &m_filters[handle]);
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.corridor.getPos());
    // The corridor's result replaces the raw position, which keeps an idle agent's position and
    // corridor in agreement.
    dtVcopy(agent.position, agent.corridor.getPos());
    agent.cornerCount = 0;
}

void dtCrowd::updateAgentVelocity(dtCrowdHandle handle, const float* vel)
{
    if (validAgent(handle) && Finite3(vel))
        dtVcopy(m_agents[handle].velocity, vel);
}

// Moves the corridor towards pos whatever the agent's state, then takes the position the corridor
// arrived at, which can differ from pos.
bool dtCrowd::moveAgent(dtCrowdHandle handle, const float* pos)
{
    if (!validAgent(handle) || !Finite3(pos) || m_navquery == nullptr)
        return false;
    dtCrowdAgent& agent = m_agents[handle];
    agent.corridor.movePosition(pos, m_navquery, &m_filters[handle]);
    dtVcopy(agent.position, agent.corridor.getPos());
    agent.remainingDistance = -1.0f;
    return true;
}

bool dtCrowd::warpAgent(dtCrowdHandle handle, const float* pos)
{
    if (!validAgent(handle) || !Finite3(pos) || m_navquery == nullptr)
        return false;
    dtPolyRef ref = 0;
    float nearest[3];
    m_navquery->findNearestPoly(pos, m_halfExtents, &m_filters[handle], &ref, nearest);
    // Nothing has been changed yet, so a position with no polygon in reach leaves the agent as it
    // was.
    if (ref == 0)
        return false;
    m_agents[handle].corridor.reset(ref, nearest);
    m_agents[handle].remainingDistance = -1.0f;
    return true;
}

void dtCrowd::stopAgent(dtCrowdHandle handle)
{
    if (validAgent(handle))
        m_agents[handle].stopped = true;
}

void dtCrowd::resumeAgent(dtCrowdHandle handle)
{
    if (validAgent(handle))
        m_agents[handle].stopped = false;
}

// An agent on an off-mesh link keeps that state, so a new target does not break off the crossing.
void dtCrowd::markRequestPending(int index)
{
    dtCrowdAgent& agent = m_agents[index];
    if (agent.state != kDtCrowdAgentOffMesh)
        agent.state = kDtCrowdAgentWalking;
    agent.moveRequestPending = true;
}

// Records the target and returns; the search is queued by the next updateMoveRequest. An agent has
// one request at a time, so a second call reuses the record. True means the request was accepted,
// not that a path exists.
bool dtCrowd::requestMoveTarget(dtCrowdHandle handle, dtPolyRef targetRef, const float* targetPos)
{
    if (!validAgent(handle) || !Finite3(targetPos))
        return false;
    dtCrowdMoveRequest* request = FindMoveRequest(handle);
    if (request == nullptr)
        request = CreateMoveRequest(handle);
    if (request == nullptr)
        return false;
    // The search of the request this one replaces would only hold a slot.
    if (request->pathQueueRef != kDtPathQueueInvalid)
        m_pathq.cancel(request->pathQueueRef);
    request->targetRef = targetRef;
    dtVcopy(request->targetPos, targetPos);
    request->pathQueueRef = kDtPathQueueInvalid;
    request->state = kDtMoveRequestRequesting;
    // The search is to start at the agent, not at the end of its present corridor. That also makes
    // the remainder of an earlier cut path pointless, so cutTargetRef is cleared.
    request->fromCorridorEnd = false;
    m_agents[handle].cutTargetRef = 0;
    // movedTargetPath lists the polygons the target passes through while the search runs. It
    // starts with the target's own polygon, and its last entry is where the target is now.
    request->movedTargetPath[0] = targetRef;
    request->movedTargetCount = 1;
    markRequestPending(handle);
    return true;
}

// Shifts a target without a new search where possible. With a request open, the shift is noted and
// applied in the next updateMoveRequest, where a later call overwrites an earlier one. With none,
// a request is made just to move the corridor's end.
bool dtCrowd::adjustMoveTarget(dtCrowdHandle handle, dtPolyRef targetRef, const float* targetPos)
{
    if (!validAgent(handle) || !Finite3(targetPos))
        return false;
    dtCrowdMoveRequest* request = FindMoveRequest(handle);
    if (request == nullptr && m_agents[handle].cutTargetRef != 0)
    {
        // The corridor ends short of the target: the rest is searched for
        // the moved target when the agent gets there.
        m_agents[handle].cutTargetRef = targetRef;
        dtVcopy(m_agents[handle].cutTargetPos, targetPos);
        return true;
    }
    if (request == nullptr)
    {
        request = CreateMoveRequest(handle);
        if (request == nullptr)
            return false;
        request->state = kDtMoveRequestAdjustOnly;
    }
    request->adjustedRef = targetRef;
    dtVcopy(request->adjustedPos, targetPos);
    markRequestPending(handle);
    return true;
}

// Works between requestMoveTarget and the next updateMoveRequest, which reads the flag as it
// queues the search. Later the request has left the requesting state and the call does nothing.
void dtCrowd::searchRequestWhole(dtCrowdHandle handle)
{
    if (!validAgent(handle))
        return;
    dtCrowdMoveRequest* request = FindMoveRequest(handle);
    if (request != nullptr && request->state == kDtMoveRequestRequesting)
        request->searchWhole = true;
}

// Stops the agent where it is and keeps just the first polygon of its corridor. Clearing
// moveRequestPending is enough to drop an open request: the next updateMoveRequest sees the flag
// and fails it.
void dtCrowd::resetAgentPath(dtCrowdHandle handle)
{
    if (!validAgent(handle))
        return;
    releaseHeldLink(handle);
    dtCrowdAgent& agent = m_agents[handle];
    agent.cornerCount = 0;
    agent.moveRequestPending = false;
    agent.cutTargetRef = 0;
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.position);
    // Set after releaseHeldLink, which would otherwise leave the agent walking.
    agent.state = kDtCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
    dtVset(agent.desiredVelocity, 0, 0, 0);
}

// Gives the agent a ready-made path. If its polygon is on the path, the part before it is dropped;
// otherwise the corridor is set to the whole path and moved up to the agent. A path that cannot be
// used leaves the agent idle with its corridor marked invalid.
void dtCrowd::setAgentPath(dtCrowdHandle handle, const float* startPos, const float* endPos, const dtPolyRef* polys,
                           int count, bool partial)
{
    if (!validAgent(handle) || m_navquery == nullptr)
        return;
    releaseHeldLink(handle);
    dtCrowdAgent& agent = m_agents[handle];
    agent.cornerCount = 0;
    agent.cutTargetRef = 0;
    const dtPolyRef firstRef = agent.corridor.getFirstPoly();
    float oldPos[3];
    // Read after releaseHeldLink, so for an agent that held a link this is the link's end.
    dtVcopy(oldPos, agent.position);

    bool ok = count > 0 && polys != nullptr && Finite3(startPos) && Finite3(endPos);
    int start = 0;
    if (ok && firstRef != 0)
    {
        // Here count means the agent's polygon was not found. For a path A, B, C, D and an agent
        // in C, start becomes 2 and the corridor gets C, D.
        start = count;
        for (int i = 0; i < count; ++i)
            if (polys[i] == firstRef)
            {
                start = i;
                break;
            }
    }
    // A path through a polygon the agent may not enter is refused whole.
    for (int i = start; ok && i < count; ++i)
        ok = (m_navquery->getPolygonFlags(polys[i]) & m_filters[handle].includeMask) != 0;
    if (ok && start < count)
        agent.corridor.setCorridor(endPos, m_navquery, polys + start, count - start, partial);
    else if (ok)
    {
        // The whole path, from its own start, walked up to the agent.
        agent.corridor.reset(polys[0], startPos);
        agent.corridor.setCorridor(endPos, m_navquery, polys, count, partial);
        agent.corridor.movePosition(agent.position, m_navquery, &m_filters[handle]);
        // Success means the walk ended in the polygon the agent stands in; otherwise path and
        // agent do not connect.
        ok = agent.corridor.getFirstPoly() == firstRef;
    }
    if (!ok)
    {
        // Undoes what the attempts above did to the corridor.
        agent.corridor.reset(firstRef, oldPos);
        agent.corridor.SetPathValid(false);
        agent.state = kDtCrowdAgentIdle;
        agent.remainingDistance = -1.0f;
        return;
    }
    agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount,
                               kDtCrowdMaxCorners, m_navquery);
    agent.state = kDtCrowdAgentWalking;
    agent.remainingDistance = -1.0f;
}

// Puts the start of the corridor back on the mesh at the nearest polygon. The old route is
// dropped, but an agent that was heading for a corner keeps a short straight piece towards it.
// Returns false when no polygon is in reach, leaving the agent idle with an invalid path.
bool dtCrowd::remapAgentPathStart(dtCrowdHandle handle)
{
    if (!validAgent(handle) || m_navquery == nullptr)
        return false;
    dtCrowdAgent& agent = m_agents[handle];
    const dtQueryFilter* filter = &m_filters[handle];
    dtPolyRef ref = 0;
    float nearest[3];
    m_navquery->findNearestPoly(agent.corridor.getPos(), m_halfExtents, filter, &ref, nearest);
    if (ref == 0)
    {
        resetAgentPath(handle);
        agent.corridor.SetPathValid(false);
        agent.cornerCount = 0;
        return false;
    }
    dtVcopy(agent.position, nearest);
    agent.corridor.reset(ref, nearest);
    agent.cutTargetRef = 0;
    // cornerCount is still the old count here, so an agent that had corners is marked stale even
    // though its corridor was just cut to one polygon.
    markPathStale(handle);
    agent.corridor.SetPathPartial(true);
    if (agent.cornerCount > 0)
    {
        agent.cornerCount = 1;
        float t = 0, normal[3], hitPos[3];
        dtPolyRef visited[kMaxRemapPolys];
        int nvisited = 0;
        // Casts along the mesh from the new start to the first old corner, to find how much of
        // that line can be walked.
        m_navquery->raycast(ref, nearest, agent.cornerVerts, filter, &t, hitPos, normal, visited, &nvisited,
                            kMaxRemapPolys);
        if (nvisited > 0)
        {
            float point[3];
            float toCorner[3];
            dtVsub(toCorner, agent.cornerVerts, nearest);
            // t is the part of the line that is clear, and values above 1 count as the whole of
            // it. From x = 2 to a corner at x = 10, t = 0.25 gives x = 4.
            dtVmad(point, nearest, toCorner, dtMin(t, 1.0f));
            agent.corridor.setCorridor(point, m_navquery, visited, nvisited, true);
            dtVcopy(agent.cornerVerts, point);
            agent.cornerPolys[0] = visited[nvisited - 1];
        }
        else
        {
            // With no polygons from the ray, the agent's own position serves as the corner.
            dtVcopy(agent.cornerVerts, nearest);
            agent.cornerPolys[0] = ref;
        }
        // The single corner is marked as the end, which lets CalculateKnownPathLength return a
        // finite length for it.
        agent.cornerFlags[0] = kDtStraightPathEnd;
    }
    return true;
}

void dtCrowd::completeOffMeshLink(int agentIndex)
{
    if (validAgent(agentIndex))
        releaseHeldLink(agentIndex);
}

// Sets the link the agent holds, and nothing else. The set of occupied links is separate:
// OccupyRef adds to it and releaseHeldLink takes the link out again.
void dtCrowd::setAgentAnimationPolyRef(dtCrowdHandle handle, dtPolyRef linkRef)
{
    if (validAgent(handle))
        m_agentAnims[handle].linkRef = linkRef;
}

bool dtCrowd::IsRefOccupied(dtPolyRef linkRef) const
{
    return m_occupiedLinks.contains(linkRef);
}

void dtCrowd::OccupyRef(dtPolyRef linkRef)
{
    m_occupiedLinks.insert(linkRef);
}

void dtCrowd::updateAgentFilterCost(int agentIndex, int area, float cost)
{
    if (!validAgent(agentIndex) || area < 0 || area >= kDtQueryFilterAreaCount)
        return;
    float& current = m_filters[agentIndex].areaCosts[area];
    // An unchanged cost keeps the path. NaN differs from everything, itself included, so a NaN on
    // either side is stored and marks the path stale.
    if (current != cost || std::isnan(current) || std::isnan(cost))
    {
        current = cost;
        markPathStale(agentIndex);
    }
}

// Runs over the whole capacity, free slots included. Since addAgent does not touch area costs, an
// agent that later takes one of those slots has this cost.
void dtCrowd::UpdateFilterCost(int area, float cost)
{
    for (int i = 0; i < m_maxAgents; ++i)
        updateAgentFilterCost(i, area, cost);
}

// Fills in starting costs without marking the path stale, unlike updateAgentFilterCost. Areas past
// count keep their values, and entries past the number of areas are ignored.
void dtCrowd::initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count)
{
    if (!validAgent(handle) || costs == nullptr || count < 1)
        return;
    const int n = dtMin(count, kDtQueryFilterAreaCount);
    for (int i = 0; i < n; ++i)
        m_filters[handle].areaCosts[i] = costs[i];
}

namespace
{
// Adds up the straight pieces from pos through the corners. From (0,0,0) through (3,0,4) to
// (3,0,10) that is 5 + 6 = 11.
float PathLengthThrough(const float* pos, int count, const float* verts)
{
    float length = 0;
    const float* from = pos;
    for (int i = 0; i < count; ++i)
    {
        length += std::sqrt(dtVdistSqr(from, &verts[i * 3]));
        from = &verts[i * 3];
    }
    return length;
}
} // namespace

// Gives the distance to the target if the known corners reach it, and infinity if they do not.
// Without corners, the straight distance counts when the corridor is a single polygon.
float CalculateKnownPathLength(const float* pos, int cornerCount, const unsigned char* cornerFlags,
                               const float* cornerVerts, const dtPathCorridor& corridor)
{
    const float infinity = std::numeric_limits<float>::infinity();
    if (cornerCount == 0)
        return corridor.getPathCount() == 1 ? std::sqrt(dtVdistSqr(pos, corridor.getTarget())) : infinity;
    if ((cornerFlags[cornerCount - 1] & kDtStraightPathEnd) == 0)
        return infinity;
    return PathLengthThrough(pos, cornerCount, cornerVerts);
}

// Uses the stored distance when it is not negative, and otherwise finds the corners again. The
// result is not stored, so repeated calls repeat that work. Infinity stands for unknown: a bad
// handle, an agent on a link, no mesh, or more corners than are looked at.
float dtCrowd::CalculateRemainingPath(dtCrowdHandle handle) const
{
    if (!validAgent(handle))
        return std::numeric_limits<float>::infinity();
    const dtCrowdAgent& agent = m_agents[handle];
    if (agent.remainingDistance >= 0)
        return agent.remainingDistance;
    if (agent.state == kDtCrowdAgentOffMesh || m_navquery == nullptr)
        return std::numeric_limits<float>::infinity();
    float verts[kDtCrowdMaxCorners * 3];
    unsigned char flags[kDtCrowdMaxCorners];
    dtPolyRef polys[kDtCrowdMaxCorners];
    int n = 0;
    agent.corridor.findCorners(verts, flags, polys, &n, kDtCrowdMaxCorners, m_navquery);
    return CalculateKnownPathLength(agent.position, n, flags, verts, agent.corridor);
}

void dtCrowd::getSteerTarget(float* out, const dtCrowdAgent* agent) const
{
    GetSteerTarget(out, *agent);
}

// ---- Obstacles ---------------------------------------------------------------------------

bool dtCrowd::AddObstacle(dtCrowdHandle& handle)
{
    handle = -1;
    int slot = -1;
    // With room left, the lowest free slot is used. When full, the arrays double and the first new
    // slot is taken: growing from 4 to 8 gives slot 4.
    if (m_obstacleCount < m_maxObstacles)
    {
        for (int i = 0; i < m_maxObstacles && slot < 0; ++i)
            if (m_obstacleInUse[i] == 0)
                slot = i;
    }
    else
    {
        const int old = m_maxObstacles;
        if (!ReserveObstacles(dtMax(1, 2 * m_maxObstacles)))
            return false;
        slot = old;
    }
    if (slot < 0)
        return false;
    m_obstacleInUse[slot] = 1;
    // Clears what an earlier obstacle left in the slot, so position, velocity and size start at 0
    // until the setters are called.
    std::memset(&m_obstacles[slot], 0, sizeof(dtCrowdObstacle));
    m_obstacleCount++;
    handle = slot;
    return true;
}

void dtCrowd::RemoveObstacle(dtCrowdHandle& handle)
{
    // The in-use test keeps a second removal from lowering the count again. The handle becomes -1
    // either way.
    if (validObstacle(handle) && m_obstacleInUse[handle] != 0)
    {
        m_obstacleInUse[handle] = 0;
        m_obstacleCount--;
    }
    handle = -1;
}

dtCrowdObstacle* dtCrowd::GetObstacle(dtCrowdHandle handle)
{
    return validObstacle(handle) ? &m_obstacles[handle] : nullptr;
}

void dtCrowd::SetObstaclePosition(dtCrowdHandle handle, const float* pos)
{
    if (validObstacle(handle) && Finite3(pos))
        dtVcopy(m_obstacles[handle].position, pos);
}

void dtCrowd::SetObstacleVelocity(dtCrowdHandle handle, const float* vel)
{
    if (validObstacle(handle) && Finite3(vel))
        dtVcopy(m_obstacles[handle].velocity, vel);
}

// Both sizes must be finite; if one is not, neither is stored.
void dtCrowd::SetObstacleDimensions(dtCrowdHandle handle, float radius, float height)
{
    if (validObstacle(handle) && std::isfinite(radius) && std::isfinite(height))
    {
        m_obstacles[handle].radius = radius;
        m_obstacles[handle].height = height;
    }
}

// ---- Move requests -------------------------------------------------------------------------

dtCrowdMoveRequest* dtCrowd::FindMoveRequest(int agentIndex)
{
    // The list is packed and short of gaps, so a plain scan finds the agent's request. The pointer
    // is good until a request is removed or the arrays grow.
    for (int i = 0; i < m_moveRequestCount; ++i)
        if (m_moveRequests[i].agentIndex == agentIndex)
            return &m_moveRequests[i];
    return nullptr;
}

// Appends a cleared record. It does not look for an existing one, so callers first make sure the
// agent has none. The list has as many places as there are agent slots.
dtCrowdMoveRequest* dtCrowd::CreateMoveRequest(int agentIndex)
{
    if (m_moveRequestCount >= m_maxAgents)
        return nullptr;
    dtCrowdMoveRequest* request = &m_moveRequests[m_moveRequestCount++];
    std::memset(request, 0, sizeof(*request));
    request->agentIndex = agentIndex;
    return request;
}

// Takes request i out and lets its agent accept a new one. The later records move down, so
// pointers into the list now refer to other requests.
void dtCrowd::removeMoveRequest(int i)
{
    // A request dropped before its result came frees its search too.
    if (m_moveRequests[i].pathQueueRef != kDtPathQueueInvalid)
        m_pathq.cancel(m_moveRequests[i].pathQueueRef);
    const int agentIndex = m_moveRequests[i].agentIndex;
    if (validAgent(agentIndex))
        m_agents[agentIndex].moveRequestPending = false;
    // Removing index 1 of 5 moves 3 records down. Their order is kept, and index i then holds the
    // next request.
    const int after = m_moveRequestCount - i - 1;
    if (after > 0)
        std::memmove(&m_moveRequests[i], &m_moveRequests[i + 1], sizeof(dtCrowdMoveRequest) * size_t(after));
    m_moveRequestCount--;
}

// Collects a search result and makes it the agent's corridor. The request ends as valid or failed,
// or stays waiting if the queue is not finished; updateMoveRequest does the removal.
void dtCrowd::finishWaitingRequest(dtCrowdMoveRequest& request)
{
    dtCrowdAgent& agent = m_agents[request.agentIndex];
    const dtStatus status = m_pathq.getRequestStatus(request.pathQueueRef);
    if (dtStatusFailed(status))
    {
        // Cleared so that removeMoveRequest does not cancel a search that has already ended.
        request.pathQueueRef = kDtPathQueueInvalid;
        request.state = kDtMoveRequestFailed;
        agent.corridor.SetPathValid(false);
        return;
    }
    if (!dtStatusSucceed(status))
        return; // still searching
    int npath = 0;
    unsigned int stamp = 0;
    const dtStatus result =
        m_pathq.getPathResult(request.pathQueueRef, m_pathResult, &npath, &stamp, nullptr, kDtCrowdMaxPathResult);
    request.pathQueueRef = kDtPathQueueInvalid;
    agent.corridor.setStamp(stamp);
    // The target moved during the search, which still aimed at its first polygon. The polygons it
    // passed through are merged on to the end of the result.
    if (request.movedTargetCount > 1)
        npath = dtMergeCorridorEndMoved(m_pathResult, npath, kDtCrowdMaxPathResult, request.movedTargetPath,
                                        request.movedTargetCount);
    // The result must begin where the corridor ends. If the corridor was replaced while the search
    // ran, the two no longer fit and the result is dropped.
    bool valid = dtStatusSucceed(result) && npath > 0 && m_pathResult[0] == agent.corridor.getLastPoly();
    bool cut = (status & kDtStatusBufferTooSmall) != 0;
    const int ncorridor = agent.corridor.getPathCount();
    if (valid && ncorridor > 1)
    {
        // The polygons the agent walked while the search ran go in front.
        if (npath + ncorridor - 1 > kDtCrowdMaxPathResult)
        {
            // The polygon shared by both is counted once. With 3 corridor polygons, 2 go in front,
            // so the result is trimmed to the maximum less 2.
            npath = kDtCrowdMaxPathResult + 1 - ncorridor;
            cut = true;
        }
        // The result has to be shifted first, since the corridor's polygons are then copied over
        // its old place.
        std::memmove(m_pathResult + ncorridor - 1, m_pathResult, sizeof(dtPolyRef) * size_t(npath));
        std::memcpy(m_pathResult, agent.corridor.getPath(), sizeof(dtPolyRef) * size_t(ncorridor - 1));
        npath += ncorridor - 1;
    }
    const dtPolyRef targetPoly = request.movedTargetPath[request.movedTargetCount - 1];
    float wanted[3];
    // Keeps the real target, because targetPos may be pulled back below to the last polygon of a
    // path that falls short.
    dtVcopy(wanted, request.targetPos);
    if (valid && m_pathResult[npath - 1] != targetPoly)
    {
        float closest[3];
        valid = m_navquery->closestPointOnPoly(m_pathResult[npath - 1], request.targetPos, closest) ==
                kDtStatusSuccess;
        if (valid)
            dtVcopy(request.targetPos, closest);
    }
    if (!valid)
    {
        request.state = kDtMoveRequestFailed;
        return;
    }
    // A path that ends before the target polygon is partial, whatever the
    // search said; when it was cut for length the rest follows later.
    const bool shortOfTarget = m_pathResult[npath - 1] != targetPoly;
    agent.corridor.setCorridor(request.targetPos, m_navquery, m_pathResult, npath,
                               (status & kDtStatusPartialResult) != 0 || shortOfTarget);
    // Remembers the target for requestCutContinuations, but only if length was what ended the
    // path. A path that is short because the target cannot be reached is not searched again.
    agent.cutTargetRef = cut && shortOfTarget ? targetPoly : 0;
    if (agent.cutTargetRef != 0)
        dtVcopy(agent.cutTargetPos, wanted);
    request.state = kDtMoveRequestValid;
}

// Asks for the next part of a path that was cut for length, once the end of the corridor is among
// the agent's corners. Agents that are not walking or already have a request wait.
void dtCrowd::requestCutContinuations()
{
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        const int index = m_activeAgents[i];
        dtCrowdAgent& agent = m_agents[index];
        if (agent.cutTargetRef == 0 || agent.moveRequestPending || agent.state != kDtCrowdAgentWalking ||
            agent.cornerCount == 0 || (agent.cornerFlags[agent.cornerCount - 1] & kDtStraightPathEnd) == 0)
            continue;
        dtCrowdMoveRequest* request = CreateMoveRequest(index);
        if (request == nullptr)
            continue;
        request->targetRef = agent.cutTargetRef;
        dtVcopy(request->targetPos, agent.cutTargetPos);
        request->pathQueueRef = kDtPathQueueInvalid;
        request->state = kDtMoveRequestRequesting;
        request->movedTargetPath[0] = agent.cutTargetRef;
        request->movedTargetCount = 1;
        request->fromCorridorEnd = true;
        // Cleared so the same remainder is not asked for twice; finishWaitingRequest sets it again
        // if the next part is cut too.
        agent.cutTargetRef = 0;
        markRequestPending(index);
    }
}

// Tells whether the agent depends on a marked tile through its corridor, its held link, the target
// of a cut path or an open request. The cheap checks come first, and the queue is asked about the
// search itself last.
bool dtCrowd::agentTouchesTiles(dtCrowdHandle handle, const unsigned char* tileMarks, int tileCount) const
{
    if (!validAgent(handle) || !m_agents[handle].active || m_navquery == nullptr || tileMarks == nullptr)
        return false;
    const dtNavMesh& nav = *m_navquery->getAttachedNavMesh();
    auto marked = [&](dtPolyRef poly) { return dtPolyInMarkedTile(nav, poly, tileMarks, tileCount); };
    const dtCrowdAgent& agent = m_agents[handle];
    const dtPolyRef* path = agent.corridor.getPath();
    for (int i = 0; i < agent.corridor.getPathCount(); ++i)
        if (marked(path[i]))
            return true;
    if (marked(m_agentAnims[handle].linkRef) || marked(agent.cutTargetRef))
        return true;
    if (!agent.moveRequestPending)
        return false;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        const dtCrowdMoveRequest& request = m_moveRequests[i];
        if (request.agentIndex != handle)
            continue;
        if (marked(request.targetRef) || marked(request.adjustedRef))
            return true;
        for (int k = 0; k < request.movedTargetCount; ++k)
            if (marked(request.movedTargetPath[k]))
                return true;
        return m_pathq.requestTouchesTiles(request.pathQueueRef, nav, tileMarks, tileCount);
    }
    return false;
}

// Works in three steps: queue new searches and apply moved targets, let the queue search, then
// collect results. A search that finishes within the budget therefore gives its agent a corridor
// in the same call.
void dtCrowd::updateMoveRequest()
{
    requestCutContinuations();
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtCrowdMoveRequest& request = m_moveRequests[i];
        dtCrowdAgent* agent = getAgent(request.agentIndex);
        if (agent == nullptr || !agent->active || !agent->moveRequestPending)
        {
            // The record is only marked here and removed in the last loop, so this loop can go
            // through the list without it shifting.
            request.state = kDtMoveRequestFailed;
            continue;
        }
        const dtQueryFilter* filter = &m_filters[request.agentIndex];
        if (request.adjustedRef != 0)
        {
            if (request.state == kDtMoveRequestAdjustOnly)
            {
                // No search is needed: the end of the existing corridor is moved and the request
                // is done.
                agent->corridor.moveTargetPosition(request.adjustedPos, m_navquery, filter);
                request.state = kDtMoveRequestValid;
            }
            else
            {
                float reached[3];
                dtPolyRef visited[kMaxAdjustVisited];
                int nvisited = 0;
                // Slides the target over the mesh from the polygon it is in now. It may stop short
                // of the wanted point, so the point reached becomes the target.
                m_navquery->moveAlongSurface(request.movedTargetPath[request.movedTargetCount - 1],
                                             request.targetPos, request.adjustedPos, filter, reached, visited,
                                             &nvisited, kMaxAdjustVisited);
                request.movedTargetCount =
                    dtMergeCorridorEndMoved(request.movedTargetPath, request.movedTargetCount,
                                            kDtCrowdMovedTargetPath, visited, nvisited);
                dtVcopy(request.targetPos, reached);
                request.adjustedRef = 0;
            }
        }
        if (request.state == kDtMoveRequestRequesting && request.fromCorridorEnd)
        {
            // The agent keeps walking its corridor; the result is joined on.
            const dtPathQueueRef ref =
                m_pathq.request(agent->corridor.getLastPoly(), request.targetRef, agent->corridor.getTarget(),
                                request.targetPos, filter, m_recordSearchTrees);
            // If the queue takes no more, the request stays as it is and is tried again in the
            // next call.
            if (ref != kDtPathQueueInvalid)
            {
                request.pathQueueRef = ref;
                request.state = kDtMoveRequestWaitingForQueue;
                if (request.searchWhole)
                    m_pathq.runToEnd(ref, kWholeSearchIterations);
            }
        }
        else if (request.state == kDtMoveRequestRequesting)
        {
            const dtPathQueueRef ref =
                m_pathq.request(agent->corridor.getFirstPoly(), request.targetRef, agent->corridor.getPos(),
                                request.targetPos, filter, m_recordSearchTrees);
            if (ref != kDtPathQueueInvalid)
            {
                request.pathQueueRef = ref;
                if (request.searchWhole)
                    m_pathq.runToEnd(ref, kWholeSearchIterations);
                const dtPolyRef first = agent->corridor.getFirstPoly();
                float pos[3];
                // Copied out first, because setCorridor rewrites the corridor that getPos points
                // into.
                dtVcopy(pos, agent->corridor.getPos());
                // The old route is dropped and the agent's own polygon becomes both start and end
                // of the corridor. finishWaitingRequest relies on this when it matches the
                // result's first polygon with the corridor's last.
                agent->corridor.setCorridor(pos, m_navquery, &first, 1, false);
                request.state = kDtMoveRequestWaitingForQueue;
            }
        }
    }

    // The iteration budget given to init is for the whole queue per call, not per agent.
    m_pathq.update(m_maxIterations);

    // i advances only when the request stays, because a removal moves the next one into its place.
    for (int i = 0; i < m_moveRequestCount;)
    {
        dtCrowdMoveRequest& request = m_moveRequests[i];
        if (request.state == kDtMoveRequestWaitingForQueue)
            finishWaitingRequest(request);
        if (request.state == kDtMoveRequestValid || request.state == kDtMoveRequestFailed)
            removeMoveRequest(i);
        else
            ++i;
    }
}

// Spreads the costly corridor shortening out: at most one agent per call, the one that has waited
// longest beyond 0.5. With dt = 0.25 an agent has 0.5 after two calls, which is not enough, and
// qualifies with 0.75 on the third.
void dtCrowd::updateTopologyOptimization(float dt)
{
    int best = -1;
    float bestTime = 0.5f;
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        const int index = m_activeAgents[i];
        dtCrowdAgent& agent = m_agents[index];
        // A corridor of one or two polygons is passed over, and its waiting time stands still
        // meanwhile.
        if (agent.state != kDtCrowdAgentWalking || agent.corridor.getPathCount() <= 2)
            continue;
        agent.topologyOptTime += dt;
        if (agent.topologyOptTime > bestTime)
        {
            bestTime = agent.topologyOptTime;
            best = index;
        }
    }
    if (best < 0 || m_navquery == nullptr)
        return;
    m_agents[best].corridor.optimizePathTopology(m_navquery, &m_filters[best]);
    // Restarts the wait, so other agents get their turn.
    m_agents[best].topologyOptTime = 0;
}
