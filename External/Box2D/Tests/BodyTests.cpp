/*
 * Tests rigid bodies through a real world: where mass, centre and inertia come from, what wakes a
 * body, and how type, activity and fixture changes reach proxies and contacts. Scenes are built
 * with the shared helpers, and StepWorld advances them. Proxies change at once with a body's
 * activity, whereas new contacts appear in the next step, so tests that expect a contact step the
 * world first. Owners, colliders and listeners are handed over as pointers and are read again
 * later, so they must outlive their use by the world.
 */
#include "External/Box2D/Tests/Box2DWorldSupport.h"

using namespace Box2DTest;

namespace
{
class BodyTest : public SolverTest
{
protected:
    // The test framework constructs the fixture anew for each test, so no bodies or listeners
    // carry over from one test to the next.
    std::unique_ptr<b2World> world = MakeWorld();
};

TEST_F(BodyTest, OwnerMassScalesTheFixturesInertiaAndKeepsTheirCentre)
{
    TestBodyOwner owner(5.0f);
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f), &owner);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f, b2Vec2(1.0f, 2.0f), 0.0f);
    AddShape(body, box);

    EXPECT_FLOAT_EQ(body->GetMass(), 5.0f);
    EXPECT_FLOAT_EQ(body->GetInverseMass(), 0.2f);
    // A 1 x 1 box has inertia (1 + 1) / 12 = 1/6 per unit of mass about its centre; the owner's
    // mass of 5 scales it to 5/6.
    EXPECT_NEAR(body->GetInertia(), 5.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(body->GetLocalCenter().x, 1.0f, 1e-6f);
    EXPECT_NEAR(body->GetLocalCenter().y, 2.0f, 1e-6f);
    EXPECT_NEAR(body->GetWorldCenter().y, 2.0f, 1e-6f);

    // The owner's value is read again at every reset.
    owner.m_mass.mass = 10.0f;
    body->ResetMassData();
    EXPECT_FLOAT_EQ(body->GetMass(), 10.0f);
    EXPECT_NEAR(body->GetInertia(), 10.0f / 6.0f, 1e-5f);
}

// A trigger or a shape of zero density contributes no mass, so there is no fixture inertia to
// scale. The mass then comes from the owner alone, and the inertia is 1 unless the owner supplies
// its own.
TEST_F(BodyTest, BodiesWithoutAreaTakeTheOwnerMassAndUnitOrCustomInertia)
{
    struct Row
    {
        const char* name;
        bool trigger;
        float density;
        bool customInertia;
        float expectedInertia;
    };
    const Row rows[] = {
        {"trigger only", true, 1.0f, false, 1.0f},
        {"zero density only", false, 0.0f, false, 1.0f},
        {"trigger with custom inertia", true, 1.0f, true, 3.0f},
        {"zero density with custom inertia", false, 0.0f, true, 3.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestBodyOwner owner(4.0f);
        owner.m_mass.useCustomInertia = row.customInertia;
        owner.m_mass.customInertia = 3.0f;
        TestCollider collider("c", row.trigger);
        b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(1.0f, 1.0f), &owner);
        b2PolygonShape box;
        // The offset matters: if the box did count, the local centre would move to (2, 0) and the
        // last check of the row would fail.
        box.SetAsBox(0.5f, 0.5f, b2Vec2(2.0f, 0.0f), 0.0f);
        FixtureSettings settings;
        settings.density = row.density;
        settings.owner = &collider;
        AddShape(body, box, settings);
        body->ResetMassData();

        EXPECT_FLOAT_EQ(body->GetMass(), 4.0f);
        EXPECT_FLOAT_EQ(body->GetInertia(), row.expectedInertia);
        EXPECT_FLOAT_EQ(body->GetInverseInertia(), 1.0f / row.expectedInertia);
        // The box adds nothing, so the centre stays at the origin.
        EXPECT_EQ(body->GetLocalCenter(), b2Vec2(0.0f, 0.0f));
        // The owner and the collider are locals of this pass, so the body that points to them has
        // to go before they do.
        world->DestroyBody(body);
    }
}

TEST_F(BodyTest, FixedRotationHasNoInverseInertia)
{
    TestBodyOwner owner(2.0f);
    b2BodyDef def;
    def.type = b2BodyType::kDynamic;
    def.fixedRotation = true;
    def.userData = &owner;
    b2Body* body = world->CreateBody(&def);
    AddBoxShape(body, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    EXPECT_EQ(body->GetInverseInertia(), 0.0f);

    // Lifting the restriction recomputes the mass data by itself; no ResetMassData call is needed
    // to get the rotation back.
    body->SetFixedRotation(false);
    EXPECT_GT(body->GetInverseInertia(), 0.0f);
}

// The linear velocity belongs to the centre of mass. When the centre moves on a spinning body,
// that velocity has to change so that the material points, here the origin, keep theirs.
TEST_F(BodyTest, CustomCentreKeepsTheOriginsVelocity)
{
    TestBodyOwner owner(1.0f);
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(3.0f, -1.0f), &owner, 0.5f);
    AddBoxShape(body, 1.0f, 0.5f);
    body->AssignLinearVelocity(b2Vec2(1.0f, 2.0f));
    body->AssignAngularVelocity(3.0f);
    // Taken before the centre moves, as the reference for the comparison at the end.
    b2Vec2 originVelocity = body->VelocityAtWorldPoint(body->GetPosition());

    owner.m_mass.useCustomCenter = true;
    owner.m_mass.customCenter.Set(0.5f, 0.25f);
    body->ResetMassData();

    EXPECT_EQ(body->GetLocalCenter(), b2Vec2(0.5f, 0.25f));
    b2Vec2 expectedCenter = body->GetWorldPoint(b2Vec2(0.5f, 0.25f));
    EXPECT_NEAR(body->GetWorldCenter().x, expectedCenter.x, 1e-6f);
    EXPECT_NEAR(body->GetWorldCenter().y, expectedCenter.y, 1e-6f);
    b2Vec2 after = body->VelocityAtWorldPoint(body->GetPosition());
    EXPECT_NEAR(after.x, originVelocity.x, 1e-5f);
    EXPECT_NEAR(after.y, originVelocity.y, 1e-5f);
    // Guards against a pass by doing nothing: the centre moves about 0.56 from the origin, which
    // at 3 radians per second changes the linear velocity by about 1.68.
    EXPECT_NE(body->GetLinearVelocity(), b2Vec2(1.0f, 2.0f));
}

TEST_F(BodyTest, WithoutAnOwnerTheFixturesGiveTheMass)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(body, 1.0f, 0.5f, FixtureSettings{2.0f});
    // The box is 2 x 1, so density 2 gives mass 4, and the inertia is 4 * (2 * 2 + 1 * 1) / 12,
    // about 1.67.
    EXPECT_FLOAT_EQ(body->GetMass(), 4.0f);
    EXPECT_NEAR(body->GetInertia(), 4.0f * (4.0f + 1.0f) / 12.0f, 1e-5f);
}

// The shape is passed straight to CreateFixture with a density but no user data, which trips an
// assertion. In builds without assertions the macro just runs the statement and expects no death.
TEST_F(BodyTest, ADynamicBodysFixtureWithoutAnOwnerIsACallersFault)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    EXPECT_DEBUG_DEATH(body->CreateFixture(&box, 1.0f), "m_userData != nullptr");
}

TEST_F(BodyTest, StaticAndKinematicBodiesHaveNoMass)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(body, 1.0f, 1.0f);
    EXPECT_EQ(body->GetMass(), 0.0f);
    EXPECT_EQ(body->GetInverseMass(), 0.0f);
    EXPECT_EQ(body->GetInverseInertia(), 0.0f);

    // Explicit mass data is ignored as well: the mass stays 0 on a body that is not dynamic.
    body->SetMassData(3.0f, b2Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(body->GetMass(), 0.0f);
}

TEST_F(BodyTest, SetMassDataOverridesUntilTheNextReset)
{
    TestBodyOwner owner(5.0f);
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f), &owner);
    AddBoxShape(body, 1.0f, 1.0f);

    // The inertia argument is taken about the body's origin. Moving it to the centre at distance 1
    // subtracts mass times distance squared: 5 - 2 * 1 = 3.
    body->SetMassData(2.0f, b2Vec2(1.0f, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body->GetInertia(), 3.0f); // 5 about the origin, 3 about the centre
    EXPECT_EQ(body->GetLocalCenter(), b2Vec2(1.0f, 0.0f));

    // A non-positive mass counts as 1; an inertia smaller than the centre's
    // share leaves the body without rotation instead of a negative inertia.
    body->SetMassData(0.0f, b2Vec2(2.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
    // The centre at distance 2 accounts for 1 * 4, more than the given inertia of 1; the
    // difference of -3 is not used and the body gets no rotation.
    EXPECT_EQ(body->GetInverseInertia(), 0.0f);

    body->ResetMassData();
    EXPECT_FLOAT_EQ(body->GetMass(), 5.0f);
}

// The values differ from the defaults and mostly from each other, so a field that is dropped or
// copied to the wrong place shows up. The body has neither fixtures nor an owner at first.
TEST_F(BodyTest, DefinitionFlagsAndValues)
{
    b2BodyDef def;
    def.type = b2BodyType::kDynamic;
    def.position.Set(1.0f, 2.0f);
    def.angle = 0.25f;
    def.linearVelocity.Set(3.0f, 4.0f);
    def.angularVelocity = 5.0f;
    def.linearDamping = 0.5f;
    def.angularDamping = 0.75f;
    def.gravityScale = 2.0f;
    def.allowSleep = false;
    def.awake = false;
    def.bullet = true;
    def.fixedRotation = true;
    def.active = false;
    b2Body* body = world->CreateBody(&def);

    EXPECT_FALSE(body->IsSleepingAllowed());
    EXPECT_FALSE(body->IsAwake());
    EXPECT_TRUE(body->IsBullet());
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_FALSE(body->IsActive());
    EXPECT_EQ(body->GetPosition(), b2Vec2(1.0f, 2.0f));
    // Without fixtures the centre of mass coincides with the body's origin.
    EXPECT_EQ(body->GetWorldCenter(), b2Vec2(1.0f, 2.0f));
    EXPECT_EQ(body->GetAngle(), 0.25f);
    EXPECT_EQ(body->GetSweep().startAngle, 0.25f);
    EXPECT_EQ(body->GetSweep().startFraction, 0.0f);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(3.0f, 4.0f));
    EXPECT_EQ(body->GetAngularVelocity(), 5.0f);
    EXPECT_EQ(body->GetLinearDamping(), 0.5f);
    EXPECT_EQ(body->GetAngularDamping(), 0.75f);
    EXPECT_EQ(body->GetGravityScale(), 2.0f);
    // A dynamic body without fixtures and owner still gets mass 1, so it can respond to forces;
    // its inertia stays 0.
    EXPECT_EQ(body->GetMass(), 1.0f);
    EXPECT_EQ(body->GetInertia(), 0.0f);

    // An inactive body's fixtures have no proxies.
    b2Fixture* fixture = AddBoxShape(body, 0.5f, 0.5f);
    EXPECT_EQ(fixture->GetProxyCount(), 0);
    EXPECT_EQ(world->GetProxyCount(), 0);
    // Activation creates the proxies of fixtures that were added while the body was inactive.
    body->SetActive(true);
    EXPECT_EQ(fixture->GetProxyCount(), 1);
    EXPECT_EQ(world->GetProxyCount(), 1);
}

// Each row applies one operation to a sleeping body. Velocities wake it only when they are not
// zero, forces and torques wake it even at zero, and plain settings such as damping leave it
// asleep, except for forbidding sleep.
TEST_F(BodyTest, InlineOperationsFollowTheWakeRules)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(body, 0.5f, 0.5f);

    struct Row
    {
        const char* name;
        std::function<void(b2Body*)> operation;
        bool wakes;
    };
    const Row rows[] = {
        {"zero linear velocity", [](b2Body* b) { b->AssignLinearVelocity(b2Vec2(0.0f, 0.0f)); }, false},
        {"linear velocity", [](b2Body* b) { b->AssignLinearVelocity(b2Vec2(1.0f, 0.0f)); }, true},
        {"zero angular velocity", [](b2Body* b) { b->AssignAngularVelocity(0.0f); }, false},
        {"angular velocity", [](b2Body* b) { b->AssignAngularVelocity(-1.0f); }, true},
        {"zero force", [](b2Body* b) { b->AddForceAtCentre(b2Vec2(0.0f, 0.0f)); }, true},
        {"force at point", [](b2Body* b) { b->AddForceAtPoint(b2Vec2(0.0f, 1.0f), b2Vec2(1.0f, 0.0f)); }, true},
        {"torque", [](b2Body* b) { b->AddTorqueAmount(0.0f); }, true},
        {"impulse", [](b2Body* b) { b->AddImpulseAtPoint(b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 1.0f)); }, true},
        {"angular impulse", [](b2Body* b) { b->AddAngularImpulseAmount(1.0f); }, true},
        {"sleep not allowed", [](b2Body* b) { b->SetSleepAllowed(false); }, true},
        {"sleep allowed", [](b2Body* b) { b->SetSleepAllowed(true); }, false},
        {"bullet", [](b2Body* b) { b->SetBulletMode(true); }, false},
        {"damping", [](b2Body* b) { b->SetLinearDamping(1.0f); }, false},
        {"gravity scale", [](b2Body* b) { b->SetGravityScale(0.5f); }, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Puts the body back to sleep before each operation, so a row does not depend on what the
        // previous ones left behind.
        body->SetAwakeState(false);
        row.operation(body);
        EXPECT_EQ(body->IsAwake(), row.wakes);
        // Holds in both cases: falling asleep clears the timer, and waking starts it from zero.
        EXPECT_EQ(body->GetSleepTime(), 0.0f);
    }

    // Falling asleep stops everything.
    body->AssignLinearVelocity(b2Vec2(1.0f, 1.0f));
    body->AddForceAtPoint(b2Vec2(0.0f, 2.0f), b2Vec2(1.0f, 0.0f));
    EXPECT_EQ(body->GetForce(), b2Vec2(0.0f, 2.0f));
    // The force (0, 2) acts at (1, 0), one unit from the centre, so the torque is 1 * 2 - 0 * 0 =
    // 2. Nothing is left over from the table, since the sleep in its last row cleared the forces.
    EXPECT_FLOAT_EQ(body->GetTorque(), 2.0f);
    body->SetAwakeState(false);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(body->GetForce(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(body->GetTorque(), 0.0f);
}

TEST_F(BodyTest, ForcesAndImpulsesMoveOnlyDynamicBodiesAndStaticBodiesKeepNoVelocity)
{
    b2Body* kinematic = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 0.0f));
    kinematic->SetAwakeState(false);
    kinematic->AddForceAtCentre(b2Vec2(1.0f, 0.0f));
    kinematic->AddImpulseAtPoint(b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 0.0f));
    // Forces and impulses are dropped before they could wake the kinematic body; a velocity set
    // directly does wake it and is kept.
    EXPECT_FALSE(kinematic->IsAwake());
    EXPECT_EQ(kinematic->GetForce(), b2Vec2(0.0f, 0.0f));
    kinematic->AssignLinearVelocity(b2Vec2(2.0f, 0.0f));
    EXPECT_TRUE(kinematic->IsAwake());
    EXPECT_EQ(kinematic->GetLinearVelocity(), b2Vec2(2.0f, 0.0f));

    b2Body* ground = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    ground->AssignLinearVelocity(b2Vec2(2.0f, 0.0f));
    ground->AssignAngularVelocity(1.0f);
    EXPECT_EQ(ground->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(ground->GetAngularVelocity(), 0.0f);

    // The impulse at an offset point turns the body by cross(r, j) / I.
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    // A 1 x 1 box of density 6 has mass 6 and inertia 6 * 2 / 12 = 1. The impulse of 3 then gives
    // a speed of 3 / 6 = 0.5 and a spin of 1 * 3 / 1 = 3.
    AddBoxShape(body, 0.5f, 0.5f, FixtureSettings{6.0f});
    body->AddImpulseAtPoint(b2Vec2(0.0f, 3.0f), b2Vec2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 0.5f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 3.0f);
}

TEST_F(BodyTest, WakingAnAwakeBodyKeepsItsSleepTime)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    AddBoxShape(body, 0.5f, 0.5f);
    StepWorld(world.get(), 3);
    float sleepTime = body->GetSleepTime();
    // Three steps of 1/60 second at rest add up to 0.05.
    EXPECT_NEAR(sleepTime, 3.0f / 60.0f, 1e-6f);

    body->SetAwakeState(true);
    body->AssignLinearVelocity(b2Vec2(1.0f, 0.0f));
    // The sleep timer restarts only on a change from asleep to awake. Neither the repeated wake
    // call nor the new velocity touches it, hence the exact comparison.
    EXPECT_EQ(body->GetSleepTime(), sleepTime);
}

TEST_F(BodyTest, SetTypeStaticStopsTheBodyAndEndsItsContacts)
{
    RecordingListener listener;
    world->SetContactListener(&listener);
    AddGround(world.get());
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.49f));
    AddBoxShape(body, 0.5f, 0.5f);
    // Gives the body motion that the change to static has to clear.
    body->AssignLinearVelocity(b2Vec2(2.0f, 0.0f));
    body->AssignAngularVelocity(1.0f);
    StepWorld(world.get());
    ASSERT_EQ(listener.Count("Begin"), 1);
    ASSERT_EQ(world->GetContactCount(), 1);

    body->SetType(b2BodyType::kStatic);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(body->GetMass(), 0.0f);
    // Checked before any further step: SetType itself destroys the contact and reports its end to
    // the listener.
    EXPECT_EQ(world->GetContactCount(), 0);
    EXPECT_EQ(body->GetContactList(), nullptr);
    EXPECT_EQ(listener.Count("End"), 1);

    // Two static bodies never pair again.
    StepWorld(world.get());
    EXPECT_EQ(world->GetContactCount(), 0);

    // Back to dynamic: the touched proxies pair again at the next step.
    body->SetType(b2BodyType::kDynamic);
    StepWorld(world.get());
    EXPECT_EQ(world->GetContactCount(), 1);
}

// Moving a sleeping body has to update its position, sweep and proxies without waking it.
TEST_F(BodyTest, SetTransformLeavesASleepingBodyAsleep)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Fixture* fixture = AddBoxShape(body, 0.5f, 0.5f);
    body->AssignLinearVelocity(b2Vec2(1.0f, 0.0f));
    body->SetAwakeState(false);

    body->SetTransform(b2Vec2(10.0f, 5.0f), 1.0f);
    EXPECT_FALSE(body->IsAwake());
    EXPECT_EQ(body->GetPosition(), b2Vec2(10.0f, 5.0f));
    // The start of the sweep moves too; otherwise the sweep would still begin at the old place and
    // span the whole jump.
    EXPECT_EQ(body->GetSweep().startCenter, body->GetWorldCenter());
    EXPECT_EQ(body->GetSweep().startAngle, 1.0f);
    // The proxy followed.
    const b2AABB& fat = world->GetContactManager().m_broadPhase.GetFatAABB(fixture->GetProxy(0).proxyId);
    // A small box around the new position suffices: the bounds from before the move lay around the
    // world's origin and would not contain it.
    EXPECT_TRUE(fat.Contains(b2AABB{b2Vec2(9.9f, 4.9f), b2Vec2(10.1f, 5.1f)}));
    StepWorld(world.get());
    EXPECT_FALSE(body->IsAwake());
}

TEST_F(BodyTest, SetSensorWakesTheBodyEvenWithoutContacts)
{
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Fixture* fixture = AddBoxShape(body, 0.5f, 0.5f);
    body->SetAwakeState(false);
    // The fixture is already solid, so this changes nothing and must not wake the body.
    fixture->SetSensor(false);
    EXPECT_FALSE(body->IsAwake());
    // A real change wakes the body although it has no contact through which it could be woken.
    fixture->SetSensor(true);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_TRUE(fixture->IsSensor());
}

TEST_F(BodyTest, DeactivationRemovesProxiesAndContacts)
{
    AddGround(world.get());
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.49f));
    AddBoxShape(body, 0.5f, 0.5f);
    StepWorld(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);

    body->SetActive(false);
    EXPECT_EQ(world->GetContactCount(), 0);
    // The proxy that remains is the ground's; the body's own fixture now reports the proxy id -1.
    EXPECT_EQ(world->GetProxyCount(), 1);
    EXPECT_EQ(body->GetFixtureList()->GetProxy(0).proxyId, -1);
    b2Vec2 position = body->GetPosition();
    // An inactive body takes no part in the steps, so its position must stay exactly the same.
    StepWorld(world.get(), 10);
    EXPECT_EQ(body->GetPosition(), position);

    body->SetActive(true);
    // The proxy returns at once, but the contact is found only by the next step.
    EXPECT_EQ(world->GetProxyCount(), 2);
    StepWorld(world.get());
    EXPECT_EQ(world->GetContactCount(), 1);
}

// The box at the bottom touches the ground and the circle 3 units up does not, so destroying the
// box must end the single contact and leave the circle as the sole source of mass.
TEST_F(BodyTest, DestroyFixtureEndsItsContactsAndResetsTheMass)
{
    RecordingListener listener;
    world->SetContactListener(&listener);
    AddGround(world.get());
    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.49f));
    b2Fixture* low = AddBoxShape(body, 0.5f, 0.5f);
    b2CircleShape high;
    high.m_radius = 0.25f;
    high.m_p.Set(0.0f, 3.0f);
    AddShape(body, high);
    StepWorld(world.get());
    ASSERT_EQ(world->GetContactCount(), 1);
    float massBefore = body->GetMass();

    body->DestroyFixture(low);
    EXPECT_EQ(body->GetFixtureCount(), 1);
    EXPECT_EQ(world->GetContactCount(), 0);
    EXPECT_EQ(listener.Count("End"), 1);
    EXPECT_LT(body->GetMass(), massBefore);
    // The centre moves to that of the circle, since the mass is computed from the remaining
    // fixture.
    EXPECT_NEAR(body->GetLocalCenter().y, 3.0f, 1e-6f);
    // The ground and the circle keep their proxies.
    EXPECT_EQ(world->GetProxyCount(), 2);
}

// A static body with several fixtures touched by dynamic boxes, and a spinning
// dynamic body of three fixtures; destroyed one at a time or all at once.
struct ManyFixtureScene
{
    // The first four belong to the ground's pieces, the last three to the dynamic boxes.
    // Colliders, owner and listener are declared before the world: members are destroyed in
    // reverse order, so the world goes first while its pointers still hold.
    TestCollider names[7] = {TestCollider("s0"), TestCollider("s1"),   TestCollider("s2"), TestCollider("keep"),
                             TestCollider("d0"), TestCollider("d1"),   TestCollider("d2")};
    TestCollider parts[3] = {TestCollider("m0"), TestCollider("m1"), TestCollider("m2")};
    TestBodyOwner owner{3.0f};
    RecordingListener listener;
    std::unique_ptr<b2World> world = MakeWorld();
    b2Body* ground = nullptr;
    b2Body* spinner = nullptr;
    std::vector<b2Fixture*> groundPieces, spinnerPieces;

    ManyFixtureScene()
    {
        world->SetContactListener(&listener);
        ground = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
        for (int i = 0; i < 4; ++i)
        {
            b2PolygonShape box;
            // The pieces span x = -1..1, 2..4, 5..7 and 8..10 with their tops at y = 1. The gaps
            // between them decide which boxes touch which pieces.
            box.SetAsBox(1.0f, 1.0f, b2Vec2(3.0f * float(i), 0.0f), 0.0f);
            groundPieces.push_back(AddShape(ground, box, FixtureSettings{0.0f, 0.2f, 0.0f, false, &names[i]}));
        }
        // d0 spans s0 and s1, d1 sits on s1, d2 spans s2 and keep.
        const float centres[3] = {1.5f, 3.5f, 7.5f};
        const float halfWidths[3] = {1.0f, 0.4f, 1.0f};
        for (int i = 0; i < 3; ++i)
        {
            // The boxes reach down to y = 0.9 and so overlap the pieces by 0.1. d0 covers x =
            // 0.5..2.5 and touches two pieces, d1 touches one and d2, at 6.5..8.5, touches two:
            // five contacts in all.
            b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(centres[i], 1.4f));
            AddBoxShape(body, halfWidths[i], 0.5f, FixtureSettings{1.0f, 0.2f, 0.0f, false, &names[4 + i]});
        }
        // Placed far from the others, so it has no contacts and shows the mass changes alone.
        spinner = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(20.0f, 0.0f), &owner);
        for (int i = 0; i < 3; ++i)
        {
            b2PolygonShape box;
            // Each piece has its own size, offset and angle, so removing one shifts the centre and
            // the rounding depends on the order of the calculations.
            box.SetAsBox(0.3f + 0.1f * float(i), 0.2f, b2Vec2(0.7f * float(i), 0.3f * float(i)), 0.2f * float(i));
            spinnerPieces.push_back(AddShape(spinner, box, FixtureSettings{1.0f, 0.2f, 0.0f, false, &parts[i]}));
        }
        StepWorld(world.get());
        // Set after the step, so that both scenes start the destruction with exactly these
        // velocities. The spin makes each shift of the centre change the linear velocity.
        spinner->AssignAngularVelocity(2.5f);
        spinner->AssignLinearVelocity(b2Vec2(0.5f, -1.0f));
        // Drops the events of the set-up step; what is recorded afterwards comes from the
        // destruction.
        listener.events.clear();
    }

    // Both branches take the fixtures in the given order, which makes the order of the resulting
    // events comparable.
    void Destroy(b2Body* body, const std::vector<b2Fixture*>& fixtures, bool together)
    {
        if (together)
            body->DestroyFixtures(fixtures.data(), int32(fixtures.size()));
        else
            for (b2Fixture* fixture : fixtures)
                body->DestroyFixture(fixture);
    }

    // Names in the order of the body's fixture list, so a comparison also covers how the list was
    // relinked.
    std::vector<std::string> FixtureNames(const b2Body* body) const
    {
        std::vector<std::string> out;
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            out.push_back(NameOf(f));
        return out;
    }
};

TEST_F(BodyTest, DestroyingFixturesTogetherMatchesOneAtATime)
{
    ManyFixtureScene single, together;
    ASSERT_EQ(single.world->GetContactCount(), 5);
    for (ManyFixtureScene* scene : {&single, &together})
    {
        const bool batch = scene == &together;
        // Out of list order, leaving "keep" and one spinner piece.
        scene->Destroy(scene->ground, {scene->groundPieces[2], scene->groundPieces[0], scene->groundPieces[1]}, batch);
        scene->Destroy(scene->spinner, {scene->spinnerPieces[2], scene->spinnerPieces[0]}, batch);
    }
    EXPECT_EQ(together.listener.events, single.listener.events) << "contacts end in the same order";
    // The three destroyed ground pieces carried four of the five contacts: d0 with two pieces, d1
    // with one and d2 with one. Its contact with "keep" is the one that remains.
    EXPECT_EQ(together.listener.events.size(), 4u);
    EXPECT_EQ(together.world->GetContactCount(), 1);
    EXPECT_EQ(together.world->GetProxyCount(), single.world->GetProxyCount());
    EXPECT_EQ(together.FixtureNames(together.ground), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(together.FixtureNames(together.spinner), (std::vector<std::string>{"m1"}));
    // The mass is reset after each fixture, as one at a time: the same bits.
    EXPECT_EQ(together.spinner->GetLocalCenter().x, single.spinner->GetLocalCenter().x);
    EXPECT_EQ(together.spinner->GetLocalCenter().y, single.spinner->GetLocalCenter().y);
    EXPECT_EQ(together.spinner->GetLinearVelocity().x, single.spinner->GetLinearVelocity().x);
    EXPECT_EQ(together.spinner->GetLinearVelocity().y, single.spinner->GetLinearVelocity().y);
    EXPECT_EQ(together.spinner->GetInertia(), single.spinner->GetInertia());
}

// Checks the defaults twice, in a fresh definition and in a fixture made from a shape and a
// density alone.
TEST_F(BodyTest, FiltersDefaultToOneAllAndNoGroup)
{
    b2FixtureDef def;
    EXPECT_EQ(def.filter.categoryBits, 1);
    EXPECT_EQ(def.filter.maskBits, 0xFFFF);
    EXPECT_EQ(def.filter.groupIndex, 0);
    EXPECT_EQ(def.friction, 0.2f);
    EXPECT_EQ(def.restitution, 0.0f);
    EXPECT_FALSE(def.isSensor);

    b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2PolygonShape box;
    box.SetAsBox(1.0f, 1.0f);
    b2Fixture* fixture = body->CreateFixture(&box, 0.0f);
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 1);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(fixture->GetFriction(), 0.2f);
    fixture->SetUserData(SolidCollider());
}

// Calls the filter directly, without a step. Two fixtures of the same nonzero group collide if it
// is positive and never if it is negative; otherwise each one's mask must accept the other's
// category.
TEST_F(BodyTest, ContactFilterGroupsOverrideMasks)
{
    b2Body* bodyA = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Body* bodyB = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f));
    b2Fixture* a = AddBoxShape(bodyA, 1.0f, 1.0f);
    b2Fixture* b = AddBoxShape(bodyB, 1.0f, 1.0f);

    struct Row
    {
        const char* name;
        b2Filter filterA, filterB;
        bool collide;
    };
    // In the fifth row the groups 3 and 4 differ, so the masks decide: B's mask 0xFFFE lacks bit
    // 1, which is A's category, and the pair is rejected although A accepts B.
    const Row rows[] = {
        {"defaults", {1, 0xFFFF, 0}, {1, 0xFFFF, 0}, true},
        {"same positive group, masks reject", {1, 0, 3}, {2, 0, 3}, true},
        {"same negative group, masks accept", {1, 0xFFFF, -3}, {1, 0xFFFF, -3}, false},
        {"different groups fall back: accept", {1, 0xFFFF, -3}, {1, 0xFFFF, -4}, true},
        {"different groups fall back: reject", {1, 0xFFFF, 3}, {2, 0xFFFE, 4}, false},
        {"zero group, A's mask rejects B", {1, 0x0002, 0}, {4, 0xFFFF, 0}, false},
        {"zero group, B's mask rejects A", {1, 0xFFFF, 0}, {4, 0x0002, 0}, false},
        {"zero group, both accept", {1, 0x0004, 0}, {4, 0x0001, 0}, true},
    };
    b2ContactFilter filter;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        a->SetFilterData(row.filterA);
        b->SetFilterData(row.filterB);
        EXPECT_EQ(filter.ShouldCollide(a, b), row.collide);
        // The answer must not depend on the order in which the two fixtures are passed.
        EXPECT_EQ(filter.ShouldCollide(b, a), row.collide);
    }
}

// A kinematic body pairs with static and other kinematic bodies, although no dynamic body is
// involved; just two static bodies are kept apart.
TEST_F(BodyTest, KinematicBodiesFormContactsWithStaticAndKinematicBodies)
{
    b2Body* staticA = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2Body* staticB = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.5f, 0.0f));
    b2Body* kinematicA = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 0.5f));
    b2Body* kinematicB = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.5f, 0.5f));
    // The boxes are 2 x 2 and their centres at most 0.5 apart along each axis, so all four overlap
    // one another.
    for (b2Body* body : {staticA, staticB, kinematicA, kinematicB})
        AddBoxShape(body, 1.0f, 1.0f);

    EXPECT_FALSE(staticA->ShouldCollide(staticB));
    EXPECT_TRUE(staticA->ShouldCollide(kinematicA));
    EXPECT_TRUE(kinematicA->ShouldCollide(kinematicB));

    StepWorld(world.get());
    // Every pair but static-static: 6 pairs less one.
    EXPECT_EQ(world->GetContactCount(), 5);
    int touching = 0;
    for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext())
        touching += c->IsTouching();
    // The contacts are evaluated as well as created: each of the five reports touching after a
    // single step.
    EXPECT_EQ(touching, 5);
}
}
