// The crowd's storage and requests: agent and obstacle slots, growth,
// move requests through the path queue, paths set from outside, links.
#include "External/Recast/DetourCrowd/Tests/CrowdTestSupport.h"

#include <cmath>
#include <limits>

using namespace CrowdTest;

TEST(CrowdAgents, AFifthAgentDoublesTheCapacity)
{
    CrowdFixture f(OpenLayout());
    EXPECT_EQ(4, f.crowd.getAgentCapacity());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, f.Add(1.5f + i, 1.5f));
    // The position is copied out before the fifth add, because growth moves the agents and this
    // pointer may then refer to the old storage. Afterwards the agent is fetched again by its
    // index.
    const dtCrowdAgent* first = f.crowd.getAgent(0);
    const float before[3] = {first->position[0], first->position[1], first->position[2]};
    EXPECT_EQ(4, f.Add(6.5f, 1.5f));
    EXPECT_EQ(8, f.crowd.getAgentCapacity());
    // The moved agents keep their state and their corridors.
    const dtCrowdAgent& moved = f.Agent(0);
    EXPECT_EQ(before[0], moved.position[0]);
    EXPECT_TRUE(moved.active);
    EXPECT_EQ(1, moved.corridor.getPathCount());
    EXPECT_NE(0u, moved.corridor.getFirstPoly());
    // A moved agent must still work, not just look the same: its request has to pass through the
    // queue and turn the one-polygon corridor into a longer path within five frames.
    EXPECT_TRUE(f.Target(0, 12.5f, 12.5f));
    f.Run(5);
    EXPECT_EQ(5, f.crowd.getActiveAgentCount());
    EXPECT_GT(f.Agent(0).corridor.getPathCount(), 1);
}

TEST(CrowdAgents, AnAgentOffTheMeshFailsAndItsSlotIsReused)
{
    CrowdFixture f(OpenLayout());
    EXPECT_EQ(0, f.Add(1.5f, 1.5f));
    const float away[3] = {40, 0, 40};
    const dtCrowdAgentParams params = AgentParams();
    // Starts at a value no failing call would leave, so the -1 below proves that addAgent wrote
    // the handle.
    dtCrowdHandle handle = 7;
    EXPECT_FALSE(f.crowd.addAgent(handle, away, &params));
    EXPECT_EQ(-1, handle);
    // Just inside the half extents (2r = 1 with r 0.5) still finds the mesh.
    const float near[3] = {16.9f, 0.7f, 3.5f};
    EXPECT_TRUE(f.crowd.addAgent(handle, near, &params));
    EXPECT_EQ(1, handle) << "the failed add's slot";
    // The mesh ends at x = 16. The point at 16.9 is 0.9 away, within the half extent of 1, and the
    // agent is placed on the edge rather than where it was asked for.
    EXPECT_EQ(16.0f, f.Agent(1).position[0]);
}

TEST(CrowdAgents, NonFiniteInputIsRefused)
{
    CrowdFixture f(OpenLayout());
    const dtCrowdHandle a = f.Add(1.5f, 1.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const dtCrowdAgentParams params = AgentParams();
    for (const float bad : {nan, inf, -inf})
    {
        const float pos[3] = {bad, 0, 1.5f};
        dtCrowdHandle handle = 3;
        EXPECT_FALSE(f.crowd.addAgent(handle, pos, &params));
        EXPECT_EQ(-1, handle);
        EXPECT_FALSE(f.crowd.moveAgent(a, pos));
        EXPECT_FALSE(f.crowd.requestMoveTarget(a, 1, pos));
        EXPECT_FALSE(f.crowd.adjustMoveTarget(a, 1, pos));
        f.crowd.updateAgentPosition(a, pos);
        f.crowd.updateAgentVelocity(a, pos);
    }
    // The position and velocity setters are called without a result to check, so their refusal
    // shows here: the agent still has its first position and no velocity. No request was filed by
    // the refused targets either.
    EXPECT_EQ(1.5f, f.Agent(a).position[0]);
    EXPECT_EQ(0.0f, f.Agent(a).velocity[0]);
    EXPECT_EQ(0, f.crowd.getMoveRequestCount());
    // A NaN that had slipped into the agent would spread through the arithmetic of these frames
    // and reach the position.
    f.Run(3);
    EXPECT_TRUE(std::isfinite(f.Agent(a).position[0]));
    EXPECT_EQ(nullptr, f.crowd.getAgent(-1));
    // The capacity is 4, so 4 is the first index past the slots.
    EXPECT_EQ(nullptr, f.crowd.getAgent(4));
}

// A second target while the first search is in the queue must overwrite the agent's entry. The
// count stays 1 and the state goes back from WaitingForQueue to Requesting, so the search is
// started anew for the new target.
TEST(CrowdRequests, ARequestWhileSearchingReusesTheAgentsEntry)
{
    CrowdFixture f(OpenLayout(), 4, 1);
    const dtCrowdHandle a = f.Add(1.5f, 1.5f);
    EXPECT_TRUE(f.Target(a, 14.5f, 14.5f));
    f.Run(1);
    ASSERT_EQ(1, f.crowd.getMoveRequestCount());
    EXPECT_EQ(kDtMoveRequestWaitingForQueue, f.crowd.getMoveRequest(0)->state);
    EXPECT_TRUE(f.Target(a, 14.5f, 1.5f));
    EXPECT_EQ(1, f.crowd.getMoveRequestCount());
    EXPECT_EQ(kDtMoveRequestRequesting, f.crowd.getMoveRequest(0)->state);
    EXPECT_EQ(kDtCrowdAgentWalking, f.Agent(a).state);
    // The limit of 400 turns a request that never ends into a failed expectation instead of a
    // hang.
    for (int i = 0; i < 400 && f.crowd.getMoveRequestCount() > 0; ++i)
        f.Run(1);
    EXPECT_EQ(0, f.crowd.getMoveRequestCount());
    EXPECT_FALSE(f.Agent(a).moveRequestPending);
    // Both targets have x = 14.5, so only z tells them apart: 14.5 for the first, 1.5 for the
    // second.
    EXPECT_NEAR(1.5f, f.Agent(a).corridor.getTarget()[2], 0.01f) << "the second target";
}

TEST(CrowdRequests, AResultNotStartingAtTheCorridorsEndIsDiscarded)
{
    CrowdFixture f(OpenLayout(), 4, 1);
    const dtCrowdHandle a = f.Add(1.5f, 1.5f);
    EXPECT_TRUE(f.Target(a, 14.5f, 14.5f));
    f.Run(1);
    ASSERT_EQ(kDtMoveRequestWaitingForQueue, f.crowd.getMoveRequest(0)->state);
    // Taken elsewhere while its search runs.
    const float elsewhere[3] = {10.5f, 0, 2.5f};
    EXPECT_TRUE(f.crowd.warpAgent(a, elsewhere));
    const dtPolyRef warped = f.Agent(a).corridor.getFirstPoly();
    // updateMoveRequest is driven alone, without whole frames, so nothing but the request's
    // outcome can change the corridor that the warp has just set.
    for (int i = 0; i < 400 && f.crowd.getMoveRequestCount() > 0; ++i)
        f.crowd.updateMoveRequest();
    EXPECT_EQ(0, f.crowd.getMoveRequestCount()) << "ended failed";
    EXPECT_EQ(1, f.Agent(a).corridor.getPathCount()) << "the corridor is kept";
    EXPECT_EQ(warped, f.Agent(a).corridor.getFirstPoly());
    EXPECT_TRUE(f.Agent(a).corridor.isPathValid()) << "the search itself did not fail";
}

TEST(CrowdRequests, AChangedIncludeMaskMakesTheSearchStale)
{
    // The unchanged pass is the control: it shows that the changed mask, and not the wait in the
    // queue, marks the path stale.
    for (const bool change : {false, true})
    {
        CrowdFixture f(OpenLayout(), 4, 1);
        const dtCrowdHandle a = f.Add(1.5f, 1.5f);
        EXPECT_TRUE(f.Target(a, 14.5f, 14.5f));
        f.crowd.updateMoveRequest();
        ASSERT_EQ(kDtMoveRequestWaitingForQueue, f.crowd.getMoveRequest(0)->state);
        if (change)
        {
            dtCrowdAgentParams params = f.Agent(a).params;
            // 0x3 still contains flag 1 of the mesh's polygons, so the found path remains passable
            // and is applied in both passes; it is merely marked stale.
            params.includeMask = 0x3;
            f.crowd.updateAgentParameters(a, &params);
            EXPECT_EQ(0x3u, f.crowd.getAgentFilter(a)->includeMask);
        }
        for (int i = 0; i < 400 && f.crowd.getMoveRequestCount() > 0; ++i)
            f.crowd.updateMoveRequest();
        EXPECT_GT(f.Agent(a).corridor.getPathCount(), 1);
        EXPECT_EQ(change, f.Agent(a).corridor.isPathStale()) << change;
    }
}

TEST(CrowdPaths, APathThroughARejectedPolygonIsRefusedWhole)
{
    CrowdFixture f(OpenLayout());
    const dtCrowdHandle a = f.Add(1.5f, 1.5f);
    const float start[3] = {1.5f, 0, 1.5f}, end[3] = {4.5f, 0, 1.5f};
    const FoundPath path = FindPath(*f.query, start, end);
    // With more than two polygons, the count of 1 after the refusal cannot be confused with an
    // accepted path.
    ASSERT_GT(path.polys.size(), 2u);

    f.crowd.setAgentPath(a, start, end, path.polys.data(), int(path.polys.size()), false);
    EXPECT_EQ(kDtCrowdAgentWalking, f.Agent(a).state);
    EXPECT_EQ(int(path.polys.size()), f.Agent(a).corridor.getPathCount());

    f.crowd.resetAgentPath(a);
    dtCrowdAgentParams params = f.Agent(a).params;
    params.includeMask = 0x2; // the mesh's polygons carry flag 1
    f.crowd.updateAgentParameters(a, &params);
    // The same path that was accepted above now fails, as 0x2 & 1 is 0. No leading part of it is
    // kept: the corridor holds just the polygon the agent stands on.
    f.crowd.setAgentPath(a, start, end, path.polys.data(), int(path.polys.size()), false);
    EXPECT_EQ(kDtCrowdAgentIdle, f.Agent(a).state);
    EXPECT_FALSE(f.Agent(a).corridor.isPathValid());
    EXPECT_EQ(1, f.Agent(a).corridor.getPathCount());
    EXPECT_EQ(path.polys[0], f.Agent(a).corridor.getFirstPoly());
}

TEST(CrowdObstacles, AReAddedObstacleTakesTheLowestFreeSlot)
{
    CrowdFixture f(OpenLayout(), 2);
    dtCrowdHandle h[3];
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(f.crowd.AddObstacle(h[i]));
        EXPECT_EQ(i, h[i]);
    }
    EXPECT_EQ(4, f.crowd.getObstacleCapacity()) << "doubled from 2";
    const float pos[3] = {3, 0, 3};
    // Gives slot 1 a position other than zero, so that finding 0 after its reuse proves the slot
    // was cleared.
    f.crowd.SetObstaclePosition(h[1], pos);
    // RemoveObstacle sets the handle it is given to -1, so copies are passed and h keeps the slot
    // numbers.
    dtCrowdHandle one = h[1], zero = h[0];
    f.crowd.RemoveObstacle(one);
    f.crowd.RemoveObstacle(zero);
    EXPECT_EQ(-1, one);
    dtCrowdHandle again = -1;
    EXPECT_TRUE(f.crowd.AddObstacle(again));
    EXPECT_EQ(0, again);
    EXPECT_EQ(0.0f, f.crowd.GetObstacle(again)->position[0]) << "zeroed";
    EXPECT_TRUE(f.crowd.AddObstacle(again));
    EXPECT_EQ(1, again);
    EXPECT_EQ(0.0f, f.crowd.GetObstacle(again)->position[0]);
    EXPECT_EQ(3, f.crowd.getObstacleCount());
}

TEST(CrowdBudgets, TopologyOptimisationTakesOneAgentPerFrame)
{
    CrowdFixture f(OpenLayout());
    EXPECT_EQ(100, f.crowd.getIterationBudget());
    const dtCrowdHandle a = f.Add(1.5f, 1.5f), b = f.Add(1.5f, 14.5f);
    EXPECT_TRUE(f.Target(a, 14.5f, 1.5f));
    EXPECT_TRUE(f.Target(b, 14.5f, 14.5f));
    f.Run(1);
    ASSERT_GT(f.Agent(a).corridor.getPathCount(), 2);
    // 31 steps of 1/60 s make about 0.517 s, enough to pass the 0.5 s mark. The loop stops at the
    // call that resets the timer of a; b is also due by then but has to wait for the next call, in
    // which a merely starts counting again.
    ASSERT_GT(f.Agent(b).corridor.getPathCount(), 2);
    // Both pass 0.5 s in the same frame; the first in the active list goes first.
    for (int i = 0; i < 31 && f.Agent(a).topologyOptTime > 0.0f; ++i)
        f.crowd.updateTopologyOptimization(1.0f / 60.0f);
    EXPECT_EQ(0.0f, f.Agent(a).topologyOptTime);
    EXPECT_GT(f.Agent(b).topologyOptTime, 0.5f);
    f.crowd.updateTopologyOptimization(1.0f / 60.0f);
    EXPECT_EQ(0.0f, f.Agent(b).topologyOptTime);
    EXPECT_GT(f.Agent(a).topologyOptTime, 0.0f);
}
