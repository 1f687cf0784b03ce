// The manager: falling, stacking and sleeping bodies written back in depth
// order, tilts that survive, interpolation between fixed poses, ignored
// pairs, the contact filter, statistics and the world after a level unload.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Profiler/ProfilerStats.h"

#include <cmath>
#include <limits>

using namespace physics2d_test;

namespace
{
// Fixture for the manager tests. MakeGround and MakeBox build objects through the base fixture's
// Make and Add, the tests drive them with Step or with the manager directly, and
// ExpectTransformAtBody compares the pose the manager wrote to a Transform with the pose held by
// the Box2D body.
class Manager2D : public Physics2DTest
{
protected:
    // A static ground box 20 wide whose top is at y = 0.
    BoxCollider2D& MakeGround()
    {
        // The box is 1 tall and centred at -0.5, so it spans y from -1 to 0. Change the height and
        // the centre together, since the tests measure resting heights from 0.
        Tovix::GameObject& ground = Make("Ground", Vector3f(0, -0.5f, 0));
        BoxCollider2D& box = Add<BoxCollider2D>(ground);
        box.SetSize(Vector2f(20, 1));
        return box;
    }

    // The collider keeps its default size. The tests rely on a half height of 0.5: a box resting
    // on the ground has its centre at 0.5, and one resting on another box sits 1 higher than it.
    Rigidbody2D& MakeBox(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        Tovix::GameObject& go = Make(name, position, rotation);
        Rigidbody2D& body = Add<Rigidbody2D>(go);
        Add<BoxCollider2D>(go);
        return body;
    }

    // Compares x, y and the angle about z. Depth and tilts about the other axes have no
    // counterpart in a 2D body, so they are left out here and checked separately where they
    // matter.
    static void ExpectTransformAtBody(Rigidbody2D& body, const char* what)
    {
        const Vector3f position = body.GetTransform().GetPosition();
        EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().x, position.x) << what;
        EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().y, position.y) << what;
        const Quaternionf q = body.GetTransform().GetRotation();
        // 2 * atan2(z, w) recovers the turn about z, even when the rotation also holds a tilt
        // about x. The remainder folds whole turns away: a body at 6.3 and a Transform at 0.0168
        // differ by about -6.2832, which folds to nearly 0.
        EXPECT_NEAR(0.0f, std::remainder(2.0f * std::atan2(q.z, q.w) - body.GetBody()->GetAngle(), 6.2831853f), 1e-4f)
            << what;
    }
};

// Each call takes a new snapshot, so a result kept from before a step does not follow later
// changes.
Physics2DStats Stats()
{
    Physics2DStats stats;
    GetPhysics2DManager()->GetProfilerStats(stats);
    return stats;
}
} // namespace

TEST_F(Manager2D, AStackOfBoxesFallsSettlesAndSleepsWithTransformsAtTheirBodies)
{
    MakeGround();
    std::vector<Rigidbody2D*> boxes;
    // Boxes of height 1 placed 1.05 apart start with gaps of 0.05. Box 9 starts at 0.5 + 9.45 =
    // 9.95 and has about 0.45 to fall before the stack is closed at 9.5.
    for (int i = 0; i < 10; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Box%d", i);
        // A tilt about x on one box: only the angle about z follows its body.
        boxes.push_back(&MakeBox(name, Vector3f(0, 0.5f + 1.05f * float(i), 2.0f), i == 4 ? AboutX(30) : Quaternionf(0, 0, 0, 1)));
    }
    // The ground has a collider but no Rigidbody2D, so it is missing from the body totals and
    // appears as the one static shape.
    EXPECT_EQ(10, Stats().totalBodies);
    EXPECT_EQ(10, Stats().dynamicBodies);
    EXPECT_EQ(1, Stats().staticColliderShapes);

    for (int step = 0; step < 300; ++step)
    {
        Step();
        for (Rigidbody2D* box : boxes)
            if (!box->IsSleeping())
                ExpectTransformAtBody(*box, box->GetGameObject().GetName());
        const Quaternionf q = boxes[4]->GetTransform().GetRotation();
        const float zAngle = 2.0f * std::atan2(q.z, q.w);
        // Multiplying from the left by the inverse turn about z strips that turn and leaves the
        // tilt. For the 30 degree box the x component left over must stay sin(15°), about 0.2588,
        // whatever angle the body has reached.
        const Quaternionf tiltOnly = Quaternionf(0, 0, -std::sin(zAngle * 0.5f), std::cos(zAngle * 0.5f)) * q;
        ASSERT_NEAR(std::sin(30 * 0.017453292f * 0.5f), std::fabs(tiltOnly.x), 1e-4f) << "step " << step;
        ASSERT_EQ(2.0f, boxes[4]->GetTransform().GetPosition().z) << "z is never written";
    }
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_TRUE(boxes[i]->IsSleeping()) << i;
        // The step in which a body falls asleep still moves it, below the
        // sleep tolerance, and a sleeping body is not written.
        const Vector3f position = boxes[i]->GetTransform().GetPosition();
        EXPECT_NEAR(boxes[i]->GetPosition().x, position.x, 1e-3f) << i;
        EXPECT_NEAR(boxes[i]->GetPosition().y, position.y, 1e-3f) << i;
        // The top of whatever lies beneath: 0 for the ground, otherwise the lower box's centre
        // plus 0.5. Measuring from the real neighbour keeps small penetrations from adding up
        // along the stack, so one tolerance fits box 1 and box 9 alike.
        const float below = i == 0 ? 0.0f : boxes[i - 1]->GetPosition().y + 0.5f;
        EXPECT_NEAR(below + 0.5f, boxes[i]->GetPosition().y, 0.08f) << "box " << i << " rests on the one below";
        EXPECT_NEAR(0.0f, boxes[i]->GetPosition().x, 0.05f) << i;
    }
    const Physics2DStats stats = Stats();
    EXPECT_EQ(10, stats.totalBodies);
    // Sleeping moves a body from the active count to the sleeping count, while it still counts in
    // the total and among the discrete bodies.
    EXPECT_EQ(10, stats.sleepingBodies);
    EXPECT_EQ(0, stats.activeBodies);
    EXPECT_EQ(10, stats.sleepingColliderShapes);
    EXPECT_EQ(10, stats.discreteBodies);
}

TEST_F(Manager2D, ChildBodiesAreWrittenAfterTheirParentsAndCollidersAreNotRebuiltByTheWrites)
{
    Tovix::GameObject& parent = Make("Parent", Vector3f(0, 10, 0));
    Rigidbody2D& parentBody = Add<Rigidbody2D>(parent);
    Add<BoxCollider2D>(parent);
    Tovix::GameObject& child = Make("Child", Vector3f(3, 10, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), &parent.GetTransform());
    Rigidbody2D& childBody = Add<Rigidbody2D>(child);
    BoxCollider2D& childBox = Add<BoxCollider2D>(child);
    // The sideways speed gives the child a motion its parent lacks. Both also fall, so writing the
    // child first would let the parent's write carry it down a second time.
    childBody.SetVelocity(Vector2f(1, 0));
    ASSERT_EQ(1u, childBox.GetFixtures().size());
    // Kept to compare identity after the steps: a collider that was rebuilt would hold a newly
    // created fixture.
    b2Fixture* fixture = childBox.GetFixtures().front();

    Step(5);
    ExpectTransformAtBody(parentBody, "parent");
    ExpectTransformAtBody(childBody, "child, written after its parent moved it");
    ASSERT_EQ(1u, childBox.GetFixtures().size());
    EXPECT_EQ(fixture, childBox.GetFixtures().front()) << "the manager's own writes rebuild no collider";
    // Messages have to be on again once the manager has finished writing, because the outside move
    // below must be noticed by the body.
    EXPECT_TRUE(GetPhysics2DManager()->IsTransformMessageEnabled());

    child.GetTransform().SetPosition(Vector3f(0, 20, 0));
    EXPECT_EQ(20.0f, childBody.GetPosition().y) << "an outside move teleports the body";
}

// A NaN written straight into a body, past every setter, is gone after the
// step: the body is back at its last finite pose at rest (not at the world
// origin, inside whatever rests there), and it warns once however often the
// NaN comes back.
TEST_F(Manager2D, ANonFiniteBodyGoesBackToItsLastFinitePoseWithOneWarning)
{
    // The name serves as object name and failure label. The spoiler is a plain function pointer,
    // so the lambdas in the table cannot capture anything.
    struct Case
    {
        const char* what;
        void (*spoil)(b2Body&);
    } cases[] = {
        {"position", [](b2Body& b) { b.SetTransform(b2Vec2(std::numeric_limits<float>::quiet_NaN(), 1), 0.5f); }},
        {"angle", [](b2Body& b) { b.SetTransform(b.GetPosition(), std::numeric_limits<float>::quiet_NaN()); }},
        {"velocity", [](b2Body& b) { b.AssignLinearVelocity(b2Vec2(0, std::numeric_limits<float>::quiet_NaN())); }},
        {"angular velocity", [](b2Body& b) { b.AssignAngularVelocity(std::numeric_limits<float>::infinity()); }},
    };
    MakeGround();
    Rigidbody2D& resting = MakeBox("Resting", Vector3f(0, 0.5f, 0));
    // Lets the box settle first, so that the height stored next is a resting height and a later
    // difference means something disturbed it.
    Step(60);
    const float restingY = resting.GetTransform().GetPosition().y;
    for (const Case& c : cases)
    {
        Rigidbody2D& body = MakeBox(c.what, Vector3f(4, 4, 0));
        // Without gravity the last finite pose stays at (4, 4) through all the rounds, and the
        // velocity after a recovery can be compared with exactly 0.
        body.SetGravityScale(0.0f);
        LogCapture log;
        for (int i = 0; i < 11; ++i)
        {
            // Spoiled again before every step, so each round needs a new recovery while the
            // warning may appear only in the first.
            c.spoil(*body.GetBody());
            Step();
            const Vector3f position = body.GetTransform().GetPosition();
            ASSERT_TRUE(body.HasFiniteBodyState()) << c.what << ", step " << i;
            EXPECT_NEAR(4.0f, position.x, 0.01f) << c.what << ", step " << i;
            EXPECT_NEAR(4.0f, position.y, 0.01f) << c.what << ", step " << i;
            EXPECT_EQ(0.0f, body.GetVelocity().y) << c.what;
        }
        const std::string text = log.Stop();
        size_t warnings = 0;
        // Counts occurrences by searching on from one character past the last hit. The phrase must
        // match the manager's warning text, so rewording that warning means changing it here too.
        for (size_t at = text.find("became non-finite"); at != std::string::npos; at = text.find("became non-finite", at + 1))
            ++warnings;
        EXPECT_EQ(1u, warnings) << c.what << ": one warning per body\n" << text;
        // The next case puts its body at the same place, and a leftover one would overlap it and
        // push it away from (4, 4).
        DestroyObjectHighLevel(&body.GetGameObject());
    }
    EXPECT_NEAR(restingY, resting.GetTransform().GetPosition().y, 1e-3f) << "the box at the origin was never disturbed";
}

TEST_F(Manager2D, InterpolationShowsPosesBetweenFixedStepsAndExtrapolationRunsAlongTheVelocity)
{
    TimeManager* time = Produce<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetFixedDeltaTime(0.02f);
    Rigidbody2D& smooth = MakeBox("Smooth", Vector3f(0, 10, 0));
    smooth.SetInterpolation(kInterpolate);
    Rigidbody2D& ahead = MakeBox("Ahead", Vector3f(5, 10, 0));
    ahead.SetInterpolation(kExtrapolate);
    ahead.SetVelocity(Vector2f(2, 0));
    // A body joins the interpolation list at the next fixed step.
    GetPhysics2DManager()->FixedUpdate();
    EXPECT_EQ(2u, GetPhysics2DManager()->GetInterpolationListSizeSlow());

    double frame = 0.0;
    for (int i = 0; i < 40; ++i)
    {
        // Frames of 0.016 against fixed steps of 0.02 land at changing places within a step: 0.8,
        // 1.6, 2.4 steps and so on. The 40 frames cover 0.64 seconds, or 32 steps' worth of time.
        frame += 0.016;
        time->SetTime(frame);
        while (time->StepFixedTime())
            GetPhysics2DManager()->FixedUpdate();
        const RigidbodyMovementState2D& state = smooth.GetMovementState();
        GetPhysics2DManager()->DynamicUpdate();
        const float y = smooth.GetTransform().GetPosition().y;
        // A falling body has its current pose below the previous one, so the bounds are sorted
        // before the comparison. The margin of 1e-5 only absorbs rounding.
        const float low = std::min(state.m_PreviousPosition.y, state.m_CurrentPosition.y);
        const float high = std::max(state.m_PreviousPosition.y, state.m_CurrentPosition.y);
        EXPECT_GE(y, low - 1e-5f) << "frame " << i;
        EXPECT_LE(y, high + 1e-5f) << "frame " << i;
        // Subtracted as doubles and narrowed afterwards. With a speed of 2, an elapsed time of
        // 0.01 puts the shown pose 0.02 ahead of the current one.
        const float elapsed = float(time->GetCurTime() - time->GetFixedTime());
        EXPECT_NEAR(ahead.GetMovementState().m_CurrentPosition.x + ahead.GetVelocity().x * elapsed,
                    ahead.GetTransform().GetPosition().x, 1e-4f);
    }
    // Empties the context slot, so that code running later does not find this test's time manager
    // in it.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}

TEST_F(Manager2D, InterpolationSwitchedOnAtRunTimeShowsAPoseBetweenTheFixedPoses)
{
    TimeManager* time = Produce<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    Rigidbody2D& body = MakeBox("Late", Vector3f(0, 10, 0));
    Step(2);
    // The body has already been stepped without interpolation, so the change of setting alone must
    // bring it into the interpolation list.
    body.SetInterpolation(kInterpolate);
    // No body joins or leaves the update lists from here on.
    Step(3);
    EXPECT_EQ(1u, GetPhysics2DManager()->GetInterpolationListSizeSlow());
    const RigidbodyMovementState2D& state = body.GetMovementState();
    // The strict comparisons below need two different poses; with equal ones no height could lie
    // between them.
    ASSERT_LT(state.m_CurrentPosition.y, state.m_PreviousPosition.y) << "falling";
    // Half a step past the fixed time gives a ratio of 0.5, well away from both ends, where either
    // pose would be shown unchanged.
    time->SetTime(time->GetFixedTime() + 0.5 * double(time->GetFixedDeltaTime()));
    GetPhysics2DManager()->DynamicUpdate();
    const float y = body.GetTransform().GetPosition().y;
    EXPECT_GT(y, state.m_CurrentPosition.y + 1e-5f);
    EXPECT_LT(y, state.m_PreviousPosition.y - 1e-5f);

    body.SetInterpolation(kInterpolateNone);
    // Leaving the list, like joining it, is checked after a fixed step has run.
    Step();
    EXPECT_EQ(0u, GetPhysics2DManager()->GetInterpolationListSizeSlow()) << "and leaves it when switched off";
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}

TEST_F(Manager2D, TheInterpolationRatioKeepsItsPrecisionLateInAGame)
{
    struct Row
    {
        double current, fixed;
        float elapsed, t;
    };
    // Near 8280 neighbouring floats lie about 0.001 apart, so times narrowed before subtracting
    // could miss an elapsed 0.01 by several percent. The tolerances below hold only if the
    // difference is taken in double.
    const double late = 8280.0; // 2.3 hours
    // The ratio is elapsed over 0.02, held to 0..1, while elapsed itself is not clamped: 0.01
    // gives 0.5, -0.004 gives 0 and 0.03 gives 1 instead of 1.5.
    for (const Row& row : {Row{late + 0.01, late, 0.01f, 0.5f}, Row{late - 0.004, late, -0.004f, 0.0f},
                           Row{late + 0.03, late, 0.03f, 1.0f}, Row{0.25, 0.24, 0.01f, 0.5f}})
    {
        float elapsed = 0, t = 0;
        Physics2DManager::CalculateInterpolationTime(row.current, row.fixed, 0.02f, elapsed, t);
        EXPECT_NEAR(row.elapsed, elapsed, 1e-6f) << row.current;
        EXPECT_NEAR(row.t, t, 1e-4f) << row.current;
    }
}

TEST_F(Manager2D, RatiosOutsideTheStepShowThePreviousOrCurrentPoseAndExtrapolationGoesBack)
{
    TimeManager* time = Produce<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    Rigidbody2D& smooth = MakeBox("Smooth", Vector3f(0, 10, 0));
    smooth.SetInterpolation(kInterpolate);
    Rigidbody2D& ahead = MakeBox("Ahead", Vector3f(5, 10, 0));
    ahead.SetInterpolation(kExtrapolate);
    ahead.SetVelocity(Vector2f(3, 0));
    Step(3);
    const RigidbodyMovementState2D& state = smooth.GetMovementState();
    ASSERT_NE(state.m_PreviousPosition.y, state.m_CurrentPosition.y);

    struct Row
    {
        double frameOffset;
        bool showsPrevious;
    };
    // A frame 0.01 before the fixed time clamps to the previous pose, and one 0.05 after it clamps
    // to the current pose.
    for (const Row& row : {Row{-0.01, true}, Row{0.05, false}})
    {
        time->SetTime(time->GetFixedTime() + row.frameOffset);
        GetPhysics2DManager()->DynamicUpdate();
        EXPECT_FLOAT_EQ(row.showsPrevious ? state.m_PreviousPosition.y : state.m_CurrentPosition.y,
                        smooth.GetTransform().GetPosition().y)
            << row.frameOffset;
        // Extrapolation has no such clamp: at speed 3 the offsets give -0.03 and 0.15 from the
        // current x, so a negative offset shows the body behind its current pose.
        const float expectedX = ahead.GetMovementState().m_CurrentPosition.x + float(row.frameOffset) * ahead.GetVelocity().x;
        EXPECT_NEAR(expectedX, ahead.GetTransform().GetPosition().x, 1e-4f) << "extrapolation at " << row.frameOffset;
    }
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}

TEST_F(Manager2D, IgnoredPairsAreOrderedAndNeverHoldNullOrSelfPairs)
{
    BoxCollider2D& a = Add<BoxCollider2D>(Make("A", Vector3f(0, 0, 0)));
    BoxCollider2D& b = Add<BoxCollider2D>(Make("B", Vector3f(5, 0, 0)));
    Physics2DManager& manager = *GetPhysics2DManager();
    // Counts are compared with this starting value, so the test does not depend on the list being
    // empty.
    const size_t before = manager.GetIgnoredPairCount();

    manager.IgnoreCollision(&a, &a, true);
    manager.IgnoreCollision(&a, nullptr, true);
    manager.IgnoreCollision(nullptr, &b, true);
    EXPECT_EQ(before, manager.GetIgnoredPairCount());
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &a));

    // The same pair is given in both orders; the second call must find the first entry instead of
    // adding another.
    manager.IgnoreCollision(&b, &a, true);
    manager.IgnoreCollision(&a, &b, true);
    EXPECT_EQ(before + 1, manager.GetIgnoredPairCount()) << "one ordered entry";
    EXPECT_TRUE(manager.GetIgnoreCollision(&a, &b));
    EXPECT_TRUE(manager.GetIgnoreCollision(&b, &a));

    manager.IgnoreCollision(&a, &b, false);
    EXPECT_FALSE(manager.GetIgnoreCollision(&b, &a));
    // Ignored again so that there is an entry for the deactivation to remove. Activating the
    // collider afterwards must not bring it back.
    manager.IgnoreCollision(&a, &b, true);
    a.GetGameObject().Deactivate(kNormalDeactivate);
    a.GetGameObject().Activate();
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &b)) << "a deactivated collider has lost its pairs";
    EXPECT_EQ(before, manager.GetIgnoredPairCount());
}

TEST_F(Manager2D, TheContactFilterTestsForAMissingColliderBeforeReadingIt)
{
    Rigidbody2D& body = MakeBox("Falling", Vector3f(0, 0, 0));
    b2PolygonShape square;
    square.SetAsBox(1, 1);
    // Created through Box2D directly, so no collider stands behind this fixture. It is passed on
    // either side of the filter below, because each argument needs its own test.
    b2Fixture* bare = GetPhysicsGroundBody2D()->CreateFixture(&square, 0);
    b2Fixture* owned = body.GetBody()->GetFixtureList();
    ContactFilter2D filter;
    EXPECT_TRUE(filter.ShouldCollide(bare, owned));
    EXPECT_TRUE(filter.ShouldCollide(owned, bare));
    // The ground body outlives this test's use of it, so the extra fixture is taken off again.
    GetPhysicsGroundBody2D()->DestroyFixture(bare);
}

TEST_F(Manager2D, LayerChangesReachOnlyNewOrRefilteredContacts)
{
    MakeGround();
    // At 0.49 the box's lower edge is at -0.01, so it overlaps the ground from the start and the
    // contact exists without waiting for a fall.
    Rigidbody2D& box = MakeBox("Box", Vector3f(0, 0.49f, 0));
    Step(2);
    ASSERT_EQ(1, World().GetContactCount());

    box.GetGameObject().SetLayer(4);
    // The box is now in layer 4 and this rule names 0 and 5, so it does not apply to the box and
    // the ground.
    settings->IgnoreLayerCollision(0, 5, true);
    Step();
    EXPECT_EQ(1, World().GetContactCount()) << "layers that still collide keep the contact";

    settings->IgnoreLayerCollision(0, 4, true);
    Step();
    EXPECT_EQ(1, World().GetContactCount()) << "an existing contact stays until it is filtered again";
    // The tag serves only as a trigger: the layer was changed before the 0 and 4 rule existed, so
    // something must make the box's contacts be filtered again.
    box.GetGameObject().SetTag(0);
    Step();
    EXPECT_EQ(0, World().GetContactCount()) << "a tag change re-filters through the layer message";
    Step(30);
    EXPECT_LT(box.GetPosition().y, 0.0f) << "the box falls through the ground";
}

TEST_F(Manager2D, StatisticsSaturateInsteadOfWrapping)
{
    struct Row
    {
        float milliseconds;
        int32_t stat;
    };
    // One millisecond counts as 1,000,000, and the largest int32 is 2147483647. So 2147 still
    // fits, 2148 is held at the maximum and -3000 at the minimum. The minimum is written as a
    // subtraction because 2147483648 does not fit an int.
    for (const Row& row : {Row{1.5f, 1500000}, Row{0.0f, 0}, Row{2147.0f, 2147000000}, Row{2148.0f, 2147483647},
                           Row{1e30f, 2147483647}, Row{-3000.0f, -2147483647 - 1},
                           Row{std::numeric_limits<float>::infinity(), 2147483647}})
        EXPECT_EQ(row.stat, Physics2DStatFromMilliseconds(row.milliseconds)) << row.milliseconds;
}

TEST_F(Manager2D, AnEmptyWorldIsReplacedAfterAnUnloadAndAnOccupiedOneIsKept)
{
    BoxCollider2D& ground = MakeGround();
    b2World* occupied = GetPhysics2DWorld();
    // Invoking the callback by hand runs the manager's reaction to an unload without loading any
    // level.
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    EXPECT_EQ(occupied, GetPhysics2DWorld()) << "the ground body holds a fixture";

    DestroyObjectHighLevel(&ground.GetGameObject());
    // Changed while the old world still exists, so the value read from the new world shows that it
    // was set up from the settings.
    settings->SetGravity(Vector2f(0, -3));
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    ASSERT_NE(nullptr, GetPhysics2DWorld());
    // The one body is the manager's own ground body, which the statistics leave out; hence a body
    // count of 1 beside a total of 0.
    EXPECT_EQ(1, GetPhysics2DWorld()->GetBodyCount());
    EXPECT_EQ(0, Stats().totalBodies);
    EXPECT_EQ(-3.0f, GetPhysics2DWorld()->GetGravity().y) << "the new world takes the settings' gravity";
    // With a single body in the list its head must be the ground body, which shows that the
    // accessor points into the new world and not at the body of the replaced one.
    EXPECT_EQ(GetPhysicsGroundBody2D(), GetPhysics2DWorld()->GetBodyList());
}
