/*
 * Advances the crowd by one time step. prepareUpdate lists the active agents and obstacles,
 * handles path requests and fills the proximity grid; runStages then drives the numbered steps.
 * Steps that touch shared state stay on the calling thread, the others run as jobs over disjoint
 * agent ranges. Agent records carry results forward: neighbours and corners shape the desired
 * velocity, planning makes newVelocity from it, integration moves the position, and the last step
 * returns it to the mesh. What a job stage may change in other agents is read from a snapshot
 * taken just before it, so the order of steps and snapshots matters.
 */
#include "External/Recast/DetourCrowd/DetourCrowdUpdate.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/DetourCrowd/DetourContext.h"
#include "External/Recast/DetourCrowd/DetourProximityGrid.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cmath>
#include <limits>

namespace
{
ProfilerInformation gProximityCollect("CrowdManager.Proximity.Collect", kProfilerAI);
ProfilerInformation gCorners("CrowdManager.Corners", kProfilerAI);
ProfilerInformation gOffMeshLinkTrigger("CrowdManager.OffMeshLinkTrigger", kProfilerAI);
ProfilerInformation gSteering("CrowdManager.Steering", kProfilerAI);
ProfilerInformation gAvoidance("CrowdManager.Avoidance", kProfilerAI);
ProfilerInformation gIntegrate("CrowdManager.Integrate", kProfilerAI);
ProfilerInformation gCollision("CrowdManager.Collision", kProfilerAI);
ProfilerInformation gOffMeshLinkMovement("CrowdManager.OffMeshLinkMovement", kProfilerAI);
ProfilerInformation gMovement("CrowdManager.Movement", kProfilerAI);

// Size of the stack buffer for one grid query; it is also passed as the query's limit.
const int kMaxGridItems = 64;
// Each pass removes only part of an overlap and may create new ones with third agents, so the
// passes are repeated.
const int kCollisionIterations = 4;
// Stands in for an obstacle's priority in the collision step: an agent of priority 10 gets weight
// 1 there and does all of the yielding, as an obstacle is not moved by the crowd.
const float kObstaclePriority = 255.0f;

// Ignores y, the up axis, so slopes and height differences do not count as distance or speed.
float Length2D(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

float Dist2D(const float* a, const float* b)
{
    return std::sqrt(dtVdist2DSqr(a, b));
}

// The share of avoidance an agent leaves to a neighbour of that priority.
float PriorityWeight(float own, float other, float equal, float higher)
{
    // Seen from both sides of a pair the shares complement each other. With equal 0.5 and higher
    // 1, priorities 3 and 3 give 0.5 each, while 3 against 5 gives 1 to the first and 0 to the
    // second.
    return other == own ? equal : (other > own ? higher : 0.0f);
}

// The index is a position in the active list, not an agent slot. A record holds the position at 0,
// the velocity at 3 and the desired velocity at 6.
const float* SnapshotPosition(const ReadonlyCrowdInfo& readonly, int activeIndex)
{
    return &readonly.snapshot[activeIndex * kDtCrowdSnapshotFloats];
}
const float* SnapshotVelocity(const ReadonlyCrowdInfo& readonly, int activeIndex)
{
    return &readonly.snapshot[activeIndex * kDtCrowdSnapshotFloats + 3];
}
const float* SnapshotDesiredVelocity(const ReadonlyCrowdInfo& readonly, int activeIndex)
{
    return &readonly.snapshot[activeIndex * kDtCrowdSnapshotFloats + 6];
}

bool IsOffMesh(const dtCrowdAgent& agent)
{
    return agent.state == kDtCrowdAgentOffMesh;
}

bool Avoids(const dtCrowdAgent& agent)
{
    return (agent.params.updateFlags & kDtCrowdObstacleAvoidance) != 0;
}
} // namespace

// ---- Jobs ----------------------------------------------------------------------------------

int CalculateNumberOfJobs(int activeAgents, int workerCount)
{
    // No workers, or too few agents to fill one job, means a single job, which runStages executes
    // on its own thread.
    if (workerCount < 1 || activeAgents < kDtCrowdAgentsPerJob)
        return 1;
    // Three limits apply: 4 jobs per worker plus 4 (3 workers allow 16), the fixed size of the job
    // arrays, and enough agents to fill each job.
    return dtMax(1, dtMin(dtMin(4 * workerCount + 4, kDtCrowdMaxJobs), activeAgents / kDtCrowdAgentsPerJob));
}

// Cuts the active list into contiguous ranges that neither overlap nor leave a gap, which is what
// lets jobs write their agents without locks. Dividing the remainder anew each time spreads the
// rounding: 10 agents over 3 jobs give 10/3 = 3, then 7/2 = 3, then 4/1 = 4.
void PrepareJobData(const UpdateCrowdInfo& all, int jobs, UpdateCrowdInfo* ranges)
{
    int first = 0;
    for (int k = 0; k < jobs; ++k)
    {
        const int count = (all.count - first) / (jobs - k);
        ranges[k] = all;
        ranges[k].activeAgents = all.activeAgents + first;
        ranges[k].count = count;
        first += count;
    }
}

// The box is stored as min x, min z, max x, max z. The grid insert and the neighbour query both
// use it, so two items meet in the grid when their swept boxes come near each other, even if they
// are still far apart now.
void CalculateRangeBounds(float* bounds, const float* pos, const float* vel, float radius)
{
    // The area swept in the next 2 seconds.
    const float ex = pos[0] + 2.0f * vel[0], ez = pos[2] + 2.0f * vel[2];
    // Taking the minimum and maximum of both ends keeps the box valid for either direction of
    // travel: x 10, velocity -3 and radius 0.5 give an end at 4 and a range from 3.5 to 10.5.
    bounds[0] = dtMin(pos[0], ex) - radius;
    bounds[1] = dtMin(pos[2], ez) - radius;
    bounds[2] = dtMax(pos[0], ex) + radius;
    bounds[3] = dtMax(pos[2], ez) + radius;
}

// The next corner comes first; without corners the agent heads straight for the corridor's target.
void GetSteerTarget(float* out, const dtCrowdAgent& agent)
{
    if (agent.cornerCount > 0)
        dtVcopy(out, agent.cornerVerts);
    else
        dtVcopy(out, agent.corridor.getTarget());
}

// ---- Step 1: neighbours and walls ---------------------------------------------------------

void CollectNeighbourObstacles(dtCrowdAgent& agent, const ReadonlyCrowdInfo& readonly)
{
    agent.neighbourCount = 0;
    float bounds[4];
    CalculateRangeBounds(bounds, agent.position, agent.velocity, agent.params.radius);
    // Bit 0 is set when moving towards negative x, bit 1 when moving towards negative z.
    const int directions = (agent.velocity[0] < 0 ? 1 : 0) | (agent.velocity[2] < 0 ? 2 : 0);
    unsigned short ids[kMaxGridItems];
    const int nids = readonly.grid->queryItems(bounds, ids, kMaxGridItems, directions);

    for (int i = 0; i < nids; ++i)
    {
        // Ids follow the numbering of InsertActiveAgentsIntoProximityGrid: below activeAgentCount
        // it is a position in the active agent list, from there on a position in the active
        // obstacle list.
        const int id = ids[i];
        const float* pos;
        const float* vel;
        float radius, height;
        if (id < readonly.activeAgentCount)
        {
            const dtCrowdAgent& other = readonly.agents[readonly.activeAgents[id]];
            // Less important agents are left out altogether, so they give way and this one does
            // not. Since later steps work from this list, it also feels no separation, avoidance
            // or collision push from them.
            if (&other == &agent || other.params.priority < agent.params.priority)
                continue;
            pos = other.position;
            vel = other.velocity;
            radius = other.params.radius;
            height = other.params.height;
        }
        else
        {
            const int obstacle = id - readonly.activeAgentCount;
            if (obstacle >= readonly.activeObstacleCount)
                continue;
            const dtCrowdObstacle& other = readonly.obstacles[readonly.activeObstacles[obstacle]];
            pos = other.position;
            vel = other.velocity;
            radius = other.radius;
            height = other.height;
        }
        // Treats both as upright spans from the feet up. For an agent at y 0 with height 2, a
        // neighbour standing at 2.5, say on a bridge, is skipped, while one at 1.9 counts.
        if (pos[1] > agent.position[1] + agent.params.height || agent.position[1] > pos[1] + height)
            continue;

        // Stays 0 for bodies that already touch or overlap, which sorts them ahead of those still
        // approaching.
        float key = 0;
        const float d = Dist2D(agent.position, pos);
        const float gap = d - radius - agent.params.radius;
        if (gap > 0.00001f)
        {
            const float rel[3] = {pos[0] - agent.position[0], 0, pos[2] - agent.position[2]};
            const float dv[3] = {agent.velocity[0] - vel[0], 0, agent.velocity[2] - vel[2]};
            // The closing speed is (rel . dv) / d, so the gap divided by it is the time to
            // contact. With d 5, gap 4 and a closing speed of 2, rel . dv is 10 and the key is 5 *
            // 4 / 10 = 2 seconds, just kept.
            key = d * gap / (rel[0] * dv[0] + rel[2] * dv[2]);
            // The negated form matters: a negative key (moving apart), an infinite one (no closing
            // speed) and a NaN all fail the range test and are dropped.
            if (!(key >= 0 && key <= 2))
                continue;
        }
        // Sorted insert; equal keys keep grid order.
        int at = agent.neighbourCount;
        while (at > 0 && agent.neighbours[at - 1].key > key)
            at--;
        // The list is full and this one is no nearer than the last entry.
        if (at >= kDtCrowdMaxNeighbours)
            continue;
        // With a full list the shift starts at the last slot and overwrites its entry, so the
        // latest contact falls out and the nearest ones stay.
        const int last = dtMin(agent.neighbourCount, kDtCrowdMaxNeighbours - 1);
        for (int k = last; k > at; --k)
            agent.neighbours[k] = agent.neighbours[k - 1];
        agent.neighbours[at].idx = id;
        agent.neighbours[at].key = key;
        agent.neighbourCount = dtMin(agent.neighbourCount + 1, kDtCrowdMaxNeighbours);
    }
}

void UpdateProximityCollectMultiThreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                                         const dtNavMeshQuery* query)
{
    // Runs in parallel. It reads other agents' live position and velocity without a snapshot,
    // which works because nothing in this stage writes them; a step that moved agents could not be
    // added here without one.
    ProfilerScope sample(gProximityCollect);
    for (int i = 0; i < range.count; ++i)
    {
        const int index = range.activeAgents[i];
        dtCrowdAgent& agent = range.agents[index];
        if (IsOffMesh(agent) || !Avoids(agent))
        {
            // Clearing the count matters, because the later steps would otherwise act on
            // neighbours from an earlier update.
            agent.neighbourCount = 0;
            continue;
        }
        CollectNeighbourObstacles(agent, readonly);

        const dtPathCorridor& corridor = agent.corridor;
        // The corners read here are still those found before this stage, as the corner step runs
        // after this one within the same job.
        const bool noWalls = corridor.getPathCount() == 0 || corridor.getLastPoly() == corridor.getFirstPoly() ||
                             (agent.cornerCount > 0 &&
                              (agent.cornerFlags[0] & (kDtStraightPathEnd | kDtStraightPathOffMeshConnection)) != 0);
        // An agent within one polygon, or whose next corner is the path's end or a link entrance,
        // gets no wall segments, so planning does not steer it away from a goal lying close to a
        // wall.
        if (noWalls)
        {
            agent.boundary.reset();
            continue;
        }
        // Two seconds of travel plus the radius. The walls are gathered again only after moving a
        // quarter of that: speed 3 and radius 0.5 give a range of 6.5 and a refresh after 1.625
        // units.
        const float wallRange = 2.0f * Length2D(agent.velocity) + agent.params.radius;
        if (dtVdist2DSqr(agent.position, agent.boundary.getCenter()) >= dtSqr(wallRange * 0.25f))
            agent.boundary.update(corridor.getFirstPoly(), agent.position, wallRange, query, &readonly.filters[index]);
    }
}

// ---- Step 2: corners and the local path check ----------------------------------------------

bool ValidateLocalPath(const dtNavMeshQuery* query, const dtCrowdAgent& agent, const dtQueryFilter* filter)
{
    // Walks the corridor from its start up to the polygon of the next corner and tests each
    // polygon on the way against the filter. For a path A B C D with the corner in C, it tests A,
    // B and C but not D, so a polygon blocked further ahead does not yet invalidate the path.
    const dtPathCorridor& corridor = agent.corridor;
    const dtPolyRef* path = corridor.getPath();
    const int npath = corridor.getPathCount();
    dtPolyRef check = 0;
    if (agent.cornerCount > 0 && agent.cornerPolys[0] != 0)
        check = agent.cornerPolys[0];
    else if (npath > 0)
        check = npath > 1 ? path[1] : path[0];
    // With neither a corner polygon nor a path there is nothing that could have become impassable.
    if (check == 0)
        return true;
    for (int i = 0; i < npath; ++i)
    {
        if (!query->passRef(path[i], filter))
            return false;
        // The walk ends here. Beyond the first polygon, the answer is whether the mesh reports the
        // last step as connected through a dynamic off-mesh link.
        if (path[i] == check)
            return i == 0 || query->getAttachedNavMesh()->IsPolyConnectedToDynamicOffMeshLink(path[i - 1], path[i]);
    }
    // The corner's polygon is not in the corridor, but every polygon in it passed the filter.
    return true;
}

namespace
{
// Refreshes the corners of a walking agent and tries to shorten its corridor: with one corner in
// sight towards that corner, with more towards the second, if going there directly is cheaper than
// going round the first.
void OptimizeCorners(dtCrowdAgent& agent, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    dtPathCorridor& corridor = agent.corridor;
    const dtStatus status = corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys,
                                                 &agent.cornerCount, 3, query);
    const float* pos = corridor.getPos();
    if (agent.cornerCount == 1)
    {
        // A single corner from a partial result means the corridor could not be followed, so the
        // path is flagged invalid instead of being straightened.
        if ((status & kDtStatusPartialResult) != 0)
            corridor.SetPathValid(false);
        else if (dtVdist2DSqr(agent.cornerVerts, pos) >= 0.0001f)
            corridor.optimizePathVisibilitySimple(agent.cornerVerts, query, filter);
        return;
    }
    if (agent.cornerCount < 2)
        return;
    const float* second = &agent.cornerVerts[3];
    // Squared distance: a corner less than 0.01 away gives no useful direction for a ray.
    if (dtVdist2DSqr(second, pos) < 0.0001f)
        return;
    float t = 0, normal[3], hitHeight = 0, directCost = 0;
    unsigned int hitFlags = 0;
    query->simpleRaycast(corridor.getFirstPoly(), pos, second, filter, &t, normal, &hitFlags, &directCost, &hitHeight);
    // Only a ray that covered its full length counts as a free way. Since t starts at 0, a call
    // that leaves it unset ends here too.
    if (t != 1.0f)
        return;
    // The way round the first corner, priced from the polygons it crosses.
    float firstLeg = 0, secondLeg = 0;
    query->simpleRaycast(corridor.getFirstPoly(), pos, agent.cornerVerts, filter, &t, normal, &hitFlags, &firstLeg,
                         &hitHeight);
    query->simpleRaycast(agent.cornerPolys[0], agent.cornerVerts, second, filter, &t, normal, &hitFlags,
                         &secondLeg, &hitHeight);
    // Costs are compared rather than lengths, because the filter may make the shorter way dearer.
    // If the direct line costs 12 and the two legs 4 + 5 = 9, the corner stays; a tie keeps it as
    // well.
    if (directCost < firstLeg + secondLeg)
        corridor.optimizePathVisibilitySimple(second, query, filter);
}
} // namespace

void UpdateCornersMultithreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                                const dtNavMeshQuery* query)
{
    ProfilerScope sample(gCorners);
    for (int i = 0; i < range.count; ++i)
    {
        const int index = range.activeAgents[i];
        dtCrowdAgent& agent = range.agents[index];
        const dtQueryFilter* filter = &readonly.filters[index];
        if (agent.state == kDtCrowdAgentWalking)
            OptimizeCorners(agent, query, filter);
        // Only a path still marked valid is tested, so this cannot turn an invalid mark, such as
        // one just set by OptimizeCorners, back to valid.
        if (agent.corridor.isPathValid())
            agent.corridor.SetPathValid(ValidateLocalPath(query, agent, filter));
    }
}

// ---- Step 3: entering off-mesh links (main thread) -------------------------------------------

void UpdateEnterOffMeshSingleThreaded(const UpdateCrowdInfo& all, dtCrowd& crowd)
{
    // Stays on one thread because agents compete for links through the crowd's set of occupied
    // ones. They are served in active-list order, so of two agents reaching the same link in one
    // update the first gets it.
    ProfilerScope sample(gOffMeshLinkTrigger);
    const dtNavMeshQuery* query = crowd.getNavMeshQuery();
    for (int i = 0; i < all.count; ++i)
    {
        const int index = all.activeAgents[i];
        dtCrowdAgent& agent = all.agents[index];
        if (IsOffMesh(agent))
            continue;
        const int last = agent.cornerCount - 1;
        // The last known corner must be a link entrance within 2.25 radii; for radius 0.5 that is
        // 1.125 units.
        const bool linkInReach = last >= 0 && (agent.cornerFlags[last] & kDtStraightPathOffMeshConnection) != 0 &&
                                 dtVdist2DSqr(&agent.cornerVerts[last * 3], agent.position) <
                                     dtSqr(2.25f * agent.params.radius);
        if (!linkInReach)
        {
            // The link is no longer in reach, perhaps after a new path, so the agent must not stay
            // held by the waiting state.
            if (agent.state == kDtCrowdAgentWaitingForLink)
                agent.state = kDtCrowdAgentWalking;
            continue;
        }
        // Set before the link is known to be free: an agent that is refused below stays waiting,
        // steering keeps its wanted speed at 0, and the test is repeated in the next update.
        agent.state = kDtCrowdAgentWaitingForLink;
        const dtPolyRef linkRef = agent.cornerPolys[last];
        if (crowd.IsRefOccupied(linkRef))
            continue;
        dtCrowdAgentAnimation& anim = all.agentAnims[index];
        // Moves the corridor past the link and fills in the two ends of the crossing. It comes
        // before OccupyRef so that a failure does not leave the link taken.
        if (!agent.corridor.moveOverOffmeshConnection(linkRef, anim.startPosition, anim.endPosition, query))
        {
            agent.corridor.SetPathValid(false);
            continue;
        }
        // Marked at once, because the set was collected before this loop and agents later in it
        // must see the claim.
        crowd.OccupyRef(linkRef);
        dtVcopy(anim.initialPosition, agent.position);
        anim.linkRef = linkRef;
        anim.elapsed = 0;
        // A horizontal distance, not a time; elapsed grows in the same unit while crossing.
        anim.duration = Dist2D(anim.startPosition, anim.endPosition);
        agent.state = kDtCrowdAgentOffMesh;
        // The corners and neighbours belong to the near side of the link.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// ---- Step 4: steering --------------------------------------------------------------------------

namespace
{
// Arrival snaps the agent onto its target; braking slows it before.
void Brake(dtCrowdAgent& agent, float dt)
{
    // Braking acts within this distance of the end, twice the radius.
    const float r2 = 2.0f * agent.params.radius;
    const int last = agent.cornerCount - 1;
    const float* end = nullptr;
    if (agent.cornerCount == 0)
        end = agent.corridor.getTarget();
    else if ((agent.cornerFlags[last] & kDtStraightPathEnd) != 0)
        end = &agent.cornerVerts[last * 3];
    // If the known corners stop short of the path's end the distance is infinite; d then equals r2
    // and neither branch below applies.
    const float endDistance = end != nullptr ? Dist2D(agent.position, end) : std::numeric_limits<float>::infinity();
    const float d = dtMin(endDistance, r2);
    const float speed = std::sqrt(dtVdot(agent.velocity, agent.velocity));
    const float step = speed * dt;
    // Arrival means the end lies within this step. With radius 0.5, speed 3 and dt 0.1 the step is
    // 0.3, so an end 0.2 away counts. The second half catches steps longer than r2: with a step of
    // 4 and the end 3 away, d is capped at 1 and the first half would miss it.
    if ((d < step + 0.0001f && d < r2) || (r2 < step && endDistance < step))
    {
        agent.desiredSpeed = 0;
        agent.corridor.setToEnd();
        dtVcopy(agent.position, agent.corridor.getPos());
        dtVset(agent.velocity, 0, 0, 0);
        agent.boundary.reset();
        agent.velocityOverride = true;
    }
    else if (d < r2 && r2 * speed > agent.params.maxSpeed * d)
    {
        // Takes off the deceleration v * v / (2 * d), which would stop the agent exactly at the
        // end. It applies only above the linear limit maxSpeed * d / r2: with r2 1, maxSpeed 4 and
        // d 0.5 the limit is 2, so a speed of 3 at dt 0.02 becomes 3 - 9 * 0.02 / 1 = 2.82.
        agent.desiredSpeed = speed - speed * speed * dt / (2.0f * d);
        agent.boundary.reset();
        agent.velocityOverride = true;
    }
}

// Adds the average push away from nearby agents to the desired velocity. Obstacles take no part
// here; planning and collision handle them.
void Separate(dtCrowdAgent& agent, const ReadonlyCrowdInfo& readonly)
{
    const float range = 2.5f * agent.params.radius;
    float sum[3] = {0, 0, 0};
    float count = 0;
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const int id = agent.neighbours[n].idx;
        if (id >= readonly.activeAgentCount)
            continue;
        const dtCrowdAgent& other = readonly.agents[readonly.activeAgents[id]];
        // Read from the snapshot because Brake, running in another job of this stage, may be
        // snapping that agent onto its target right now.
        const float* otherPos = SnapshotPosition(readonly, id);
        const float diff[3] = {agent.position[0] - otherPos[0], 0, agent.position[2] - otherPos[2]};
        const float distSqr = diff[0] * diff[0] + diff[2] * diff[2];
        // The lower bound also prevents a division by zero for two agents on one spot.
        if (distSqr < 0.00001f || distSqr > range * range)
            continue;
        const float dist = std::sqrt(distSqr);
        const float f = PriorityWeight(float(agent.params.priority), float(other.params.priority), 1.0f, 2.0f);
        // Dividing by dist turns diff into a unit vector, so the push fades from 0.7 * f at
        // contact to 0 at the range. For radius 0.4 the range is 1, and an equal neighbour 0.5
        // away pushes with (1 - 0.25) * 0.7 = 0.525.
        const float weight = (1.0f - dtSqr(dist / range)) * 0.7f * f / dist;
        sum[0] += diff[0] * weight;
        sum[2] += diff[2] * weight;
        count += 1.0f;
    }
    if (count <= 0.0001f)
        return;
    agent.desiredVelocity[0] += sum[0] / count;
    agent.desiredVelocity[2] += sum[2] / count;
    const float lengthSqr = dtSqr(agent.desiredVelocity[0]) + dtSqr(agent.desiredVelocity[2]);
    const float speedSqr = dtSqr(agent.desiredSpeed);
    if (lengthSqr > speedSqr)
    {
        // With desiredSpeed 0 the scale is 0 too, so separation cannot set an agent moving that
        // steering wants at rest.
        const float scale = speedSqr / lengthSqr;
        agent.desiredVelocity[0] *= scale;
        agent.desiredVelocity[2] *= scale;
    }
}
} // namespace

void UpdateSteeringMultithreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly, float dt)
{
    ProfilerScope sample(gSteering);
    for (int i = 0; i < range.count; ++i)
    {
        dtCrowdAgent& agent = range.agents[range.activeAgents[i]];
        // Cleared here so that a brake from the previous update does not bypass planning in this
        // one.
        agent.velocityOverride = false;
        if (agent.state == kDtCrowdAgentIdle || IsOffMesh(agent))
        {
            agent.desiredSpeed = 0;
            dtVset(agent.desiredVelocity, 0, 0, 0);
            continue;
        }
        // Stays zero for an agent waiting at a link or without a path, which gives it no desired
        // velocity of its own.
        float dir[3] = {0, 0, 0};
        if (agent.state == kDtCrowdAgentWalking && (agent.cornerCount > 0 || agent.corridor.getPathCount() > 0))
        {
            float target[3];
            GetSteerTarget(target, agent);
            dir[0] = target[0] - agent.position[0];
            dir[2] = target[2] - agent.position[2];
            const float length = Length2D(dir);
            // An agent exactly on its target has no direction to normalize.
            if (length > 0)
            {
                dir[0] /= length;
                dir[2] /= length;
            }
        }
        const bool waiting = agent.state == kDtCrowdAgentWaitingForLink;
        agent.desiredSpeed = agent.stopped || waiting ? 0.0f : agent.params.maxSpeed;
        // Must come before the desired velocity is built, since it may lower desiredSpeed.
        if ((agent.params.updateFlags & kDtCrowdAutoBraking) != 0)
            Brake(agent, dt);
        dtVset(agent.desiredVelocity, dir[0] * agent.desiredSpeed, 0, dir[2] * agent.desiredSpeed);
        if (agent.neighbourCount > 0)
            Separate(agent, readonly);
    }
}

// ---- Steps 5 and 6: planning and integration -------------------------------------------------

void UpdateVelocityMultiThreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                                 dtObstacleAvoidanceQuery* avoidance)
{
    ProfilerScope sample(gAvoidance);
    for (int i = 0; i < range.count; ++i)
    {
        dtCrowdAgent& agent = range.agents[range.activeAgents[i]];
        // Its velocity is set by the crossing step, so no plan is needed.
        if (IsOffMesh(agent))
            continue;
        if (!Avoids(agent))
        {
            dtVcopy(agent.newVelocity, agent.desiredVelocity);
            continue;
        }
        // One query object serves all agents of the job; without the reset the previous agent's
        // circles and segments would still count.
        avoidance->reset();
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const int id = agent.neighbours[n].idx;
            if (id < readonly.activeAgentCount)
            {
                const dtCrowdAgent& other = readonly.agents[readonly.activeAgents[id]];
                // Equal agents each take half of the avoiding, and a more important neighbour
                // leaves all of it to this one.
                const float weight =
                    PriorityWeight(float(agent.params.priority), float(other.params.priority), 0.5f, 1.0f);
                // Uses the snapshot because jobs that are already integrating change positions and
                // velocities in this same stage.
                avoidance->addCircle(SnapshotPosition(readonly, id), other.params.radius, weight,
                                     SnapshotVelocity(readonly, id), SnapshotDesiredVelocity(readonly, id));
            }
            else
            {
                const dtCrowdObstacle& other =
                    readonly.obstacles[readonly.activeObstacles[id - readonly.activeAgentCount]];
                // Obstacles do not avoid anyone, hence the full weight, and their current velocity
                // also serves as the desired one.
                avoidance->addCircle(other.position, other.radius, 1.0f, other.velocity, other.velocity);
            }
        }
        const float* p = agent.position;
        for (int s = 0; s < agent.boundary.getSegmentCount(); ++s)
        {
            const float* seg = agent.boundary.getSegment(s);
            // Only walls the agent faces.
            if ((seg[2] - p[2]) * (seg[3] - p[0]) - (seg[0] - p[0]) * (seg[5] - p[2]) >= 0)
                avoidance->addSegment(seg, seg + 3);
        }
        // The type indexes the parameter sets, so a value such as 9 is brought down to 4, the last
        // one.
        const int type = dtClamp(int(agent.params.obstacleAvoidanceType), 0, kDtCrowdAvoidanceParamSets - 1);
        avoidance->sampleVelocityAdaptive(agent.position, agent.params.radius, agent.desiredSpeed, agent.velocity,
                                          agent.desiredVelocity, agent.newVelocity, &readonly.avoidanceParams[type]);
    }
}

namespace
{
// Moves v toward target by at most maxDelta (3D).
void Approach(float* v, const float* target, float maxDelta)
{
    float dv[3];
    dtVsub(dv, target, v);
    const float length = std::sqrt(dtVdot(dv, dv));
    // If the target is within reach it is copied exactly, so the velocity neither overshoots nor
    // creeps. From rest towards (4, 0, 0) with maxDelta 1 the result is (1, 0, 0).
    if (length > maxDelta && length > 0)
        dtVmad(v, v, dv, maxDelta / length);
    else
        dtVcopy(v, target);
}
} // namespace

void UpdateIntegrateMultithreaded(const UpdateCrowdInfo& range, float dt)
{
    ProfilerScope sample(gIntegrate);
    for (int i = 0; i < range.count; ++i)
    {
        dtCrowdAgent& agent = range.agents[range.activeAgents[i]];
        // Done before the off-mesh test, because the movement step derives a measured velocity for
        // agents crossing a link as well.
        dtVcopy(agent.measuredVelocity, agent.position);
        if (IsOffMesh(agent))
            continue;
        // Moves with the velocity from before this step; the newly planned one is set afterwards
        // and carries the agent in the next update.
        dtVmad(agent.position, agent.position, agent.velocity, dt);
        const float maxDelta = agent.params.maxAcceleration * dt;
        if (!agent.velocityOverride)
        {
            Approach(agent.velocity, agent.newVelocity, maxDelta);
            continue;
        }
        // Under the override, slowing down takes effect at once without the acceleration limit, as
        // the braking speed was computed to stop in the remaining distance. Speeding up is still
        // limited. Either way newVelocity is overwritten, so the avoidance result is dropped.
        if (dtVdot(agent.desiredVelocity, agent.desiredVelocity) <= dtVdot(agent.velocity, agent.velocity))
        {
            dtVcopy(agent.newVelocity, agent.desiredVelocity);
            dtVcopy(agent.velocity, agent.desiredVelocity);
        }
        else
        {
            Approach(agent.velocity, agent.desiredVelocity, maxDelta);
            dtVcopy(agent.desiredVelocity, agent.velocity);
            dtVcopy(agent.newVelocity, agent.velocity);
        }
    }
}

// ---- Step 7: collisions (main thread) ------------------------------------------------------------

void UpdateCollisionSingleThreaded(const UpdateCrowdInfo& all, const ReadonlyCrowdInfo& readonly)
{
    // Resolves overlaps over several passes. Each pass first computes every displacement from
    // unchanged positions and then applies them all, so the order of agents does not affect the
    // result. It reads live positions, which is possible because no jobs run now.
    ProfilerScope sample(gCollision);
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (int i = 0; i < all.count; ++i)
        {
            const int index = all.activeAgents[i];
            dtCrowdAgent& agent = all.agents[index];
            if (IsOffMesh(agent))
                continue;
            dtVset(agent.displacement, 0, 0, 0);
            float count = 0;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int id = agent.neighbours[n].idx;
                const float* pos;
                float radius, priority;
                int compareIndex;
                if (id < readonly.activeAgentCount)
                {
                    const int otherIndex = readonly.activeAgents[id];
                    const dtCrowdAgent& other = all.agents[otherIndex];
                    pos = other.position;
                    radius = other.params.radius;
                    priority = float(other.params.priority);
                    compareIndex = otherIndex;
                }
                else
                {
                    const dtCrowdObstacle& other =
                        readonly.obstacles[readonly.activeObstacles[id - readonly.activeAgentCount]];
                    pos = other.position;
                    radius = other.radius;
                    priority = kObstaclePriority;
                    compareIndex = readonly.activeAgentCount;
                }
                const float reach = agent.params.radius + radius;
                const float d = Dist2D(agent.position, pos);
                // Bodies that are clear of each other neither push nor count in the average.
                if (d > reach)
                    continue;
                const float w = PriorityWeight(float(agent.params.priority), priority, 0.5f, 1.0f);
                float push[3];
                float penalty;
                if (d >= 0.0001f)
                {
                    // The division by d normalizes push, so the shift is 0.7 * w of the overlap.
                    // Two equal agents of radius 0.5 at distance 0.6 overlap by 0.4 and move 0.4 *
                    // 0.5 * 0.7 = 0.14 each, leaving 0.12 after the first pass.
                    penalty = (reach - d) * w * 0.7f / d;
                    dtVset(push, agent.position[0] - pos[0], 0, agent.position[2] - pos[2]);
                }
                else
                {
                    // On one spot: apart sideways to the desired velocity, each its own way.
                    penalty = 0.01f;
                    const float* dv = agent.desiredVelocity;
                    if (compareIndex < index)
                        dtVset(push, -dv[2], 0, dv[0]);
                    else
                        dtVset(push, dv[2], 0, -dv[0]);
                }
                dtVmad(agent.displacement, agent.displacement, push, penalty);
                count += 1.0f;
            }
            // Averaging keeps an agent in a tight group from being thrown by the sum of all
            // pushes.
            if (count > 0.0001f)
                dtVset(agent.displacement, agent.displacement[0] / count, agent.displacement[1] / count,
                       agent.displacement[2] / count);
        }
        for (int i = 0; i < all.count; ++i)
        {
            dtCrowdAgent& agent = all.agents[all.activeAgents[i]];
            if (!IsOffMesh(agent))
                dtVadd(agent.position, agent.position, agent.displacement);
        }
    }
}

// ---- Step 8: crossing off-mesh links (main thread) -----------------------------------------------

void UpdateMoveOffMeshSingleThreaded(const UpdateCrowdInfo& all, dtCrowd& crowd, float dt)
{
    // Slides agents along their link. It runs on the main thread, as ending a crossing goes
    // through the crowd.
    ProfilerScope sample(gOffMeshLinkMovement);
    for (int i = 0; i < all.count; ++i)
    {
        const int index = all.activeAgents[i];
        dtCrowdAgent& agent = all.agents[index];
        dtCrowdAgentAnimation& anim = all.agentAnims[index];
        // Without the auto-traverse flag, or while stopped, the agent stays on the link and is not
        // moved here.
        if (agent.stopped || anim.linkRef == 0 || (agent.params.updateFlags & kDtCrowdAutoTraverseOffMeshLink) == 0)
            continue;
        // Counts distance at twice the maximum speed: a link 6 long at maxSpeed 3 takes 6 / (2 *
        // 3) = 1 second.
        anim.elapsed += 2.0f * agent.params.maxSpeed * dt;
        if (anim.elapsed > anim.duration)
            crowd.completeOffMeshLink(index);
        // The first stretch leads from where the agent entered to the link's start. Radius 0.5 and
        // duration 10 give min(1.125, 1.5) = 1.125. For duration 0 it is 0, the first branch is
        // never taken, and nothing is divided by ta.
        const float ta = dtMin(2.25f * agent.params.radius, 0.15f * anim.duration);
        float dir[3];
        if (anim.elapsed < ta)
        {
            dtVsub(dir, anim.startPosition, anim.initialPosition);
            dtVmad(agent.position, anim.initialPosition, dir, anim.elapsed / ta);
        }
        else
        {
            // A link whose ends meet has no length to cross.
            const float span = anim.duration - ta;
            // The rest of the way maps to 0..1 between the link's ends: with duration 10 and ta
            // 1.125, an elapsed value of 5.5625 gives 4.4375 / 8.875 = 0.5, the middle.
            const float u = span > 0 ? (anim.elapsed - ta) / span : 1.0f;
            dtVsub(dir, anim.endPosition, anim.startPosition);
            dtVmad(agent.position, anim.startPosition, dir, u);
        }
        // The velocity set below does not move the agent, whose position comes from the animation.
        // Others see it through the grid and the snapshots, so it is kept horizontal and at
        // walking speed.
        dir[1] = 0;
        const float length = Length2D(dir);
        if (length > 0)
            dtVset(agent.velocity, dir[0] / length * agent.params.maxSpeed, 0, dir[2] / length * agent.params.maxSpeed);
        else
            dtVset(agent.velocity, 0, 0, 0);
    }
}

// ---- Step 9: movement ------------------------------------------------------------------------------

void UpdateMoveMultiThreaded(const UpdateCrowdInfo& range, const ReadonlyCrowdInfo& readonly,
                             const dtNavMeshQuery* query, float dt)
{
    ProfilerScope sample(gMovement);
    // dt must be above 0, as the measured velocity divides by it.
    const float invDt = 1.0f / dt;
    for (int i = 0; i < range.count; ++i)
    {
        dtCrowdAgent& agent = range.agents[range.activeAgents[i]];
        float moved[3];
        // Turns the stored start position into a velocity. This loop comes first because the next
        // one pulls positions onto the mesh, and that correction should not count as motion.
        dtVsub(moved, agent.position, agent.measuredVelocity);
        dtVset(agent.measuredVelocity, moved[0] * invDt, moved[1] * invDt, moved[2] * invDt);
    }
    for (int i = 0; i < range.count; ++i)
    {
        const int index = range.activeAgents[i];
        dtCrowdAgent& agent = range.agents[index];
        if (IsOffMesh(agent))
        {
            // The path length beyond an unfinished crossing is not worked out.
            agent.remainingDistance = std::numeric_limits<float>::infinity();
            continue;
        }
        // Integration and collision pushes ignore the mesh. The corridor follows the agent to its
        // new place and its own resulting position is then taken back, so both agree again.
        agent.corridor.movePosition(agent.position, query, &readonly.filters[index]);
        dtVcopy(agent.position, agent.corridor.getPos());
        // Found from the new position, these corners are what the next update's wall and link
        // tests start from.
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount,
                                   kDtCrowdMaxCorners, query);
        agent.remainingDistance = CalculateKnownPathLength(agent.position, agent.cornerCount, agent.cornerFlags,
                                                           agent.cornerVerts, agent.corridor);
    }
}

// ---- The update --------------------------------------------------------------------------------------

void dtCrowd::UpdateActiveAgentIDs()
{
    // Rebuilt on every update in ascending slot order. Positions in this list, not slots, number
    // the grid ids and snapshot records, so it must not change while an update runs.
    m_activeAgentCount = 0;
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            m_activeAgents[m_activeAgentCount++] = i;
}

void dtCrowd::UpdateActiveObstacleIDs()
{
    m_activeObstacleCount = 0;
    for (int i = 0; i < m_maxObstacles; ++i)
        if (m_obstacleInUse[i] != 0)
            m_activeObstacles[m_activeObstacleCount++] = i;
}

void dtCrowd::CollectOccupiedOffMeshLinks()
{
    // Rebuilt from the animations, so a link becomes free once its agent's linkRef is cleared. An
    // agent holds at most one link, which makes the active count an upper limit.
    m_occupiedLinks.reset(m_activeAgentCount);
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        const dtPolyRef link = m_agentAnims[m_activeAgents[i]].linkRef;
        if (link != 0)
            m_occupiedLinks.insert(link);
    }
}

namespace
{
// Agents take the grid's room first and obstacles get what is left. Agents past the limit are
// still updated but are not seen as neighbours.
int GridAgentCount(int active)
{
    return dtMin(active, int(dtProximityGrid::kMaxItems));
}
int GridObstacleCount(int agents, int obstacles)
{
    return dtMin(obstacles, int(dtProximityGrid::kMaxItems) - agents);
}
} // namespace

void dtCrowd::UpdateProximityGridCellSize(dtProximityGrid* grid, const dtCrowdAgent* agents,
                                          const dtCrowdObstacle* obstacles)
{
    const int n = GridAgentCount(m_activeAgentCount);
    const int m = GridObstacleCount(n, m_activeObstacleCount);
    float sx = 0, sz = 0;
    for (int i = 0; i < n; ++i)
    {
        const dtCrowdAgent& agent = agents[m_activeAgents[i]];
        // This is the width of the box that CalculateRangeBounds makes: velocity -3 and radius 0.5
        // give 6 + 1 = 7. Cells as large as the widest item keep the number of cells an item
        // touches small.
        sx = dtMax(sx, 2.0f * dtAbs(agent.velocity[0]) + 2.0f * agent.params.radius);
        sz = dtMax(sz, 2.0f * dtAbs(agent.velocity[2]) + 2.0f * agent.params.radius);
    }
    for (int j = 0; j < m; ++j)
    {
        const dtCrowdObstacle& obstacle = obstacles[m_activeObstacles[j]];
        sx = dtMax(sx, 2.0f * dtAbs(obstacle.velocity[0]) + 2.0f * obstacle.radius);
        sz = dtMax(sz, 2.0f * dtAbs(obstacle.velocity[2]) + 2.0f * obstacle.radius);
    }
    // Agents of radius 0 standing still leave no size: one unit cells then.
    grid->resetCellSize(sx > 0 ? sx : 1.0f, sz > 0 ? sz : 1.0f);
}

void dtCrowd::InsertActiveAgentsIntoProximityGrid(dtProximityGrid* grid, const dtCrowdAgent* agents,
                                                  const dtCrowdObstacle* obstacles)
{
    const int n = GridAgentCount(m_activeAgentCount);
    const int m = GridObstacleCount(n, m_activeObstacleCount);
    float bounds[4];
    for (int i = 0; i < n; ++i)
    {
        const dtCrowdAgent& agent = agents[m_activeAgents[i]];
        CalculateRangeBounds(bounds, agent.position, agent.velocity, agent.params.radius);
        grid->addItem((unsigned short)i, bounds);
    }
    for (int j = 0; j < m; ++j)
    {
        const dtCrowdObstacle& obstacle = obstacles[m_activeObstacles[j]];
        CalculateRangeBounds(bounds, obstacle.position, obstacle.velocity, obstacle.radius);
        // Obstacle ids continue after the agents. The same capped count n must be used to read
        // them back, which is why runStages gets it from GridAgentCount too.
        grid->addItem((unsigned short)(n + j), bounds);
    }
}

void dtCrowd::UpdateProximityGrid(dtProximityGrid* grid)
{
    // The cell size must be settled before items are sorted into cells.
    UpdateProximityGridCellSize(grid, m_agents, m_obstacles);
    InsertActiveAgentsIntoProximityGrid(grid, m_agents, m_obstacles);
}

int dtCrowd::prepareUpdate(float dt, dtContext* context)
{
    UpdateActiveAgentIDs();
    // An empty crowd ends here, before any path request is handled.
    if (m_activeAgentCount == 0)
        return 0;
    UpdateActiveObstacleIDs();
    // Needs the active list from above.
    CollectOccupiedOffMeshLinks();

    if (context != nullptr)
        context->startTimer(kDtTimerPathFinding);
    updateMoveRequest();
    updateTopologyOptimization(dt);
    if (context != nullptr)
        context->stopTimer(kDtTimerPathFinding);

    if (context != nullptr)
        context->startTimer(kDtTimerProximityInsert);
    if (m_grid != nullptr)
        UpdateProximityGrid(m_grid);
    if (context != nullptr)
        context->stopTimer(kDtTimerProximityInsert);
    return m_activeAgentCount;
}

namespace
{
// Points into local variables of runStages, which stay alive because RunStage waits for its group
// before returning.
struct CrowdJob
{
    const UpdateCrowdInfo* range;
    const ReadonlyCrowdInfo* readonly;
    const dtNavMeshQuery* query;
    float dt;
};

void* UpdateCrowd1(void* data)
{
    const CrowdJob& job = *static_cast<const CrowdJob*>(data);
    UpdateProximityCollectMultiThreaded(*job.range, *job.readonly, job.query);
    UpdateCornersMultithreaded(*job.range, *job.readonly, job.query);
    return nullptr;
}

void* UpdateCrowd2(void* data)
{
    const CrowdJob& job = *static_cast<const CrowdJob*>(data);
    UpdateSteeringMultithreaded(*job.range, *job.readonly, job.dt);
    return nullptr;
}

void* UpdateCrowd3(void* data)
{
    const CrowdJob& job = *static_cast<const CrowdJob*>(data);
    // Planning fills this object agent by agent, so each job has its own.
    dtObstacleAvoidanceQuery avoidance;
    UpdateVelocityMultiThreaded(*job.range, *job.readonly, &avoidance);
    UpdateIntegrateMultithreaded(*job.range, job.dt);
    return nullptr;
}

void* UpdateCrowd4(void* data)
{
    const CrowdJob& job = *static_cast<const CrowdJob*>(data);
    UpdateMoveMultiThreaded(*job.range, *job.readonly, job.query, job.dt);
    return nullptr;
}

// One stage over all ranges: as a job group, or in order on this thread
// (with the first query) when no group can be had.
void RunStage(JobScheduler* scheduler, JobScheduler::JobFunction body, CrowdJob* jobs, int count, bool inline_)
{
    JobScheduler::JobGroupID group = -1;
    if (!inline_ && scheduler != nullptr)
        group = scheduler->BeginGroup(count);
    if (group < 0)
    {
        for (int k = 0; k < count; ++k)
        {
            // On one thread the first query can serve every range, and the queries of the other
            // jobs may be null.
            CrowdJob job = jobs[k];
            job.query = jobs[0].query;
            body(&job);
        }
        return;
    }
    for (int k = 0; k < count; ++k)
        if (!scheduler->SubmitJob(group, body, &jobs[k], nullptr))
            body(&jobs[k]);
    // The next step reads what this one wrote, so it may not start before all ranges are done.
    scheduler->WaitForGroup(group);
}
} // namespace

void dtCrowd::update(float dt, dtContext* context)
{
    // Without a grid, path requests are still handled but no agent moves.
    if (prepareUpdate(dt, context) == 0 || m_grid == nullptr)
        return;
    runStages(dt);
}

void dtCrowd::runStages(float dt)
{
    const int active = m_activeAgentCount;
    ReadonlyCrowdInfo readonly;
    readonly.avoidanceParams = m_obstacleParams;
    readonly.grid = m_grid;
    readonly.filters = m_filters;
    readonly.agents = m_agents;
    readonly.obstacles = m_obstacles;
    readonly.activeAgents = m_activeAgents;
    readonly.activeObstacles = m_activeObstacles;
    // Neighbour lookups get the counts capped to the grid's room, while all.count below stays
    // uncapped so that every active agent is updated.
    readonly.activeAgentCount = GridAgentCount(active);
    readonly.activeObstacleCount = GridObstacleCount(readonly.activeAgentCount, m_activeObstacleCount);
    readonly.snapshot = m_snapshot;

    UpdateCrowdInfo all;
    all.agents = m_agents;
    all.agentAnims = m_agentAnims;
    all.activeAgents = m_activeAgents;
    all.count = active;

    JobScheduler* scheduler = GetJobScheduler();
    const int jobCount = CalculateNumberOfJobs(active, scheduler != nullptr ? scheduler->GetWorkerCount() : 0);
    m_lastJobCount = jobCount;
    UpdateCrowdInfo ranges[kDtCrowdMaxJobs];
    PrepareJobData(all, jobCount, ranges);

    // Every job needs a query of its own; without one the stages run here.
    bool runInline = jobCount == 1;
    CrowdJob jobs[kDtCrowdMaxJobs];
    for (int k = 0; k < jobCount; ++k)
    {
        jobs[k].range = &ranges[k];
        jobs[k].readonly = &readonly;
        jobs[k].query = m_threadQueries[k];
        jobs[k].dt = dt;
        if (m_threadQueries[k] == nullptr)
            runInline = true;
    }
    // The crowd's shared query is used only on this thread, since the missing one has already
    // forced runInline.
    if (jobs[0].query == nullptr)
        jobs[0].query = m_navquery;

    // Indexed by active position, as the Snapshot accessors expect.
    auto takeSnapshot = [&]() {
        for (int i = 0; i < active; ++i)
        {
            const dtCrowdAgent& agent = m_agents[m_activeAgents[i]];
            float* out = &m_snapshot[i * kDtCrowdSnapshotFloats];
            dtVcopy(out, agent.position);
            dtVcopy(out + 3, agent.velocity);
            dtVcopy(out + 6, agent.desiredVelocity);
        }
    };

    RunStage(scheduler, UpdateCrowd1, jobs, jobCount, runInline);
    // Placed before steering, so agents that have just entered a link, or must wait for one, are
    // treated accordingly in this same update.
    UpdateEnterOffMeshSingleThreaded(all, *this);
    takeSnapshot();
    RunStage(scheduler, UpdateCrowd2, jobs, jobCount, runInline);
    // Taken again because steering has written the desired velocities, and braking may have
    // changed positions and velocities, all of which planning reads.
    takeSnapshot();
    RunStage(scheduler, UpdateCrowd3, jobs, jobCount, runInline);
    // Collisions come after all agents have moved, and the last stage then brings the pushed
    // positions back to the mesh.
    UpdateCollisionSingleThreaded(all, readonly);
    UpdateMoveOffMeshSingleThreaded(all, *this, dt);
    RunStage(scheduler, UpdateCrowd4, jobs, jobCount, runInline);
}
