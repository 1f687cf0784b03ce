/*
 * These tests check revolute joints from creation to long simulations: which type codes produce a
 * joint, that its memory is reused, how limits, motor and setters behave, and whether a pendulum
 * and a chain move as physics predicts. Each test builds bodies in the fixture's world, joins them
 * through a definition, steps the world and then reads the joint. Limit states and reactions are
 * results of the last step, so a step has to come before they mean anything. Tests that loop over
 * rows replace the world for each row when motion from one could disturb the next.
 */
#include "External/Box2D/Tests/Box2DWorldSupport.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
class JointTest : public SolverTest
{
protected:
    // A dynamic 1 x 1 box at position, joined to a static anchor body at pivot.
    b2RevoluteJoint* Hinge(b2Vec2 position, b2Vec2 pivot, b2RevoluteJointDef def = b2RevoluteJointDef())
    {
        // The definition arrives by value, so a caller's limits and motor settings survive while
        // Initialize fills in the bodies, the local anchors and the reference angle. The anchor is
        // body A, so the joint angle is the box's turn since creation and starts at 0.
        b2Body* anchor = AddBody(world.get(), b2BodyType::kStatic, pivot);
        b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, position);
        AddBoxShape(body, 0.5f, 0.5f);
        b2RevoluteJointDef initialized = def;
        initialized.Initialize(anchor, body, pivot);
        return static_cast<b2RevoluteJoint*>(world->CreateJoint(&initialized));
    }

    // Tests that need weight set gravity on this world themselves. Replacing it destroys its
    // bodies and joints, so no pointer into the old world may be used afterwards.
    std::unique_ptr<b2World> world = MakeWorld();
};

TEST_F(JointTest, CodesWithoutAKindCreateAndAllocateNothing)
{
    b2Body* a = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(1.0f, 0.0f));
    // Both counts are taken after the bodies exist, so a difference at the end can only come from
    // the CreateJoint calls.
    int32 chunks = world->GetBlockAllocator().GetChunkCount();
    uint64_t allocations = b2GetAllocCount();
    for (int32 code : {0, 12, -1, 1000})
    {
        SCOPED_TRACE(code);
        b2JointDef def;
        def.type = static_cast<b2JointType>(code);
        def.bodyA = a;
        def.bodyB = b;
        EXPECT_EQ(world->CreateJoint(&def), nullptr);
    }
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(a->GetJointList(), nullptr);
    EXPECT_EQ(world->GetBlockAllocator().GetChunkCount(), chunks);
    EXPECT_EQ(b2GetAllocCount(), allocations);
}

TEST_F(JointTest, JointBlocksGoBackToTheirSizeClass)
{
    b2Body* a = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(1.0f, 0.0f));
    b2RevoluteJointDef def;
    def.Initialize(a, b, b2Vec2(0.5f, 0.0f));
    // One create and destroy first lets the allocator obtain the chunk for this block size. Only
    // then is the chunk count a fair baseline.
    world->DestroyJoint(world->CreateJoint(&def));
    int32 chunks = world->GetBlockAllocator().GetChunkCount();
    // Blocks that were not returned, or were returned to another size class, would use up the
    // chunk well before 10000 rounds and raise the count.
    for (int i = 0; i < 10000; ++i)
    {
        b2Joint* joint = world->CreateJoint(&def);
        ASSERT_NE(joint, nullptr);
        world->DestroyJoint(joint);
    }
    EXPECT_EQ(world->GetBlockAllocator().GetChunkCount(), chunks);
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(a->GetJointList(), nullptr);
    EXPECT_EQ(b->GetJointList(), nullptr);
}

TEST_F(JointTest, CreationLinksBothBodiesAndCopiesTheDefinition)
{
    b2Body* a = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
    // The angle of 0.5 becomes the reference angle, 0.5 - 0. The joint angle subtracts it again,
    // so it reads 0 although the body is turned.
    b2Body* b = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(2.0f, 0.0f), nullptr, 0.5f);
    int owner = 0;
    b2RevoluteJointDef def;
    def.Initialize(a, b, b2Vec2(1.0f, 1.0f));
    def.userData = &owner;
    def.collideConnected = true;
    // The body has to be asleep before the joint is made, or the check below could not tell
    // whether creation woke it.
    b->SetAwakeState(false);
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));

    EXPECT_EQ(joint->GetType(), b2JointType::kRevolute);
    EXPECT_EQ(joint->GetUserData(), &owner);
    EXPECT_TRUE(joint->GetCollideConnected());
    EXPECT_EQ(world->GetJointList(), joint);
    EXPECT_EQ(a->GetJointList()->joint, joint);
    EXPECT_EQ(a->GetJointList()->other, b);
    EXPECT_EQ(b->GetJointList()->other, a);
    EXPECT_FALSE(b->IsAwake()); // creating wakes nobody
    EXPECT_FLOAT_EQ(joint->GetReferenceAngle(), 0.5f);
    EXPECT_NEAR(joint->GetAnchorA().x, 1.0f, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorB().y, 1.0f, 1e-6f);
    EXPECT_EQ(joint->GetLocalAnchorA(), b2Vec2(1.0f, 1.0f));
    EXPECT_NEAR(joint->GetJointAngle(), 0.0f, 1e-6f);
    EXPECT_EQ(joint->GetLimitState(), b2LimitState::kInactive);

    EXPECT_TRUE(joint->IsActive());
    // A joint counts as active only while both of its bodies are, so switching off one end is
    // enough.
    a->SetActive(false);
    EXPECT_FALSE(joint->IsActive());
}

TEST_F(JointTest, ReactionsScaleTheLastStepsImpulses)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2RevoluteJoint* joint = Hinge(b2Vec2(0.0f, -1.0f), b2Vec2(0.0f, 0.0f));
    // Reactions are the last step's impulse times the inverse time step passed in. At rest the pin
    // gives 1 * 10 / 60 = 0.167 per step, and times 60 that is 10. An inverse step of 0 yields
    // exactly zero, whatever the impulse.
    StepWorld(world.get(), 60);
    // Hanging at rest: the pin carries the box's weight.
    EXPECT_NEAR(joint->GetReactionForce(60.0f).y, 10.0f, 0.05f);
    EXPECT_EQ(joint->GetReactionForce(0.0f), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(joint->GetReactionTorque(0.0f), 0.0f);
    EXPECT_EQ(joint->GetMotorTorque(0.0f), 0.0f);
}

TEST_F(JointTest, LimitStateFollowsTheJointAngle)
{
    struct Row
    {
        const char* name;
        float lower, upper, angle;
        b2LimitState state;
    };
    // Limits count as equal when they lie less than twice b2_angularSlop apart, which is 2 *
    // 0.0349 = 0.06981. So 0.0698 gives kEqual and 0.07 does not. An angle exactly on a limit
    // already counts as at that limit.
    const Row rows[] = {
        {"between", -0.5f, 0.5f, 0.0f, b2LimitState::kInactive},
        {"exactly at lower", -0.5f, 0.5f, -0.5f, b2LimitState::kAtLower},
        {"below lower", -0.5f, 0.5f, -0.75f, b2LimitState::kAtLower},
        {"exactly at upper", -0.5f, 0.5f, 0.5f, b2LimitState::kAtUpper},
        {"limits 0.0698 apart", 0.0f, 0.0698f, 0.03f, b2LimitState::kEqual},
        {"limits 0.07 apart", 0.0f, 0.07f, 0.03f, b2LimitState::kInactive},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2RevoluteJointDef def;
        def.enableLimit = true;
        def.lowerAngle = row.lower;
        def.upperAngle = row.upper;
        b2Body* anchor = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 0.0f));
        // The body starts turned by the row's angle while the definition keeps its reference angle
        // of 0, so the joint angle equals row.angle. Initialize would take the present angle as
        // the reference and start each row at 0.
        b2Body* body = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, 0.0f), nullptr, row.angle);
        AddBoxShape(body, 0.5f, 0.5f);
        def.bodyA = anchor;
        def.bodyB = body;
        b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
        // The state is chosen from the angle at the start of the step, before the solver moves the
        // body back, so one step shows it even for an angle beyond the limit.
        StepWorld(world.get());
        EXPECT_EQ(joint->GetLimitState(), row.state);
    }
}

TEST_F(JointTest, EqualLimitsLockTheAngleAndSilenceTheMotor)
{
    b2RevoluteJointDef def;
    def.enableLimit = true;
    def.lowerAngle = 0.0f;
    // A gap of 0.05 is below the 0.0698 threshold, so the joint is treated as locked. The motor is
    // skipped in that state, so its impulse stays exactly 0 despite the large torque allowed.
    def.upperAngle = 0.05f;
    def.enableMotor = true;
    def.motorSpeed = 10.0f;
    def.maxMotorTorque = 1000.0f;
    b2RevoluteJoint* joint = Hinge(b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 0.0f), def);
    StepWorld(world.get(), 30);
    EXPECT_EQ(joint->GetLimitState(), b2LimitState::kEqual);
    EXPECT_EQ(joint->GetMotorTorque(60.0f), 0.0f);
    EXPECT_NEAR(joint->GetJointAngle(), 0.0f, 0.01f);

    // Without the limit the motor drives the joint.
    joint->EnableLimit(false);
    // Thirty steps are half a second, about 5 rad at full speed, so the angle passes 1 even if the
    // motor needs a few steps to get there.
    StepWorld(world.get(), 30);
    EXPECT_NEAR(joint->GetJointSpeed(), 10.0f, 0.2f);
    EXPECT_GT(joint->GetMotorTorque(60.0f), 0.0f);
    EXPECT_GT(joint->GetJointAngle(), 1.0f);
}

TEST_F(JointTest, ALowerLimitPushesButNeverPulls)
{
    struct Row
    {
        const char* name;
        float angularVelocity;
        bool holds;
    };
    for (const Row& row : {Row{"driving into the limit", -2.0f, true}, Row{"leaving the limit", 2.0f, false}})
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2RevoluteJointDef def;
        def.enableLimit = true;
        def.lowerAngle = 0.0f;
        def.upperAngle = 1.0f;
        b2RevoluteJoint* joint = Hinge(b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 0.0f), def);
        b2Body* body = joint->GetBodyB();
        // For -2 the cross product gives a centre velocity of (0, -2). With spin alone the pin
        // would have to correct the motion and would change the angular velocity that is checked
        // below.
        body->AssignAngularVelocity(row.angularVelocity);
        // Keep the point constraint satisfied: the centre moves with the turn.
        body->AssignLinearVelocity(b2Cross(row.angularVelocity, b2Vec2(1.0f, 0.0f)));
        StepWorld(world.get());
        // Both rows start at angle 0, on the limit, so both report kAtLower. The state says where
        // the joint is, not whether the limit pushes: its impulse is clamped to be non-negative,
        // so it stops the turn at -2 and leaves +2 alone.
        EXPECT_EQ(joint->GetLimitState(), b2LimitState::kAtLower);
        if (row.holds)
        {
            EXPECT_GT(joint->GetReactionTorque(60.0f), 0.0f);
            EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-4f);
        }
        else
        {
            EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
            EXPECT_NEAR(body->GetAngularVelocity(), row.angularVelocity, 1e-4f);
        }
    }
}

TEST_F(JointTest, SettersWakeOrNotAsTheirRulesSay)
{
    b2RevoluteJointDef def;
    def.enableLimit = true;
    def.lowerAngle = -1.0f;
    def.upperAngle = 1.0f;
    b2RevoluteJoint* joint = Hinge(b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 0.0f), def);
    b2Body* body = joint->GetBodyB();

    struct Row
    {
        const char* name;
        std::function<void()> set;
        bool wakes;
    };
    // The rows share one joint and depend on their order. The unchanged SetLimits must still find
    // -1 and 1, and the unchanged EnableLimit must still find the limit on. The checks after the
    // loop read what all the rows leave behind.
    const Row rows[] = {
        {"EnableMotor unchanged", [&] { joint->EnableMotor(false); }, true},
        {"SetMotorSpeed", [&] { joint->SetMotorSpeed(1.0f); }, true},
        {"SetMaxMotorTorque", [&] { joint->SetMaxMotorTorque(1.0f); }, true},
        {"SetLimits unchanged", [&] { joint->SetLimits(-1.0f, 1.0f); }, false},
        {"SetLimits changed", [&] { joint->SetLimits(-1.0f, 0.5f); }, true},
        {"EnableLimit unchanged", [&] { joint->EnableLimit(true); }, false},
        {"EnableLimit changed", [&] { joint->EnableLimit(false); }, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row starts from a sleeping body, so a wake by an earlier row cannot count for this
        // one.
        body->SetAwakeState(false);
        row.set();
        EXPECT_EQ(body->IsAwake(), row.wakes);
    }
    EXPECT_EQ(joint->GetLowerLimit(), -1.0f);
    EXPECT_EQ(joint->GetUpperLimit(), 0.5f);
    EXPECT_FALSE(joint->IsLimitEnabled());
    EXPECT_EQ(joint->GetMotorSpeed(), 1.0f);
}

TEST_F(JointTest, ChangingTheLimitClearsItsImpulse)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2RevoluteJointDef def;
    def.enableLimit = true;
    def.lowerAngle = 0.0f;
    def.upperAngle = 1.0f;
    // A horizontal arm resting on its lower limit.
    b2RevoluteJoint* joint = Hinge(b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 0.0f), def);
    StepWorld(world.get(), 10);
    EXPECT_EQ(joint->GetLimitState(), b2LimitState::kAtLower);
    // The limit carries the arm's weight: m g r = 1 * 10 * 1.
    EXPECT_NEAR(joint->GetReactionTorque(60.0f), 10.0f, 0.1f);

    // The new lower limit clears the stored impulse at once, so the torque reads 0 before another
    // step. The arm then drops 0.1 rad, settles on the new limit and loads it again.
    joint->SetLimits(-0.1f, 1.0f);
    EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
    StepWorld(world.get(), 60);
    EXPECT_NEAR(joint->GetJointAngle(), -0.1f, 0.01f);
    EXPECT_GT(joint->GetReactionTorque(60.0f), 0.0f);
    joint->EnableLimit(false);
    EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
}

TEST_F(JointTest, APendulumSwingsWithItsPeriod)
{
    world->SetGravity(b2Vec2(0.0f, -9.81f));
    // The small-angle period is 2 pi sqrt(5 / 9.81) = 4.4857 s. A swing of 5 degrees, 0.0873 rad,
    // lengthens it by about 0.0873^2 / 16, which gives the 4.4878 expected below.
    const float length = 5.0f;
    const float amplitude = 5.0f * b2_pi / 180.0f;
    b2Body* pivot = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, 10.0f));
    b2Body* bob = AddBody(world.get(), b2BodyType::kDynamic,
                          b2Vec2(length * sinf(amplitude), 10.0f - length * cosf(amplitude)));
    AddCircleShape(bob, 0.05f);
    b2RevoluteJointDef def;
    def.Initialize(pivot, bob, pivot->GetPosition());
    world->CreateJoint(&def);

    // Times at which the bob crosses the bottom moving left (interpolated).
    const float h = 1.0f / 60.0f;
    std::vector<float> crossings;
    float previousX = bob->GetPosition().x;
    // The first crossing comes after a quarter period, about 1.1 s, and the fourth three periods
    // later, near 14.6 s. The 20 s cap ends the loop if the bob stops swinging.
    for (int i = 1; i <= 60 * 20 && crossings.size() < 4; ++i)
    {
        world->Step(h, 8, 3);
        float x = bob->GetPosition().x;
        // Only leftward crossings count, so neighbouring entries are a full period apart. Going
        // from 0.03 to -0.01 in step 70 gives 69 + 0.03 / 0.04 = 69.75 steps. The divisor is above
        // 0 because previousX is positive and x is not.
        if (previousX > 0.0f && x <= 0.0f)
            crossings.push_back(h * (float(i - 1) + previousX / (previousX - x)));
        previousX = x;
    }
    // With fewer than two crossings the loop below would check nothing and pass.
    ASSERT_EQ(crossings.size(), 4u);
    for (size_t i = 1; i < crossings.size(); ++i)
        EXPECT_NEAR(crossings[i] - crossings[i - 1], 4.4878f, 0.01f) << "period " << i;
}

TEST_F(JointTest, ARevoluteChainHoldsTogether)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    const int links = 40;
    const float y = 30.0f;
    b2Body* previous = AddBody(world.get(), b2BodyType::kStatic, b2Vec2(0.0f, y));
    std::vector<b2Joint*> joints;
    for (int i = 0; i < links; ++i)
    {
        // Link i spans x = i to i + 1 and is hinged at its left end, where the previous link
        // stops. Link 3 has its centre at 3.5 and its hinge at 3. Neighbours touch there but do
        // not collide, since collideConnected stays false.
        b2Body* link = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.5f + float(i), y));
        AddBoxShape(link, 0.5f, 0.125f, FixtureSettings{20.0f, 0.2f});
        b2RevoluteJointDef def;
        def.Initialize(previous, link, b2Vec2(float(i), y));
        joints.push_back(world->CreateJoint(&def));
        previous = link;
    }

    float largestGap = 0.0f;
    float lowest = y;
    for (int step = 0; step < 600; ++step)
    {
        StepWorld(world.get());
        for (const b2Joint* joint : joints)
            largestGap = b2Max(largestGap, b2Distance(joint->GetAnchorA(), joint->GetAnchorB()));
        // After the building loop, previous is the last link. Hanging straight its centre would be
        // at 30 - 39.5 = -9.5, so falling below -5 shows that the chain really swung down.
        lowest = b2Min(lowest, previous->GetPosition().y);
    }
    EXPECT_LE(largestGap, 0.1f);
    // It swung down through the hanging pose.
    EXPECT_LT(lowest, y - 35.0f);
}
}
