/*
 * Steps small Box2D scenes and compares the box's motion and the joint's reactions with values
 * worked out by hand for weld, friction and motor joints. Each test class has a builder that adds
 * a static body and a 1 kg box at (1, 0) and then makes the joint with the box as body B, so the
 * tests reach the box through GetBodyB(). Bodies and joints belong to the inherited world. A table
 * whose rows need a clean start replaces that world before calling the builder, which ends the
 * life of the previous row's pointers.
 */
#include "External/Box2D/Tests/Box2DJointSupport.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2FrictionJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2MotorJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2WeldJoint.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
// Length of one step in the expected values. The 60.0f passed to the reaction getters is its
// inverse, so the two have to change together.
const float kStep = 1.0f / 60.0f;

class WeldTest : public JointSceneTest
{
protected:
    // A 1 kg box at (1, 0) welded at the origin to a static body.
    b2WeldJoint* Cantilever(float frequencyHz, bool fixedRotation, float referenceAngle = 0.0f)
    {
        b2Body* ground = AddStatic();
        b2Body* body = AddDynamic(b2Vec2(1.0f, 0.0f));
        body->SetFixedRotation(fixedRotation);
        b2WeldJointDef def;
        def.Initialize(ground, body, b2Vec2(0.0f, 0.0f));
        // Set after Initialize, which derives the reference angle from the bodies' current angles
        // and would overwrite it.
        def.referenceAngle = referenceAngle;
        // Zero makes the weld rigid and leaves the damping ratio without effect. A positive
        // frequency turns the angular part into a spring while the anchor points stay rigidly
        // joined.
        def.frequencyHz = frequencyHz;
        def.dampingRatio = 0.5f;
        return Create<b2WeldJoint>(def);
    }
};

TEST_F(WeldTest, ARigidWeldHoldsACantilever)
{
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2WeldJoint* joint = Cantilever(0.0f, false);
    StepWorld(world.get(), 60);
    b2Body* body = joint->GetBodyB();
    EXPECT_NEAR(body->GetAngle(), 0.0f, 1e-3f);
    EXPECT_LE(b2Distance(joint->GetAnchorA(), joint->GetAnchorB()), b2_linearTolerance);
    // The weight, and its moment about the weld.
    EXPECT_NEAR(joint->GetReactionForce(60.0f).y, 10.0f, 0.05f);
    // 1 kg at 10 m/s² weighs 10 N, and at an arm of 1 m that gives 10 N m.
    EXPECT_NEAR(joint->GetReactionTorque(60.0f), 10.0f, 0.05f);
}

TEST_F(WeldTest, ASoftWeldTurnsOnlyWhatCanTurn)
{
    // Half a radian from its reference angle: the spring turns a free body
    // towards it, and has nothing to act on when the body cannot turn.
    struct Row
    {
        const char* name;
        bool fixedRotation;
    };
    for (const Row& row : {Row{"free", false}, Row{"fixed rotation", true}})
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2WeldJoint* joint = Cantilever(2.0f, row.fixedRotation, 0.5f);
        StepWorld(world.get(), 120);
        b2Body* body = joint->GetBodyB();
        // In the fixed row neither body has an inverse inertia, so a division by their sum would
        // show up here as an angle that is not finite.
        EXPECT_TRUE(b2IsValid(body->GetAngle()));
        if (row.fixedRotation)
        {
            // Compared exactly: with no inverse inertia, no impulse can change the angle by even a
            // rounding error.
            EXPECT_EQ(body->GetAngle(), 0.0f);
            EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
        }
        else
        {
            EXPECT_NEAR(body->GetAngle(), 0.5f, 0.05f);
        }
        EXPECT_LE(b2Distance(joint->GetAnchorA(), joint->GetAnchorB()), b2_linearTolerance);
    }
}

TEST_F(WeldTest, ARigidWeldToABodyThatCannotTurnAppliesNothing)
{
    // Against a static body the 3 x 3 matrix is singular: its inverse is
    // all zeros.
    world->SetGravity(b2Vec2(0.0f, -10.0f));
    b2WeldJoint* joint = Cantilever(0.0f, true);
    StepWorld(world.get());
    b2Body* body = joint->GetBodyB();
    // One step of free fall, -10 / 60 = -0.1667 m/s: the zero inverse yields no impulse, so the
    // weight is not held.
    EXPECT_NEAR(body->GetLinearVelocity().y, -10.0f * kStep, 1e-6f);
    EXPECT_EQ(joint->GetReactionForce(60.0f), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
}

class FrictionTest : public JointSceneTest
{
protected:
    // A 1 kg box at (1, 0) sliding at 10 m/s and spinning at 4 rad/s over a
    // static body, the joint's anchor at the box's centre.
    b2FrictionJoint* SlidingBox(float maxForce, float maxTorque)
    {
        b2Body* ground = AddStatic();
        b2Body* body = AddDynamic(b2Vec2(1.0f, 0.0f));
        b2FrictionJointDef def;
        // With the anchor at the centre of mass the friction force has no arm. Sliding and
        // spinning then slow down independently, which lets the table give a speed and a spin
        // separately.
        def.Initialize(ground, body, body->GetPosition());
        def.maxForce = maxForce;
        def.maxTorque = maxTorque;
        b2FrictionJoint* joint = Create<b2FrictionJoint>(def);
        body->AssignLinearVelocity(b2Vec2(10.0f, 0.0f));
        body->AssignAngularVelocity(4.0f);
        return joint;
    }
};

TEST_F(FrictionTest, TheBoundsLimitTheForceAndTheTorque)
{
    struct Row
    {
        const char* name;
        float maxForce, maxTorque;
        float speed, spin; // after 30 steps
    };
    // A solid box has m (w² + h²) / 12. With sides of 0.5 m this is 0.0417 kg m², so the finite
    // row loses 0.5 * 0.05 / 0.0417 = 0.6 rad/s and ends at 3.4.
    const float inertia = 1.0f * (0.5f * 0.5f + 0.5f * 0.5f) / 12.0f;
    // Each step may apply at most bound * step as an impulse. 10 N allows 0.1667 N s, or 5 N s
    // over 30 steps; 1e6 N allows far more than the 10 N s that stop the box in the first step.
    const Row rows[] = {
        {"no bounds: nothing applied", 0.0f, 0.0f, 10.0f, 4.0f},
        // 10 N on 1 kg for half a second; 0.05 N m on the box's inertia.
        {"finite bounds", 10.0f, 0.05f, 5.0f, 4.0f - 0.5f * 0.05f / inertia},
        {"large bounds: stopped at once", 1e6f, 1e6f, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        world = MakeWorld();
        b2FrictionJoint* joint = SlidingBox(row.maxForce, row.maxTorque);
        StepWorld(world.get(), 30);
        b2Body* body = joint->GetBodyB();
        EXPECT_NEAR(body->GetLinearVelocity().x, row.speed, 1e-3f);
        EXPECT_NEAR(body->GetAngularVelocity(), row.spin, 1e-3f);
    }
}

TEST_F(FrictionTest, PositionErrorsStay)
{
    b2FrictionJoint* joint = SlidingBox(1e6f, 1e6f);
    b2Body* body = joint->GetBodyB();
    // Half a metre and a quarter radian away from where the joint was made.
    body->SetTransform(b2Vec2(1.5f, 0.25f), 0.25f);
    // The joint works on velocity alone. Bounds this large remove all of it before positions are
    // integrated, so even the first step does not move the box.
    StepWorld(world.get(), 30);
    EXPECT_EQ(body->GetPosition(), b2Vec2(1.5f, 0.25f));
    EXPECT_EQ(body->GetAngle(), 0.25f);
    // Anchor A stays at (1, 0) on the static body while anchor B went along with the box. The turn
    // adds nothing, because anchor B is the box's centre.
    EXPECT_NEAR(b2Distance(joint->GetAnchorA(), joint->GetAnchorB()), b2Vec2(0.5f, 0.25f).Length(), 1e-6f);
}

TEST_F(FrictionTest, BoundSettersWakeNobody)
{
    b2FrictionJoint* joint = SlidingBox(1.0f, 1.0f);
    joint->GetBodyB()->SetAwakeState(false);
    joint->SetMaxForce(2.0f);
    joint->SetMaxTorque(3.0f);
    EXPECT_FALSE(joint->GetBodyB()->IsAwake());
    EXPECT_EQ(joint->GetMaxForce(), 2.0f);
    EXPECT_EQ(joint->GetMaxTorque(), 3.0f);
}

class MotorJointTest : public JointSceneTest
{
protected:
    // A 1 kg box at (1, 0), driven towards (0.5, 0) and angle 0.25 relative to
    // a static body at the origin.
    b2MotorJoint* Drive(float correctionFactor, float maxForce = 1e4f, float maxTorque = 1e4f)
    {
        b2Body* ground = AddStatic();
        b2Body* body = AddDynamic(b2Vec2(1.0f, 0.0f));
        b2MotorJointDef def;
        def.Initialize(ground, body);
        // Both offsets are set after Initialize, which fills them from the current poses and would
        // make (1, 0) and angle 0 the target.
        def.linearOffset.Set(0.5f, 0.0f);
        def.angularOffset = 0.25f;
        def.maxForce = maxForce;
        def.maxTorque = maxTorque;
        // The share of the remaining offset error that one step tries to remove, from 0 to 1.
        def.correctionFactor = correctionFactor;
        return Create<b2MotorJoint>(def);
    }
};

TEST_F(MotorJointTest, WithoutCorrectionOnlyTheRelativeVelocityIsDamped)
{
    b2MotorJoint* joint = Drive(0.0f);
    b2Body* body = joint->GetBodyB();
    StepWorld(world.get(), 10);
    // The box is 0.5 m and 0.25 rad off its target, yet a factor of 0 cancels the error term and
    // it stays exactly in place.
    EXPECT_EQ(body->GetPosition(), b2Vec2(1.0f, 0.0f));
    EXPECT_EQ(body->GetAngle(), 0.0f);

    body->AssignLinearVelocity(b2Vec2(3.0f, -2.0f));
    body->AssignAngularVelocity(1.0f);
    // Stopping 3.6 m/s takes 3.6 N s, well below the 1e4 / 60 = 167 N s allowed in one step.
    StepWorld(world.get());
    EXPECT_NEAR(body->GetLinearVelocity().Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-4f);
}

TEST_F(MotorJointTest, FullCorrectionRemovesTheOffsetInOneStep)
{
    b2MotorJoint* joint = Drive(1.0f);
    b2Body* body = joint->GetBodyB();
    // The joint asks for -0.5 * 60 = -30 m/s and 0.25 * 60 = 15 rad/s. Both fit the default
    // bounds, and one step at those speeds covers the whole error.
    StepWorld(world.get());
    EXPECT_NEAR(body->GetPosition().x, 0.5f, 1e-3f);
    EXPECT_NEAR(body->GetPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(body->GetAngle(), 0.25f, 1e-3f);
}

TEST_F(MotorJointTest, TheCorrectionIsBoundedByTheForceAndTorque)
{
    // 6 N on 1 kg: 0.1 m/s in one step, 1/600 m of travel.
    b2MotorJoint* joint = Drive(1.0f, 6.0f, 0.0f);
    b2Body* body = joint->GetBodyB();
    StepWorld(world.get());
    EXPECT_NEAR(body->GetLinearVelocity().x, -6.0f * kStep, 1e-5f);
    EXPECT_NEAR(body->GetPosition().x, 1.0f - 6.0f * kStep * kStep, 1e-5f);
    // A torque bound of 0 clamps the angular impulse to nothing, although the target is 0.25 rad
    // away.
    EXPECT_EQ(body->GetAngle(), 0.0f);
    EXPECT_NEAR(joint->GetReactionForce(60.0f).Length(), 6.0f, 1e-3f);
}

TEST_F(MotorJointTest, OffsetSettersWakeOnlyOnAChange)
{
    b2MotorJoint* joint = Drive(0.5f);
    b2Body* body = joint->GetBodyB();
    struct Row
    {
        const char* name;
        std::function<void()> set;
        bool wakes;
    };
    // The rows share one joint and run in order. The unchanged rows repeat the values Drive set,
    // so they have to come before the row that changes the same offset.
    const Row rows[] = {
        {"SetLinearOffset unchanged", [&] { joint->SetLinearOffset(b2Vec2(0.5f, 0.0f)); }, false},
        {"SetLinearOffset changed", [&] { joint->SetLinearOffset(b2Vec2(0.5f, 0.25f)); }, true},
        {"SetAngularOffset unchanged", [&] { joint->SetAngularOffset(0.25f); }, false},
        {"SetAngularOffset changed", [&] { joint->SetAngularOffset(0.5f); }, true},
        {"SetMaxForce", [&] { joint->SetMaxForce(2.0f); }, false},
        {"SetMaxTorque", [&] { joint->SetMaxTorque(3.0f); }, false},
        {"SetCorrectionFactor", [&] { joint->SetCorrectionFactor(0.75f); }, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Put back to sleep for each row, or the wake from an earlier row would still be seen.
        body->SetAwakeState(false);
        row.set();
        EXPECT_EQ(body->IsAwake(), row.wakes);
    }
    // The changed offsets were stored as well as waking the body.
    EXPECT_EQ(joint->GetLinearOffset(), b2Vec2(0.5f, 0.25f));
    EXPECT_EQ(joint->GetAngularOffset(), 0.5f);
    EXPECT_EQ(joint->GetCorrectionFactor(), 0.75f);
}
}
