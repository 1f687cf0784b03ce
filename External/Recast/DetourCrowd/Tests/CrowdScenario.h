#pragma once
// The crowd walk the scenario test, the benchmark and the peer share: a
// 16 x 16-tile grid with pillars, agents at random open cells, each with a
// target a few tiles away (the grid is connected, so every target is
// reachable). Deterministic: a fixed linear congruential sequence.
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"
#include "Tools/NavFixture/Text/NavCrowdText.h"

#include <cstdint>

namespace CrowdScenario
{
inline bool Pillar(int gx, int gz)
{
    return gx % 8 == 3 && gz % 8 >= 2 && gz % 8 <= 5;
}

// The mesh is not eroded by the agents' radius: agents slide along walls
// with their centres on them, so targets keep a cell away from every wall.
inline bool BesideWall(int gx, int gz, int cells)
{
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int x = gx + dx, z = gz + dz;
            if (x < 0 || z < 0 || x >= cells || z >= cells || Pillar(x, z))
                return true;
        }
    return false;
}

inline NavGridLayout Layout()
{
    NavGridLayout layout;
    layout.tilesX = layout.tilesZ = 16;
    layout.cellsPerTile = 8;
    layout.blocked = Pillar;
    return layout;
}

class Sequence
{
public:
    explicit Sequence(std::uint32_t seed) : m_State(seed) {}
    // 0 .. n-1
    int Next(int n)
    {
        m_State = m_State * 1664525u + 1013904223u;
        return int((m_State >> 8) % std::uint32_t(n));
    }

private:
    std::uint32_t m_State;
};

// Starts on distinct cells; targets at the centres of distinct even cells
// (2 m apart, room for two agents) within 12 cells of the start, none
// beside a wall.
inline NavCrowdScenario Make(int agents, std::uint32_t seed = 12345)
{
    const int cells = 16 * 8;
    NavCrowdScenario scenario;
    std::vector<char> used(size_t(cells * cells), 0), taken(size_t(cells * cells), 0);
    Sequence random(seed);
    while (int(scenario.agents.size()) < agents)
    {
        const int gx = random.Next(cells), gz = random.Next(cells);
        if (Pillar(gx, gz) || used[size_t(gz * cells + gx)] != 0)
            continue;
        int tx, tz;
        do
        {
            tx = (gx + random.Next(25) - 12) & ~1;
            tz = (gz + random.Next(25) - 12) & ~1;
        } while (tx < 0 || tz < 0 || tx >= cells || tz >= cells || BesideWall(tx, tz, cells) ||
                 taken[size_t(tz * cells + tx)] != 0);
        used[size_t(gz * cells + gx)] = 1;
        taken[size_t(tz * cells + tx)] = 1;
        NavCrowdAgentTrip trip;
        trip.start[0] = float(gx) + 0.5f;
        trip.start[2] = float(gz) + 0.5f;
        trip.target[0] = float(tx) + 0.5f;
        trip.target[2] = float(tz) + 0.5f;
        scenario.agents.push_back(trip);
    }
    return scenario;
}

inline dtCrowdAgentParams Params(const NavCrowdScenario& scenario, unsigned char quality)
{
    dtCrowdAgentParams params;
    params.radius = scenario.radius;
    params.height = scenario.height;
    params.maxAcceleration = scenario.maxAcceleration;
    params.maxSpeed = scenario.maxSpeed;
    params.priority = 0;
    params.updateFlags = kDtCrowdObstacleAvoidance | kDtCrowdAutoTraverseOffMeshLink | kDtCrowdAutoBraking;
    params.obstacleAvoidanceType = quality;
    params.includeMask = 0xffffffffu;
    return params;
}

// A crowd of the scenario's agents with their move requests filed, set up as
// the navigation manager sets one up (capacity grown from 4, budget 100,
// its quality levels).
inline bool Populate(dtCrowd& crowd, const dtNavMesh& mesh, const dtNavMeshQuery& query,
                     const NavCrowdScenario& scenario, unsigned char quality, std::vector<dtCrowdHandle>& handles)
{
    if (!crowd.init(4, 100) || !crowd.setNavMesh(&mesh, 0.5f))
        return false;
    dtObstacleAvoidanceParams sets[kDtCrowdAvoidanceParamSets];
    for (int i = 0; i < kDtCrowdAvoidanceParamSets; ++i)
        sets[i] = *crowd.getObstacleAvoidanceParams(i);
    dtApplyAvoidanceQualityLevels(sets);
    for (int i = 0; i < kDtCrowdAvoidanceParamSets; ++i)
        crowd.setObstacleAvoidanceParams(i, &sets[i]);

    const dtCrowdAgentParams params = Params(scenario, quality);
    handles.clear();
    for (const NavCrowdAgentTrip& trip : scenario.agents)
    {
        dtCrowdHandle handle = -1;
        if (!crowd.addAgent(handle, trip.start, &params))
            return false;
        float snapped[3];
        const dtPolyRef ref = DetourTest::NearestRef(query, trip.target, snapped);
        if (ref == 0 || !crowd.requestMoveTarget(handle, ref, snapped))
            return false;
        handles.push_back(handle);
    }
    return true;
}
} // namespace CrowdScenario
