// A constant force pushing its game object's rigid body every fixed step.
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>
#include <cstring>

using namespace PhysicsTest;

namespace
{
// A fixed step as the player runs it: the fixed behaviours, then physics.
void FixedStep(ConstantForce&)
{
    // The behaviour update adds the force and the physics step then uses it. With the two turned
    // round, the push of the last step would still be pending when a test reads the velocity.
    GetFixedBehaviourManager().Update();
    GetPhysicsManager().FixedUpdate();
}

// Added as the player adds it, into the player's fixed behaviour list.
ConstantForce& AddForce(Tovix::GameObject& go)
{
    CreateInstanceFixedBehaviourManager(); // once per program
    return Add<ConstantForce>(go);
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(ConstantForce, WorldAndRelativeForcesPushAlongTheirOwnAxes)
{
    // The body turned 90 degrees about y: its local z is world x.
    struct Case
    {
        Vector3f force, relativeForce;
        Vector3f direction; // of the velocity gained
    } cases[] = {{Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}};
    for (const Case& c : cases)
    {
        Rigidbody& body = Crate(Vector3f(0, 10, 0));
        body.SetUseGravity(false);
        // The angle is given in radians. A quarter turn about y takes (0, 0, 1) to (1, 0, 0), so a
        // world force and a relative force with the same numbers push along different axes.
        body.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f / 2.0f, 0)));
        body.SetRotation(body.GetGameObject().GetTransform().GetRotation());
        ConstantForce& force = AddForce(body.GetGameObject());
        force.SetForce(c.force);
        force.SetRelativeForce(c.relativeForce);
        for (int i = 0; i < 10; ++i)
            FixedStep(force);
        // 1 N on 1 kg for 0.2 s.
        const Vector3f v = body.GetVelocity();
        // Ten steps of 0.02 s give 0.2 m/s. In the second case the relative z force must show up
        // in x and leave z at 0.
        EXPECT_NEAR(0.2f * c.direction.x, v.x, 1e-3f);
        EXPECT_NEAR(0.2f * c.direction.z, v.z, 1e-3f);
        // Gravity is off, so a fall would show here as a speed along y.
        EXPECT_NEAR(0.0f, v.y, 1e-4f);
        DestroyHierarchy(body.GetGameObject());
    }
}

TEST(ConstantForce, TorquesTurnTheBody)
{
    Rigidbody& body = Crate(Vector3f(0, 10, 0));
    body.SetUseGravity(false);
    // Without drag nothing works against the torque. The checks look at the sign of the turn only,
    // since its size depends on the crate's inertia.
    body.SetAngularDrag(0.0f);
    ConstantForce& force = AddForce(body.GetGameObject());
    force.SetTorque(Vector3f(0, 0.1f, 0));
    for (int i = 0; i < 5; ++i)
        FixedStep(force);
    EXPECT_GT(body.GetAngularVelocity().y, 0.0f);
    EXPECT_NEAR(0.0f, body.GetAngularVelocity().x, 1e-5f);
}

TEST(ConstantForce, WithoutARigidbodyEachStepLogsAndNothingMoves)
{
    Tovix::GameObject& go = Placed("Alone", Vector3f(0, 3, 0));
    ConstantForce& force = AddForce(go);
    force.SetForce(Vector3f(0, 100, 0));
    // The capture starts after the setup, so only messages of the three steps are counted.
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        FixedStep(force);
    // The text has to match the component's message letter for letter, "non" included; one message
    // per step makes three.
    EXPECT_EQ(3u, Count(log.Stop(), "ConstantForce requires a Rigidbody component, but non is present."));
    EXPECT_FLOAT_EQ(3.0f, go.GetTransform().GetPosition().y);
    // A body added later takes the force from the next step.
    Rigidbody& body = Add<Rigidbody>(go);
    // With gravity off, an upward speed can only come from the force.
    body.SetUseGravity(false);
    FixedStep(force);
    EXPECT_GT(body.GetVelocity().y, 0.0f);
}

TEST(ConstantForce, ADisabledOneAppliesNothingAndLogsNothing)
{
    Tovix::GameObject& go = Placed("Off", Vector3f(0, 3, 0));
    ConstantForce& force = AddForce(go);
    force.SetForce(Vector3f(0, 100, 0));
    force.SetEnabled(false);
    LogCapture log;
    FixedStep(force);
    // There is no body yet, so a step that ran would have logged. Silence shows that the disabled
    // component was skipped.
    EXPECT_EQ(std::string::npos, log.Stop().find("ConstantForce requires"));
    force.SetEnabled(true);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetUseGravity(false);
    FixedStep(force);
    EXPECT_GT(body.GetVelocity().y, 0.0f);
}

TEST(ConstantForce, AKinematicBodyTakesNothing)
{
    Rigidbody& body = Crate(Vector3f(0, 10, 0));
    body.SetIsKinematic(true);
    ConstantForce& force = AddForce(body.GetGameObject());
    force.SetForce(Vector3f(5, 0, 0));
    FixedStep(force);
    EXPECT_FLOAT_EQ(0.0f, body.GetGameObject().GetTransform().GetPosition().x);
}

TEST(ConstantForce, ResetZeroesAndTheStoredFormRoundTrips)
{
    // Objects of no game object, as a file's objects are while they load.
    auto fresh = [] {
        StartPhysics();
        ConstantForce* force = static_cast<ConstantForce*>(Object::Produce(ClassID(ConstantForce), 0, kMemBaseObject, kCreateObjectDefault));
        force->Reset();
        return force;
    };
    ConstantForce& force = *fresh();
    // Twelve different numbers, so two vectors swapped in the stored form cannot go unnoticed.
    force.SetForce(Vector3f(1, 2, 3));
    force.SetRelativeForce(Vector3f(4, 5, 6));
    force.SetTorque(Vector3f(7, 8, 9));
    force.SetRelativeTorque(Vector3f(10, 11, 12));
    const std::vector<std::uint8_t> bytes = WriteStreamedObject(force);
    ConstantForce& copy = *fresh();
    ReadStreamedObject(copy, bytes);
    EXPECT_EQ(Vector3f(1, 2, 3), copy.GetForce());
    EXPECT_EQ(Vector3f(4, 5, 6), copy.GetRelativeForce());
    EXPECT_EQ(Vector3f(7, 8, 9), copy.GetTorque());
    EXPECT_EQ(Vector3f(10, 11, 12), copy.GetRelativeTorque());
    // Writing the copy again also covers stored fields that have no getter check above.
    EXPECT_EQ(bytes, WriteStreamedObject(copy));
    // The four vectors close the record, in their order.
    ASSERT_GE(bytes.size(), 48u);
    // Four vectors of three 4-byte floats make 48 bytes. The size is checked first because the
    // subtraction below would wrap on a shorter record.
    float last[12];
    std::memcpy(last, bytes.data() + bytes.size() - 48, 48);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(float(i + 1), last[i]);
    // Reset runs on the object that holds 1 to 12, so the zeroes come from Reset and not from a
    // new object.
    force.Reset();
    for (const Vector3f& v : {force.GetForce(), force.GetRelativeForce(), force.GetTorque(), force.GetRelativeTorque()})
        EXPECT_EQ(Vector3f(0, 0, 0), v);
    // These objects belong to no game object, so no hierarchy takes them along and each is
    // destroyed by itself.
    DestroySingleObject(&force);
    DestroySingleObject(&copy);
}
