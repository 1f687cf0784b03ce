// The joint components: what their settings hand the kit, the frames and
// connected anchors, the switches of the configurable joint, bodies that
// leave and return, and the stored forms.
#include "External/PhysicsKit/NxActor.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace PhysicsTest;
using Tovix::CharacterJoint;
using Tovix::ConfigurableJoint;
using Tovix::FixedJoint;
using Tovix::HingeJoint;
using Tovix::SpringJoint;

namespace
{
// Turns degrees into radians. The components take degrees and the kit holds radians: 30 degrees
// are about 0.5236.
const float kDeg = 3.1415927f / 180.0f;

// A 1 kg ball body at the position.
Rigidbody& Ball(const Vector3f& position)
{
    Tovix::GameObject& go = Placed("Ball", position);
    Add<SphereCollider>(go).SetRadius(0.25f);
    return Add<Rigidbody>(go);
}

// Reads the settings back from the live kit joint, so a test sees what the kit really holds and
// not what the component stores. Desc has to fit the kind of joint. The result is a snapshot:
// after a further setter it must be read again.
template<class Desc>
Desc KitDesc(Tovix::Joint& joint)
{
    Desc desc;
    // A failed EXPECT lets the function go on, and a fatal ASSERT cannot be used in a function
    // that returns a value. Without a kit joint the caller therefore gets a default description
    // and a recorded failure.
    EXPECT_NE(nullptr, joint.GetNxJoint());
    if (joint.GetNxJoint() != nullptr)
        joint.GetNxJoint()->saveToDesc(desc);
    return desc;
}

// Takes a direction from an actor's own frame to the world, given the actor's orientation.
Vector3f Rotate(const NxQuat& q, const NxVec3& v)
{
    return FromNx(q) * FromNx(v);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Makes a component that belongs to no game object, with the values of Reset. The stored-form
// tests need only its data, not a joint in the scene.
template<class T>
T& Fresh()
{
    StartPhysics();
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return *object;
}

// Writes the object, reads the bytes into a fresh one and writes that again. A field lost on the
// way falls back to its default, which changes the bytes only if the object held something else,
// so callers set a few values first.
template<class T>
void ExpectRoundTrip(T& object)
{
    const std::vector<std::uint8_t> first = WriteStreamedObject(object);
    T& copy = Fresh<T>();
    ReadStreamedObject(copy, first);
    EXPECT_EQ(first, WriteStreamedObject(copy)) << T::GetClassStringStatic();
}
} // namespace

TEST(Joints, HingeLimitsReachTheKitOrderedClampedAndHeld)
{
    Rigidbody& body = Ball(Vector3f(0, -1, 0));
    HingeJoint& hinge = Add<HingeJoint>(body.GetGameObject());
    // The anchor lies 1 m above the ball, at the world origin, so the ball hangs below its pivot
    // and a push along x swings it about z.
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    JointLimits limits;
    // The limits are given the wrong way round and with different bounces. The kit must get them
    // in order, each bounce still with its own angle: low is -30 with 0.5, high is 30 with 0.25.
    limits.min = 30.0f;
    limits.minBounce = 0.25f;
    limits.max = -30.0f;
    limits.maxBounce = 0.5f;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    NxRevoluteJointDesc desc = KitDesc<NxRevoluteJointDesc>(hinge);
    EXPECT_FLOAT_EQ(-30.0f * kDeg, desc.limit.low.value);
    EXPECT_FLOAT_EQ(0.5f, desc.limit.low.restitution);
    EXPECT_FLOAT_EQ(30.0f * kDeg, desc.limit.high.value);
    EXPECT_FLOAT_EQ(0.25f, desc.limit.high.restitution);

    // Swung, the angle stays within the limits (up to the iterative
    // solver's slack of a few degrees).
    body.SetVelocity(Vector3f(3, 0, 0));
    // The largest angle of the whole run is kept, because the ball swings back and its last
    // position would say nothing about the limit.
    float largest = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        Step(1);
        largest = std::max(largest, std::fabs(hinge.GetAngle()));
    }
    // The check works both ways: below 27.5 the ball never reached the limit, above 32.5 the limit
    // did not hold it.
    EXPECT_NEAR(30.0f, largest, 2.5f);

    // Out of range: one message per clamped value, the stored value kept.
    limits.min = -400.0f;
    // Only min is out of range now, so exactly one message is due.
    limits.max = 30.0f;
    LogCapture log;
    hinge.SetLimits(limits);
    EXPECT_EQ(1u, Count(log.Stop(), "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees."));
    // The kit gets the clamped -360 degrees while the component goes on returning -400, so the
    // clamping happens on the way to the kit.
    EXPECT_FLOAT_EQ(-360.0f * kDeg, KitDesc<NxRevoluteJointDesc>(hinge).limit.low.value);
    EXPECT_EQ(-400.0f, hinge.GetLimits().min);
    DestroyHierarchy(body.GetGameObject());
}

TEST(Joints, HingeSwitchesMotorAndReadBack)
{
    Rigidbody& body = Ball(Vector3f(0, 0, 0));
    body.SetUseGravity(false);
    HingeJoint& hinge = Add<HingeJoint>(body.GetGameObject());
    hinge.SetAxis(Vector3f(0, 0, 1));
    EXPECT_EQ(0.0f, hinge.GetAngle());
    hinge.SetUseLimits(true);
    hinge.SetUseSpring(true);
    hinge.SetUseMotor(true);
    // The pointer is kept across the switch below, so its flags are read from the same kit joint:
    // switching the motor off must change that joint in place.
    NxRevoluteJoint* kit = static_cast<NxRevoluteJoint*>(hinge.GetNxJoint());
    ASSERT_NE(nullptr, kit);
    // The whole flag word is compared, so a flag too many fails as well as one missing.
    EXPECT_EQ(unsigned(NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED | NX_RJF_SPRING_ENABLED), kit->getFlags());
    hinge.SetUseMotor(false);
    EXPECT_EQ(unsigned(NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED), kit->getFlags());
    // Limits and spring go off before the motor runs, as either could hold the body back from
    // turning freely.
    hinge.SetUseLimits(false);
    hinge.SetUseSpring(false);

    JointMotor motor;
    motor.targetVelocity = 180.0f;
    motor.force = 10.0f;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    // 180 degrees a second are pi radians a second in the kit.
    EXPECT_FLOAT_EQ(3.1415927f, KitDesc<NxRevoluteJointDesc>(hinge).motor.velTarget);
    Step(50);
    EXPECT_NEAR(180.0f, hinge.GetVelocity(), 2.0f);
    // At full speed 90 degrees take half a second. The low bound leaves time for the motor to
    // bring the body up to speed.
    EXPECT_GT(hinge.GetAngle(), 90.0f);
    DestroyHierarchy(body.GetGameObject());
}

TEST(Joints, SpringDistancesReachTheKitInOrder)
{
    Rigidbody& body = Ball(Vector3f(0, 0, 0));
    SpringJoint& spring = Add<SpringJoint>(body.GetGameObject());
    // Min is above max on purpose: the kit must get 1 as the minimum and 2 as the maximum.
    spring.SetMinDistance(2.0f);
    spring.SetMaxDistance(1.0f);
    spring.SetSpring(7.0f);
    const NxDistanceJointDesc desc = KitDesc<NxDistanceJointDesc>(spring);
    EXPECT_EQ(1.0f, desc.minDistance);
    EXPECT_EQ(2.0f, desc.maxDistance);
    EXPECT_EQ(7.0f, desc.spring.spring);
    // The test sets none of these switches, so the component itself turns on both distance limits
    // and the spring.
    EXPECT_EQ(unsigned(NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED), desc.flags);
    DestroyHierarchy(body.GetGameObject());
}

TEST(Joints, ConnectedAnchorsFollowTheAnchorUnderAutomaticConfiguration)
{
    // Without a connected body: the world point of the anchor.
    Rigidbody& body = Ball(Vector3f(1, 2, 3));
    HingeJoint& hinge = Add<HingeJoint>(body.GetGameObject());
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetConnectedBody(PPtr<Rigidbody>()); // creates afresh
    // The body at (1, 2, 3) plus the anchor (0, 1, 0) gives the world point (1, 3, 3).
    EXPECT_EQ(Vector3f(1, 3, 3), hinge.GetConnectedAnchor());
    NxRevoluteJointDesc desc = KitDesc<NxRevoluteJointDesc>(hinge);
    // An empty second slot ties the joint to the world, so the second anchor is a world position.
    EXPECT_EQ(nullptr, desc.actor[1]);
    EXPECT_EQ(3.0f, desc.localAnchor[1].y);

    // With one, scaled: the anchor's world point in its local space.
    Rigidbody& other = Ball(Vector3f(1, 0, 3));
    other.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    hinge.SetConnectedBody(&other);
    // The anchor's world point (1, 3, 3) lies 3 m above the other ball at (1, 0, 3). In a space
    // scaled by 2 that is 1.5.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1.5f, 0), hinge.GetConnectedAnchor()));
    desc = KitDesc<NxRevoluteJointDesc>(hinge);
    EXPECT_EQ(other.GetActor(), desc.actor[1]);
    EXPECT_NEAR(3.0f, desc.localAnchor[1].y, 1e-5f); // the kit frame has no scale

    // Without automatic configuration the stored value is taken as it is.
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    // Automatic configuration goes off before the value is set, and the connected body is assigned
    // once more afterwards. Were the anchor still worked out from the ball, x would come back as 1
    // and not 5.
    hinge.SetAutoConfigureConnectedAnchor(false);
    hinge.SetConnectedAnchor(Vector3f(5, 5, 5));
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    EXPECT_EQ(5.0f, KitDesc<NxRevoluteJointDesc>(hinge).localAnchor[1].x);
    DestroyHierarchy(body.GetGameObject());
    DestroyHierarchy(other.GetGameObject());
}

TEST(Joints, ABrokenAndAReplacedKitJoint)
{
    Rigidbody& a = Ball(Vector3f(0, 0, 0));
    Rigidbody& b = Ball(Vector3f(2, 0, 0));
    ConfigurableJoint& joint = Add<ConfigurableJoint>(a.GetGameObject());
    joint.SetConnectedBody(&b);
    NxJoint* before = joint.GetNxJoint();
    ASSERT_NE(nullptr, before);
    // Without swapping, the component's own body takes slot 0.
    EXPECT_EQ(a.GetActor(), KitDesc<NxD6JointDesc>(joint).actor[0]);

    // Swapped: a new kit joint with the connected body in slot 0.
    joint.SetSwapBodies(true);
    const NxD6JointDesc swapped = KitDesc<NxD6JointDesc>(joint);
    EXPECT_EQ(b.GetActor(), swapped.actor[0]);
    EXPECT_EQ(a.GetActor(), swapped.actor[1]);
    // Each slot has its own frame: b's anchor is 2 m to its left.
    EXPECT_NEAR(-2.0f, swapped.localAnchor[0].x, 1e-5f);
    EXPECT_NEAR(0.0f, swapped.localAnchor[1].x, 1e-5f);
    DestroyHierarchy(a.GetGameObject());
    DestroyHierarchy(b.GetGameObject());
}

TEST(Joints, ConfigurableSettingsMapOntoTheKit)
{
    Rigidbody& body = Ball(Vector3f(0, 0, 0));
    // The quarter turn about z makes the body's axes differ from the world's, which the axis
    // checks at the end rely on. It is done before the joint is added, so the joint starts from
    // the turned body.
    body.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 0, 90.0f * kDeg)));
    body.SetRotation(body.GetGameObject().GetTransform().GetRotation());
    ConfigurableJoint& joint = Add<ConfigurableJoint>(body.GetGameObject());
    NxD6JointDesc desc = KitDesc<NxD6JointDesc>(joint);
    EXPECT_EQ(NX_D6JOINT_MOTION_FREE, desc.xMotion); // after Reset every motion is free
    EXPECT_EQ(NX_D6JOINT_MOTION_FREE, desc.twistMotion);

    // Motion 1 means limited, and the angular y motion is the kit's first swing.
    joint.SetAngularYMotion(1);
    SoftJointLimit low, high;
    // Low lies above high here. The kit gets them in order, and the bounciness of 0.1 moves along
    // with its 30 degrees.
    low.limit = 30.0f;
    low.bounciness = 0.1f;
    high.limit = -30.0f;
    joint.SetLowAngularXLimit(low);
    joint.SetHighAngularXLimit(high);
    joint.SetRotationDriveMode(2);
    desc = KitDesc<NxD6JointDesc>(joint);
    EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, desc.swing1Motion);
    // The x limits were set, yet the twist stays free: limits reach the kit whatever the motion
    // is, and the motion alone decides whether they count.
    EXPECT_EQ(NX_D6JOINT_MOTION_FREE, desc.twistMotion);
    EXPECT_FLOAT_EQ(-30.0f * kDeg, desc.twistLimit.low.value);
    EXPECT_FLOAT_EQ(0.0f, desc.twistLimit.low.restitution);
    EXPECT_FLOAT_EQ(30.0f * kDeg, desc.twistLimit.high.value);
    EXPECT_FLOAT_EQ(0.1f, desc.twistLimit.high.restitution);
    EXPECT_EQ(unsigned(NX_D6JOINT_SLERP_DRIVE), desc.flags);
    // 0.0872665 radians are 5 degrees.
    EXPECT_NEAR(0.0872665f, desc.projectionAngle, 1e-6f);
    EXPECT_FLOAT_EQ(0.1f, desc.projectionDistance);
    // This joint hands on a quaternion of length 2 unchanged. The character joint normalizes the
    // same input, so the two setters must not be merged carelessly.
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 2)); // as it is
    EXPECT_EQ(2.0f, KitDesc<NxD6JointDesc>(joint).driveOrientation.w);

    // Axes: the body's own, or the world's whatever the body's rotation.
    joint.SetAxis(Vector3f(0, 1, 0));
    NxActor* actor = body.GetActor();
    // The kit holds the axis in the actor's frame, so it is turned into the world before
    // comparing. The body's own y axis, after a quarter turn about z, points along -x.
    Vector3f axis = Rotate(actor->getGlobalOrientation(), KitDesc<NxD6JointDesc>(joint).localAxis[0]);
    EXPECT_TRUE(CompareApproximately(Vector3f(-1, 0, 0), axis, 1e-5f));
    joint.SetConfiguredInWorldSpace(true);
    // Now y is meant as world y. In the actor's frame that is (1, 0, 0), and turning it by the
    // actor's orientation gives (0, 1, 0) again.
    axis = Rotate(actor->getGlobalOrientation(), KitDesc<NxD6JointDesc>(joint).localAxis[0]);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), axis, 1e-5f));
    DestroyHierarchy(body.GetGameObject());
}

TEST(Joints, AFullyLockedConfigurableJointMovesAsAFixedJoint)
{
    // Two pairs of bodies, one held by a fixed joint, one by a configurable
    // joint with every motion locked, both thrown the same way.
    Rigidbody* bodies[2][2];
    for (int k = 0; k < 2; ++k)
    {
        // The pairs stand 10 m apart so that they cannot touch, and the balls of each pair 1 m
        // apart.
        bodies[k][0] = &Ball(Vector3f(10.0f * k, 5, 0));
        bodies[k][1] = &Ball(Vector3f(10.0f * k + 1, 5, 0));
    }
    FixedJoint& fixed = Add<FixedJoint>(bodies[0][0]->GetGameObject());
    fixed.SetConnectedBody(bodies[0][1]);
    ConfigurableJoint& locked = Add<ConfigurableJoint>(bodies[1][0]->GetGameObject());
    // Motion 0 is locked. All six have to be set, because after Reset they are free.
    locked.SetXMotion(0);
    locked.SetYMotion(0);
    locked.SetZMotion(0);
    locked.SetAngularXMotion(0);
    locked.SetAngularYMotion(0);
    locked.SetAngularZMotion(0);
    locked.SetConnectedBody(bodies[1][1]);
    for (int k = 0; k < 2; ++k)
    {
        // Only the first ball of each pair is thrown and spun. The second moves just as the joint
        // drags it, which puts a load on the joint in each pair.
        bodies[k][0]->SetVelocity(Vector3f(1, 3, 0));
        bodies[k][0]->SetAngularVelocity(Vector3f(0, 0, 2));
    }
    for (int i = 0; i < 100; ++i)
    {
        Step(1);
        for (int j = 0; j < 2; ++j)
        {
            // The second pair is moved back by its 10 m offset, so equal motion gives equal
            // positions.
            const Vector3f p = bodies[0][j]->GetPosition(), q = bodies[1][j]->GetPosition() - Vector3f(10, 0, 0);
            // The comparison is made at each step and stops at the first difference, printing the
            // step, as a small error grows with the steps after it.
            ASSERT_NEAR(p.x, q.x, 1e-4f) << i;
            ASSERT_NEAR(p.y, q.y, 1e-4f) << i;
        }
    }
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            DestroyHierarchy(bodies[k][j]->GetGameObject());
}

TEST(Joints, CharacterLimitsTargetsAndConsistency)
{
    Rigidbody& body = Ball(Vector3f(0, 0, 0));
    CharacterJoint& joint = Add<CharacterJoint>(body.GetGameObject());
    NxD6JointDesc desc = KitDesc<NxD6JointDesc>(joint);
    // Nothing has been set yet: these are the component's defaults, twist from -20 to 70 degrees
    // and swings of 40 and 0.
    EXPECT_FLOAT_EQ(-20.0f * kDeg, desc.twistLimit.low.value);
    EXPECT_FLOAT_EQ(70.0f * kDeg, desc.twistLimit.high.value);
    EXPECT_FLOAT_EQ(40.0f * kDeg, desc.swing1Limit.value);
    EXPECT_EQ(0.0f, desc.swing2Limit.value);
    EXPECT_EQ(NX_D6JOINT_MOTION_LOCKED, desc.xMotion);
    EXPECT_EQ(NX_D6JOINT_MOTION_LIMITED, desc.twistMotion);
    EXPECT_EQ(0u, desc.slerpDrive.driveType);

    SoftJointLimit low, high;
    // Low 50 and high -10 are out of order and reach the kit as -10 to 50.
    low.limit = 50.0f;
    high.limit = -10.0f;
    joint.SetLowTwistLimit(low);
    joint.SetHighTwistLimit(high);
    desc = KitDesc<NxD6JointDesc>(joint);
    EXPECT_FLOAT_EQ(-10.0f * kDeg, desc.twistLimit.low.value);
    EXPECT_FLOAT_EQ(50.0f * kDeg, desc.twistLimit.high.value);

    JointDrive drive;
    drive.mode = 1;
    joint.SetRotationDrive(drive);
    EXPECT_EQ(1, joint.GetRotationDrive().mode);
    // The mode is stored and read back, but the kit's swing drive keeps type 0.
    EXPECT_EQ(0u, KitDesc<NxD6JointDesc>(joint).swingDrive.driveType);

    // A target of length 2 is stored with length 1: (0, 0, 0, 2) becomes (0, 0, 0, 1).
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(1.0f, joint.GetTargetRotation().w);
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(1.0f, joint.GetTargetRotation().w);
    {
        // Targets without a direction become none; huge ones keep theirs.
        const float huge = std::numeric_limits<float>::max(), nan = std::nanf("");
        // The last two rows test the length computation. The square of the largest float
        // overflows, so equal huge parts must still come out as 0.7071 each. The square of 1e-30
        // falls to 0 in float, so that target counts as having no direction and becomes the
        // identity.
        struct Case
        {
            Quaternionf given;
            Quaternionf stored;
        } cases[] = {
            {Quaternionf(nan, 0, 0, 1), Quaternionf(0, 0, 0, 1)},
            {Quaternionf(0, INFINITY, 0, 1), Quaternionf(0, 0, 0, 1)},
            {Quaternionf(huge, 0, 0, huge), Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f))},
            {Quaternionf(0, 1e-30f, 0, 0), Quaternionf(0, 0, 0, 1)},
        };
        for (const Case& c : cases)
        {
            joint.SetTargetRotation(c.given);
            const Quaternionf q = joint.GetTargetRotation();
            // A NaN left in the stored target fails these checks too, since no comparison with NaN
            // holds.
            EXPECT_NEAR(c.stored.x, q.x, 1e-6f) << c.given.x << " " << c.given.y << " " << c.given.w;
            EXPECT_NEAR(c.stored.y, q.y, 1e-6f) << c.given.x << " " << c.given.y << " " << c.given.w;
            EXPECT_NEAR(c.stored.w, q.w, 1e-6f) << c.given.x << " " << c.given.y << " " << c.given.w;
        }
    }

    low.limit = -200.0f;
    joint.SetLowTwistLimit(low);
    SoftJointLimit swing;
    swing.limit = -5.0f;
    joint.SetSwing1Limit(swing);
    joint.CheckConsistency();
    // The twist limit of -200 is brought to the bound -180, and the negative swing limit to 0.
    EXPECT_EQ(-180.0f, joint.GetLowTwistLimit().limit);
    EXPECT_EQ(0.0f, joint.GetSwing1Limit().limit);
    // NaN compares false with both bounds, so a clamp made of plain comparisons may let it
    // through. It needs a case of its own.
    low.limit = std::nanf("");
    swing.limit = std::nanf("");
    joint.SetLowTwistLimit(low);
    joint.SetSwing2Limit(swing);
    joint.CheckConsistency();
    EXPECT_EQ(0.0f, joint.GetLowTwistLimit().limit) << "a stored NaN limit is no twist";
    EXPECT_EQ(0.0f, joint.GetSwing2Limit().limit);

    // Without a kit joint the target is not stored.
    body.GetGameObject().Deactivate(kNormalDeactivate);
    // This target has w = 0, so reading w = 1 afterwards shows that the old target is still there.
    joint.SetTargetRotation(Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(1.0f, joint.GetTargetRotation().w);
    DestroyHierarchy(body.GetGameObject());
}

TEST(Joints, BodiesThatLeaveAndReturnKeepTheirJointsWorking)
{
    // A ball hanging from a hinge to the world, and a second ball hanging
    // from the first.
    Rigidbody& top = Ball(Vector3f(0, -1, 0));
    HingeJoint& hinge = Add<HingeJoint>(top.GetGameObject());
    hinge.SetAnchor(Vector3f(0, 1, 0));
    Rigidbody& bottom = Ball(Vector3f(0, -2, 0));
    SpringJoint& rope = Add<SpringJoint>(bottom.GetGameObject());
    rope.SetConnectedBody(&top);
    // With no spring force and both distances 0, the two anchor points are held together, so the
    // rope acts as a pivot and the lower ball should stay 1 m below the upper one.
    rope.SetSpring(0.0f);
    rope.SetMinDistance(0.0f);
    rope.SetMaxDistance(0.0f);

    // The connected body leaves: the rope holds the world meanwhile, and no
    // kit joint keeps the released actor.
    top.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(nullptr, KitDesc<NxDistanceJointDesc>(rope).actor[1]);
    // The scene is stepped while the upper body is away: the rope must work without its actor.
    Step(5);
    top.GetGameObject().Activate();
    // The actor is asked for again after the return and not compared with one from before, as
    // leaving the scene released the old one.
    EXPECT_EQ(top.GetActor(), KitDesc<NxDistanceJointDesc>(rope).actor[1]);
    // The hinge sits on the body that left. It has to come back by itself, with the body's present
    // actor in slot 0.
    EXPECT_EQ(top.GetActor(), KitDesc<NxRevoluteJointDesc>(hinge).actor[0]);
    Step(100);
    // Both balls are near their starting heights after 100 steps, so neither joint came back with
    // a shifted anchor or without its body.
    EXPECT_NEAR(-1.0f, top.GetPosition().y, 0.05f);
    EXPECT_NEAR(-2.0f, bottom.GetPosition().y, 0.1f);
    EXPECT_EQ(NX_JS_SIMULATING, hinge.GetNxJoint()->getState());
    DestroyHierarchy(top.GetGameObject());
    DestroyHierarchy(bottom.GetGameObject());
}

namespace
{
// The layouts as the files hold them: the fixed joint has no head, the
// spring joint's head no axis.
struct StoredFixed
{
    PPtr<Tovix::GameObject> gameObject;
    PPtr<Rigidbody> connected;
    // The break torque of 7 and the collision switch repeat what the round-trip test sets on its
    // component. The other values must equal the component's defaults, or the bytes differ.
    float breakForce = std::numeric_limits<float>::infinity(), breakTorque = 7.0f;
    bool enableCollision = true;
    static const char* GetTypeString() { return "FixedJoint"; }
    template<class T> void Transfer(T& transfer)
    {
        // The order of these calls is the order of the bytes, so it must follow the stored record
        // and not be sorted or grouped.
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(connected, "m_ConnectedBody");
        transfer.Transfer(breakForce, "m_BreakForce");
        transfer.Transfer(breakTorque, "m_BreakTorque");
        transfer.Transfer(enableCollision, "m_EnableCollision");
    }
};

// The spring joint's record written out by hand. The anchor (0, 2, 0) and the greatest distance 3
// are the values the test sets, the rest are defaults. It has to change together with the
// component's stored form or its defaults.
struct StoredSpring
{
    PPtr<Tovix::GameObject> gameObject;
    PPtr<Rigidbody> connected;
    Vector3f anchor{0, 2, 0};
    bool autoConfigure = true;
    Vector3f connectedAnchor{0, 0, 0};
    float spring = 2.0f, damper = 0.2f, minDistance = 0.0f, maxDistance = 3.0f;
    float breakForce = std::numeric_limits<float>::infinity(), breakTorque = std::numeric_limits<float>::infinity();
    bool enableCollision = false;
    static const char* GetTypeString() { return "SpringJoint"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(connected, "m_ConnectedBody");
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor");
        // The switch takes one byte. The padding brings the vector after it back to a four-byte
        // boundary; without it all later fields would shift.
        transfer.Align();
        transfer.Transfer(connectedAnchor, "m_ConnectedAnchor");
        transfer.Transfer(spring, "m_Spring");
        transfer.Transfer(damper, "m_Damper");
        transfer.Transfer(minDistance, "m_MinDistance");
        transfer.Transfer(maxDistance, "m_MaxDistance");
        transfer.Transfer(breakForce, "m_BreakForce");
        transfer.Transfer(breakTorque, "m_BreakTorque");
        transfer.Transfer(enableCollision, "m_EnableCollision");
    }
};
} // namespace

TEST(Joints, StoredFormsRoundTripByteExact)
{
    HingeJoint& hinge = Fresh<HingeJoint>();
    JointLimits limits;
    limits.min = -10.0f;
    limits.maxBounce = 0.5f;
    hinge.SetLimits(limits);
    hinge.SetUseMotor(true);
    hinge.SetBreakForce(50.0f);
    ExpectRoundTrip(hinge);

    FixedJoint& fixed = Fresh<FixedJoint>();
    fixed.SetEnableCollision(true);
    fixed.SetBreakTorque(7.0f);
    ExpectRoundTrip(fixed);
    StoredFixed storedFixed;
    // A round trip alone would still pass if reading and writing changed their order together.
    // Comparing with the layout written by hand pins the order, the padding and the default
    // values.
    EXPECT_EQ(Store(storedFixed).bytes, WriteStreamedObject(fixed));

    SpringJoint& spring = Fresh<SpringJoint>();
    spring.SetMaxDistance(3.0f);
    spring.SetAnchor(Vector3f(0, 2, 0));
    ExpectRoundTrip(spring);
    StoredSpring storedSpring;
    EXPECT_EQ(Store(storedSpring).bytes, WriteStreamedObject(spring));

    CharacterJoint& character = Fresh<CharacterJoint>();
    character.SetSwingAxis(Vector3f(0, 0, 1));
    ExpectRoundTrip(character);

    ConfigurableJoint& configurable = Fresh<ConfigurableJoint>();
    // A switch and a motion away from their defaults, so that losing either one changes the bytes.
    configurable.SetSwapBodies(true);
    configurable.SetXMotion(1);
    ExpectRoundTrip(configurable);
}

namespace
{
// The drive as version 1 stored it. Its limit of 5 is small enough to tell a kept value from one
// replaced by FLT_MAX.
struct DriveV1
{
    int mode = 1;
    float positionSpring = 3.0f, positionDamper = 4.0f, maximumForce = 5.0f;
    static const char* GetTypeString() { return "JointDrive"; }
    template<class T> void Transfer(T& transfer)
    {
        // The version goes into the stored type description, which is where the reader learns that
        // it has old data before it.
        transfer.SetVersion(1);
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};

// Puts either drive type into a field of the same name, so data written with the old drive can be
// read into the new one.
template<class Drive>
struct DriveHolder
{
    Drive drive;
    static const char* GetTypeString() { return "Holder"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(drive, "m_Drive"); }
};
} // namespace

TEST(Joints, AVersion1PositionDriveHasNoForceLimit)
{
    for (int mode : {1, 2})
    {
        DriveHolder<DriveV1> old;
        old.drive.mode = mode;
        const StoredObject stored = Store(old);
        DriveHolder<JointDrive> read;
        MemoryCacheReader source(stored.bytes);
        // This reader goes by the stored type tree, so the version 1 layout can be matched with
        // the present fields.
        SafeBinaryRead reader;
        reader.Init(stored.tree, 0, stored.bytes.size(), 0).InitRead(source, 0, stored.bytes.size());
        reader.Transfer(read, "Base");
        EXPECT_EQ(3.0f, read.drive.positionSpring);
        // Mode 1 drives position only, and its old limit of 5 is replaced by FLT_MAX. Mode 2 keeps
        // the 5.
        EXPECT_EQ(mode == 1 ? FLT_MAX : 5.0f, read.drive.maximumForce) << mode;
    }
}
