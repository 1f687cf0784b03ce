/*
 * Runs the peer's dtCrowd over a scenario, either to report when agents arrive or to time its
 * updates. Both entry points set up a PeerCrowd, which loads the mesh, adds one agent per trip and
 * requests its target, and then step the crowd by the scenario's fixed dt. The crowd works on the
 * mesh it was given, so the two are kept and freed together.
 */
#include "Tools/NavFixture/Peer/NavPeerCrowd.h"
#include "Tools/NavFixture/Peer/NavPeerQueries.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
// The sampling of our quality levels 0..4 (divisions, rings, depth), with
// the weights both crowds share by default.
void SetQualityLevels(dtCrowd& crowd)
{
    static const unsigned char kLevels[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int level = 0; level < 5; ++level)
    {
        // Starting from the crowd's own set keeps the fields not assigned below, such as gridSize.
        // Level 1, for example, gets 5 divisions, 2 rings and depth 1.
        dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(level);
        params.velBias = 0.7f;
        params.weightDesVel = 0.2f;
        params.weightCurVel = 0.1f;
        params.weightSide = 0.8f;
        params.weightToi = 1.0f;
        params.horizTime = 2.0f;
        params.adaptiveDivs = kLevels[level][0];
        params.adaptiveRings = kLevels[level][1];
        params.adaptiveDepth = kLevels[level][2];
        crowd.setObstacleAvoidanceParams(level, &params);
    }
}

class PeerCrowd
{
public:
    ~PeerCrowd()
    {
        // The crowd goes first because its query still points into the mesh. Both calls accept
        // null, so an Init that stopped halfway is cleaned up here too.
        dtFreeCrowd(m_Crowd);
        dtFreeNavMesh(m_Mesh);
    }

    bool Init(const NavPolyMeshSet& set, const NavCrowdScenario& scenario, int quality)
    {
        m_Mesh = LoadPeerMesh(set);
        m_Crowd = dtAllocCrowd();
        // There are exactly as many agent slots as trips. The 0.5 is the largest agent radius,
        // from which Detour derives the search box used for targets below: half extents of 1, 0.75
        // and 1.
        if (m_Mesh == nullptr || m_Crowd == nullptr || !m_Crowd->init(int(scenario.agents.size()), 0.5f, m_Mesh))
            return false;
        SetQualityLevels(*m_Crowd);
        dtCrowdAgentParams params = {};
        params.radius = scenario.radius;
        params.height = scenario.height;
        params.maxAcceleration = scenario.maxAcceleration;
        params.maxSpeed = scenario.maxSpeed;
        // Both ranges scale with the agent: a radius of 0.5 gives 6 for neighbours and 15 for path
        // shortcuts.
        params.collisionQueryRange = scenario.radius * 12.0f;
        params.pathOptimizationRange = scenario.radius * 30.0f;
        // No separation: the peer's reaches across the whole query range and
        // pushes agents off targets 2 m apart; ours only acts within 2.5 radii.
        params.separationWeight = 0.0f;
        params.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        // Picks the set that SetQualityLevels stored under this index, so quality must lie in
        // 0..4.
        params.obstacleAvoidanceType = (unsigned char)quality;
        const dtNavMeshQuery* query = m_Crowd->getNavMeshQuery();
        const dtQueryFilter* filter = m_Crowd->getFilter(0);
        for (const NavCrowdAgentTrip& trip : scenario.agents)
        {
            const int index = m_Crowd->addAgent(trip.start, &params);
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(trip.target, m_Crowd->getQueryHalfExtents(), filter, &ref, nearest);
            // A reference of 0 means that no polygon lies near the target. One bad trip fails the
            // whole setup, so the agent list matches the scenario one to one.
            if (index < 0 || ref == 0 || !m_Crowd->requestMoveTarget(index, ref, nearest))
                return false;
            m_Agents.push_back(index);
        }
        return true;
    }

    dtCrowd& Crowd() { return *m_Crowd; }
    // Takes the trip's place in the scenario, not the crowd's own agent index; m_Agents maps
    // between them.
    const float* Position(size_t i) { return m_Crowd->getAgent(m_Agents[i])->npos; }

private:
    dtNavMesh* m_Mesh = nullptr;
    dtCrowd* m_Crowd = nullptr;
    std::vector<int> m_Agents;
};
} // namespace

int RunPeerCrowd(const NavPolyMeshSet& set, const NavCrowdScenario& scenario, int quality)
{
    PeerCrowd peer;
    if (!peer.Init(set, scenario, quality))
    {
        std::fprintf(stderr, "navpeer: the crowd could not be set up\n");
        return 1;
    }
    NavArrivalTracker tracker(scenario);
    for (int frame = 0; frame < scenario.frames; ++frame)
    {
        peer.Crowd().update(scenario.dt, nullptr);
        // Positions are recorded after the update, so frame 0 already holds one step of movement.
        for (size_t i = 0; i < scenario.agents.size(); ++i)
            tracker.Record(int(i), peer.Position(i), frame);
    }
    std::printf("%s\n", tracker.Format().c_str());
    return 0;
}

int TimePeerCrowd(const NavPolyMeshSet& set, const NavCrowdScenario& scenario, int quality, int warmup, int rounds)
{
    PeerCrowd peer;
    if (!peer.Init(set, scenario, quality) || rounds < 1)
        return 1;
    // The warmup frames move the agents on from their starting state and stay outside the clock.
    for (int frame = 0; frame < warmup; ++frame)
        peer.Crowd().update(scenario.dt, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        peer.Crowd().update(scenario.dt, nullptr);
    const auto elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("ns-per-update %.0f\n", elapsed / rounds);
    return 0;
}
