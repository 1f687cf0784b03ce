/*
 * These tests cover mouse, pulley and gear joints, each with a fixture that builds a small scene
 * and hands back the joint. They step the scene and compare it with a quantity the joint should
 * control: the distance to a target, a rope length weighted by a ratio, or a coupled angle and
 * translation. Points that a joint stores in world coordinates are also checked after the world's
 * origin is shifted. Create returns the concrete joint type, so a test can call its setters
 * directly.
 */
#include "External/Box2D/Tests/Box2DJointSupport.h"

#include "External/Box2D/Box2D/Common/b2Draw.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2GearJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2MouseJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2PulleyJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
class MouseTest : public JointSceneTest
{
protected:
    // Grabs a 1 kg box at (1, 1) by its centre.
    b2MouseJoint* Grab(float frequencyHz, float maxForce)
    {
        b2Body* ground = AddStatic();
        b2Body* body = AddDynamic(b2Vec2(1.0f, 1.0f));
        b2MouseJointDef def;
        def.bodyA = ground;
        def.bodyB = body;
        // The joint derives the grabbed point on the body from the target at creation, so the
        // target must start at the centre. Tests move it later with SetTarget; another value here
        // would grab a different point of the box.
        def.target = body->GetPosition();
        def.frequencyHz = frequencyHz;
        def.dampingRatio = 0.7f;
        def.maxForce = maxForce;
        return Create<b2MouseJoint>(def);
    }
};

TEST_F(MouseTest, TheGrabbedBodyLosesTwoPercentOfItsSpinEveryStep)
{
    // With no frequency and no force the joint cannot pull, which leaves only its damping of the
    // spin: 10 * 0.98 = 9.8, then 9.8 * 0.98 = 9.604.
    b2MouseJoint* joint = Grab(0.0f, 0.0f);
    b2Body* body = joint->GetBodyB();
    body->AssignAngularVelocity(10.0f);
    StepWorld(world.get());
    EXPECT_NEAR(body->GetAngularVelocity(), 9.8f, 1e-5f);
    StepWorld(world.get());
    EXPECT_NEAR(body->GetAngularVelocity(), 9.604f, 1e-4f);
}

TEST_F(MouseTest, WithoutAFrequencyItHoldsThePointButPullsNowhere)
{
    b2MouseJoint* joint = Grab(0.0f, 1000.0f);
    b2Body* body = joint->GetBodyB();
    body->AssignLinearVelocity(b2Vec2(2.0f, 0.0f));
    // Without a spring the distance to the target adds no bias, so the joint only cancels the
    // velocity of the grabbed point. A step allows 1000 / 60 = 16.7 of impulse and the box needs
    // 2, so it stops before its position changes.
    joint->SetTarget(b2Vec2(4.0f, 3.0f));
    StepWorld(world.get(), 30);
    EXPECT_NEAR(body->GetLinearVelocity().Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().y, 1.0f, 1e-4f);
}

TEST_F(MouseTest, ASpringPullsThePointToTheTargetWithinTheForce)
{
    struct Row
    {
        const char* name;
        float maxForce;
        bool arrives;
    };
    for (const Row& row : {Row{"strong", 1000.0f, true}, Row{"weak", 0.5f, false}})
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2MouseJoint* joint = Grab(5.0f, row.maxForce);
        joint->SetTarget(b2Vec2(3.0f, 2.0f));
        StepWorld(world.get(), 120);
        // The target is sqrt(5) = 2.236 m from the start. The weak spring covers at most about 1 m
        // of that, so some 1.24 m remain.
        float left = b2Distance(joint->GetAnchorB(), joint->GetTarget());
        // The impulse of a step is capped at the maximum force times the step, so the force read
        // back cannot exceed maxForce. The factor leaves room for rounding.
        EXPECT_LE(joint->GetReactionForce(60.0f).Length(), row.maxForce * 1.0001f);
        if (row.arrives)
        {
            EXPECT_LT(left, 0.01f);
        }
        else
        {
            EXPECT_GT(left, 1.0f); // 0.5 N moves 1 kg only 1 m in 2 s
        EXPECT_EQ(joint->GetAnchorA(), b2Vec2(3.0f, 2.0f));
        }
    }
}

TEST_F(MouseTest, SetTargetWakesTheBodyAndSetMaxForceDoesNot)
{
    b2MouseJoint* joint = Grab(5.0f, 10.0f);
    b2Body* body = joint->GetBodyB();
    body->SetAwakeState(false);
    joint->SetMaxForce(20.0f);
    joint->SetFrequency(3.0f);
    joint->SetDampingRatio(0.5f);
    // None of the three setters above wakes the body, so their values take effect only once
    // something else does. SetTarget is what wakes it.
    EXPECT_FALSE(body->IsAwake());
    joint->SetTarget(b2Vec2(2.0f, 2.0f));
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(joint->GetMaxForce(), 20.0f);
    EXPECT_EQ(joint->GetFrequency(), 3.0f);
    EXPECT_EQ(joint->GetDampingRatio(), 0.5f);

    // The target is a world point and has to move with the origin: (2, 2) - (1, 0.5) = (1, 1.5).
    world->ShiftOrigin(b2Vec2(1.0f, 0.5f));
    EXPECT_EQ(joint->GetTarget(), b2Vec2(1.0f, 1.5f));
}

class PulleyTest : public JointSceneTest
{
protected:
    // Body A hangs below (-2, 5), body B below (2, 5).
    b2PulleyJoint* Hang(float massA, float massB, float ratio, float yA = 1.0f, float yB = 1.0f)
    {
        b2Body* a = AddDynamic(b2Vec2(-2.0f, yA), massA);
        b2Body* b = AddDynamic(b2Vec2(2.0f, yB), massB);
        b2PulleyJointDef def;
        // The starting lengths are the distances from the body centres to the ground anchors, so a
        // body at y = 1 has 4 of rope. The rope pulls at the centres and therefore does not turn
        // the bodies.
        def.Initialize(a, b, b2Vec2(-2.0f, 5.0f), b2Vec2(2.0f, 5.0f), a->GetPosition(), b->GetPosition(), ratio);
        return Create<b2PulleyJoint>(def);
    }
};

TEST_F(PulleyTest, TheRopeKeepsItsLengthWhileTheHeavierSideGoesDown)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    // Sleeping is off so that both bodies are simulated in each of the 600 steps.
    world->SetAllowSleeping(false);
    const float ratio = 1.5f;
    b2PulleyJoint* joint = Hang(2.0f, 1.0f, ratio, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(joint->GetLengthA(), 4.0f);
    EXPECT_FLOAT_EQ(joint->GetLengthB(), 3.0f);
    // The joint keeps length A plus ratio times length B constant, here 4 + 1.5 * 3 = 8.5.
    const float constant = 4.0f + ratio * 3.0f;

    float worst = 0.0f;
    // Side B would have no length left when side A reached 8.5. Turning back at 7.5 leaves it (8.5
    // - 7.5) / 1.5 = 0.67, so both sides keep a clear direction.
    for (int i = 0; i < 600; ++i)
    {
        // Back up when side A runs out of rope.
        if (joint->GetCurrentLengthA() > 7.5f)
            joint->GetBodyA()->AssignLinearVelocity(b2Vec2(0.0f, 5.0f));
        StepWorld(world.get());
        float length = joint->GetCurrentLengthA() + ratio * joint->GetCurrentLengthB();
        worst = b2Max(worst, fabsf(length - constant));
    }
    EXPECT_LE(worst, 1e-2f);
    // 2 kg against 1.5 x 1 kg: side A went down.
    EXPECT_GT(joint->GetCurrentLengthA(), 4.5f);
}

TEST_F(PulleyTest, ASideShorterThanFiveCentimetresHasNoDirection)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    // Body A's anchor 0.04 below its ground anchor.
    b2PulleyJoint* joint = Hang(1.0f, 1.0f, 1.0f, 4.96f, 1.0f);
    // A side no longer than ten times b2_linearSlop, 0.05, gets a zero direction, and 5 - 4.96 =
    // 0.04 is below that. One step is all the test can use, because a few more would let body A
    // fall past the threshold.
    StepWorld(world.get());
    // Side A pulls nothing: body A falls free, and B is held.
    EXPECT_NEAR(joint->GetBodyA()->GetLinearVelocity().y, -10.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(joint->GetBodyB()->GetLinearVelocity().y, 0.0f, 1e-3f);
    EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
}

// Keeps the line segments in the order they are drawn. The other callbacks have to be overridden
// because b2Draw declares them pure virtual, and they record nothing.
struct SegmentRecorder : b2Draw
{
    void DrawPolygonOutline(const b2Vec2*, int32, const b2Color&) override {}
    void DrawPolygonFilled(const b2Vec2*, int32, const b2Color&) override {}
    void DrawCircleOutline(const b2Vec2&, float, const b2Color&) override {}
    void DrawCircleFilled(const b2Vec2&, float, const b2Vec2&, const b2Color&) override {}
    void DrawLineSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color&) override
    {
        segments.push_back({p1, p2});
    }
    void DrawTransformAxes(const b2Transform&) override {}

    std::vector<std::pair<b2Vec2, b2Vec2>> segments;
};

TEST_F(PulleyTest, ItIsDrawnOverItsGroundAnchors)
{
    b2PulleyJoint* joint = Hang(1.0f, 1.0f, 1.0f);
    SegmentRecorder draw;
    // Only joints are drawn, so no other debug drawing can add segments to the count.
    draw.SetFlags(b2Draw::kDrawJoints);
    // The world stores this pointer, so draw has to outlive each DrawDebugData call.
    world->SetDebugDraw(&draw);
    world->DrawDebugData();
    ASSERT_EQ(draw.segments.size(), 3u);
    b2Vec2 s1(-2.0f, 5.0f), s2(2.0f, 5.0f);
    // The order is fixed: ground anchor to body on side A, the same on side B, then the line
    // joining the two ground anchors.
    EXPECT_TRUE(draw.segments[0].first == s1 && draw.segments[0].second == joint->GetAnchorA());
    EXPECT_TRUE(draw.segments[1].first == s2 && draw.segments[1].second == joint->GetAnchorB());
    EXPECT_TRUE(draw.segments[2].first == s1 && draw.segments[2].second == s2);

    // Ground anchors are world points, so the shift is subtracted from them: (-2, 5) - (1, 1) =
    // (-3, 4).
    world->ShiftOrigin(b2Vec2(1.0f, 1.0f));
    EXPECT_EQ(joint->GetGroundAnchorA(), b2Vec2(-3.0f, 4.0f));
    EXPECT_EQ(joint->GetGroundAnchorB(), b2Vec2(1.0f, 4.0f));
}

// A wheel on a revolute joint geared to a rack on a prismatic joint, both
// held by the ground: the wheel's motor drives the rack.
class GearTest : public JointSceneTest
{
protected:
    // The hinge and the slider must exist before the gear, which refers to both. Each has the
    // ground as body A and the moving part as body B. Angle and translation are 0 when the gear is
    // made, so its constant is 0.
    void SetUp() override
    {
        JointSceneTest::SetUp();
        b2Body* ground = AddStatic();
        b2Body* wheel = AddDynamic(b2Vec2(0.0f, 2.0f));
        b2Body* rack = AddDynamic(b2Vec2(0.0f, 0.0f), 2.0f);

        b2RevoluteJointDef hinge;
        hinge.Initialize(ground, wheel, wheel->GetPosition());
        hinge.enableMotor = true;
        hinge.motorSpeed = 2.0f;
        hinge.maxMotorTorque = 100.0f;
        revolute = Create<b2RevoluteJoint>(hinge);

        b2PrismaticJointDef slider;
        slider.Initialize(ground, rack, rack->GetPosition(), b2Vec2(1.0f, 0.0f));
        prismatic = Create<b2PrismaticJoint>(slider);

        b2GearJointDef def;
        def.joint1 = revolute;
        def.joint2 = prismatic;
        def.ratio = 2.0f;
        gear = Create<b2GearJoint>(def);
    }

    // The ratio is a parameter so that a test can evaluate the sum for a ratio other than the one
    // the gear was built with.
    float Coupled(float ratio) const
    {
        return revolute->GetJointAngle() + ratio * prismatic->GetJointTranslation();
    }

    // The world owns the joints, so these pointers are valid only as long as it is.
    b2RevoluteJoint* revolute = nullptr;
    b2PrismaticJoint* prismatic = nullptr;
    b2GearJoint* gear = nullptr;
};

TEST_F(GearTest, TheCoupledCoordinatesKeepTheirConstant)
{
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->GetJoint1(), revolute);
    EXPECT_EQ(gear->GetJoint2(), prismatic);
    float worst = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        // The motor reverses halfway, so the coupling is tested in both directions. The wheel ends
        // near 10 - 15 = -5 rad and the rack near -0.5 * -5 = 2.5 m.
        if (i == 300)
            revolute->SetMotorSpeed(-3.0f);
        StepWorld(world.get());
        worst = b2Max(worst, fabsf(Coupled(2.0f)));
    }
    EXPECT_LE(worst, 1e-3f);
    // It turned: five seconds at 2 rad/s, then at -3.
    EXPECT_NEAR(revolute->GetJointAngle(), 5.0f * 2.0f - 5.0f * 3.0f, 0.1f);
    EXPECT_NEAR(prismatic->GetJointTranslation(), -0.5f * revolute->GetJointAngle(), 1e-3f);
    // The wheel side is a revolute joint: the gear's reaction is a torque.
    EXPECT_EQ(gear->GetReactionForce(60.0f), b2Vec2(0.0f, 0.0f));
    EXPECT_NE(gear->GetReactionTorque(60.0f), 0.0f);
}

TEST_F(GearTest, ANewRatioKeepsTheOldConstant)
{
    StepWorld(world.get(), 60);
    ASSERT_NEAR(revolute->GetJointAngle(), 2.0f, 0.05f);
    // With the motor running, it would drive the wheel on while the gear corrects the positions.
    revolute->EnableMotor(false);
    // SetRatio leaves the stored constant alone. At angle 2 and translation -1 the sum was 2 + 2 *
    // -1 = 0; with ratio 1 it is 2 - 1 = 1, an error that the following steps remove.
    gear->SetRatio(1.0f);
    EXPECT_EQ(gear->GetRatio(), 1.0f);
    // The constant was 0 with ratio 2; now angle + translation is pulled to it.
    EXPECT_GT(fabsf(Coupled(1.0f)), 0.5f);
    StepWorld(world.get(), 120);
    EXPECT_NEAR(Coupled(1.0f), 0.0f, 1e-3f);
}
}
