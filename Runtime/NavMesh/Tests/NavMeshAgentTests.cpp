// The agent component in a running scene: joining the crowd, walking to a
// destination and turning on the way, stopping, the crowd-only operations
// and their errors, and points from outside that must not reach the crowd.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"

#include <limits>

using namespace NavigationTest;

namespace
{
// Stand for bad input in the tests below. Infinity is also a value the agent returns: as the
// remaining distance outside the crowd, and as a yaw that has been reset.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class AgentTest : public SceneTest
{
protected:
    static float YawOf(const Transform& transform) { return QuaternionToEuler(transform.GetRotation()).y; }
    // Shortest way between two angles in radians, from 0 to pi. For 3.1 and -3.1 the plain
    // difference is 6.2, and the way across the wrap is about 0.083. Without this, a yaw crossing
    // pi would look like a full turn in one frame.
    static float AngleBetween(float a, float b)
    {
        float d = std::fmod(std::fabs(a - b), 6.2831853f);
        return d > 3.14159265f ? 6.2831853f - d : d;
    }
};

TEST_F(AgentTest, WalksToItsDestinationTurningNoFasterThanItsAngularSpeed)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    // Asserted because the test goes on to read the internal crowd agent, which needs the agent to
    // have joined.
    ASSERT_TRUE(agent.InCrowdSystem());
    agent.SetStoppingDistance(0.5f);
    agent.SetAngularSpeed(90.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(30, 0, 30)));

    const Transform& transform = agent.GetGameObject().GetTransform();
    const float dt = 1.0f / 30.0f;
    // 90 degrees per second is about 1.571 radians per second, so one frame of 1/30 s allows about
    // 0.052.
    const float maxTurn = 90.0f / 360.0f * 6.2831853f * dt;
    float yaw = YawOf(transform);
    // 600 frames are 20 s. The diagonal is about 35 m, some 10 s at the default speed of 3.5,
    // which leaves time to speed up, brake and settle.
    for (int frame = 0; frame < 600; ++frame)
    {
        Frames(1, dt);
        const float now = YawOf(transform);
        // The small margin covers rounding on the way through the quaternion and back to Euler
        // angles.
        EXPECT_LE(AngleBetween(now, yaw), maxTurn + 1e-4f) << "frame " << frame;
        const Vector3f v(agent.GetInternalAgent()->velocity[0], 0, agent.GetInternalAgent()->velocity[2]);
        // Below this speed, about 0.03, the direction of travel means too little to compare with;
        // SlowVelocityKeepsTheHeading covers that range.
        if (SqrMagnitude(v) > 0.001f)
        {
            // Never past the heading: the turn left shrinks, it does not change sign beyond it.
            const float heading = std::atan2(v.x, v.z);
            EXPECT_LE(AngleBetween(now, heading), AngleBetween(yaw, heading) + 1e-4f) << "frame " << frame;
        }
        yaw = now;
    }
    // The agent halts up to its stopping distance of 0.5 short of the target, with 0.1 allowed on
    // top.
    EXPECT_LT(HorizontalDistance(transform.GetPosition(), Vector3f(30, 0, 30)), 0.5f + 0.1f);
    EXPECT_NEAR(0.785f, AngleBetween(YawOf(transform), 0.0f), 0.2f) << "facing the diagonal it walked";
}

// A way longer than the crowd's path buffer comes in pieces: each piece but
// the last is partial, and the agent walks on from the end of each.
TEST_F(AgentTest, ASerpentineLongerThanOnePathArrivesInPieces)
{
    // Rows of 32 cells joined at alternate ends: 527 polygons end to end.
    NavGridLayout layout = FieldLayout(32);
    // Odd rows are walls with one gap: row 1 opens at x = 31, row 3 at x = 0, row 5 at 31 again.
    // Sixteen open rows of 32 cells plus the fifteen gaps between them give the 527 polygons from
    // start to target.
    layout.blocked = [](int gx, int gz) { return (gz & 1) != 0 && gx != (((gz / 2) & 1) == 0 ? 31 : 0); };
    LoadScene(layout);
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    // The gaps are a single cell wide, so the agent is made narrower than by default. Speed and
    // acceleration are raised because the way is hundreds of metres long.
    agent.SetRadius(0.2f);
    agent.SetSpeed(12.0f);
    agent.SetAcceleration(60.0f);
    const Vector3f target(0.5f, 0, 30.5f);
    ASSERT_TRUE(agent.SetDestination(target));

    const Transform& transform = agent.GetGameObject().GetTransform();
    bool sawPartial = false;
    // The frame cap turns an agent that is stuck into a failed check after the loop instead of an
    // endless test.
    for (int frame = 0; frame < 4000 && HorizontalDistance(transform.GetPosition(), target) > 0.2f; ++frame)
    {
        Frames(1);
        // While a path is being computed, or there is none, the status says nothing about a piece
        // of the way, so such frames are skipped.
        if (agent.PathPending() || !agent.HasPath())
            continue;
        // Status 1 is a partial path and 0 a complete one. A partial path ends short of the
        // target, so the end position is checked for complete paths alone.
        sawPartial = sawPartial || agent.GetPathStatus() == 1;
        if (agent.GetPathStatus() == 0)
        {
            ASSERT_LT(HorizontalDistance(agent.GetEndPositionOfCurrentPath(), target), 0.1f)
                << "a complete path ends at the target, frame " << frame;
        }
    }
    EXPECT_TRUE(sawPartial);
    EXPECT_LT(HorizontalDistance(transform.GetPosition(), target), 0.2f);
    EXPECT_EQ(0, agent.GetPathStatus());
}

TEST_F(AgentTest, OutsideTheCrowdItWarnsAndRefuses)
{
    {
        LogCapture log;
        // No scene is loaded yet, so there is no mesh to join. The scope ends this capture before
        // the second one starts.
        NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
        EXPECT_FALSE(agent.InCrowdSystem());
        EXPECT_NE(std::string::npos, log.Stop().find("Failed to create agent because there is no valid NavMesh"));
    }
    LoadScene();
    LogCapture log;
    // The agent stands 3 m above the ground, too far to be placed, so this time the mesh exists
    // and the distance is the reason for the warning.
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 3, 5));
    EXPECT_FALSE(agent.InCrowdSystem());
    EXPECT_FALSE(agent.SetDestination(Vector3f(10, 0, 10)));
    EXPECT_EQ(kInf, agent.GetRemainingDistance());
    // Returns nothing, so the log is where its refusal can be seen.
    agent.SetLayerCost(2, 3.0f);
    const std::string& text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("Failed to create agent because it is not close enough to the NavMesh"));
    EXPECT_NE(std::string::npos,
              text.find("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
    EXPECT_NE(std::string::npos, text.find("\"GetRemainingDistance\" can only be called"));
    EXPECT_NE(std::string::npos, text.find("\"SetLayerCost\" can only be called"));

    // Creating the agent failed earlier, but Warp to a point on the mesh tries again, so the
    // component need not be made anew.
    EXPECT_TRUE(agent.Warp(Vector3f(5, 0, 5))) << "retried on warp";
}

TEST_F(AgentTest, ScaleSetsTheCrowdDimensions)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5), Vector3f(2, 1, 3));
    ASSERT_TRUE(agent.InCrowdSystem());
    // The default radius 0.5 is multiplied by 3, the larger of the two horizontal scales, and the
    // default height 2 by the vertical scale of 1.
    EXPECT_FLOAT_EQ(1.5f, agent.GetInternalAgent()->params.radius);
    EXPECT_FLOAT_EQ(2.0f, agent.GetInternalAgent()->params.height);
    agent.GetGameObject().GetTransform().SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_FLOAT_EQ(0.5f, agent.GetInternalAgent()->params.radius) << "the scale message updates them";
    // The vertical scale is now 2, giving 2 * 2 = 4, while the horizontal scales of 1 bring the
    // radius back to 0.5.
    EXPECT_FLOAT_EQ(4.0f, agent.GetInternalAgent()->params.height);
}

TEST_F(AgentTest, StoppingDistanceStopsButKeepsThePath)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    agent.SetStoppingDistance(1.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(5, 0, 12)));
    // Ends as soon as the flag appears; the assertion after it tells arrival from running out of
    // frames.
    for (int i = 0; i < 300 && !(agent.GetStateBits() & NavMeshAgent::kStoppedByDistance); ++i)
        Frames(1);
    ASSERT_TRUE(agent.GetStateBits() & NavMeshAgent::kStoppedByDistance);
    const float remaining = agent.GetRemainingDistance();
    EXPECT_LT(remaining, 1.0f);
    // The lower bound shows that the agent stopped early, at its stopping distance, and did not
    // simply walk to the end.
    EXPECT_GT(remaining, 0.3f);
    EXPECT_TRUE(agent.HasPath());
    // Further frames show that the stop is held and does not flicker on and off while the path
    // remains.
    Frames(10);
    EXPECT_TRUE(agent.GetStateBits() & NavMeshAgent::kStoppedByDistance);
    EXPECT_TRUE(agent.GetInternalAgent()->stopped) << "the crowd agent is told to stop";
    EXPECT_TRUE(agent.HasPath()) << "and keeps its path";
    // With the distance at 0 the rest of the path is no longer within stopping range, so the same
    // path is walked on without a new destination.
    agent.SetStoppingDistance(0.0f);
    Frames(60);
    EXPECT_FALSE(agent.GetStateBits() & NavMeshAgent::kStoppedByDistance);
    EXPECT_FALSE(agent.GetInternalAgent()->stopped);
    EXPECT_LT(agent.GetRemainingDistance(), 0.2f) << "resumed to the end";
}

TEST_F(AgentTest, StopWithUpdatesFreezesTheTransformUntilResume)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(30, 0, 5)));
    Frames(20);
    Transform& transform = agent.GetGameObject().GetTransform();
    agent.Stop(true);
    // Read after Stop, so the exact comparison below covers the frames that follow it and nothing
    // before.
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    Frames(20);
    EXPECT_EQ(position, transform.GetPosition());
    EXPECT_EQ(rotation.y, transform.GetRotation().y);
    // Stop(true) works by switching position updates off, and Resume switches them back on.
    EXPECT_FALSE(agent.GetUpdatePosition());
    agent.Resume();
    EXPECT_TRUE(agent.GetUpdatePosition());
    Frames(20);
    EXPECT_GT(transform.GetPosition().x, position.x + 0.5f);
}

TEST_F(AgentTest, SlowVelocityKeepsTheHeading)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    Transform& transform = agent.GetGameObject().GetTransform();
    // A rotation about y stores the sine and cosine of half the angle, so 0.3 here is a yaw of
    // 0.6.
    transform.SetRotation(Quaternionf(0, std::sin(0.3f), 0, std::cos(0.3f)));
    agent.SetVelocity(Vector3f(0.02f, 0, 0.02f)); // below sqrt(0.001)
    Frames(5);
    // The speed is about 0.028, under the limit of about 0.032. Its direction would be a yaw of
    // 0.785, so 0.6 shows that the velocity was not followed.
    EXPECT_NEAR(0.6f, agent.GetYaw(), 1e-4f);
}

TEST_F(AgentTest, SamePolygonDestinationsOnlyAdjust)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(30.2f, 0, 30.2f)));
    // The first request has to finish before the next destination is set, so that there is a
    // settled path to adjust.
    for (int i = 0; i < 60 && agent.PathPending(); ++i)
        Frames(1);
    ASSERT_FALSE(agent.PathPending());
    const std::uint32_t target = agent.GetTargetPolygon();
    // 30.7 lies in the same cell as 30.2, so the target polygon stays the same and the crowd is
    // asked to move the end point without searching for a new path.
    ASSERT_TRUE(agent.SetDestination(Vector3f(30.7f, 0, 30.7f)));
    EXPECT_EQ(target, agent.GetTargetPolygon());
    const dtCrowdMoveRequest* request = Crowd()->FindMoveRequest(agent.GetAgentHandle());
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(kDtMoveRequestAdjustOnly, request->state);

    Frames(2);
    // The next destination is still in the same polygon, so the stale mark is what makes the
    // difference in the request.
    Crowd()->markPathStale(agent.GetAgentHandle());
    ASSERT_TRUE(agent.SetDestination(Vector3f(30.5f, 0, 30.5f)));
    request = Crowd()->FindMoveRequest(agent.GetAgentHandle());
    ASSERT_NE(nullptr, request);
    EXPECT_NE(kDtMoveRequestAdjustOnly, request->state) << "a stale path asks anew";
}

TEST_F(AgentTest, LayerCostsCheckTheirIndex)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    LogCapture log;
    // Layers run from 0 to 31, so 32 is the first index refused. Reading a bad index returns 0 and
    // does not fail otherwise.
    agent.SetLayerCost(32, 7.0f);
    EXPECT_EQ(0.0f, agent.GetLayerCost(40));
    EXPECT_NE(std::string::npos, log.Stop().find("Index out of bounds"));
    // The last valid index, showing that the check does not cut off one too many.
    agent.SetLayerCost(31, 7.0f);
    EXPECT_EQ(7.0f, agent.GetLayerCost(31));
}

TEST_F(AgentTest, SamplePathPositionOffTheMaskHitsAtOnce)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(30, 0, 5)));
    Frames(2);
    NavMeshHit hit;
    // With no layer allowed, the polygon under the agent already blocks it, so the hit is at
    // distance 0.
    EXPECT_TRUE(agent.SamplePathPosition(0, 10.0f, &hit)) << "mask 0 excludes the current polygon";
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(1, hit.hit);

    // The path is about 25 m long, so 4 m ahead is well within it. Without a hit, the distance
    // reported is the distance asked for.
    EXPECT_FALSE(agent.SamplePathPosition(0xFFFFFFFFu, 4.0f, &hit)) << "open ground for 4 m";
    EXPECT_FLOAT_EQ(4.0f, hit.distance);
    // The distance is 0 here as with the empty mask, so the hit flag is what tells open ground
    // from a block.
    EXPECT_FALSE(agent.SamplePathPosition(0xFFFFFFFFu, 0.0f, &hit));
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(0, hit.hit);
}

TEST_F(AgentTest, OwnTransformWritesDoNotComeBack)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(30, 0, 5)));
    Frames(10);
    // By now the agent has turned its transform itself. Had that write been taken for an outside
    // change, the yaw would have been reset to infinity.
    const float yaw = agent.GetYaw();
    EXPECT_NE(kInf, yaw) << "its own rotation write did not reset the heading";
    agent.GetGameObject().GetTransform().SetRotation(Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(kInf, agent.GetYaw()) << "another's write does";
}

TEST_F(AgentTest, NonFinitePointsNeverReachTheCrowd)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    // Each point spoils a different component, so a check that covers just one axis would let
    // another through.
    const Vector3f bad[] = {Vector3f(kNaN, 0, 0), Vector3f(0, kInf, 0), Vector3f(0, 0, -kInf)};
    for (const Vector3f& point : bad)
    {
        EXPECT_FALSE(agent.SetDestination(point));
        EXPECT_FALSE(agent.Warp(point));
        ASSERT_TRUE(agent.InCrowdSystem()) << "a refused warp leaves the agent where it was";
        // This and the next two calls return nothing; whether they took the point shows in the
        // agent's position after the loop.
        agent.Move(point);
        agent.SetInternalAgentPosition(point);
        agent.SetVelocity(point);
        NavMeshPath path;
        EXPECT_FALSE(agent.CalculatePolygonPath(point, &path));
    }
    // A bad velocity or target would reach the position when the crowd steps, so frames must pass
    // before it is read.
    Frames(5);
    const float* p = agent.GetInternalAgent()->position;
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    // The position must be not just finite but unchanged: the refused calls may not move the agent
    // at all.
    EXPECT_LT(HorizontalDistance(Vector3f(5, 0, 5), agent.GetGameObject().GetTransform().GetPosition()), 1e-3f);
}

TEST_F(AgentTest, SetPathAndCopyPathRoundTrip)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    NavMeshPath path;
    // Computes a path without following it; the agent takes it over with SetPath. The last polygon
    // of the path then becomes its target.
    ASSERT_TRUE(agent.CalculatePolygonPath(Vector3f(20, 0, 20), &path));
    ASSERT_TRUE(agent.SetPath(&path));
    NavMeshPath copy;
    agent.CopyPath(&copy);
    EXPECT_EQ(path.m_PolygonCount, copy.m_PolygonCount);
    EXPECT_EQ(kPathComplete, copy.m_Status);
    EXPECT_EQ(path.m_Polygons[path.m_PolygonCount - 1], agent.GetTargetPolygon());

    NavMeshPath invalid;
    // Refusing an unfilled path also drops the one the agent was following, so a failed SetPath
    // does not leave the old way in force.
    EXPECT_FALSE(agent.SetPath(&invalid));
    EXPECT_FALSE(agent.HasPath());
}

TEST_F(AgentTest, DefaultsAndConsistency)
{
    // Produced directly, without MakeAgent or a loaded scene, so the setters are checked on the
    // component's own values.
    NavMeshAgent* agent = Produce<NavMeshAgent>();
    EXPECT_EQ(0.5f, agent->GetRadius());
    EXPECT_EQ(2.0f, agent->GetHeight());
    EXPECT_EQ(3.5f, agent->GetSpeed());
    EXPECT_EQ(120.0f, agent->GetAngularSpeed());
    EXPECT_EQ(8.0f, agent->GetAcceleration());
    EXPECT_EQ(50, agent->GetAvoidancePriority());
    EXPECT_EQ(4, agent->GetObstacleAvoidanceType());
    EXPECT_EQ(0xFFFFFFFFu, agent->GetWalkableMask());
    EXPECT_EQ(NavMeshAgent::kUpdatePosition | NavMeshAgent::kUpdateRotation, agent->GetStateBits());

    // Out-of-range values are clamped, not refused: priority 150 becomes 99 and speed -3 becomes
    // 0. The radius stops at 0.00001, so it never reaches zero.
    agent->SetAvoidancePriority(150);
    agent->SetSpeed(-3.0f);
    agent->SetRadius(-1.0f);
    agent->SetAcceleration(kNaN);
    EXPECT_EQ(99, agent->GetAvoidancePriority());
    EXPECT_EQ(0.0f, agent->GetSpeed());
    EXPECT_EQ(0.00001f, agent->GetRadius());
    EXPECT_EQ(0.0f, agent->GetAcceleration());

    // NaN to the low end, +infinity and huge values to the cap, a non-finite
    // offset refused; sane large values are taken.
    const float nan = kNaN, huge = std::numeric_limits<float>::max();
    agent->SetSpeed(nan);
    EXPECT_EQ(0.0f, agent->GetSpeed());
    agent->SetSpeed(INFINITY);
    EXPECT_EQ(1e15f, agent->GetSpeed());
    agent->SetSpeed(1e6f);
    EXPECT_EQ(1e6f, agent->GetSpeed());
    agent->SetRadius(INFINITY);
    agent->SetHeight(huge);
    // Sizes are capped at 1e6, far below the 1e15 that speeds and accelerations may reach.
    EXPECT_EQ(1e6f, agent->GetRadius());
    EXPECT_EQ(1e6f, agent->GetHeight());
    agent->SetAngularSpeed(INFINITY);
    agent->SetAcceleration(huge);
    EXPECT_EQ(1e15f, agent->GetAngularSpeed());
    EXPECT_EQ(1e15f, agent->GetAcceleration());
    // A known value set first, so that each refused offset can be seen to leave it in place.
    // Unlike the other setters, this one does not clamp infinity.
    agent->SetBaseOffset(0.25f);
    for (const float offset : {nan, INFINITY, -INFINITY})
    {
        agent->SetBaseOffset(offset);
        EXPECT_EQ(0.25f, agent->GetBaseOffset()) << offset;
    }
}
} // namespace
