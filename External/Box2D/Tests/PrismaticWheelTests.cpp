/*
 * Steps small scenes of two bodies held by a prismatic or wheel joint and compares the joint's
 * state, speed and forces with values worked out by hand. The two fixtures place the bodies and
 * anchors and take the joint definition by value, so a test fills in limits, motor or spring first
 * and then passes it on. Tests that run a table of scenes replace the fixture's world for each
 * row, after which the joints and bodies of the earlier row must not be used.
 */
#include "External/Box2D/Tests/Box2DJointSupport.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2WheelJoint.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
class PrismaticTest : public JointSceneTest
{
protected:
    // A 1 kg box at (x, 0) on a horizontal slider whose axis starts at the
    // origin of a static body.
    b2PrismaticJoint* Slider(float x, b2PrismaticJointDef def = b2PrismaticJointDef())
    {
        b2Body* ground = AddStatic();
        b2Body* body = AddDynamic(b2Vec2(x, 0.0f));
        def.bodyA = ground;
        def.bodyB = body;
        // Both anchors lie at the body origins, so the joint starts with a translation of exactly
        // x. These writes also replace whatever anchors the caller put into def.
        def.localAnchorA.Set(0.0f, 0.0f);
        def.localAnchorB.Set(0.0f, 0.0f);
        return Create<b2PrismaticJoint>(def);
    }
};

TEST_F(PrismaticTest, LimitStateFollowsTheTranslation)
{
    struct Row
    {
        const char* name;
        float lower, upper, x;
        b2LimitState state;
    };
    // A limit counts as reached when the translation equals it. The last two rows bracket the gap
    // at which the limits merge: 0.009 apart gives kEqual although x = 0.5 is far past the upper
    // one, while 0.011 apart keeps two separate limits with x = 0.005 free between them.
    const Row rows[] = {
        {"between", -1.0f, 1.0f, 0.25f, b2LimitState::kInactive},
        {"exactly at lower", -1.0f, 1.0f, -1.0f, b2LimitState::kAtLower},
        {"below lower", -1.0f, 1.0f, -1.5f, b2LimitState::kAtLower},
        {"exactly at upper", -1.0f, 1.0f, 1.0f, b2LimitState::kAtUpper},
        {"limits 0.009 apart", 0.0f, 0.009f, 0.5f, b2LimitState::kEqual},
        {"limits 0.011 apart", 0.0f, 0.011f, 0.005f, b2LimitState::kInactive},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2PrismaticJointDef def;
        def.enableLimit = true;
        def.lowerTranslation = row.lower;
        def.upperTranslation = row.upper;
        b2PrismaticJoint* joint = Slider(row.x, def);
        StepWorld(world.get());
        EXPECT_EQ(joint->GetLimitState(), row.state);
    }
}

TEST_F(PrismaticTest, EqualLimitsLockTheSliderAndSilenceTheMotor)
{
    b2PrismaticJointDef def;
    def.enableLimit = true;
    def.lowerTranslation = 0.5f;
    def.upperTranslation = 0.505f;
    def.enableMotor = true;
    def.motorSpeed = 5.0f;
    def.maxMotorForce = 1000.0f;
    b2PrismaticJoint* joint = Slider(1.0f, def);
    StepWorld(world.get(), 60);
    EXPECT_EQ(joint->GetLimitState(), b2LimitState::kEqual);
    EXPECT_EQ(joint->GetMotorForce(60.0f), 0.0f);
    // Locked at the lower limit, from 0.5 m away.
    EXPECT_NEAR(joint->GetJointTranslation(), 0.5f, 0.01f);
    EXPECT_NEAR(joint->GetJointSpeed(), 0.0f, 0.01f);
}

TEST_F(PrismaticTest, AZeroAxisKeepsOnlyTheRotationLock)
{
    b2PrismaticJointDef def;
    // With no axis there is no perpendicular either, so the joint's linear part has no direction
    // to act in and the velocity (1, 2) passes through untouched. The rotation lock does not
    // depend on the axis and still works.
    def.localAxisA.Set(0.0f, 0.0f);
    b2PrismaticJoint* joint = Slider(1.0f, def);
    b2Body* body = joint->GetBodyB();
    body->AssignLinearVelocity(b2Vec2(1.0f, 2.0f));
    body->AssignAngularVelocity(3.0f);
    StepWorld(world.get(), 10);
    EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->GetLinearVelocity().y, 2.0f, 1e-5f);
    EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-5f);
    EXPECT_NEAR(body->GetAngle(), 0.0f, 1e-5f);
    EXPECT_EQ(joint->GetLocalAxisA(), b2Vec2(0.0f, 0.0f));
}

TEST_F(PrismaticTest, TheMotorDrivesTheSlideWithinItsForce)
{
    struct Row
    {
        const char* name;
        float maxForce;
        float speedAfterHalfASecond;
    };
    // 1 N on 1 kg gives 0.5 m/s in half a second; 100 N reaches 2 m/s at once.
    for (const Row& row : {Row{"strong", 100.0f, 2.0f}, Row{"weak", 1.0f, 0.5f}})
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2PrismaticJointDef def;
        def.enableMotor = true;
        def.motorSpeed = 2.0f;
        def.maxMotorForce = row.maxForce;
        b2PrismaticJoint* joint = Slider(0.0f, def);
        // Each step can add maxForce / 60 m/s to the 1 kg box. The weak motor gains 0.0167 m/s
        // thirty times, which is 0.5; the strong one can add 1.67 and is done after two steps.
        StepWorld(world.get(), 30);
        EXPECT_NEAR(joint->GetJointSpeed(), row.speedAfterHalfASecond, 0.01f * row.speedAfterHalfASecond);
        EXPECT_LE(joint->GetMotorForce(60.0f), row.maxForce * 1.0001f);
        EXPECT_NEAR(joint->GetBodyB()->GetPosition().y, 0.0f, 1e-5f);
    }
}

TEST_F(PrismaticTest, ALimitedSliderStaysWithinItsBounds)
{
    world->SetGravity(b2Vec2(3.0f, -10.0f));
    b2PrismaticJointDef def;
    def.enableLimit = true;
    def.lowerTranslation = -0.5f;
    def.upperTranslation = 0.75f;
    def.enableMotor = true;
    def.maxMotorForce = 50.0f;
    b2PrismaticJoint* joint = Slider(0.0f, def);
    float lowest = 0.0f, highest = 0.0f;
    for (int step = 0; step < 600; ++step)
    {
        // The motor slams the slider from one bound into the other.
        if (step % 60 == 0)
            joint->SetMotorSpeed(step % 120 == 0 ? 8.0f : -8.0f);
        StepWorld(world.get());
        lowest = b2Min(lowest, joint->GetJointTranslation());
        highest = b2Max(highest, joint->GetJointTranslation());
    }
    EXPECT_GE(lowest, -0.5f - 0.01f);
    EXPECT_LE(highest, 0.75f + 0.01f);
    // The two checks above cap the overshoot at 0.01. These two require that both bounds were
    // really reached, since a slider that never moved would pass the others.
    EXPECT_LT(lowest, -0.49f);
    EXPECT_GT(highest, 0.74f);
}

// Kinematic bodies move by their velocities alone, so the translation's rate
// of change is known: body A turns under body B, which slides along x.
TEST_F(PrismaticTest, TheSpeedIncludesTheTurnOfTheAxis)
{
    b2Body* turning = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(0.0f, 0.0f));
    b2Body* sliding = AddBody(world.get(), b2BodyType::kKinematic, b2Vec2(2.0f, 1.0f));
    AddBoxShape(sliding, 0.25f, 0.25f);
    b2PrismaticJointDef def;
    def.Initialize(turning, sliding, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    // Initialize places both anchors at the world origin, which is (-2, -1) as seen from B. Moving
    // B's anchor to its own origin makes the separation (2, 1), and its y part of 1 times the turn
    // rate of 1 rad/s is what the turning axis adds to the speed.
    def.localAnchorB.Set(0.0f, 0.0f);
    b2PrismaticJoint* joint = Create<b2PrismaticJoint>(def);
    turning->AssignAngularVelocity(1.0f);
    sliding->AssignLinearVelocity(b2Vec2(0.5f, 0.0f));

    // 0.5 from B's own motion, 1 from the axis turning under B's offset.
    EXPECT_NEAR(joint->GetJointSpeed(), 1.5f, 1e-6f);

    // A short step keeps the speed's change nearly linear, so the average of the two end speeds
    // closely matches the change in translation over the step.
    const float h = 1.0f / 600.0f;
    for (int i = 0; i < 3; ++i)
    {
        float before = joint->GetJointTranslation();
        float speed = joint->GetJointSpeed();
        world->Step(h, 8, 3);
        float after = joint->GetJointTranslation();
        float nextSpeed = joint->GetJointSpeed();
        // The mean of the two ends against the change over the step.
        EXPECT_NEAR(0.5f * (speed + nextSpeed), (after - before) / h, 2e-3f) << "step " << i;
    }
}

class WheelTest : public JointSceneTest
{
protected:
    // A wheel at (0, -1) below a 1 kg chassis at the origin, suspended along y.
    b2WheelJoint* Wheel(b2WheelJointDef def = b2WheelJointDef())
    {
        b2Body* chassis = AddDynamic(b2Vec2(0.0f, 0.0f));
        b2Body* wheel = AddBody(world.get(), b2BodyType::kDynamic, b2Vec2(0.0f, -1.0f), &wheelOwner);
        AddCircleShape(wheel, 0.4f);
        // The anchor is the wheel's centre, so spinning the wheel does not move it, and the
        // translation starts at 0. The axis points up, so a wheel that drops away from the chassis
        // has a negative translation.
        def.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0.0f, 1.0f));
        return Create<b2WheelJoint>(def);
    }

    // The value acts as the wheel's mass: 0.5 kg at 3 m/s sharing its momentum with the 1 kg
    // chassis gives 0.5 * 3 / 1.5 = 1 m/s, as the first test below expects.
    TestBodyOwner wheelOwner{0.5f};
};

TEST_F(WheelTest, WithoutASpringTheWheelSlidesFreelyOnItsLine)
{
    b2WheelJoint* joint = Wheel();
    b2Body* chassis = joint->GetBodyA();
    b2Body* wheel = joint->GetBodyB();
    wheel->AssignLinearVelocity(b2Vec2(0.0f, -1.0f));
    chassis->AssignLinearVelocity(b2Vec2(0.0f, 0.5f));
    StepWorld(world.get(), 60);
    // Apart at 1.5 m/s along the axis: nothing holds the travel.
    EXPECT_NEAR(joint->GetJointTranslation(), -1.5f, 1e-3f);
    EXPECT_NEAR(wheel->GetLinearVelocity().y, -1.0f, 1e-4f);
    EXPECT_NEAR(chassis->GetLinearVelocity().y, 0.5f, 1e-4f);

    // Across the line the wheel is held: with the chassis kept upright the
    // pair moves on together, with the momentum of the wheel's push.
    chassis->SetFixedRotation(true);
    // The wheel pulls on the chassis 1 m below its centre, which would turn a chassis free to
    // rotate and spoil the simple momentum sum. Assigning the whole vector also drops the wheel's
    // earlier downward speed.
    wheel->AssignLinearVelocity(b2Vec2(3.0f, 0.0f));
    StepWorld(world.get());
    EXPECT_NEAR(wheel->GetLinearVelocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(chassis->GetLinearVelocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(wheel->GetPosition().x, chassis->GetPosition().x, b2_linearTolerance);
}

TEST_F(WheelTest, ReportsTheSpinAsItsSpeedAndTheTravelAsItsTranslation)
{
    b2WheelJointDef def;
    def.frequencyHz = 4.0f;
    def.dampingRatio = 0.7f;
    b2WheelJoint* joint = Wheel(def);
    b2Body* wheel = joint->GetBodyB();
    wheel->AssignAngularVelocity(5.0f);
    wheel->AssignLinearVelocity(b2Vec2(0.0f, 0.2f));
    StepWorld(world.get());
    EXPECT_NEAR(joint->GetJointSpeed(), wheel->GetAngularVelocity() - joint->GetBodyA()->GetAngularVelocity(), 1e-6f);
    EXPECT_GT(joint->GetJointSpeed(), 4.9f);
    EXPECT_NEAR(joint->GetJointTranslation(), b2Dot(joint->GetAnchorB() - joint->GetAnchorA(), b2Vec2(0.0f, 1.0f)),
                1e-6f);
    EXPECT_GT(joint->GetJointTranslation(), 0.001f);
}

TEST_F(WheelTest, ADisabledMotorAppliesNothing)
{
    struct Row
    {
        const char* name;
        bool enabled;
    };
    for (const Row& row : {Row{"disabled", false}, Row{"enabled", true}})
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2WheelJointDef def;
        def.enableMotor = row.enabled;
        def.motorSpeed = 10.0f;
        def.maxMotorTorque = 100.0f;
        b2WheelJoint* joint = Wheel(def);
        joint->GetBodyB()->AssignAngularVelocity(3.0f);
        StepWorld(world.get(), 30);
        if (row.enabled)
        {
            EXPECT_NEAR(joint->GetJointSpeed(), 10.0f, 0.05f);
            EXPECT_NE(joint->GetMotorTorque(60.0f), 0.0f);
        }
        else
        {
            EXPECT_EQ(joint->GetMotorTorque(60.0f), 0.0f);
            EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
            EXPECT_NEAR(joint->GetJointSpeed(), 3.0f, 1e-5f);
        }
    }
}

TEST_F(WheelTest, TheSuspensionSpringCarriesTheChassis)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2WheelJointDef def;
    def.frequencyHz = 4.0f;
    def.dampingRatio = 0.7f;
    b2WheelJoint* joint = Wheel(def);
    // The wheel held still: the chassis settles where the spring holds its
    // weight, sagging towards the wheel by g / omega^2.
    joint->GetBodyB()->SetType(b2BodyType::kStatic);
    // A static wheel contributes no inverse mass, so the spring is tuned to the chassis alone.
    // With omega = 25.1 the sag is 10 / 631.7 = 0.0158 m. It is positive because the chassis sinks
    // while the wheel stays, which leaves B higher along the axis relative to A.
    StepWorld(world.get(), 180);
    float omega = 2.0f * b2_pi * 4.0f;
    EXPECT_NEAR(joint->GetJointTranslation(), 10.0f / (omega * omega), 2e-4f);
    // The reaction is the force on the wheel, so the chassis's 10 N of weight appears pointing
    // down.
    EXPECT_NEAR(joint->GetReactionForce(60.0f).y, -10.0f, 0.05f);
}

TEST_F(WheelTest, MotorSettersWakeBothBodies)
{
    b2WheelJoint* joint = Wheel();
    struct Row
    {
        const char* name;
        std::function<void()> set;
    };
    const Row rows[] = {
        {"EnableMotor unchanged", [&] { joint->EnableMotor(false); }},
        {"SetMotorSpeed", [&] { joint->SetMotorSpeed(2.0f); }},
        {"SetMaxMotorTorque", [&] { joint->SetMaxMotorTorque(3.0f); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both bodies are put to sleep again for each row, so that waking can be credited to that
        // row's setter alone. The first row passes the value the motor already has, and it must
        // wake them as well.
        joint->GetBodyA()->SetAwakeState(false);
        joint->GetBodyB()->SetAwakeState(false);
        row.set();
        EXPECT_TRUE(joint->GetBodyA()->IsAwake());
        EXPECT_TRUE(joint->GetBodyB()->IsAwake());
    }
    EXPECT_EQ(joint->GetMotorSpeed(), 2.0f);
    EXPECT_EQ(joint->GetMaxMotorTorque(), 3.0f);
}
}
