#pragma once
// Crowds over the tooling's procedural meshes for the crowd tests.
#include "External/Recast/DetourCrowd/DetourCrowd.h"
#include "External/Recast/DetourCrowd/DetourContext.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

namespace CrowdTest
{
using namespace DetourTest;

// One tile of 16 x 16 one-metre cells, all open.
inline NavGridLayout OpenLayout(int cells = 16)
{
    NavGridLayout layout;
    layout.cellsPerTile = cells;
    layout.maxPolys = cells * cells;
    return layout;
}

// The open tile cut in two by a blocked column at x 8..9, joined by one
// two-way link from (7.5, 4.5) to (9.5, 4.5).
inline NavGridLayout LinkLayout()
{
    NavGridLayout layout = OpenLayout();
    layout.blocked = [](int gx, int) { return gx == 8; };
    layout.offMesh.push_back(MakeNavOffMeshRecord(7.5f, 4.5f, 9.5f, 4.5f, 0.5f, true));
    return layout;
}

inline dtCrowdAgentParams AgentParams(unsigned char flags = kDtCrowdObstacleAvoidance | kDtCrowdAutoTraverseOffMeshLink |
                                                           kDtCrowdAutoBraking)
{
    dtCrowdAgentParams params;
    params.radius = 0.4f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.priority = 0;
    params.updateFlags = flags;
    params.obstacleAvoidanceType = 3;
    params.includeMask = 0xffffffffu;
    return params;
}

// A crowd as the navigation manager makes it: 4 agents, budget 100.
struct CrowdFixture
{
    explicit CrowdFixture(const NavGridLayout& layout, int capacity = 4, int budget = 100)
        : mesh(LoadLayout(layout)), query(MakeQuery(*mesh))
    {
        EXPECT_TRUE(crowd.init(capacity, budget));
        EXPECT_TRUE(crowd.setNavMesh(mesh.get(), 0.5f));
    }

    dtCrowdHandle Add(float x, float z, const dtCrowdAgentParams& params = AgentParams())
    {
        const float pos[3] = {x, 0, z};
        dtCrowdHandle handle = -1;
        EXPECT_TRUE(crowd.addAgent(handle, pos, &params)) << x << " " << z;
        return handle;
    }

    bool Target(dtCrowdHandle handle, float x, float z)
    {
        const float pos[3] = {x, 0, z};
        float snapped[3];
        const dtPolyRef ref = NearestRef(*query, pos, snapped);
        return ref != 0 && crowd.requestMoveTarget(handle, ref, snapped);
    }

    void Run(int frames, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < frames; ++i)
            crowd.update(dt, &context);
    }

    const dtCrowdAgent& Agent(dtCrowdHandle handle) const { return *crowd.getAgent(handle); }

    MeshPtr mesh;
    QueryPtr query;
    dtCrowd crowd;
    dtContext context;
};
} // namespace CrowdTest
