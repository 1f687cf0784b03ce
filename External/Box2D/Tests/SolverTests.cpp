/*
 * Builds small Box2D worlds, steps them and compares the resulting velocities, positions, sleep
 * states and reported impulses with values worked out by hand. Two fixtures share the work. The
 * first runs whole worlds through Step, so integration, contacts, sleeping and listener callbacks
 * are seen together. The second assembles one contact and one island itself and calls the contact
 * solver's phases singly: construction reads the manifold, initialising prepares the constraints,
 * solving changes the island's velocity array, and storing writes impulses back to the manifold.
 * Those phases have to run in that order for the checks to mean anything.
 */
#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include "External/Box2D/Box2D/Common/b2BlockAllocator.h"
#include "External/Box2D/Box2D/Common/b2StackAllocator.h"
#include "External/Box2D/Box2D/Dynamics/Contacts/b2ContactSolver.h"
#include "External/Box2D/Box2D/Dynamics/b2Island.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
class IslandSolverTest : public SolverTest
{
protected:
    // Called without an argument, MakeWorld gives a world without gravity. The damping, force and
    // clamping tests rely on that, and tests that need weight set gravity themselves.
    std::unique_ptr<b2World> world = MakeWorld();
    RecordingListener listener;
};

// After n steps the speed is n * h * 10, and the drop is the sum of those speeds times h, which
// brings in 1 + 2 + ... + n = n(n + 1) / 2. At n = 120 the drop is 10 / 3600 * 7260 = 20.17, while
// the continuous formula gives 20. Moving with the old velocity would give n(n - 1) / 2 instead.
TEST_F(IslandSolverTest, GravityIntegratesAsSemiImplicitEuler)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 100.0f));
    AddCircleShape(body, 0.5f);
    const float h = 1.0f / 60.0f;
    for (int n = 1; n <= 120; ++n)
    {
        world->Step(h, 8, 3);
        // Velocity first, then the position with the new velocity.
        float v = float(n) * h * -10.0f;
        float y = 100.0f - 10.0f * h * h * float(n) * float(n + 1) / 2.0f;
        ASSERT_NEAR(body->GetLinearVelocity().y, v, 1e-4f) << "step " << n;
        // The bound is wider than for the velocity because coordinates near 100 are coarser floats
        // and their rounding adds up over 120 steps.
        ASSERT_NEAR(body->GetPosition().y, y, 2e-4f) << "step " << n;
    }

    // The gravity scale multiplies gravity.
    body->SetGravityScale(0.5f);
    // The body already falls at about 20 here, so the change over one step is compared, not the
    // speed itself: half of 10 over 1/60 s is about 0.083.
    float before = body->GetLinearVelocity().y;
    world->Step(h, 8, 3);
    EXPECT_NEAR(body->GetLinearVelocity().y - before, -5.0f * h, 1e-5f);
}

// A step multiplies the velocity by 1 / (1 + h * c), so n steps divide it by the nth power. With h
// = 1/30 and c = 2 the divisor is 16/15 per step, and 10 falls to about 0.21 after 60 steps. An
// exact exponential decay would give about 0.18, far outside the bound.
TEST_F(IslandSolverTest, DampingDividesByOnePlusHC)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    AddCircleShape(body, 0.5f);
    body->SetLinearDamping(2.0f);
    body->SetAngularDamping(0.5f);
    body->AssignLinearVelocity(b2Vec2(10.0f, -5.0f));
    body->AssignAngularVelocity(4.0f);
    const float h = 1.0f / 30.0f;
    for (int n = 1; n <= 60; ++n)
    {
        world->Step(h, 8, 3);
        float linear = std::pow(1.0f + h * 2.0f, float(n));
        float angular = std::pow(1.0f + h * 0.5f, float(n));
        ASSERT_NEAR(body->GetLinearVelocity().x, 10.0f / linear, 1e-4f) << "step " << n;
        ASSERT_NEAR(body->GetLinearVelocity().y, -5.0f / linear, 1e-4f) << "step " << n;
        ASSERT_NEAR(body->GetAngularVelocity(), 4.0f / angular, 1e-4f) << "step " << n;
    }
}

TEST_F(IslandSolverTest, ForcesAndTorquesActForOneStep)
{
    // The owner makes the body's mass 2, so a force of 6 over half a second gives 6 / 2 * 0.5 =
    // 1.5.
    TestBodyOwner owner(2.0f);
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f), &owner);
    AddCircleShape(body, 0.5f);
    body->AddForceAtCentre(b2Vec2(6.0f, 0.0f));
    // Scaling by the body's own inertia makes the angular acceleration exactly 3 whatever the
    // shape's inertia is, hence 3 * 0.5 = 1.5.
    body->AddTorqueAmount(body->GetInertia() * 3.0f);
    const float h = 0.5f;
    world->Step(h, 8, 3);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 1.5f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 1.5f);
    EXPECT_EQ(body->GetForce(), b2Vec2(0.0f, 0.0f));
    // The second step shows that the force is gone: a kept force would raise the speed to 3.
    world->Step(h, 8, 3);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 1.5f);
}

TEST_F(IslandSolverTest, RestitutionBouncesOnlyAboveTheVelocityThreshold)
{
    struct Row
    {
        float approach;
        float expectedBounce;
    };
    // With restitution 1 a bounce returns the full approach speed, and without gravity the ball
    // arrives at the speed it was given. The slow row lies below the threshold, so it is treated
    // as inelastic and ends at rest.
    const Row rows[] = {{0.5f, 0.0f}, {2.0f, 2.0f}, {5.0f, 5.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.approach);
        auto scene = MakeWorld();
        AddGround(scene.get());
        // The ball starts 0.05 above the ground's surface at y = 0. Even at 0.5 per second it
        // covers that in about six steps, well inside the loop's 60.
        b2Body* ball = AddBody(scene.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.3f));
        AddCircleShape(ball, 0.25f, FixtureSettings{1.0f, 0.0f, 1.0f});
        ball->AssignLinearVelocity(b2Vec2(0.0f, -row.approach));
        float lowest = 1.0f;
        // The loop ends once the ball moves upwards. A ball that stops dead has velocity 0 and so
        // runs through all 60 steps, which also shows that it stays down.
        for (int i = 0; i < 60 && ball->GetLinearVelocity().y <= 0.0f; ++i)
        {
            StepWorld(scene.get());
            lowest = b2Min(lowest, ball->GetPosition().y);
        }
        EXPECT_NEAR(ball->GetLinearVelocity().y, row.expectedBounce, 0.01f);
        // Rules out a ball that turned back in mid-air; at contact its centre is near its radius
        // of 0.25.
        EXPECT_LT(lowest, 0.27f);
    }
}

TEST_F(IslandSolverTest, FrictionStaysWithinFrictionTimesTheNormalImpulse)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    world->SetContactListener(&listener);
    b2Body* ground = AddGround(world.get());
    b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.5f));
    AddBoxShape(box, 0.5f, 0.5f, FixtureSettings{1.0f, 0.3f});
    (void)ground;
    float sliding = 0.0f;
    int checked = 0;
    // The bound is checked point by point, against the normal impulse of the same point, because
    // the solver clamps friction per point and not for the contact as a whole.
    listener.onPostSolve = [&](b2Contact* contact, const b2ContactImpulse* impulse) {
        float friction = contact->GetFriction();
        for (int32 i = 0; i < impulse->count; ++i)
        {
            EXPECT_LE(std::fabs(impulse->tangentImpulses[i]), friction * impulse->normalImpulses[i] + 1e-6f);
            ++checked;
        }
    };
    // A step clears the applied force, so the push has to be given again before the next one.
    // Sixty steps make one second, which lets the final speed be read as an acceleration.
    for (int i = 0; i < 60; ++i)
    {
        // A push well beyond what static friction holds.
        box->AddForceAtCentre(b2Vec2(10.0f, 0.0f));
        StepWorld(world.get());
        sliding = box->GetLinearVelocity().x;
    }
    // Without this count the test would pass even if the callback never ran. A box lying flat has
    // two points, so about 120 checks are expected.
    EXPECT_GT(checked, 60);
    // Net acceleration (10 - mu * m * g) / m with m = 1 and mu = sqrt(0.3 * 0.6).
    float mu = std::sqrt(0.3f * 0.6f);
    // The friction factor is about 0.424, so the box gains roughly 10 - 4.24 = 5.76 in that
    // second.
    EXPECT_NEAR(sliding, (10.0f - mu * 10.0f) * 1.0f, 0.1f);
}

TEST_F(IslandSolverTest, PenetrationWithinTheToleranceIsNotCorrected)
{
    // Surfaces (skins included) overlap by the given depth.
    struct Row
    {
        float depth;
        bool corrected;
    };
    for (const Row& row : {Row{0.004f, false}, Row{0.01f, true}, Row{0.05f, true}})
    {
        SCOPED_TRACE(row.depth);
        auto scene = MakeWorld();
        AddGround(scene.get());
        // The box's half height plus both skins is the height at which the surfaces just meet;
        // subtracting the depth sinks the box by that much. The tolerance is 0.005, so 0.004 is
        // left alone while 0.01 and 0.05 are pushed out.
        float y = 0.5f + 2.0f * b2_polygonRadius - row.depth;
        b2Body* box = AddBody(scene.get(), b2BodyType::kDynamic, b2Vec2(0.0f, y));
        AddBoxShape(box, 0.5f, 0.5f);
        StepWorld(scene.get());
        if (row.corrected)
        {
            // A step removes just part of the excess overlap, so the test asks for upward movement
            // and not for a final height.
            EXPECT_GT(box->GetPosition().y, y + 1e-5f);
        }
        else
        {
            EXPECT_NEAR(box->GetPosition().y, y, 1e-6f);
        }
    }
}

// The limit applies to the distance covered in one step, and the velocity is scaled down to fit.
// At 200 per second a step of 1/50 s covers 4 and passes untouched, while a step of 1 s would
// cover 200 and is cut to 100.
TEST_F(IslandSolverTest, TranslationIsClampedPerStep)
{
    struct Row
    {
        float dt;
        float speedAfter;
    };
    for (const Row& row : {Row{1.0f / 50.0f, 200.0f}, Row{1.0f, 100.0f}})
    {
        SCOPED_TRACE(row.dt);
        auto scene = MakeWorld();
        b2Body* body = AddBody(scene.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
        AddCircleShape(body, 0.5f);
        body->AssignLinearVelocity(b2Vec2(200.0f, 0.0f));
        scene->Step(row.dt, 8, 3);
        EXPECT_NEAR(body->GetLinearVelocity().x, row.speedAfter, 1e-3f);
        EXPECT_NEAR(body->GetPosition().x, row.speedAfter * row.dt, 1e-3f);
        // The cut speed stays cut.
        scene->Step(1.0f / 50.0f, 8, 3);
        EXPECT_NEAR(body->GetLinearVelocity().x, row.speedAfter, 1e-3f);
    }

    // Rotation likewise.
    b2_maxRotation = 0.5f;
    b2_maxRotationSquared = 0.25f;
    b2Body* spinner = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    AddCircleShape(spinner, 0.5f);
    spinner->AssignAngularVelocity(-60.0f);
    world->Step(1.0f / 60.0f, 8, 3);
    EXPECT_NEAR(spinner->GetAngularVelocity(), -30.0f, 1e-3f);
    EXPECT_NEAR(spinner->GetAngle(), -0.5f, 1e-5f);
}

TEST_F(IslandSolverTest, KinematicBodiesKeepTheirVelocityAndStaticBodiesStay)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2Body* ground = AddGround(world.get());
    b2Vec2 groundPosition = ground->GetPosition();
    b2Body* platform = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 2.0f));
    AddBoxShape(platform, 2.0f, 0.25f);
    platform->AssignLinearVelocity(b2Vec2(1.0f, 0.0f));
    // The platform's top is at 2.25, so a box of half height 0.5 starts resting on it. Friction
    // alone brings it up to the platform's speed.
    b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 2.75f));
    AddBoxShape(box, 0.5f, 0.5f);
    b2Body* resting = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(5.0f, 0.5f));
    AddBoxShape(resting, 0.5f, 0.5f);

    StepWorld(world.get(), 60);
    // Compared exactly: neither gravity nor the weight of the box may alter a kinematic body's
    // velocity.
    EXPECT_EQ(platform->GetLinearVelocity(), b2Vec2(1.0f, 0.0f));
    EXPECT_NEAR(platform->GetPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(platform->GetPosition().y, 2.0f, 1e-6f);
    EXPECT_EQ(ground->GetPosition(), groundPosition);
    EXPECT_EQ(ground->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    // The box rides the platform.
    EXPECT_NEAR(box->GetLinearVelocity().x, 1.0f, 0.05f);
    EXPECT_GT(box->GetPosition().y, 2.7f);
}

TEST_F(IslandSolverTest, ZeroIterationsStillIntegrate)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    AddGround(world.get());
    b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.4f));
    AddBoxShape(box, 0.5f, 0.5f);
    box->AssignLinearVelocity(b2Vec2(1.0f, 0.0f));
    // The box starts 0.1 deep in the ground, yet with no iterations neither the velocity nor the
    // position constraints act. Gravity gives -10 * 0.1 = -1, and that moves it from 0.4 to 0.3.
    world->Step(0.1f, 0, 0);
    // Nothing pushes back: gravity and velocity act alone.
    EXPECT_NEAR(box->GetLinearVelocity().y, -1.0f, 1e-6f);
    EXPECT_NEAR(box->GetPosition().x, 0.1f, 1e-6f);
    EXPECT_NEAR(box->GetPosition().y, 0.3f, 1e-6f);
}

TEST_F(IslandSolverTest, RestingIslandsSleepOnlyWhenConvergedAndEveryBodyMaySleep)
{
    struct Row
    {
        const char* name;
        int positionIterations;
        bool topMaySleep;
        bool sleeps;
    };
    // Without position iterations the solver never reports the positions as solved, which sleeping
    // requires. In the last row the top body holds the whole stack awake, because an island sleeps
    // as a unit.
    const Row rows[] = {
        {"converged", 3, true, true},
        {"no position iterations", 0, true, false},
        {"one body may not sleep", 3, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto scene = MakeWorld(b2Vec2(0.0f, -10.0f));
        AddGround(scene.get());
        b2Body* bottom = AddBody(scene.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.5f));
        AddBoxShape(bottom, 0.5f, 0.5f);
        b2Body* top = AddBody(scene.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 1.5f));
        AddBoxShape(top, 0.5f, 0.5f);
        top->SetSleepAllowed(row.topMaySleep);
        int asleepAt = -1;
        for (int i = 1; i <= 240 && asleepAt < 0; ++i)
        {
            scene->Step(1.0f / 60.0f, 8, row.positionIterations);
            // Watching the bottom box is enough, as both boxes share an island; the top one is
            // checked after the loop.
            if (!bottom->IsAwake())
                asleepAt = i;
        }
        if (!row.sleeps)
        {
            EXPECT_EQ(asleepAt, -1);
            EXPECT_TRUE(top->IsAwake());
            continue;
        }
        // Half a second of rest, after settling.
        EXPECT_GE(asleepAt, 30);
        // Thirty steps are the half second of rest, which leaves up to thirty more for settling.
        EXPECT_LE(asleepAt, 60);
        EXPECT_FALSE(top->IsAwake());
        EXPECT_EQ(top->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
        EXPECT_EQ(top->GetSleepTime(), 0.0f);
    }
}

TEST_F(IslandSolverTest, PostSolveComesOncePerContactAfterThePosesAreWritten)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    world->SetContactListener(&listener);
    AddGround(world.get());
    // The box starts 0.1 above the ground, so the contact and its callbacks begin after the first
    // step.
    b2Body* box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.6f));
    AddBoxShape(box, 0.5f, 0.5f);
    box->AssignLinearVelocity(b2Vec2(0.0f, -3.0f));
    b2Vec2 seen(0.0f, 0.0f);
    listener.onPostSolve = [&](b2Contact*, const b2ContactImpulse* impulse) {
        // Records the pose visible inside the callback. It can equal the position read after the
        // last step only if the island wrote its results to the bodies before reporting.
        seen = box->GetPosition();
        EXPECT_EQ(impulse->count, 2);
        EXPECT_GT(impulse->normalImpulses[0] + impulse->normalImpulses[1], 0.0f);
    };
    for (int i = 0; i < 5; ++i)
        StepWorld(world.get());
    EXPECT_EQ(listener.Count("Post"), listener.Count("Pre"));
    EXPECT_EQ(seen, box->GetPosition());

    // Keeps the comparison of counts above from passing as 0 == 0.
    EXPECT_GT(listener.Count("Post"), 0);

    // Without a listener nothing is reported (and nothing breaks).
    int reported = listener.Count("Post");
    world->SetContactListener(nullptr);
    StepWorld(world.get());
    EXPECT_EQ(listener.Count("Post"), reported);
}

TEST_F(IslandSolverTest, AStaticBodyJoinsEveryIslandThatTouchesIt)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    world->SetContactListener(&listener);
    // The collider names make up the listener's entries, such as "Post ground/left", so the two
    // contacts can be counted apart.
    TestCollider ground("ground"), left("left"), right("right");
    b2Body* groundBody = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, -1.0f));
    AddBoxShape(groundBody, 20.0f, 1.0f, FixtureSettings{0.0f, 0.6f, 0.0f, false, &ground});
    b2Body* a = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(-5.0f, 0.5f));
    AddBoxShape(a, 0.5f, 0.5f, FixtureSettings{1.0f, 0.6f, 0.0f, false, &left});
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(5.0f, 0.5f));
    AddBoxShape(b, 0.5f, 0.5f, FixtureSettings{1.0f, 0.6f, 0.0f, false, &right});
    StepWorld(world.get(), 10);
    // The boxes have nothing in common but the ground. If a static body could belong to one island
    // only, the second box's contact would be left out of a step and its count would fall short of
    // 10.
    EXPECT_EQ(listener.Count("Post ground/left"), 10);
    EXPECT_EQ(listener.Count("Post ground/right"), 10);
    EXPECT_NEAR(a->GetLinearVelocity().y, 0.0f, 0.05f);
    EXPECT_NEAR(b->GetLinearVelocity().y, 0.0f, 0.05f);
}

// The contact solver on its own, over one box resting on a ground box.
class ContactSolverTest : public SolverTest
{
protected:
    // Does by hand what a world step would do. The ground is added first and so has island index
    // 0, the box index 1; the tests address the position and velocity arrays by these numbers.
    void SetUp() override
    {
        SolverTest::SetUp();
        ground = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, -0.5f));
        groundFixture = AddBoxShape(ground, 5.0f, 0.5f);
        box = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.5f));
        boxFixture = AddBoxShape(box, 0.5f, 0.5f);
        contact = b2Contact::Create(groundFixture, 0, boxFixture, 0, &allocator);
        // Fills the manifold from the current poses; until then the contact has no points to
        // solve.
        contact->Update(nullptr);
        island = std::make_unique<b2Island>(2, 1, 0, &stack, nullptr);
        island->Add(ground);
        island->Add(box);
        island->Add(contact);
        for (int i = 0; i < 2; ++i)
        {
            b2Body* body = island->GetBody(i);
            // The solver works on the island's arrays and not on the bodies, so poses and
            // velocities have to be copied in first.
            island->m_positions[i] = {body->GetWorldCenter(), body->GetAngle()};
            island->m_velocities[i] = {body->GetLinearVelocity(), body->GetAngularVelocity()};
        }
    }
    // The island goes first, giving its arrays back to the stack allocator. The contact belongs to
    // no world, so it is destroyed here with the allocator that made it, while its fixtures still
    // exist.
    void TearDown() override
    {
        island.reset();
        b2Contact::Destroy(contact, &allocator);
        SolverTest::TearDown();
    }

    // The definition points at the island's arrays, so what a solver changes can be read straight
    // from the island. Solvers take memory from the same stack allocator, which frees in reverse
    // order, so one must be gone before the island is.
    b2ContactSolverDef Def(bool warmStarting, float dtRatio)
    {
        b2ContactSolverDef def;
        def.step = {1.0f / 60.0f, 60.0f, dtRatio, 8, 3, warmStarting};
        def.contacts = island->m_contacts;
        def.count = 1;
        def.positions = island->m_positions;
        def.velocities = island->m_velocities;
        def.allocator = &stack;
        return def;
    }

    std::unique_ptr<b2World> world = MakeWorld();
    b2BlockAllocator allocator;
    b2StackAllocator stack;
    b2Body* ground;
    b2Body* box;
    b2Fixture* groundFixture;
    b2Fixture* boxFixture;
    b2Contact* contact;
    std::unique_ptr<b2Island> island;
};

TEST_F(ContactSolverTest, WarmStartingScalesTheStoredImpulsesByTheStepRatio)
{
    b2Manifold* manifold = contact->GetManifold();
    ASSERT_EQ(manifold->entryCount, 2);
    manifold->entries[0].normalImpulse = 2.0f;
    manifold->entries[0].tangentImpulse = -1.0f;
    manifold->entries[1].normalImpulse = 4.0f;
    for (bool warm : {true, false})
    {
        SCOPED_TRACE(warm);
        // A ratio of 0.5 halves the stored impulses: 2 becomes 1, -1 becomes -0.5 and 4 becomes 2.
        // This happens in the constructor, so the constraints are read without initialising them.
        b2ContactSolverDef def = Def(warm, 0.5f);
        b2ContactSolver solver(&def);
        const b2ContactVelocityConstraint* vc = solver.GetVelocityConstraints();
        EXPECT_EQ(vc->points[0].normalImpulse, warm ? 1.0f : 0.0f);
        EXPECT_EQ(vc->points[0].tangentImpulse, warm ? -0.5f : 0.0f);
        EXPECT_EQ(vc->points[1].normalImpulse, warm ? 2.0f : 0.0f);
    }
}

// The box has mass 1 and falls at 1, so stopping it takes a total impulse of 1, or 0.5 at either
// point by symmetry. Solving the points one after the other would set the box turning and need
// more passes.
TEST_F(ContactSolverTest, AWellConditionedPairIsSolvedTogether)
{
    island->m_velocities[1].v.Set(0.0f, -1.0f);
    b2ContactSolverDef def = Def(false, 1.0f);
    b2ContactSolver solver(&def);
    solver.InitializeVelocityConstraints();
    ASSERT_EQ(solver.GetVelocityConstraints()->pointCount, 2);
    solver.SolveVelocityConstraints();
    solver.StoreImpulses();
    // One pass stops the box: both points share the impulse of its momentum.
    EXPECT_NEAR(island->m_velocities[1].v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(island->m_velocities[1].w, 0.0f, 1e-6f);
    const b2Manifold* manifold = contact->GetManifold();
    EXPECT_NEAR(manifold->entries[0].normalImpulse + manifold->entries[1].normalImpulse, 1.0f, 1e-5f);
    EXPECT_NEAR(manifold->entries[0].normalImpulse, manifold->entries[1].normalImpulse, 1e-5f);
}

TEST_F(ContactSolverTest, NearlyCoincidentPointsFallBackToOne)
{
    b2Manifold* manifold = contact->GetManifold();
    ASSERT_EQ(manifold->entryCount, 2);
    // Points this close make the two-point system nearly singular, so the solver drops the second
    // one.
    manifold->entries[1].anchor = manifold->entries[0].anchor + b2Vec2(1e-4f, 0.0f);
    // A marker value: if it is still 7 after storing, the second point was never written.
    manifold->entries[1].normalImpulse = 7.0f;
    island->m_velocities[1].v.Set(0.0f, -1.0f);

    b2ContactSolverDef def = Def(false, 1.0f);
    b2ContactSolver solver(&def);
    solver.InitializeVelocityConstraints();
    EXPECT_EQ(solver.GetVelocityConstraints()->pointCount, 1);
    for (int i = 0; i < 8; ++i)
        solver.SolveVelocityConstraints();
    solver.StoreImpulses();
    EXPECT_GT(manifold->entries[0].normalImpulse, 0.0f);
    // The second point is neither solved nor stored; the first stops
    // approaching.
    EXPECT_EQ(manifold->entries[1].normalImpulse, 7.0f);
    const b2ContactVelocityPoint& point = solver.GetVelocityConstraints()->points[0];
    // One point under a corner lets the box turn, so its centre may keep moving. What must vanish
    // is the velocity at the point itself, v + w x r.
    b2Vec2 pointVelocity = island->m_velocities[1].v + b2Cross(island->m_velocities[1].w, point.rB);
    EXPECT_NEAR(pointVelocity.y, 0.0f, 1e-4f);
}

TEST_F(ContactSolverTest, PositionPassReportsSuccessWithinThreeTolerances)
{
    struct Row
    {
        float depth; // surfaces' overlap
        bool success;
    };
    // The limit is 3 * 0.005 = 0.015, and the rows sit just on either side of it. The result
    // reflects the overlap met during the pass, not what remains afterwards.
    for (const Row& row : {Row{0.014f, true}, Row{0.016f, false}})
    {
        SCOPED_TRACE(row.depth);
        island->m_positions[1].c.Set(0.0f, 0.5f + 2.0f * b2_polygonRadius - row.depth);
        b2ContactSolverDef def = Def(false, 1.0f);
        b2ContactSolver solver(&def);
        EXPECT_EQ(solver.SolvePositionConstraints(), row.success);
    }

    // In a time-of-impact pass only the named bodies move.
    island->m_positions[1].c.Set(0.0f, 0.4f);
    b2ContactSolverDef def = Def(false, 1.0f);
    b2ContactSolver solver(&def);
    // Naming the ground twice leaves the box out, so it is treated as immovable despite the deep
    // overlap.
    solver.SolveTOIPositionConstraints(0, 0);
    EXPECT_EQ(island->m_positions[1].c.y, 0.4f);
    solver.SolveTOIPositionConstraints(0, 1);
    EXPECT_GT(island->m_positions[1].c.y, 0.4f);
    EXPECT_EQ(island->m_positions[0].c, ground->GetWorldCenter());
}

TEST_F(IslandSolverTest, ANeedleReportsOnePoint)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    world->SetContactListener(&listener);
    AddGround(world.get());
    b2Body* needle = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.5f));
    // The needle is 0.002 wide, so its two contact points nearly coincide. The manifold keeps
    // both, but the impulse report follows the solver's reduced count.
    AddBoxShape(needle, 0.001f, 0.5f);
    StepWorld(world.get());
    ASSERT_EQ(listener.lastImpulses.size(), 1u);
    EXPECT_EQ(world->GetContactList()->GetManifold()->entryCount, 2);
    EXPECT_EQ(listener.lastImpulses[0].count, 1);
}
}
