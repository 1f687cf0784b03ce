// Rigid bodies in the fixed step: falling, resting and sleeping, write-back
// parents first, moving between scenes, drag and the angular cap, the
// interpolation skip flag, root motion and animated kinematic bodies.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Interfaces/RootMotionData.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Math/FiniteChecks.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace PhysicsTest;

TEST(Rigidbody, FallsByTheStepFormula)
{
    Rigidbody& body = Crate(Vector3f(0.0f, 50.0f, 0.0f));
    Transform& t = body.GetGameObject().GetTransform();
    for (int n = 1; n <= 40; ++n)
    {
        Step(1);
        // The step updates velocity before position, so after n steps the drop is g·h²·(1 + 2 + …
        // + n), not the continuous g·t²/2. With h = 0.02, n = 40 gives 9.81 · 0.0004 · 820 =
        // 3.218, where the continuous formula gives 3.139. That gap is far wider than the 1e-3
        // tolerance, so a different integration order fails here.
        const double expected = 50.0 - 9.81 * kStep * kStep * n * (n + 1) / 2.0;
        EXPECT_NEAR(expected, t.GetPosition().y, 1e-3) << "step " << n;
    }
}

TEST(Rigidbody, AUnitBoxRestsOnTheGroundAndSleepsWithinTwoSeconds)
{
    Ground();
    Rigidbody& body = Crate(Vector3f(0.0f, 2.0f, 0.0f));
    int sleptAt = -1;
    for (int i = 0; i < 150; ++i)
    {
        Step(1);
        // Latches the first step that ends asleep; a later wake does not move the recorded index.
        if (sleptAt < 0 && body.IsSleeping())
            sleptAt = i;
    }
    EXPECT_NEAR(0.5f, body.GetGameObject().GetTransform().GetPosition().y, 0.01f);
    // Has to come before the time check: if the body never slept, sleptAt is still -1 and (-1 + 1)
    // * kStep = 0 would pass the limit below.
    ASSERT_GE(sleptAt, 0);
    // The index counts from 0, so the number of steps run is sleptAt + 1. At 0.02 s a step, index
    // 99 is the last one that fits in 2 s.
    EXPECT_LE((sleptAt + 1) * kStep, 2.0f);
}

TEST(Rigidbody, NestedBodiesAreWrittenParentsFirst)
{
    // Each body moves sideways at its own speed: a parent written after its
    // child would carry the child away from the child's actor.
    Rigidbody& outer = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody& middle = Crate(Vector3f(3.0f, 10.0f, 0.0f), &outer.GetGameObject().GetTransform());
    Rigidbody& inner = Crate(Vector3f(6.0f, 10.0f, 0.0f), &middle.GetGameObject().GetTransform());
    outer.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    middle.SetVelocity(Vector3f(-2.0f, 0.0f, 0.0f));
    inner.SetVelocity(Vector3f(4.0f, 0.0f, 0.0f));
    Step(5);
    // The tolerance is tight enough to show a wrong order. At 0.02 s a step, outer moves 0.02 and
    // middle 0.04 along x in one step, so a child written before its parent would be off by
    // hundreds of times 1e-4.
    for (Rigidbody* body : {&outer, &middle, &inner})
    {
        const Vector3f onTransform = body->GetGameObject().GetTransform().GetPosition();
        const Vector3f onActor = body->GetPosition();
        EXPECT_NEAR(onActor.x, onTransform.x, 1e-4f);
        EXPECT_NEAR(onActor.y, onTransform.y, 1e-4f);
    }
}

TEST(Rigidbody, DeactivatingAndReactivatingKeepsVelocity)
{
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    Tovix::GameObject& go = body.GetGameObject();
    go.SetSelfActive(false);
    // The actor outlives the deactivation and moves to the inactive scene, which is why GetActor()
    // can be dereferenced while the object is off.
    EXPECT_EQ(GetInactiveDynamicsScene(), &body.GetActor()->getScene());
    go.SetSelfActive(true);
    ASSERT_NE(nullptr, body.GetActor());
    EXPECT_EQ(GetDynamicsScene(), &body.GetActor()->getScene());
    // No step runs between setting the velocity and reading it, so a difference here can come only
    // from the two moves between scenes.
    const Vector3f v = body.GetVelocity();
    EXPECT_FLOAT_EQ(1.0f, v.x);
    EXPECT_FLOAT_EQ(2.0f, v.y);
    EXPECT_FLOAT_EQ(3.0f, v.z);
    // The collider is back on the body.
    EXPECT_EQ(&body, go.QueryComponent<BoxCollider>()->GetRigidbody());
}

TEST(Rigidbody, DragDecaysUnclampedAndAngularVelocityIsCappedAtSeven)
{
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body.SetUseGravity(false);
    body.SetDrag(10.0f);
    // With no angular drag, nothing but the cap can bring the spin down from 50, so the 7 read
    // below is the cap itself.
    body.SetAngularDrag(0.0f);
    body.SetVelocity(Vector3f(5.0f, 0.0f, 0.0f));
    body.SetAngularVelocity(Vector3f(0.0f, 0.0f, 50.0f));
    Step(1);
    // Drag is linear within a step: 5 · (1 - 10 · 0.02) = 4.0. An exponential decay would leave 5
    // · e^-0.2 = 4.09 and fail.
    EXPECT_NEAR(5.0f * (1.0f - 10.0f * kStep), body.GetVelocity().x, 1e-4f);
    EXPECT_NEAR(7.0f, body.GetAngularVelocity().z, 1e-4f);
}

TEST(Rigidbody, RemovingAFreezeWakesTheBodyAddingOneDoesNot)
{
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    // Put to sleep by hand first, so that the two constraint changes that follow are the only
    // things that could wake it.
    body.Sleep();
    body.SetConstraints(Rigidbody::kFreezeRotationX);
    EXPECT_TRUE(body.IsSleeping());
    body.SetConstraints(0);
    EXPECT_FALSE(body.IsSleeping());
    body.SetFreezeRotation(true);
    // The mask was cleared just above, so the 112 comes from SetFreezeRotation alone: the flag and
    // the constraint mask are two views of one state.
    EXPECT_EQ(112, body.GetConstraints());
    EXPECT_TRUE(body.GetFreezeRotation());
}

TEST(Rigidbody, ATeleportedBodyKeepsItsTransformUntilTheNextStep)
{
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body.SetInterpolation(Rigidbody::kInterpolate);
    ASSERT_NE(nullptr, body.GetInterpolationNode());
    // The skip flag starts at 1 on a new node, is cleared by a step and is set again by
    // SetPosition. While it is set, the frame update must not write an interpolated pose over the
    // transform.
    EXPECT_EQ(1, body.GetInterpolationNode()->skip);
    Step(1);
    EXPECT_EQ(0, body.GetInterpolationNode()->skip);
    body.SetPosition(Vector3f(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(1, body.GetInterpolationNode()->skip);
    Transform& t = body.GetGameObject().GetTransform();
    // This y of 2 differs from both the height the body fell from (10) and the teleport target
    // (5), so a pose written by Update() from either one would show in the exact comparison below.
    t.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    GetPhysicsManager().Update();
    EXPECT_EQ(2.0f, t.GetPosition().y);
}

TEST(Rigidbody, RootMotionOfAZeroFrameKeepsTheVelocity)
{
    // No time manager: the frame's delta time is 0.
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    RootMotionData motion{Vector3f(1.0f, 0.0f, 0.0f), Quaternionf(), 1.0f, 0};
    MessageData data;
    // The message carries a pointer to the local struct, so the handler's write to didApply can be
    // read back here. The struct has to stay alive until the send returns.
    data.SetData(&motion, kAnimatorMoveParameter);
    body.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    EXPECT_EQ(1, motion.didApply);
    // A velocity worked out as 1 / 0 would be infinite; the body has to leave its velocity as it
    // was instead of dividing by the zero frame time.
    EXPECT_TRUE(std::isfinite(body.GetVelocity().x));
    EXPECT_FLOAT_EQ(1.0f, body.GetVelocity().x);
    // Applied once: a second component does nothing.
    motion.deltaPosition = Vector3f(100.0f, 0.0f, 0.0f);
    body.ApplyRootMotionBuiltin(&motion);
    EXPECT_FLOAT_EQ(1.0f, body.GetVelocity().x);
}

TEST(Rigidbody, AKinematicBodyMovedByAnimationIsDrivenByItsTransform)
{
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body.SetIsKinematic(true);
    EXPECT_FALSE(body.IsTransformDriven());
    Transform& t = body.GetGameObject().GetTransform();
    // The quiet setter moves the transform without telling the components, so the test can send
    // the change message itself with flags of its own choosing.
    t.SetPositionWithoutNotification(Vector3f(0.0f, 12.0f, 0.0f));
    MessageData data;
    data.SetData(1 | 16, kIntParameter);
    body.GetGameObject().SendMessageAny(kTransformChanged, data);
    EXPECT_TRUE(body.IsTransformDriven());
    // Not teleported: the actor reaches the target during the step.
    EXPECT_EQ(10.0f, body.GetPosition().y);
    Step(1);
    EXPECT_NEAR(12.0f, body.GetPosition().y, 1e-5f);
    EXPECT_EQ(12.0f, t.GetPosition().y);
}

TEST(Rigidbody, ABodyWithoutAnActorAnswersDefaults)
{
    // Without the kit no actor is ever made: nothing is dereferenced.
    StartPhysics();
    // The body is made by itself and added to no game object, so the calls below run with neither
    // an actor nor an owner.
    Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(ClassID(Rigidbody), 0, kMemBaseObject, kCreateObjectDefault));
    body->Reset();
    body->AddForce(Vector3f(1.0f, 0.0f, 0.0f), 0);
    body->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    body->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    body->MoveRotation(Quaternionf());
    body->WakeUp();
    body->SetInertiaTensor(Vector3f(1.0f, 1.0f, 1.0f));
    // The velocity of 1 given above is dropped, not stored for later: with no actor the getter
    // answers 0. The mass of 1 further down is the value left by Reset().
    EXPECT_EQ(0.0f, body->GetVelocity().x);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_TRUE(body->GetDetectCollisions());
    EXPECT_EQ(1.0f, body->GetMass());
    RootMotionData motion{Vector3f(1.0f, 0.0f, 0.0f), Quaternionf(), 1.0f, 0};
    body->ApplyRootMotionBuiltin(&motion);
    // The motion stays marked as not applied, so it is not taken as handled by a body that could
    // not move.
    EXPECT_EQ(0, motion.didApply);
}

TEST(Rigidbody, AllTriggerCollidersGiveTheStoredMassAtTheOrigin)
{
    Tovix::GameObject& go = Placed("Trigger", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetIsTrigger(true);
    // The offset makes the exclusion visible: if the trigger were weighed, the centre of mass
    // would be at x = 3 and not at the origin.
    box.SetCenter(Vector3f(3.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(2.5f);
    EXPECT_FLOAT_EQ(2.5f, body.GetMass());
    EXPECT_EQ(0.0f, body.GetCenterOfMass().x);
    EXPECT_EQ(1.0f, body.GetInertiaTensor().y);
}

namespace
{
// Looks at both the actor's state and the transform's pose, since a bad value may sit in one and
// not in the other. A single NaN or infinity in either makes it false.
bool BodyIsFinite(const Rigidbody& body)
{
    const Transform& t = body.GetGameObject().GetTransform();
    const Quaternionf q = t.GetRotation();
    return IsFinite(body.GetPosition()) && IsFinite(body.GetVelocity()) && IsFinite(body.GetAngularVelocity()) &&
           IsFinite(t.GetPosition()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
} // namespace

// No finite load makes a body, or the body it rests on, non-finite: the kit
// bounds what one step integrates and caps the spin without overflowing.
TEST(Rigidbody, HugeFiniteLoadsLeaveEveryBodyFinite)
{
    const float kHuge = std::numeric_limits<float>::max();
    struct Case
    {
        const char* what;
        // An empty hook means there is nothing to do at that point; the loop tests both before
        // calling, as calling an empty std::function throws.
        std::function<void(Rigidbody&)> once;  // before the steps
        std::function<void(Rigidbody&)> each;  // before every step
    } cases[] = {
        {"relative torque", nullptr, [&](Rigidbody& b) { b.AddRelativeTorque(Vector3f(0, kHuge, 0), 0); }},
        {"torque", nullptr, [&](Rigidbody& b) { b.AddTorque(Vector3f(kHuge, kHuge, kHuge), 0); }},
        {"force", nullptr, [&](Rigidbody& b) { b.AddForce(Vector3f(kHuge, 0, 0), 0); }},
        {"explosion", nullptr, [&](Rigidbody& b) { b.AddExplosionForce(kHuge, b.GetPosition() + Vector3f(0.3f, -1, 0.2f), 5, 0, 0); }},
        {"inertia", [&](Rigidbody& b) { b.SetInertiaTensor(Vector3f(kHuge, kHuge, kHuge)); }, nullptr},
        {"centre of mass", [&](Rigidbody& b) { b.SetCenterOfMass(Vector3f(kHuge, kHuge, kHuge)); }, nullptr},
        {"hinge anchor", [&](Rigidbody& b) { Add<Tovix::HingeJoint>(b.GetGameObject()).SetAnchor(Vector3f(kHuge, kHuge, kHuge)); },
         nullptr},
        {"spring after moving",
         [&](Rigidbody& b) {
             b.SetVelocity(Vector3f(0, 0, 20));
             // These steps run inside the once hook, so this case takes 60 + 150 steps in all. The
             // spring is added only after the body has left its starting place.
             Step(60);
             Tovix::SpringJoint& spring = Add<Tovix::SpringJoint>(b.GetGameObject());
             spring.SetSpring(kHuge);
         },
         nullptr},
    };
    for (const Case& c : cases)
        for (const bool stacked : {false, true})
        {
            StartPhysics();
            // Started before the bodies are made, so messages logged during their creation and the
            // once hook are captured as well as those of the steps.
            LogCapture log;
            Tovix::GameObject* ground = stacked ? &Ground() : nullptr;
            // Unit boxes with centres at 0.5 and 1.5 touch at y = 1, so the load on the top body
            // also presses on the one below.
            Rigidbody* under = stacked ? &Crate(Vector3f(0, 0.5f, 0)) : nullptr;
            Rigidbody& top = Crate(Vector3f(0, stacked ? 1.5f : 10.0f, 0));
            // Stands apart from the loaded body, to show whether a bad value spreads through the
            // shared scene without any contact at the start.
            Rigidbody& bystander = Crate(Vector3f(5, 0.5f, 0));
            // Alone, the body hangs in the air and should answer to the load only; in a stack it
            // needs its weight to stay in contact.
            if (!stacked)
                top.SetUseGravity(false);
            if (c.once)
                c.once(top);
            for (int i = 0; i < 150; ++i)
            {
                if (c.each)
                    c.each(top);
                Step(1);
            }
            EXPECT_TRUE(BodyIsFinite(top)) << c.what << (stacked ? ", stacked" : ", alone");
            if (under != nullptr)
            {
                EXPECT_TRUE(BodyIsFinite(*under)) << c.what << ", the body under it";
            }
            EXPECT_TRUE(BodyIsFinite(bystander)) << c.what << ", bystander";
            // The final state could be finite although a bad pose turned up on the way, so the log
            // of the whole run is searched too.
            EXPECT_EQ(std::string::npos, log.Stop().find("non-finite or zero-length position")) << c.what;
            // The next case places its bodies at the same spots, so leftovers would overlap them.
            DestroyHierarchy(top.GetGameObject());
            DestroyHierarchy(bystander.GetGameObject());
            if (under != nullptr)
                DestroyHierarchy(under->GetGameObject());
            if (ground != nullptr)
                DestroyHierarchy(*ground);
        }
}

// However fast a body goes for one step, it stays in the world: put back
// above the ground at rest, it falls and rests there.
TEST(Rigidbody, NoFiniteSpeedTakesABodyOutOfTheWorld)
{
    const float kMax = std::numeric_limits<float>::max();
    struct Case
    {
        const char* what;
        std::function<void(Rigidbody&)> push;
    } cases[] = {
        {"10 m/s", [](Rigidbody& b) { b.SetVelocity(Vector3f(10, 0, 0)); }},
        {"1e5 m/s", [](Rigidbody& b) { b.SetVelocity(Vector3f(1e5f, 0, 0)); }},
        {"1e7 m/s", [](Rigidbody& b) { b.SetVelocity(Vector3f(1e7f, 0, 0)); }},
        {"1e8 m/s", [](Rigidbody& b) { b.SetVelocity(Vector3f(1e8f, 0, 0)); }},
        {"1e20 m/s", [](Rigidbody& b) { b.SetVelocity(Vector3f(1e20f, 0, 0)); }},
        {"largest float", [&](Rigidbody& b) { b.SetVelocity(Vector3f(kMax, 0, 0)); }},
        {"velocity change of 1e8", [](Rigidbody& b) { b.AddForce(Vector3f(1e8f, 0, 0), NX_VELOCITY_CHANGE); }},
        {"impulse of 1e18", [](Rigidbody& b) { b.AddForce(Vector3f(1e18f, 0, 0), NX_IMPULSE); }},
    };
    for (const Case& c : cases)
    {
        StartPhysics();
        Tovix::GameObject& ground = Ground();
        Rigidbody& body = Crate(Vector3f(0, 3, 0));
        c.push(body);
        Step(1);
        // The slowest case sets the bound: 10 m/s over 0.02 s is 0.2, above 0.1. A speed limit
        // that froze the body altogether would fail here.
        EXPECT_GT(body.GetPosition().x, 0.1f) << c.what << ": the fast step moved it";
        EXPECT_TRUE(BodyIsFinite(body)) << c.what;
        // Pose and both velocities are reset together; a leftover speed or spin would carry the
        // body away from x = 0 or keep it from settling flat.
        body.SetPosition(Vector3f(0, 3, 0));
        body.SetRotation(Quaternionf::identity());
        body.SetVelocity(Vector3f(0, 0, 0));
        body.SetAngularVelocity(Vector3f(0, 0, 0));
        // The centre falls from 3 to 0.5, which takes about 0.71 s. At 0.02 s a step, 100 steps
        // are 2 s and leave time to settle.
        Step(100);
        EXPECT_NEAR(0.5f, body.GetGameObject().GetTransform().GetPosition().y, 0.02f) << c.what << ": fell and rests";
        EXPECT_NEAR(0.0f, body.GetPosition().x, 0.01f) << c.what;
        DestroyHierarchy(body.GetGameObject());
        DestroyHierarchy(ground);
    }
}

// Any finite multiple of a quaternion is its rotation: a half turn about x
// stays one however long the quaternion that says so.
TEST(Rigidbody, ALongQuaternionTurnsTheBodyAsItsUnitOne)
{
    // The scales lie on both sides of where the squared length overflows a float: 1e19 squared is
    // 1e38 and still fits, while 2e19 squared is 4e38, above the largest float of about 3.4e38.
    // Normalizing by a plain squared length would break from there on.
    for (const float scale : {1.0f, 2.0f, 1e19f, 2e19f, 1e20f, 3e38f})
    {
        const Quaternionf halfTurn(scale, 0, 0, 0);
        Rigidbody& dynamic = Crate(Vector3f(0, 20, 0));
        dynamic.SetUseGravity(false);
        dynamic.SetRotation(halfTurn);
        Rigidbody& kinematic = Crate(Vector3f(5, 20, 0));
        kinematic.SetIsKinematic(true);
        // A kinematic body takes a target that the step carries out, so its rotation is read after
        // Step(1), unlike the two direct setters around it.
        kinematic.MoveRotation(halfTurn);
        dynamic.SetInertiaTensorRotation(halfTurn);
        Step(1);
        for (const Quaternionf& q : {dynamic.GetRotation(), kinematic.GetRotation(), dynamic.GetInertiaTensorRotation()})
        {
            // The sign of x is free, since q and -q are the same rotation; w has to be 0 for a
            // half turn.
            EXPECT_NEAR(1.0f, std::fabs(q.x), 1e-5f) << scale;
            EXPECT_NEAR(0.0f, q.w, 1e-5f) << scale;
        }
        DestroyHierarchy(dynamic.GetGameObject());
        DestroyHierarchy(kinematic.GetGameObject());
    }
}
