// The kit's joints: a pendulum against its closed form, limits past half a
// turn, motors, distance ranges, the six-degree-of-freedom limits, breaking,
// and a fully locked joint against the same scene with Bullet's fixed
// constraint built directly.
#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/Tests/KitTestSupport.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Builds small scenes of sphere bodies held by joints, steps them at a fixed rate and compares the
// motion with values known beforehand: a pendulum formula, limit angles, weights against a
// breaking force, or a second world built in Bullet. The fixture sets up the SDK, a scene with
// gravity and a recorder for broken joints, and its helpers make undamped bodies that do not fall
// asleep, so that only the joint and gravity shape the motion. Tests that need a joint's effect
// alone switch gravity off first. Joints come from descriptors, and the last tests cover refused
// descriptors, released actors and non-finite poses.
const float kPi = 3.14159265f;
const float kDeg = kPi / 180.0f;

// Collects the value reported at each break. Returning true lets the scene release the broken
// joint, so a test must not use or release that joint afterwards.
class BreakRecorder : public NxUserNotify
{
public:
    bool onJointBreak(float impulse, NxJoint&) override
    {
        breaks.push_back(impulse);
        return true;
    }
    void onWake(NxActor**, unsigned) override {}
    void onSleep(NxActor**, unsigned) override {}
    std::vector<float> breaks;
};

class Joints : public testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
        ASSERT_NE(nullptr, sdk);
        // Raised so that the fast spins in these tests, up to 10 rad/s, are not clipped by the
        // limit on angular velocity; Ball does the same for each body.
        sdk->setParameter(NX_MAX_ANGULAR_VELOCITY, 100.0f);
        NxSceneDesc desc;
        desc.gravity = NxVec3{0.0f, -9.81f, 0.0f};
        scene = sdk->createScene(desc);
        scene->setUserNotify(&recorder);
    }
    void TearDown() override { sdk->release(); }

    // A small sphere body without damping, of the given mass and inertia.
    NxActor* Ball(const NxVec3& position, float mass = 1.0f, float radius = 0.1f)
    {
        NxShapeDesc shape(NX_SHAPE_SPHERE);
        shape.radius = radius;
        NxBodyDesc body;
        body.mass = mass;
        const float inertia = 0.4f * mass * radius * radius;
        body.massSpaceInertia = NxVec3{inertia, inertia, inertia};
        body.angularDamping = 0.0f;
        // Clearing the sleep flag and zeroing both thresholds keeps slow bodies simulated. A
        // pendulum almost stops at each end of its swing and must not be put to sleep there.
        body.flags &= ~unsigned(NX_BF_ENERGY_SLEEP_TEST);
        NxActorDesc desc;
        desc.globalPose.p = position;
        desc.body = &body;
        desc.shapes.push_back(&shape);
        NxActor* actor = scene->createActor(desc);
        actor->setSleepLinearVelocity(0.0f);
        actor->setSleepAngularVelocity(0.0f);
        actor->setMaxAngularVelocity(100.0f);
        return actor;
    }
    // With the default step, 100 steps are one second.
    void Step(int count, float dt = 0.01f)
    {
        for (int i = 0; i < count; ++i)
            scene->simulate(dt);
    }
    // A revolute joint of a body to the world at the world point, about z.
    NxRevoluteJoint* Hinge(NxActor* body, const NxVec3& pivot, unsigned flags = 0, const NxJointLimitPairDesc& limit = {},
                           const NxMotorDesc& motor = {})
    {
        NxRevoluteJointDesc desc;
        desc.actor[0] = body;
        const NxVec3 p = body->getGlobalPosition();
        desc.localAnchor[0] = NxVec3{pivot.x - p.x, pivot.y - p.y, pivot.z - p.z};
        desc.localAnchor[1] = pivot;
        desc.localAxis[0] = desc.localAxis[1] = NxVec3{0, 0, 1};
        desc.localNormal[0] = desc.localNormal[1] = NxVec3{0, 1, 0};
        desc.flags = flags;
        desc.limit = limit;
        desc.motor = motor;
        return static_cast<NxRevoluteJoint*>(scene->createJoint(desc));
    }

    QuietStream stream;
    BreakRecorder recorder;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
} // namespace

TEST_F(Joints, AHingePendulumSwingsWithItsClosedFormPeriod)
{
    // 1 kg ball of radius 0.1 one metre below the pivot, released at 10 degrees.
    const float length = 1.0f, angle = 10.0f * kDeg;
    NxActor* ball = Ball(NxVec3{length * std::sin(angle), -length * std::cos(angle), 0.0f});
    ASSERT_NE(nullptr, Hinge(ball, NxVec3{0, 0, 0}));
    const float inertia = 0.4f * 0.1f * 0.1f;
    // The inertia about the pivot is 0.004 + 1 = 1.004, which gives about 2.010 s for small
    // swings. The last factor is the first correction for amplitude and brings it to about 2.014
    // s. The mass is left out because it is 1.
    const float period = 2.0f * kPi * std::sqrt((inertia + length * length) / (9.81f * length)) * (1.0f + angle * angle / 16.0f);

    // Times of the downward crossings of x = 0 going the same way.
    const float dt = 0.005f;
    std::vector<float> crossings;
    float previous = ball->getGlobalPosition().x, t = 0.0f;
    // The ball starts at positive x and first crosses after a quarter period, then once per
    // period. Four and a half periods therefore hold crossings at 0.25, 1.25, 2.25, 3.25 and 4.25.
    while (t < 4.5f * period)
    {
        scene->simulate(dt);
        t += dt;
        const float x = ball->getGlobalPosition().x;
        // The crossing is interpolated inside the step, since a whole step would be a coarse unit
        // of time. Going from 0.003 to -0.001, the fraction is 0.25 and the crossing lies a
        // quarter step before t.
        if (previous > 0.0f && x <= 0.0f)
            crossings.push_back(t - dt * x / (x - previous));
        previous = x;
    }
    ASSERT_GE(crossings.size(), 4u);
    // Averaging over all the periods between the first and last crossing spreads the remaining
    // error of those two.
    const float measured = (crossings.back() - crossings.front()) / float(crossings.size() - 1);
    EXPECT_NEAR(period, measured, 0.01f * period);
    // The joint holds the ball on its circle.
    const NxVec3 p = ball->getGlobalPosition();
    EXPECT_NEAR(length, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 0.005f);
}

TEST_F(Joints, HingeLimitsHoldTheAngleEvenPastAHalfTurn)
{
    // Without gravity the motor alone drives the ball into its limit.
    scene->setGravity(NxVec3{0, 0, 0});
    struct Case
    {
        // Limits in degrees and motor speed in rad/s, whose sign picks the limit that is reached.
        // The last two cases go beyond 180 degrees, where an angle taken from the orientation
        // alone would wrap and 270 would read as -90.
        float low, high, spin;
    } cases[] = {{-30.0f, 30.0f, 8.0f}, {-30.0f, 30.0f, -8.0f}, {-270.0f, 270.0f, 8.0f}, {-10.0f, 350.0f, 8.0f}};
    for (const Case& c : cases)
    {
        NxActor* ball = Ball(NxVec3{0, -1, 0});
        NxJointLimitPairDesc limit;
        limit.low.value = c.low * kDeg;
        limit.high.value = c.high * kDeg;
        NxMotorDesc motor;
        motor.velTarget = c.spin;
        motor.maxForce = 50.0f;
        NxRevoluteJoint* hinge = Hinge(ball, NxVec3{0, 0, 0}, NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED, limit, motor);
        ASSERT_NE(nullptr, hinge);
        float reached = 0.0f;
        // Four seconds at 8 rad/s would be about 32 rad, while the farthest limit is about 6.1
        // rad, so the body has ample time to arrive and then lean on it.
        for (int i = 0; i < 400; ++i)
        {
            Step(1);
            const float a = hinge->getAngle() / kDeg;
            // Checked after every step, so passing a limit for a moment fails too, not only ending
            // up beyond it.
            EXPECT_GE(a, c.low - 2.0f) << c.high;
            EXPECT_LE(a, c.high + 2.0f) << c.high;
            reached = c.spin > 0 ? std::max(reached, a) : std::min(reached, a);
        }
        EXPECT_NEAR(c.spin > 0 ? c.high : c.low, reached, 2.0f) << c.high;
        // Joint and ball go before the next case, which puts a new ball in the same place.
        scene->releaseJoint(*hinge);
        scene->releaseActor(*ball);
    }
}

TEST_F(Joints, AMotorReachesItsVelocityAndFreeSpinNeverBrakes)
{
    // A wheel on an axle through its centre.
    scene->setGravity(NxVec3{0, 0, 0});
    // The inertia is 0.4 * 1 * 0.25 = 0.1 and the pivot is at the centre, so a torque of 10 gives
    // 100 rad/s² and the target is reached in a few steps.
    NxActor* wheel = Ball(NxVec3{0, 0, 0}, 1.0f, 0.5f);
    NxMotorDesc motor;
    motor.velTarget = kPi;
    motor.maxForce = 10.0f;
    NxRevoluteJoint* hinge = Hinge(wheel, NxVec3{0, 0, 0}, NX_RJF_MOTOR_ENABLED, {}, motor);
    ASSERT_NE(nullptr, hinge);
    Step(100);
    EXPECT_NEAR(kPi, hinge->getVelocity(), 0.01f * kPi);
    EXPECT_NEAR(kPi, wheel->getAngularVelocity().z, 0.01f * kPi);

    // Spinning faster than the target: free spin lets it be, else the motor brakes it.
    for (int freeSpin = 1; freeSpin >= 0; --freeSpin)
    {
        motor.freeSpin = freeSpin;
        hinge->setMotor(motor);
        wheel->setAngularVelocity(NxVec3{0, 0, 10.0f});
        Step(50);
        EXPECT_NEAR(freeSpin ? 10.0f : kPi, hinge->getVelocity(), 0.01f * kPi) << freeSpin;
    }
}

TEST_F(Joints, AJointBreaksWhenItsForcePassesTheThreshold)
{
    // The ball hangs at rest below the pivot, so the joint carries just its weight: 20 kg is about
    // 196 N, above the threshold of 100, and 5 kg about 49 N, below it.
    struct Case
    {
        float mass;
        bool breaks;
    } cases[] = {{20.0f, true}, {5.0f, false}};
    for (const Case& c : cases)
    {
        recorder.breaks.clear();
        NxActor* ball = Ball(NxVec3{0, -1, 0}, c.mass);
        NxRevoluteJoint* hinge = Hinge(ball, NxVec3{0, 0, 0});
        ASSERT_NE(nullptr, hinge);
        // The second threshold is for torque and is set out of reach, so only force can break the
        // joint.
        hinge->setBreakable(100.0f, FLT_MAX);
        Step(5);
        if (c.breaks)
        {
            ASSERT_EQ(1u, recorder.breaks.size());
            // The value is compared as a force. The impulse of one 0.01 s step under this weight
            // would be only about 2.
            EXPECT_GT(recorder.breaks[0], 100.0f);
            // The broken joint has already left the scene, so this branch does not release it as
            // the other one does.
            EXPECT_EQ(0, scene->getNbJoints());
        }
        else
        {
            EXPECT_TRUE(recorder.breaks.empty());
            EXPECT_EQ(NX_JS_SIMULATING, hinge->getState());
            scene->releaseJoint(*hinge);
        }
        scene->releaseActor(*ball);
    }
}

TEST_F(Joints, ADistanceJointKeepsTheAnchorsWithinItsRange)
{
    // The first ball starts inside the range and falls until the maximum of 2 stops it. The second
    // starts 1 m beyond the maximum and has to be pulled back to it.
    struct Case
    {
        unsigned flags;
        float start, expected;
    } cases[] = {{NX_DJF_MAX_DISTANCE_ENABLED, 1.0f, 2.0f}, {NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_MAX_DISTANCE_ENABLED, 3.0f, 2.0f}};
    for (const Case& c : cases)
    {
        NxActor* ball = Ball(NxVec3{0, -c.start, 0});
        NxDistanceJointDesc desc;
        desc.actor[0] = ball;
        desc.maxDistance = 2.0f;
        desc.minDistance = 0.0f;
        desc.flags = c.flags;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        Step(200);
        EXPECT_NEAR(-c.expected, ball->getGlobalPosition().y, 0.02f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*ball);
    }
    // Moving in: stopped at the minimum.
    scene->setGravity(NxVec3{0, 0, 0});
    NxActor* ball = Ball(NxVec3{0, -1.5f, 0});
    // At 2 m/s the ball covers the 0.5 m to the minimum in 0.25 s. Unstopped, it would be at y =
    // 0.5 after the full second; it must stay at the limit without bouncing back out. Only the
    // minimum is enabled, so the maximum set above plays no part.
    ball->setLinearVelocity(NxVec3{0, 2.0f, 0});
    NxDistanceJointDesc desc;
    desc.actor[0] = ball;
    desc.minDistance = 1.0f;
    desc.maxDistance = 2.0f;
    desc.flags = NX_DJF_MIN_DISTANCE_ENABLED;
    ASSERT_NE(nullptr, scene->createJoint(desc));
    Step(100);
    EXPECT_NEAR(-1.0f, ball->getGlobalPosition().y, 0.02f);
}

TEST_F(Joints, TheSixDegreeJointHoldsAnAsymmetricTwistAndAnEllipticalCone)
{
    scene->setGravity(NxVec3{0, 0, 0});
    // Twist about x: low -20, high 70, driven both ways.
    for (float spin : {6.0f, -6.0f})
    {
        NxActor* ball = Ball(NxVec3{1, 0, 0});
        NxD6JointDesc desc;
        desc.actor[0] = ball;
        // The ball's centre is 1 m along x from the world origin, so this anchor falls on the
        // origin, which is the pivot.
        desc.localAnchor[0] = NxVec3{-1, 0, 0};
        desc.localAxis[0] = desc.localAxis[1] = NxVec3{1, 0, 0};
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
        desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        desc.twistLimit.low.value = -20.0f * kDeg;
        desc.twistLimit.high.value = 70.0f * kDeg;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        float extreme = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            // The spin is set again before each step, since the limit takes it away. In one second
            // it would turn about 344 degrees, far past either limit.
            ball->setAngularVelocity(NxVec3{spin, 0, 0});
            Step(1);
            const NxQuat q = ball->getGlobalOrientation();
            // Both swings are locked, so the rotation is purely about x and its half angle is
            // atan2(x, w). At 70 degrees, x is about 0.574 and w about 0.819, which gives 35 and,
            // doubled, 70.
            const float twist = 2.0f * std::atan2(q.x, q.w) / kDeg;
            extreme = spin > 0 ? std::max(extreme, twist) : std::min(extreme, twist);
        }
        EXPECT_NEAR(spin > 0 ? 70.0f : -20.0f, extreme, 3.0f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*ball);
    }

    // Swing 1 (about y) 60 degrees, swing 2 (about z) 20: pushed about y the
    // ball stops near 60, about z near 20.
    struct Case
    {
        NxVec3 spin;
        float expected;
    } cases[] = {{NxVec3{0, 5, 0}, 60.0f}, {NxVec3{0, 0, 5}, 20.0f}};
    // A torque of 5 against an inertia of about 1 at the pivot gives roughly 5 rad/s², so even the
    // 60 degree limit is reached in about 0.65 s of the one second simulated.
    for (const Case& c : cases)
    {
        NxActor* ball = Ball(NxVec3{1, 0, 0});
        NxD6JointDesc desc;
        desc.actor[0] = ball;
        desc.localAnchor[0] = NxVec3{-1, 0, 0};
        desc.localAxis[0] = desc.localAxis[1] = NxVec3{1, 0, 0};
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LIMITED;
        desc.swing1Limit.value = 60.0f * kDeg;
        desc.swing2Limit.value = 20.0f * kDeg;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        float largest = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            // Keep pushing the ball about the pivot.
            ball->addTorque(c.spin, NX_FORCE);
            Step(1);
            const NxQuat q = ball->getGlobalOrientation();
            // This is the whole angle of the rotation, whatever its axis. The absolute value is
            // needed because q and -q are the same orientation, and the cap at 1 keeps rounding
            // from handing acos a value that gives NaN.
            largest = std::max(largest, 2.0f * std::acos(std::min(1.0f, std::fabs(q.w))) / kDeg);
        }
        EXPECT_NEAR(c.expected, largest, 3.0f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*ball);
    }
}

TEST_F(Joints, AFullyLockedJointFollowsBulletsFixedConstraint)
{
    scene->setGravity(NxVec3{0, 0, 0});
    // Two balls 1 m apart, locked together, one of them spinning and moving.
    NxActor* a = Ball(NxVec3{0, 0, 0}, 2.0f);
    NxActor* b = Ball(NxVec3{1, 0, 0}, 1.0f);
    NxD6JointDesc desc;
    desc.actor[0] = a;
    desc.actor[1] = b;
    // Both anchors are the midpoint between the balls, at x = 0.5, so the joint starts without any
    // error to correct.
    desc.localAnchor[0] = NxVec3{0.5f, 0, 0};
    desc.localAnchor[1] = NxVec3{-0.5f, 0, 0};
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    ASSERT_NE(nullptr, scene->createJoint(desc));
    // Only one ball gets a velocity, so the joint has to share it out from the first step on, and
    // differences in solving show up quickly.
    a->setLinearVelocity(NxVec3{0.5f, 1.0f, 0.0f});
    a->setAngularVelocity(NxVec3{0.0f, 0.0f, 2.0f});

    // The same in Bullet directly.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, 0));
    // Bullet's default is 10 iterations. The count affects how far the constraint is solved in
    // each step, and the comparison to 1e-4 depends on it.
    world.getSolverInfo().m_numIterations = 4;
    btSphereShape sphere(0.1f);
    // Mirrors Ball: the 0.01 is the radius 0.1 squared, damping is off and deactivation is
    // disabled. The bodies are allocated here and the world does not delete them, so the test does
    // so at the end.
    auto makeBody = [&](float mass, const btVector3& at) {
        const float inertia = 0.4f * mass * 0.01f;
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &sphere, btVector3(inertia, inertia, inertia));
        info.m_startWorldTransform.setOrigin(at);
        info.m_angularDamping = 0.0f;
        btRigidBody* body = new btRigidBody(info);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        return body;
    };
    btRigidBody* ra = makeBody(2.0f, btVector3(0, 0, 0));
    btRigidBody* rb = makeBody(1.0f, btVector3(1, 0, 0));
    btFixedConstraint fixed(*ra, *rb, btTransform(btQuaternion::getIdentity(), btVector3(0.5f, 0, 0)),
                            btTransform(btQuaternion::getIdentity(), btVector3(-0.5f, 0, 0)));
    // The flag turns off collisions between the two linked bodies.
    world.addConstraint(&fixed, true);
    ra->setLinearVelocity(btVector3(0.5f, 1.0f, 0.0f));
    ra->setAngularVelocity(btVector3(0.0f, 0.0f, 2.0f));

    for (int i = 0; i < 100; ++i)
    {
        scene->simulate(0.02f);
        // With zero substeps Bullet advances by exactly the time given, instead of collecting it
        // into fixed steps of its own, so both worlds take the same 0.02 s step.
        world.stepSimulation(0.02f, 0);
        const NxVec3 pa = a->getGlobalPosition(), pb = b->getGlobalPosition();
        const btVector3 qa = ra->getCenterOfMassPosition(), qb = rb->getCenterOfMassPosition();
        // The motion stays in the xy plane, so z is not compared.
        ASSERT_NEAR(qa.x(), pa.x, 1e-4f) << i;
        ASSERT_NEAR(qa.y(), pa.y, 1e-4f) << i;
        ASSERT_NEAR(qb.x(), pb.x, 1e-4f) << i;
        ASSERT_NEAR(qb.y(), pb.y, 1e-4f) << i;
    }
    // The constraint refers to both bodies, so it must leave the world before they are removed and
    // deleted.
    world.removeConstraint(&fixed);
    for (btRigidBody* body : {ra, rb})
    {
        world.removeRigidBody(body);
        delete body;
    }
}

TEST_F(Joints, DescriptorsRoundTripAndReleasedActorsLeaveTheirJoints)
{
    NxActor* ball = Ball(NxVec3{0, -1, 0});
    NxRevoluteJointDesc desc;
    desc.actor[0] = ball;
    desc.localAnchor[0] = NxVec3{0, 1, 0};
    desc.limit.low.value = -0.5f;
    desc.limit.high.value = 0.5f;
    desc.motor.velTarget = 2.0f;
    desc.spring.spring = 3.0f;
    desc.flags = NX_RJF_MOTOR_ENABLED | NX_RJF_SPRING_ENABLED;
    // Added to the default flags rather than replacing them, which is why the visualization flag
    // is expected in the saved descriptor as well.
    desc.jointFlags |= NX_JF_COLLISION_ENABLED;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(NX_JS_SIMULATING, joint->getState());

    NxRevoluteJointDesc saved;
    ASSERT_TRUE(joint->saveToDesc(saved));
    EXPECT_EQ(ball, saved.actor[0]);
    EXPECT_EQ(nullptr, saved.actor[1]);
    EXPECT_FLOAT_EQ(1.0f, saved.localAnchor[0].y);
    // The limit is stored and saved although its flag is off.
    EXPECT_FLOAT_EQ(0.5f, saved.limit.high.value);
    EXPECT_FLOAT_EQ(2.0f, saved.motor.velTarget);
    EXPECT_FLOAT_EQ(3.0f, saved.spring.spring);
    EXPECT_EQ(unsigned(NX_RJF_MOTOR_ENABLED | NX_RJF_SPRING_ENABLED), saved.flags);
    EXPECT_EQ(unsigned(NX_JF_COLLISION_ENABLED | NX_JF_VISUALIZATION), saved.jointFlags);
    NxD6JointDesc other;
    EXPECT_FALSE(joint->saveToDesc(other)); // another kind

    // Loading changes the existing joint in place, and the motor is read back from it.
    saved.motor.velTarget = 4.0f;
    ASSERT_TRUE(joint->loadFromDesc(saved));
    EXPECT_FLOAT_EQ(4.0f, static_cast<NxRevoluteJoint*>(joint)->revolute().motor.velTarget);
    saved.localAxis[0] = NxVec3{0, 0, 0};
    EXPECT_FALSE(joint->loadFromDesc(saved)); // refused: no axis

    // Invalid descriptors make no joint.
    NxRevoluteJointDesc world;
    EXPECT_EQ(nullptr, scene->createJoint(world)); // world to world
    NxRevoluteJointDesc inverted = desc;
    inverted.flags = NX_RJF_LIMIT_ENABLED;
    // The copied high limit is 0.5, so a low limit of 1 turns the range around.
    inverted.limit.low.value = 1.0f;
    EXPECT_EQ(nullptr, scene->createJoint(inverted));

    // The actor goes: the joint keeps no constraint on it.
    scene->releaseActor(*ball);
    NxActor* a = nullptr;
    joint->getActors(&a, nullptr);
    EXPECT_EQ(nullptr, a);
    EXPECT_EQ(NX_JS_UNBOUND, joint->getState());
    Step(2);
    scene->releaseJoint(*joint);
    // Zero here also shows that the refused descriptors left nothing behind.
    EXPECT_EQ(0, scene->getNbJoints());
}

// A NaN that reached a hinged body (written past every setter) does not stay
// in the angle the joint follows across turns: the body goes back at rest and
// the joint's angle is read afresh, each reported once.
TEST_F(Joints, ANonFiniteBodyLeavesTheHingeAngleFiniteWithOneReport)
{
    NxActor* ball = Ball(NxVec3{1, 0, 0});
    NxRevoluteJoint* hinge = Hinge(ball, NxVec3{0, 0, 0});
    ASSERT_NE(nullptr, hinge);
    Step(20);
    // The bad rotation is written again before each step, eleven times in all, so the recovery has
    // to work repeatedly while the reports stay at one each.
    for (int i = 0; i < 11; ++i)
    {
        // Only the rotation is replaced; the position stays finite.
        btTransform frame = ball->bulletBody()->getWorldTransform();
        frame.setRotation(btQuaternion(std::nanf(""), 0, 0, 1));
        ball->bulletBody()->setWorldTransform(frame);
        Step(1);
        EXPECT_TRUE(std::isfinite(hinge->getAngle())) << i;
        EXPECT_TRUE(NxIsFinite(ball->getGlobalPose())) << i;
    }
    // Reports are counted by a piece of their text, so rewording those messages means changing
    // these strings too.
    EXPECT_EQ(1, stream.Count("joint's angle")) << "one report per joint";
    EXPECT_EQ(1, stream.Count("body's velocity or pose")) << "one report per body";
    Step(50);
    EXPECT_TRUE(std::isfinite(hinge->getAngle()));
    // The ball began level with the pivot at y = 0, so being below it after another half second
    // shows that gravity and the hinge still act on it.
    EXPECT_LT(ball->getGlobalPosition().y, -0.1f) << "it swings again";
}
