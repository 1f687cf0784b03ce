// The obstacle component: its cylinder in the crowd, dimensions and their
// clamps, velocities from rigid bodies, and the bookkeeping that decides
// when a carving obstacle must be cut again.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"

#include <limits>

using namespace NavigationTest;

namespace
{
// An enabled obstacle is registered with the manager and sits either in the crowd as a cylinder or
// in the carving system, never in both here. The crowd tests check that transform, size and
// velocity changes reach the crowd's own entry. The carving tests rely on an order of calls:
// WillRebuildNavmesh hands out the shape and remembers it as the last cut, and NeedsRebuild then
// measures against that memory.
typedef SceneTest ObstacleTest;

TEST_F(ObstacleTest, DimensionsNeverDropBelowTheMinimum)
{
    NavMeshObstacle* obstacle = Produce<NavMeshObstacle>();
    const struct
    {
        // NaN compares false with everything, so a plain "less than the minimum" test would let it
        // through; here it must end at the minimum. Infinity and the largest float stop at 1e6.
        float value, stored;
    } rows[] = {{0.0f, 1e-5f}, {-2.0f, 1e-5f}, {std::numeric_limits<float>::quiet_NaN(), 1e-5f}, {1e-6f, 1e-5f},
                {0.75f, 0.75f}, {INFINITY, 1e6f}, {std::numeric_limits<float>::max(), 1e6f}, {1e5f, 1e5f}};
    for (const auto& row : rows)
    {
        obstacle->SetRadius(row.value);
        obstacle->SetHeight(row.value);
        EXPECT_EQ(row.stored, obstacle->GetRadius()) << row.value;
        EXPECT_EQ(row.stored, obstacle->GetHeight()) << row.value;
    }
    obstacle->SetMoveThreshold(-3.0f);
    EXPECT_EQ(-3.0f, obstacle->GetMoveThreshold()) << "stored as given";
    // The setter doesn't clamp the threshold; only this call raises a negative one to 0.
    obstacle->CheckConsistency();
    EXPECT_EQ(0.0f, obstacle->GetMoveThreshold());
}

TEST_F(ObstacleTest, ScaledCylinderInTheCrowd)
{
    LoadScene();
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Obstacle", Vector3f(10, 0, 12), Vector3f(2, 1, 3)));
    ASSERT_TRUE(obstacle.InCrowdSystem());
    const dtCrowdObstacle* crowdObstacle = Crowd()->GetObstacle(obstacle.GetObstacleHandle());
    ASSERT_NE(nullptr, crowdObstacle);
    // The radius takes the larger horizontal scale, 0.5 x 3 = 1.5, and the height the vertical
    // one, 2 x 1 = 2. Setting the radius to 1 below gives 1 x 3 = 3.
    EXPECT_FLOAT_EQ(1.5f, crowdObstacle->radius);
    EXPECT_FLOAT_EQ(2.0f, crowdObstacle->height);
    EXPECT_FLOAT_EQ(10.0f, crowdObstacle->position[0]);
    EXPECT_FLOAT_EQ(12.0f, crowdObstacle->position[2]);

    // The pointer fetched above is read again, so the move must update the same crowd entry in
    // place.
    obstacle.GetGameObject().GetTransform().SetPosition(Vector3f(14, 0, 12));
    EXPECT_FLOAT_EQ(14.0f, crowdObstacle->position[0]) << "follows its transform";
    obstacle.SetRadius(1.0f);
    EXPECT_FLOAT_EQ(3.0f, crowdObstacle->radius);

    obstacle.SetEnabled(false);
    EXPECT_FALSE(obstacle.InCrowdSystem());
    EXPECT_EQ(-1, obstacle.GetManagerHandle());
    EXPECT_EQ(0, Crowd()->getObstacleCount());
}

TEST_F(ObstacleTest, VelocityFromTheRigidBodyMessage)
{
    LoadScene();
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Obstacle", Vector3f(10, 0, 10)));
    Vector3f velocity(1.5f, 0.0f, -2.0f);
    MessageData data;
    // The message carries the vector's address, so the vector must live until it has been sent.
    data.SetData(&velocity, kVelocityParameter);
    obstacle.GetGameObject().SendMessageAny(kDidVelocityChange, data);
    EXPECT_EQ(velocity, obstacle.GetVelocity());
    EXPECT_FLOAT_EQ(-2.0f, Crowd()->GetObstacle(obstacle.GetObstacleHandle())->velocity[2]);

    // One infinite component rejects the whole vector; the component and the crowd both keep the
    // earlier velocity.
    Vector3f bad(std::numeric_limits<float>::infinity(), 0, 0);
    data.SetData(&bad, kVelocityParameter);
    obstacle.GetGameObject().SendMessageAny(kDidVelocityChange, data);
    EXPECT_EQ(velocity, obstacle.GetVelocity()) << "non-finite velocities are refused";
    EXPECT_FLOAT_EQ(1.5f, Crowd()->GetObstacle(obstacle.GetObstacleHandle())->velocity[0]);
}

TEST_F(ObstacleTest, FailedCrowdAddKeepsNoHandle)
{
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Obstacle", Vector3f(10, 0, 10)));
    EXPECT_EQ(-1, obstacle.GetObstacleHandle()) << "no mesh, no crowd";
    // Registration doesn't depend on a crowd: the obstacle holds index 0, and that is how the mesh
    // loaded next finds it.
    EXPECT_EQ(0, obstacle.GetManagerHandle());
    LoadScene();
    EXPECT_TRUE(obstacle.InCrowdSystem()) << "the new mesh takes it in";
}

TEST_F(ObstacleTest, CarveBookkeepingComparesAgainstTheLastCut)
{
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Obstacle", Vector3f(0, 0, 0)));
    Transform& transform = obstacle.GetGameObject().GetTransform();
    obstacle.SetMoveThreshold(1.0f);
    EXPECT_TRUE(obstacle.NeedsRebuild()) << "a new obstacle is cut at once, whatever its threshold";

    NavMeshCarveData data;
    // Fills the carve data, clears the rebuild flags and makes the current transform the base for
    // later comparisons.
    obstacle.WillRebuildNavmesh(data);
    EXPECT_EQ(0, obstacle.GetRebuildFlags());
    EXPECT_EQ(Vector3f(0.5f, 2.0f, 0.5f), data.size) << "no bounds: radius, height, radius";
    EXPECT_FALSE(obstacle.NeedsRebuild());

    // Steps of 0.4 are cut again on the third (1.2 > 1).
    for (int step = 1; step <= 3; ++step)
    {
        // Positions are 0.4, 0.8 and 1.2 from the cut at 0. Measured from the previous step, each
        // move would be 0.4 and slow drift would never be cut again.
        transform.SetPosition(Vector3f(0.4f * float(step), 0, 0));
        EXPECT_EQ(step == 3, obstacle.NeedsRebuild()) << step;
    }
    obstacle.WillRebuildNavmesh(data);
    EXPECT_FLOAT_EQ(1.2f, data.transform.GetPosition().x);
}

TEST_F(ObstacleTest, RotationIsMeasuredByAngleScaleAndSize)
{
    // Half size (1, 1, 1) at scale 1 turned 0.5 rad: 0.25 x 3 x 3 = 2.25.
    const struct
    {
        // The 2.25 is a squared measure and meets the squared threshold: above 1 it rebuilds,
        // below 4 it doesn't, and above 0 it does.
        float threshold;
        bool rebuild;
    } rows[] = {{1.0f, true}, {2.0f, false}, {0.0f, true}};
    for (const auto& row : rows)
    {
        NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Obstacle", Vector3f(0, 0, 0)));
        obstacle.SetRadius(1.0f);
        obstacle.SetHeight(1.0f);
        obstacle.SetMoveThreshold(row.threshold);
        NavMeshCarveData data;
        // The cut comes before the turn, so that the unrotated pose is what the rotation is
        // measured from.
        obstacle.WillRebuildNavmesh(data);
        // A quaternion holds half the angle, so 0.25 here is a turn of 0.5 rad about the Y axis.
        obstacle.GetGameObject().GetTransform().SetRotation(Quaternionf(0, std::sin(0.25f), 0, std::cos(0.25f)));
        EXPECT_EQ(row.rebuild, obstacle.NeedsRebuild()) << row.threshold;
    }
}

TEST_F(ObstacleTest, CarvingSwitchMovesItBetweenCrowdAndCarving)
{
    NavMeshObstacle& idle = Add<NavMeshObstacle>(Make("Idle", Vector3f(10, 0, 10)));
    // Disabled first, so the obstacle is unregistered when carving is switched on and gets no
    // carve handle.
    idle.SetEnabled(false);
    idle.SetCarving(true);
    EXPECT_EQ(-1, idle.GetCarveHandle()) << "not registered: only stored";
    LoadScene();
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Obstacle", Vector3f(10, 0, 10)));
    ASSERT_NE(nullptr, GetNavMeshManager().GetCarvingSystem());
    // The switch acts at once on a registered obstacle: it leaves the crowd and gets a carve
    // handle, and switching back undoes both.
    obstacle.SetCarving(true);
    EXPECT_FALSE(obstacle.InCrowdSystem());
    EXPECT_NE(-1, obstacle.GetCarveHandle());
    obstacle.SetCarving(false);
    EXPECT_TRUE(obstacle.InCrowdSystem());
    EXPECT_EQ(-1, obstacle.GetCarveHandle());
}
} // namespace
