// The raycast collider's segment and the wheel collider over the kit's ray
// wheel: sizes sent to the kit, what they refuse, and how bodies stand on them.
#include "External/PhysicsKit/NxActor.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>

using namespace PhysicsTest;

namespace
{
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
} // namespace

// The kit height is the length times the size of the y scale, and x and z play no part: 2 under
// (1,3,1) gives 6, and 1 under (1,-2,1) gives 2 because the sign is dropped. A zero y scale would
// give a height of 0, so it ends at the floor of 0.00001. The radius depends on the trigger flag
// alone: 0.05 for a trigger, 0.00001 otherwise.
TEST(RaycastCollider, TheSegmentReachesTheKitScaledByY)
{
    struct Case
    {
        Vector3f scale;
        float length;
        bool trigger;
        float height, radius;
    } cases[] = {
        {Vector3f(1, 1, 1), 1.0f, false, 1.0f, 0.00001f},
        {Vector3f(1, 3, 1), 2.0f, false, 6.0f, 0.00001f},
        {Vector3f(5, 0, 5), 2.0f, false, 0.00001f, 0.00001f},
        {Vector3f(1, -2, 1), 1.0f, true, 2.0f, 0.05f},
    };
    for (const Case& c : cases)
    {
        Tovix::GameObject& go = Placed("Feeler", Vector3f(0, 5, 0));
        go.GetTransform().SetLocalScale(c.scale);
        RaycastCollider& feeler = Add<RaycastCollider>(go);
        EXPECT_EQ(1.0f, feeler.GetLength());
        feeler.SetIsTrigger(c.trigger);
        feeler.SetLength(c.length);
        // Builds the shape anew so that the checks below read one made from the scale, trigger
        // flag and length together.
        feeler.ReCreate();
        ASSERT_NE(nullptr, feeler.GetShape());
        EXPECT_NEAR(c.height, feeler.GetShape()->getHeight(), 1e-6f);
        // The tolerance has to stay well under 0.00001, or a radius of 0 would pass as the
        // expected one.
        EXPECT_NEAR(c.radius, feeler.GetShape()->getRadius(), 1e-7f);
        EXPECT_EQ(unsigned(NX_SWEPT_SHAPE), feeler.GetShape()->getCapsuleFlags());
        DestroyHierarchy(go);
    }
}

TEST(RaycastCollider, AStaticSegmentFollowsItsTransform)
{
    Tovix::GameObject& go = Placed("Feeler", Vector3f(0, 5, 0));
    RaycastCollider& feeler = Add<RaycastCollider>(go);
    feeler.SetLength(2.0f);
    // The segment hangs from the centre: its midpoint 1 below.
    EXPECT_NEAR(4.0f, feeler.GetShape()->getGlobalPose().p.y, 1e-5f);
    // No step and no ReCreate follows, so the move itself has to carry the new pose to the kit.
    go.GetTransform().SetPosition(Vector3f(3, 5, 0));
    EXPECT_NEAR(3.0f, feeler.GetShape()->getGlobalPose().p.x, 1e-5f);
    DestroyHierarchy(go);
}

// The leg hangs 1 below the body, so from y = 1.5 its tip starts 0.5 above the ground and the body
// comes to rest at y = 1, the length of the leg.
TEST(RaycastCollider, ABodyRestsAtItsLengthAboveTheGround)
{
    Tovix::GameObject& ground = Ground();
    Tovix::GameObject& go = Placed("Walker", Vector3f(0, 1.5f, 0));
    RaycastCollider& leg = Add<RaycastCollider>(go);
    leg.SetLength(1.0f);
    Rigidbody& body = Add<Rigidbody>(go);
    // The body stands on one thin segment and would tip over if it could rotate, which would spoil
    // the height check.
    body.SetFreezeRotation(true);
    Step(200);
    EXPECT_NEAR(1.0f, body.GetPosition().y, 0.02f);
    // Height alone could match while the body is passing through y = 1; a speed near zero shows
    // that it rests there.
    EXPECT_NEAR(0.0f, body.GetVelocity().y, 0.05f);
    DestroyHierarchy(go);
    DestroyHierarchy(ground);
}

TEST(RaycastCollider, StoredNonFiniteValuesGoBackToTheirDefaults)
{
    Tovix::GameObject& go = Placed("Feeler", Vector3f(0, 1, 0));
    RaycastCollider& feeler = Add<RaycastCollider>(go);
    // The setters stand in for bad stored data here. The repair is expected from CheckConsistency,
    // so the values are read after that call.
    feeler.SetCenter(Vector3f(std::nanf(""), 0, 0));
    feeler.SetLength(INFINITY);
    feeler.CheckConsistency();
    EXPECT_EQ(Vector3f(0, 0, 0), feeler.GetCenter());
    EXPECT_EQ(1.0f, feeler.GetLength());
    feeler.SetLength(2.5f);
    feeler.CheckConsistency();
    EXPECT_EQ(2.5f, feeler.GetLength()) << "finite values stay";
}

TEST(WheelCollider, WithoutABodyThereIsNoWheel)
{
    Tovix::GameObject& go = Placed("Loose", Vector3f(0, 1, 0));
    // Capture starts before the component is added, because adding it already tries to make the
    // shape and logs the message.
    LogCapture log;
    WheelCollider& wheel = Add<WheelCollider>(go);
    EXPECT_GE(CountOf(log.Stop(), "WheelCollider requires an attached Rigidbody to function."), 1u); // at every attempt
    EXPECT_EQ(nullptr, wheel.GetShape());
    // Motor torque is held by the kit shape. With no shape there is nowhere to keep it, so the
    // setter must do nothing and the getters must answer 0 rather than reach through a null shape.
    wheel.SetMotorTorque(100.0f);
    EXPECT_EQ(0.0f, wheel.GetMotorTorque());
    EXPECT_EQ(0.0f, wheel.GetSteerAngle());
    EXPECT_EQ(0.0f, wheel.GetRpm());
    EXPECT_FALSE(wheel.IsGrounded());
    DestroyHierarchy(go);
}

// The wheel radius takes the size of the y scale: 0.5 under (2,3,4) gives 1.5, and 0.5 under
// (1,-2,1) gives 1. Zero and NaN both end at the floor of 0.00001; NaN needs its own care because
// every ordered comparison with it is false.
TEST(WheelCollider, SettingsReachTheKitShape)
{
    struct Case
    {
        Vector3f scale;
        float radius, expected;
    } cases[] = {{Vector3f(2, 3, 4), 0.5f, 1.5f},
                 {Vector3f(1, -2, 1), 0.5f, 1.0f},
                 {Vector3f(1, 1, 1), 0.0f, 0.00001f},
                 {Vector3f(1, 1, 1), std::nanf(""), 0.00001f}};
    for (const Case& c : cases)
    {
        Rigidbody& body = Crate(Vector3f(0, 5, 0));
        body.GetGameObject().GetTransform().SetLocalScale(c.scale);
        WheelCollider& wheel = Add<WheelCollider>(body.GetGameObject());
        wheel.SetRadius(c.radius);
        ASSERT_NE(nullptr, wheel.GetShape());
        EXPECT_NEAR(c.expected, wheel.GetShape()->getRadius(), 1e-6f);
        EXPECT_EQ(2, wheel.GetShape()->getMaterial());
        DestroyHierarchy(body.GetGameObject());
    }

    Rigidbody& body = Crate(Vector3f(0, 5, 0));
    WheelCollider& wheel = Add<WheelCollider>(body.GetGameObject());
    // The kit is given the inverse of the mass, so zero is raised to 0.00001 first, and 1 /
    // 0.00001 gives the 100000 checked below.
    wheel.SetMass(0.0f);
    EXPECT_EQ(0.00001f, wheel.GetMass());
    EXPECT_NEAR(100000.0f, wheel.GetShape()->wheelState()->desc.inverseWheelMass, 1.0f);
    wheel.SetSteerAngle(90.0f);
    EXPECT_NEAR(90.0f, wheel.GetSteerAngle(), 1e-4f);
    // An axle speed of 2 pi radians per second is one turn per second, hence 60 turns per minute.
    wheel.GetShape()->setAxleSpeed(2.0f * 3.14159265f);
    EXPECT_NEAR(60.0f, wheel.GetRpm(), 1e-4f);

    // Motor, brake and steering live in the kit shape only.
    wheel.SetMotorTorque(50.0f);
    EXPECT_EQ(50.0f, wheel.GetMotorTorque());
    // Disabling drops the kit shape and enabling makes a fresh one, so the torque of 50 is lost
    // with the old shape. Code that toggles a wheel has to set its torque again.
    wheel.SetEnabled(false);
    wheel.SetEnabled(true);
    EXPECT_EQ(0.0f, wheel.GetMotorTorque());

    // In the air: no ground hit, the record untouched.
    WheelHit hit;
    // A marker value, so that any write to the record on a miss would show.
    hit.force = 123.0f;
    EXPECT_FALSE(wheel.GetGroundHit(hit));
    EXPECT_EQ(123.0f, hit.force);

    // A curve the kit refuses: no shape, the base's message.
    WheelFrictionCurve curve = wheel.GetForwardFriction();
    // With both slips equal, the curve has no span between its peak and its asymptote.
    curve.asymptoteSlip = curve.extremumSlip;
    wheel.SetForwardFriction(curve);
    // Capture starts after the setter, so the single message counted comes from ReCreate.
    LogCapture log;
    wheel.ReCreate();
    EXPECT_EQ(1u, CountOf(log.Stop(), "This collider has some illegal parameters."));
    EXPECT_EQ(nullptr, wheel.GetShape());
    DestroyHierarchy(body.GetGameObject());
}

TEST(WheelCollider, StoredNonFiniteValuesGoBackToTheirDefaults)
{
    Rigidbody& body = Crate(Vector3f(0, 2, 0));
    WheelCollider& wheel = Add<WheelCollider>(body.GetGameObject());
    const float nan = std::nanf("");
    wheel.SetCenter(Vector3f(0, nan, 0));
    wheel.SetRadius(INFINITY);
    wheel.SetSuspensionDistance(nan);
    JointSpring spring;
    // One bad field beside a good one: the spring goes back to 1 while the damper of 3 must
    // survive.
    spring.spring = nan;
    spring.damper = 3.0f;
    wheel.SetSuspensionSpring(spring);
    WheelFrictionCurve curve = wheel.GetForwardFriction();
    curve.stiffnessFactor = -INFINITY;
    wheel.SetForwardFriction(curve);
    wheel.SetMass(nan);
    // Read before CheckConsistency, so the mass has to be usable without that repair. A NaN would
    // fail this comparison.
    EXPECT_GT(wheel.GetMass(), 0.0f) << "a NaN mass counts as the smallest";
    wheel.CheckConsistency();
    EXPECT_EQ(Vector3f(0, 0, 0), wheel.GetCenter());
    EXPECT_EQ(1.0f, wheel.GetRadius());
    EXPECT_EQ(0.1f, wheel.GetSuspensionDistance());
    EXPECT_EQ(1.0f, wheel.GetSuspensionSpring().spring);
    EXPECT_EQ(3.0f, wheel.GetSuspensionSpring().damper) << "finite fields stay";
    EXPECT_EQ(1.0f, wheel.GetForwardFriction().stiffnessFactor) << "the reset curve's";
}

TEST(WheelCollider, ACarStandsOnItsSpringsAndBrakesToRest)
{
    Tovix::GameObject& ground = Ground();
    const float mass = 1500.0f, spring = 35000.0f, radius = 0.4f, travel = 0.3f;
    // The height is half the box plus full travel plus radius, 0.5 + 0.3 + 0.4 = 1.2, so the
    // wheels start just touching the ground with their springs extended.
    Tovix::GameObject& car = Placed("Car", Vector3f(0, 0.5f + travel + radius, 0));
    Add<BoxCollider>(car).SetSize(Vector3f(2, 1, 4));
    // The body must be there before the wheels are added, since a wheel that finds no body gets no
    // shape and the assertion in the loop would stop the test.
    Rigidbody& body = Add<Rigidbody>(car);
    body.SetMass(mass);
    WheelCollider* wheels[4];
    const Vector3f corners[4] = {Vector3f(-0.8f, -0.5f, 1.5f), Vector3f(0.8f, -0.5f, 1.5f), Vector3f(-0.8f, -0.5f, -1.5f),
                                 Vector3f(0.8f, -0.5f, -1.5f)};
    for (int i = 0; i < 4; ++i)
    {
        Tovix::GameObject& go = Placed("Wheel", Vector3f(0, 0, 0), &car.GetTransform());
        go.GetTransform().SetLocalPosition(corners[i]);
        wheels[i] = &Add<WheelCollider>(go);
        wheels[i]->SetRadius(radius);
        wheels[i]->SetSuspensionDistance(travel);
        wheels[i]->SetSuspensionSpring(JointSpring{spring, 4500.0f, 0.0f});
        ASSERT_NE(nullptr, wheels[i]->GetShape()) << i;
    }
    Step(300);
    // Each spring carries a quarter of the weight: compressed by m g / 4k.
    const float compression = mass * 9.81f / (4.0f * spring);
    EXPECT_NEAR(0.5f + travel - compression + radius, body.GetPosition().y, 0.01f * compression);
    for (WheelCollider* wheel : wheels)
    {
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_NEAR(mass * 9.81f / 4.0f, hit.force, 0.03f * mass * 9.81f / 4.0f); // as last measured while settling
        EXPECT_NEAR(1.0f, hit.normal.y, 1e-4f);
        EXPECT_TRUE(wheel->IsGrounded());
    }
    for (WheelCollider* wheel : wheels)
        wheel->SetMotorTorque(400.0f);
    Step(100);
    // Proves that the car is really moving, so the later check on rest says something about the
    // brakes.
    EXPECT_GT(Magnitude(body.GetVelocity()), 0.5f);
    for (WheelCollider* wheel : wheels)
    {
        // The torque stays on the shape until it is changed, so it is cleared or the motor would
        // work against the brakes.
        wheel->SetMotorTorque(0.0f);
        wheel->SetBrakeTorque(3000.0f);
    }
    Step(300);
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.05f);
    DestroyHierarchy(car);
    DestroyHierarchy(ground);
}

TEST(ColliderKinds, StoredFormsRoundTripByteExact)
{
    StartPhysics();
    RaycastCollider& feeler = *static_cast<RaycastCollider*>(Object::Produce(ClassID(RaycastCollider), 0, kMemBaseObject, kCreateObjectDefault));
    feeler.Reset();
    feeler.SetLength(2.5f);
    // Written, read into a second object and written again, the bytes must match. That alone would
    // miss a field which is neither written nor read, so a value set away from its default is also
    // checked through its getter.
    const std::vector<std::uint8_t> a = WriteStreamedObject(feeler);
    // The copy is not Reset, so its fields have to come from the stream.
    RaycastCollider& feelerCopy = *static_cast<RaycastCollider*>(Object::Produce(ClassID(RaycastCollider), 0, kMemBaseObject, kCreateObjectDefault));
    ReadStreamedObject(feelerCopy, a);
    EXPECT_EQ(a, WriteStreamedObject(feelerCopy));
    EXPECT_EQ(2.5f, feelerCopy.GetLength());

    WheelCollider& wheel = *static_cast<WheelCollider*>(Object::Produce(ClassID(WheelCollider), 0, kMemBaseObject, kCreateObjectDefault));
    wheel.Reset();
    wheel.SetSuspensionSpring(JointSpring{5.0f, 6.0f, 0.5f});
    const std::vector<std::uint8_t> b = WriteStreamedObject(wheel);
    WheelCollider& wheelCopy = *static_cast<WheelCollider*>(Object::Produce(ClassID(WheelCollider), 0, kMemBaseObject, kCreateObjectDefault));
    ReadStreamedObject(wheelCopy, b);
    EXPECT_EQ(b, WriteStreamedObject(wheelCopy));
    EXPECT_EQ(6.0f, wheelCopy.GetSuspensionSpring().damper);
}
