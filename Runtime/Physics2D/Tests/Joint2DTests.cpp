// 2D joints: which bodies a solver joint ties, when it is made and remade,
// scaled anchors, the kept reference angles, the setters that a live joint
// takes in place, and the read-outs.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2DistanceJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2PrismaticJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RevoluteJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2RopeJoint.h"
#include "External/Box2D/Box2D/Dynamics/Joints/b2WheelJoint.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

#include <cmath>
#include <limits>

using namespace physics2d_test;

namespace
{
// Degrees to radians, pi / 180. The joint components speak in degrees and Box2D in radians, so 90
// becomes about 1.5708.
const float kRadians = 0.017453292f;

class Joints2D : public Physics2DTest
{
protected:
    // The body gets no collider, so in these tests bodies pass through each other and only joints,
    // gravity and added forces move them.
    Rigidbody2D& Body(const char* name, const Vector3f& position, float degrees = 0.0f,
                      const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Tovix::GameObject& go = Make(name, position, AboutZ(degrees), scale);
        return Add<Rigidbody2D>(go);
    }

    // The component is added first and connected afterwards, so it starts out unconnected and
    // SetConnectedBody then makes its joint anew. Reference angles are therefore measured at the
    // time of the connection.
    template<class T>
    T& Joint(Rigidbody2D& body, Rigidbody2D* connected = nullptr)
    {
        T& joint = Add<T>(body.GetGameObject());
        if (connected != nullptr)
            joint.SetConnectedBody(PPtr<Rigidbody2D>(connected));
        return joint;
    }
};
} // namespace

TEST_F(Joints2D, BodiesAnchorsAndTheGround)
{
    Rigidbody2D& a = Body("A", Vector3f(0, 0, 0), 0, Vector3f(2, 3, 1));
    HingeJoint2D& toWorld = Joint<HingeJoint2D>(a);
    toWorld.SetConnectedAnchor(Vector2f(4, 5));
    toWorld.SetAnchor(Vector2f(1, 1));
    // Fetched after the setters, since a setter may replace the solver joint and leave an earlier
    // pointer dangling.
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(toWorld.GetJoint());
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(a.GetBody(), joint->GetBodyA());
    EXPECT_EQ(GetPhysicsGroundBody2D(), joint->GetBodyB()) << "no connected body: the ground";
    EXPECT_EQ(b2Vec2(2, 3), joint->GetLocalAnchorA()) << "scaled by the joint's transform";
    EXPECT_EQ(b2Vec2(4, 5), joint->GetLocalAnchorB()) << "a world point, not scaled";
    EXPECT_EQ(&toWorld, joint->GetUserData());

    // A scale change of the rigid body's transform remakes its joints.
    a.GetTransform().SetLocalScale(Vector3f(4, 1, 1));
    // Fetched again, as the rebuild has freed the old joint. The anchor (1, 1) times the new scale
    // (4, 1) gives (4, 1).
    joint = static_cast<b2RevoluteJoint*>(toWorld.GetJoint());
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(b2Vec2(4, 1), joint->GetLocalAnchorA());

    Rigidbody2D& b = Body("B", Vector3f(3, 0, 0), 0, Vector3f(2, 2, 1));
    SpringJoint2D& spring = Joint<SpringJoint2D>(b, &a);
    spring.SetConnectedAnchor(Vector2f(1, 0));
    ASSERT_NE(nullptr, spring.GetJoint());
    EXPECT_EQ(a.GetBody(), spring.GetJoint()->GetBodyB());
    // The connected anchor belongs to A, whose scale is now (4, 1), so (1, 0) becomes (4, 0). B's
    // own scale of 2 plays no part in it.
    EXPECT_EQ(b2Vec2(4, 0), static_cast<b2DistanceJoint*>(spring.GetJoint())->GetLocalAnchorB())
        << "scaled by the connected body's transform";
    // The hinge from A to the ground and the spring from B to A.
    EXPECT_EQ(2, World().GetJointCount());

    // Destroying a rigid body's object cleans up every joint on its body,
    // also the other object's joint connected to it.
    DestroyObjectHighLevel(&a.GetGameObject());
    // The spring component lives on B and is still there. It must have let go of the solver joint
    // that went with A's body, not keep a pointer to freed memory.
    EXPECT_EQ(nullptr, spring.GetJoint());
    EXPECT_EQ(0, World().GetJointCount());
}

TEST_F(Joints2D, UnloadingAHierarchyWithAJointDestroysItsSolverJointOnce)
{
    // Unloading deletes every object without deactivating it, the rigid
    // bodies here before the joint: a body takes its joints with it.
    for (const bool jointOnTheUnloadedBody : {true, false})
    {
        SCOPED_TRACE(jointOnTheUnloadedBody ? "joint beside the first body" : "joint connected to it");
        Rigidbody2D& a = Body("A", Vector3f(0, 0, 0));
        Rigidbody2D& b = Body("B", Vector3f(2, 0, 0));
        // Both cases tie the same two bodies and differ only in which one owns the component. A is
        // unloaded first either way, so the joint is lost once from its own side and once from the
        // connected side.
        HingeJoint2D& hinge = jointOnTheUnloadedBody ? Joint<HingeJoint2D>(a, &b) : Joint<HingeJoint2D>(b, &a);
        // A bystander with a joint to the ground. It shows that unloading the others takes away
        // their joint and no more.
        Rigidbody2D& c = Body("C", Vector3f(0, 5, 0));
        Joint<HingeJoint2D>(c);
        ASSERT_EQ(2, World().GetJointCount());

        // Taken before the loop, because the bodies through which the game objects are reached are
        // deleted in its first two rounds.
        Tovix::GameObject& goA = a.GetGameObject();
        Tovix::GameObject& goB = b.GetGameObject();
        std::vector<Object*> order = {&a, &b, &hinge, &goA.GetTransform(), &goB.GetTransform(), &goA, &goB};
        for (Object* object : order)
        {
            UnloadObject(object);
            // Only the address is compared, as the body itself is already deleted. The hinge is
            // third in the order and can still be asked.
            if (object == &a)
            {
                EXPECT_EQ(nullptr, hinge.GetJoint()) << "the solver joint went with the body";
            }
        }
        EXPECT_EQ(1, World().GetJointCount()) << "only the other joint is left";
        // Runs the solver over what is left, which would trip over a joint still tied to a deleted
        // body.
        Step();
        DestroyObjectHighLevel(&c.GetGameObject());
        EXPECT_EQ(0, World().GetJointCount());
    }
}

TEST_F(Joints2D, ConnectingToItselfOrToAnInactiveBodyMakesNothing)
{
    Rigidbody2D& a = Body("Lonely", Vector3f(0, 0, 0));
    HingeJoint2D& hinge = Joint<HingeJoint2D>(a);
    {
        LogCapture log;
        hinge.SetConnectedBody(PPtr<Rigidbody2D>(&a));
        // Setting the connection was the first attempt and this is the second, so the warning must
        // appear twice in the captured log.
        hinge.ReCreate(false);
        const std::string text = log.Stop();
        EXPECT_EQ(nullptr, hinge.GetJoint());
        const std::string warning = "Cannot create 2D joint on 'Lonely' as it connects to itself.";
        size_t count = 0;
        for (size_t at = text.find(warning); at != std::string::npos; at = text.find(warning, at + 1))
            ++count;
        EXPECT_EQ(2u, count) << "once per attempt:\n" << text;
    }

    Rigidbody2D& asleep = Body("Inactive", Vector3f(2, 0, 0));
    // An inactive body is an ordinary state, not a mistake of the user, so the joint is expected
    // to stay unmade without a warning.
    asleep.GetGameObject().Deactivate(kNormalDeactivate);
    LogCapture quiet;
    hinge.SetConnectedBody(PPtr<Rigidbody2D>(&asleep));
    EXPECT_EQ(nullptr, hinge.GetJoint());
    EXPECT_EQ(std::string::npos, quiet.Stop().find("Cannot create")) << "silently";

    // Disabled: the connection is stored and nothing is made.
    Rigidbody2D& other = Body("Other", Vector3f(4, 0, 0));
    hinge.SetEnabled(false);
    hinge.SetConnectedBody(PPtr<Rigidbody2D>(&other));
    EXPECT_EQ(other.GetInstanceID(), hinge.GetConnectedBody().GetInstanceID());
    EXPECT_EQ(nullptr, hinge.GetJoint());
    // Enabling makes the joint from the connection stored while the component was disabled.
    hinge.SetEnabled(true);
    ASSERT_NE(nullptr, hinge.GetJoint());
    EXPECT_EQ(other.GetBody(), hinge.GetJoint()->GetBodyB());
}

TEST_F(Joints2D, TheHingeKeepsItsReferenceAngle)
{
    Rigidbody2D& a = Body("A", Vector3f(0, 0, 0), 30);
    Rigidbody2D& b = Body("B", Vector3f(1, 0, 0), 50);
    HingeJoint2D& hinge = Joint<HingeJoint2D>(a, &b);
    ASSERT_NE(nullptr, hinge.GetJoint());
    // The reference is B's angle less A's when connected, 50 - 30 = 20. The joint angle is the
    // current difference less that reference, so it starts at 0.
    EXPECT_NEAR(20.0f, hinge.GetReferenceAngle(), 1e-3f);
    EXPECT_NEAR(0.0f, hinge.GetJointAngle(), 1e-3f);

    a.GetTransform().SetRotation(AboutZ(40));
    ASSERT_NE(nullptr, hinge.GetJoint());
    EXPECT_NEAR(20.0f, hinge.GetReferenceAngle(), 1e-3f) << "kept through the rebuild";
    // A now stands at 40, so the difference is 50 - 40 = 10, and less the kept reference of 20
    // that gives -10.
    EXPECT_NEAR(-10.0f, hinge.GetJointAngle(), 1e-3f);

    hinge.SetEnabled(false);
    EXPECT_EQ(0.0f, hinge.GetReferenceAngle()) << "read-outs without a solver joint";
    EXPECT_EQ(0.0f, hinge.GetJointAngle());
    EXPECT_EQ(0, hinge.GetLimitState());
    EXPECT_EQ(Vector2f(0, 0), hinge.GetReactionForce(0.02f));
    hinge.SetEnabled(true);
    EXPECT_NEAR(20.0f, hinge.GetReferenceAngle(), 1e-3f) << "disabling keeps it";

    // Setting the same body again counts as a new connection, so the reference becomes the present
    // difference, 50 - 40 = 10.
    hinge.SetConnectedBody(PPtr<Rigidbody2D>(&b));
    EXPECT_NEAR(10.0f, hinge.GetReferenceAngle(), 1e-3f) << "a new connection measures anew";
    // Box2D's read-outs take the inverse of the time step, which grows without bound as the step
    // nears 0. Below the threshold the component answers 0 instead.
    EXPECT_EQ(Vector2f(0, 0), hinge.GetReactionForce(0.00005f)) << "a time step below 0.0001";
    EXPECT_EQ(0.0f, hinge.GetReactionTorque(0.00005f));
}

TEST_F(Joints2D, HingeLimitsAndMotor)
{
    Rigidbody2D& a = Body("A", Vector3f(0, 0, 0));
    HingeJoint2D& hinge = Joint<HingeJoint2D>(a);
    EXPECT_EQ(359.0f, hinge.GetLimits().m_UpperAngle) << "the reset's upper limit";
    JointAngleLimits2D limits;
    // Given the wrong way round on purpose. Box2D requires the lower limit not to exceed the
    // upper, so the solver gets -90 to 90 while the component keeps the values as they were set.
    limits.m_LowerAngle = 90;
    limits.m_UpperAngle = -90;
    hinge.SetLimits(limits);
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    ASSERT_NE(nullptr, joint);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_FLOAT_EQ(-90 * kRadians, joint->GetLowerLimit());
    EXPECT_FLOAT_EQ(90 * kRadians, joint->GetUpperLimit());
    EXPECT_EQ(90.0f, hinge.GetLimits().m_LowerAngle) << "the order is not enforced in storage";

    // Switched off first, so that finding it on afterwards shows that SetMotor itself turns the
    // motor on.
    hinge.SetUseMotor(false);
    JointMotor2D motor;
    // Both values lie outside the accepted range: the speed is cut to 1000000 and the negative
    // force raised to 0.
    motor.m_MotorSpeed = 2000000;
    motor.m_MaximumMotorForce = -5;
    hinge.SetMotor(motor);
    EXPECT_EQ(1000000.0f, hinge.GetMotor().m_MotorSpeed);
    EXPECT_EQ(0.0f, hinge.GetMotor().m_MaximumMotorForce);
    EXPECT_TRUE(hinge.GetUseMotor());
    EXPECT_EQ(joint, hinge.GetJoint()) << "taken in place";
    EXPECT_TRUE(joint->IsMotorEnabled());
    EXPECT_FLOAT_EQ(1000000 * kRadians, joint->GetMotorSpeed());
}

TEST_F(Joints2D, DistanceAndSpring)
{
    Rigidbody2D& a = Body("A", Vector3f(0, 0, 0));
    Rigidbody2D& b = Body("B", Vector3f(3, 4, 0));
    DistanceJoint2D& distance = Joint<DistanceJoint2D>(a, &b);
    // A negative distance is raised to the smallest length allowed, and the solver joint gets that
    // same value.
    distance.SetDistance(-3);
    EXPECT_EQ(0.005f, distance.GetDistance());
    ASSERT_NE(nullptr, distance.GetJoint());
    EXPECT_EQ(b2JointType::kDistance, distance.GetJoint()->GetType());
    EXPECT_EQ(0.005f, static_cast<b2DistanceJoint*>(distance.GetJoint())->GetLength());
    EXPECT_EQ(0.0f, static_cast<b2DistanceJoint*>(distance.GetJoint())->GetFrequency()) << "rigid";

    // From (0, 0) to (3, 4) is sqrt(9 + 16) = 5.
    distance.AutoCalculateDistance();
    EXPECT_FLOAT_EQ(5.0f, distance.GetDistance());
    distance.SetDistance(2.5f);
    // A maximum only needs a rope joint, which is a different Box2D type, so the joint is replaced
    // and must be fetched again before it is cast.
    distance.SetMaxDistanceOnly(true);
    ASSERT_NE(nullptr, distance.GetJoint());
    ASSERT_EQ(b2JointType::kRope, distance.GetJoint()->GetType());
    EXPECT_EQ(2.5f, static_cast<b2RopeJoint*>(distance.GetJoint())->GetMaxLength());
    // Kept only to compare addresses: a rebuild for an unchanged value would show as a different
    // pointer.
    const b2Joint* rope = distance.GetJoint();
    distance.SetMaxDistanceOnly(true);
    EXPECT_EQ(rope, distance.GetJoint()) << "the same value again changes nothing";
    distance.SetDistance(3.5f);
    EXPECT_EQ(3.5f, static_cast<b2RopeJoint*>(distance.GetJoint())->GetMaxLength());

    DistanceJoint2D& unconnected = Joint<DistanceJoint2D>(b);
    unconnected.SetDistance(7);
    unconnected.AutoCalculateDistance();
    EXPECT_EQ(1.0f, unconnected.GetDistance()) << "no connected body leaves 1";

    SpringJoint2D& spring = Joint<SpringJoint2D>(a, &b);
    spring.SetDampingRatio(2);
    EXPECT_EQ(1.0f, spring.GetDampingRatio());
    b2DistanceJoint* live = static_cast<b2DistanceJoint*>(spring.GetJoint());
    ASSERT_NE(nullptr, live);
    EXPECT_EQ(1.0f, live->GetFrequency());
    // A negative frequency is stored as 0, which Box2D takes as a rigid distance joint. The change
    // is made on the live joint, so the pointer stays the same.
    spring.SetFrequency(-1);
    EXPECT_EQ(0.0f, spring.GetFrequency());
    EXPECT_EQ(0.0f, live->GetFrequency()) << "the live spring turns rigid";
    EXPECT_EQ(live, spring.GetJoint());
}

TEST_F(Joints2D, SliderAndWheel)
{
    Rigidbody2D& a = Body("A", Vector3f(0, 0, 0));
    Rigidbody2D& b = Body("B", Vector3f(2, 0, 0), 15);
    SliderJoint2D& slider = Joint<SliderJoint2D>(a, &b);
    JointTranslationLimits2D limits;
    // Upper lies below lower. The slider raises the upper limit to the lower, giving 5 and 5,
    // unlike the hinge, which stores a reversed pair untouched.
    limits.m_LowerTranslation = 5;
    limits.m_UpperTranslation = 2;
    const b2Joint* before = slider.GetJoint();
    ASSERT_NE(nullptr, before);
    slider.SetLimits(limits);
    EXPECT_EQ(5.0f, slider.GetLimits().m_LowerTranslation);
    EXPECT_EQ(5.0f, slider.GetLimits().m_UpperTranslation);
    slider.SetMotor(JointMotor2D());
    EXPECT_EQ(before, slider.GetJoint()) << "motor and limits never rebuild";
    EXPECT_NEAR(15.0f, slider.GetReferenceAngle(), 1e-3f);

    // B turns from 15 to 25. A transform rebuild keeps the reference of 15, while the SetAngle
    // below measures again and gets 25 - 0 = 25.
    b.GetTransform().SetRotation(AboutZ(25));
    EXPECT_NEAR(15.0f, slider.GetReferenceAngle(), 1e-3f) << "kept through a transform rebuild";
    slider.SetAngle(30);
    ASSERT_NE(nullptr, slider.GetJoint());
    EXPECT_NEAR(25.0f, slider.GetReferenceAngle(), 1e-3f) << "a new angle measures anew";
    // The slide axis in A's frame is the unit vector at the set angle; 30 degrees gives about
    // (0.866, 0.5).
    const b2Vec2 axis = static_cast<b2PrismaticJoint*>(slider.GetJoint())->GetLocalAxisA();
    EXPECT_NEAR(std::cos(30 * kRadians), axis.x, 1e-5f);
    EXPECT_NEAR(std::sin(30 * kRadians), axis.y, 1e-5f);

    WheelJoint2D& alone = Joint<WheelJoint2D>(a);
    EXPECT_EQ(nullptr, alone.GetJoint()) << "a wheel never turns on the ground";
    // Read-outs must also answer when no solver joint exists.
    EXPECT_EQ(0.0f, alone.GetJointSpeed());
    EXPECT_EQ(0.0f, alone.GetMotorTorque(0.02f));

    WheelJoint2D& wheel = Joint<WheelJoint2D>(a, &b);
    ASSERT_NE(nullptr, wheel.GetJoint());
    JointMotor2D motor;
    motor.m_MaximumMotorForce = -4;
    // The wheel stores a negative maximum as it is, where the hinge cuts it to 0 at once.
    // CheckConsistency is what corrects the stored value here.
    wheel.SetMotor(motor);
    EXPECT_EQ(-4.0f, wheel.GetMotor().m_MaximumMotorForce) << "stored as given";
    wheel.CheckConsistency();
    EXPECT_EQ(0.0f, wheel.GetMotor().m_MaximumMotorForce);
    JointSuspension2D suspension;
    // An angle of 0 puts the suspension along A's x axis, so the solver's local axis must be (1,
    // 0).
    suspension.m_Angle = 0;
    suspension.m_Frequency = 5;
    wheel.SetSuspension(suspension);
    const b2WheelJoint* rebuilt = static_cast<const b2WheelJoint*>(wheel.GetJoint());
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_NEAR(1.0f, rebuilt->GetLocalAxisA().x, 1e-6f);
    EXPECT_EQ(5.0f, rebuilt->GetFrequency());
}

TEST_F(Joints2D, AHingeHoldsABoxUnderTheWorldPoint)
{
    Rigidbody2D& sign = Body("Sign", Vector3f(0, 0, 0));
    Add<BoxCollider2D>(sign.GetGameObject());
    HingeJoint2D& hinge = Joint<HingeJoint2D>(sign);
    // The anchor lies 1 above the box's centre and the connected anchor is the world point (0, 1).
    // They coincide from the start, so the box hangs 1 below its pivot without a jerk.
    hinge.SetAnchor(Vector2f(0, 1));
    hinge.SetConnectedAnchor(Vector2f(0, 1));
    sign.AddForce(Vector2f(50, 0), kForceMode2DImpulse);
    float lowest = 0, highest = 0;
    for (int i = 0; i < 240; ++i)
    {
        Step();
        const b2Joint* joint = hinge.GetJoint();
        ASSERT_NE(nullptr, joint);
        // Both anchors are given in world coordinates and are the same point when the hinge holds,
        // so the length of their difference is the solver's error.
        const b2Vec2 gap = joint->GetAnchorA() - joint->GetAnchorB();
        ASSERT_LT(gap.Length(), 0.01f) << "step " << i;
        // The push goes toward +x, so a clearly negative x can only come from swinging past the
        // pivot. The two extremes are gathered over the whole run because the box may be anywhere
        // at its end.
        lowest = std::min(lowest, sign.GetPosition().x);
        highest = std::max(highest, sign.GetPosition().x);
    }
    EXPECT_LT(lowest, -0.2f) << "swings to both sides";
    EXPECT_GT(highest, 0.2f);
}

// What the solver cannot hold never reaches it: a NaN record field takes the
// default (b2Clamp would send it to the full motor force), a negative wheel
// maximum reaches the solver as 0, and an anchor that overflows with its
// scale makes no solver joint.
TEST_F(Joints2D, ValuesTheSolverCannotHoldNeverReachIt)
{
    const float nan = std::nanf("");
    Rigidbody2D& a = Body("A", Vector3f(0, 0, 0));
    Rigidbody2D& b = Body("B", Vector3f(2, 0, 0));

    HingeJoint2D& hinge = Joint<HingeJoint2D>(a);
    JointMotor2D motor;
    // NaN compares false with everything, so a plain range check can let it through. Each field of
    // the record is expected to fall back to its default, 0 for the speed and 10000 for the force.
    motor.m_MotorSpeed = nan;
    motor.m_MaximumMotorForce = nan;
    hinge.SetMotor(motor);
    EXPECT_EQ(0.0f, hinge.GetMotor().m_MotorSpeed);
    EXPECT_EQ(10000.0f, hinge.GetMotor().m_MaximumMotorForce);
    EXPECT_EQ(0.0f, static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetMotorSpeed());
    JointAngleLimits2D limits;
    limits.m_LowerAngle = nan;
    limits.m_UpperAngle = nan;
    hinge.SetLimits(limits);
    EXPECT_EQ(0.0f, hinge.GetLimits().m_LowerAngle);
    EXPECT_EQ(359.0f, hinge.GetLimits().m_UpperAngle);

    SliderJoint2D& slider = Joint<SliderJoint2D>(a, &b);
    slider.SetMotor(motor);
    EXPECT_EQ(0.0f, static_cast<b2PrismaticJoint*>(slider.GetJoint())->GetMotorSpeed());
    // A single value differs from a record: a bad one is ignored and the previous value stays,
    // rather than the default coming back.
    slider.SetAngle(nan);
    EXPECT_EQ(0.0f, slider.GetAngle()) << "the old angle is kept";

    WheelJoint2D& wheel = Joint<WheelJoint2D>(a, &b);
    wheel.SetMotor(motor);
    EXPECT_EQ(0.0f, wheel.GetMotor().m_MotorSpeed);
    EXPECT_EQ(10000.0f, wheel.GetMotor().m_MaximumMotorForce);
    JointSuspension2D suspension;
    suspension.m_Angle = nan;
    suspension.m_Frequency = nan;
    wheel.SetSuspension(suspension);
    const b2WheelJoint* live = static_cast<const b2WheelJoint*>(wheel.GetJoint());
    ASSERT_NE(nullptr, live);
    // A NaN angle would give NaN for both sine and cosine, so a finite axis shows that it was
    // replaced before the axis was computed.
    EXPECT_TRUE(IsFinite(Vector2f(live->GetLocalAxisA().x, live->GetLocalAxisA().y)));
    EXPECT_EQ(2.0f, live->GetFrequency());

    motor.m_MotorSpeed = 0;
    motor.m_MaximumMotorForce = -50;
    wheel.SetMotor(motor);
    EXPECT_EQ(-50.0f, wheel.GetMotor().m_MaximumMotorForce) << "stored as given";
    EXPECT_EQ(0.0f, static_cast<const b2WheelJoint*>(wheel.GetJoint())->GetMaxMotorTorque());
    // The first check covers the setter acting on a live joint, this one the path that builds the
    // joint from the stored -50.
    wheel.ReCreate(false);
    EXPECT_EQ(0.0f, static_cast<const b2WheelJoint*>(wheel.GetJoint())->GetMaxMotorTorque()) << "and when remade";
    // Box2D clamps the motor impulse between minus and plus the maximum. With a negative maximum
    // the bounds swap, and b2Clamp would return the same full push each time, spinning B although
    // the target speed is 0.
    Step(50);
    EXPECT_NEAR(0.0f, b.GetAngularVelocity(), 1.0f) << "a target speed of 0 does not spin the wheel";

    DistanceJoint2D& distance = Joint<DistanceJoint2D>(a, &b);
    SpringJoint2D& spring = Joint<SpringJoint2D>(a, &b);
    // Four different values, none of them 0 or 1, so a setter that fell back to a default or an
    // end of its range would be noticed.
    distance.SetDistance(2);
    spring.SetDistance(3);
    spring.SetDampingRatio(0.5f);
    spring.SetFrequency(4);
    for (float bad : {nan, std::numeric_limits<float>::infinity()})
    {
        distance.SetDistance(bad);
        spring.SetDistance(bad);
        spring.SetDampingRatio(bad);
        spring.SetFrequency(bad);
        EXPECT_EQ(2.0f, distance.GetDistance()) << bad;
        EXPECT_EQ(3.0f, spring.GetDistance()) << bad;
        EXPECT_EQ(0.5f, spring.GetDampingRatio()) << bad;
        EXPECT_EQ(4.0f, spring.GetFrequency()) << bad;
    }

    // The scale of 4 turns the anchor of 1e38 below into 4e38, beyond the largest float of about
    // 3.4e38. The anchor is finite as given and becomes infinite only when scaled.
    Rigidbody2D& scaled = Body("Scaled", Vector3f(0, 5, 0), 0, Vector3f(4, 4, 1));
    HingeJoint2D& far = Joint<HingeJoint2D>(scaled);
    LogCapture log;
    far.SetAnchor(Vector2f(1e38f, 0));
    far.SetConnectedAnchor(Vector2f(0, 5));
    Step(2);
    const std::string text = log.Stop();
    EXPECT_EQ(nullptr, far.GetJoint()) << "no solver joint with an infinite anchor";
    EXPECT_NE(std::string::npos, text.find("the scaled anchor is not finite or too far")) << text;
    // Without a joint the body just falls for two steps, which keeps it within 0.1 of its start.
    EXPECT_NEAR(5.0f, scaled.GetPosition().y, 0.1f) << "not moved to the origin";
    // Scaled this is (4, 0), well in range, so the earlier refusal must not have left the
    // component unable to make a joint.
    far.SetAnchor(Vector2f(1, 0));
    EXPECT_NE(nullptr, far.GetJoint()) << "a sane anchor makes it again";
}
