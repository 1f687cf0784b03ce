// Rigid bodies: load-time clamps, kinematic moves and their pending
// velocities, pose setters' limits, the kinematic switch, sleep modes, the
// body a collider finds, mass without colliders, root motion, and what
// happens to colliders when a rigid body goes away.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Interfaces/RootMotionData.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace physics2d_test;

namespace
{
class Rigidbody2DTest : public Physics2DTest
{
protected:
    Rigidbody2D& MakeBody(const char* name, const Vector3f& position)
    {
        return Add<Rigidbody2D>(Make(name, position));
    }
    // Reads the solver's own body, so a test can compare what the component reports with what
    // Box2D holds. The component must already have a body.
    static const b2Body& BodyOf(const Rigidbody2D& r) { return *r.GetBody(); }
};
} // namespace

TEST_F(Rigidbody2DTest, LoadedValuesAreClampedByCheckConsistency)
{
    Rigidbody2D* body = Produce<Rigidbody2D>();
    Bytes bytes = WriteStreamedObject(*body);
    // The offsets below are fixed numbers, so a change of the stored layout has to stop the test
    // here, before values are patched into the wrong fields.
    ASSERT_EQ(32u, bytes.size());
    const float zero = 0.0f, hugeDrag = 5e7f;
    // Zero lies below the accepted range and is raised to 0.0001, while the drag of 5e7 on the
    // next line lies above it and is lowered to 1000000.
    std::memcpy(bytes.data() + 8, &zero, 4);      // m_Mass
    std::memcpy(bytes.data() + 12, &hugeDrag, 4); // m_LinearDrag
    // These three bytes are outside their enumerations; each is expected to fall back to a usable
    // mode.
    bytes[26] = 7;                                // m_Interpolate
    bytes[27] = 3;                                // m_SleepingMode
    bytes[28] = 2;                                // m_CollisionDetection
    ReadStreamedObject(*body, bytes);
    EXPECT_EQ(0.0001f, body->GetMass());
    EXPECT_EQ(1000000.0f, body->GetDrag());
    EXPECT_EQ(kInterpolateNone, body->GetInterpolation());
    EXPECT_EQ(kStartAwake, body->GetSleepMode());
    EXPECT_EQ(kDiscreteCollision, body->GetCollisionDetectionMode());

    // NaN takes the default, which a clamp alone would let through.
    const float nan = std::nanf("");
    // Written again from the corrected object, so the mass and drag start at 0.0001 and 1000000.
    // The expected 1 and 0 therefore cannot be left over from the first load.
    bytes = WriteStreamedObject(*body);
    std::memcpy(bytes.data() + 8, &nan, 4);  // m_Mass
    std::memcpy(bytes.data() + 12, &nan, 4); // m_LinearDrag
    ReadStreamedObject(*body, bytes);
    EXPECT_EQ(1.0f, body->GetMass());
    EXPECT_EQ(0.0f, body->GetDrag());
}

TEST_F(Rigidbody2DTest, MovePositionReachesItsTargetInOneStepThenRestoresVelocityAndDrag)
{
    Rigidbody2D& body = MakeBody("Mover", Vector3f(0, 0, 0));
    // Without gravity the step's displacement comes from the move alone.
    body.SetGravityScale(0);
    body.SetDrag(0.3f);
    body.SetVelocity(Vector2f(1, 2));
    body.MovePosition(Vector2f(5, 5));
    // The second call replaces the target but must not save the velocity again: the body now
    // carries the first move's velocity, and saving that would lose (1, 2).
    body.MovePosition(Vector2f(3, -1)); // the last target wins
    EXPECT_EQ(Vector2f(1, 2), body.GetVelocity()) << "the first move's saved velocity is reported";
    // Drag is taken off while the move is pending, because damping would slow the body and leave
    // it short of the target.
    EXPECT_EQ(0.0f, BodyOf(body).GetLinearDamping());

    // With a move pending, the new velocity replaces the saved (1, 2) and not the body's own,
    // which still has to carry it to (3, -1).
    body.SetVelocity(Vector2f(4, 0));
    EXPECT_EQ(Vector2f(4, 0), body.GetVelocity()) << "a pending move reports the stored velocity at once";
    EXPECT_NE(4.0f, BodyOf(body).GetLinearVelocity().x) << "and the body keeps the move's";
    Step();
    EXPECT_NEAR(3.0f, body.GetPosition().x, 1e-4f);
    EXPECT_NEAR(-1.0f, body.GetPosition().y, 1e-4f);
    // The comparison is exact because the saved value is copied back after the step and does not
    // go through the solver.
    EXPECT_EQ(4.0f, BodyOf(body).GetLinearVelocity().x) << "after the step the saved velocity is back";
    EXPECT_EQ(0.0f, BodyOf(body).GetLinearVelocity().y);
    EXPECT_EQ(0.3f, BodyOf(body).GetLinearDamping());
}

TEST_F(Rigidbody2DTest, AngularVelocitySetDuringARotationMoveAppliesAfterTheStep)
{
    Rigidbody2D& body = MakeBody("Turner", Vector3f(0, 0, 0));
    body.SetGravityScale(0);
    // Like a position move, this sets the angular velocity that reaches the target in one step,
    // and the 90 set next waits until that step is over.
    body.MoveRotation(45);
    body.SetAngularVelocity(90);
    EXPECT_FLOAT_EQ(90.0f, body.GetAngularVelocity());
    Step();
    EXPECT_NEAR(45.0f, body.GetRotation(), 0.01f);
    // The component speaks in degrees and the body in radians: 90 degrees per second is 1.5707963.
    EXPECT_NEAR(1.5707963f, BodyOf(body).GetAngularVelocity(), 1e-4f);
    // The test never sets an angular drag, so this is the default, put back after the move.
    EXPECT_EQ(0.05f, BodyOf(body).GetAngularDamping());
}

TEST_F(Rigidbody2DTest, PoseSettersKeepTheirLimits)
{
    Rigidbody2D& body = MakeBody("Far", Vector3f(0, 0, 0));
    // Angles are limited to 1000000 degrees either way, which is 17453.293 radians on the body.
    body.SetRotation(2000000);
    EXPECT_FLOAT_EQ(17453.293f, BodyOf(body).GetAngle());
    body.SetRotation(-2000000);
    EXPECT_FLOAT_EQ(-17453.293f, BodyOf(body).GetAngle());
    // An angle inside the limits is taken as given and is absolute, so nothing of the clamped
    // turns before it remains.
    body.SetRotation(90);
    EXPECT_FLOAT_EQ(90 * 0.017453292f, BodyOf(body).GetAngle());
    // Each axis is clamped on its own and keeps its sign.
    body.SetPosition(Vector2f(3e6f, -3e6f));
    EXPECT_EQ(Vector2f(1000000, -1000000), body.GetPosition());
}

TEST_F(Rigidbody2DTest, TheKinematicSwitchChangesTheTypeAndStopsTheBody)
{
    Rigidbody2D& body = MakeBody("Switch", Vector3f(0, 0, 0));
    body.SetVelocity(Vector2f(3, 0));
    body.SetAngularVelocity(30);
    // Both velocities were nonzero before this call, so the zeros below come from the switch.
    body.SetIsKinematic(true);
    EXPECT_EQ(b2BodyType::kKinematic, BodyOf(body).GetType());
    EXPECT_EQ(Vector2f(0, 0), body.GetVelocity());
    EXPECT_EQ(0.0f, body.GetAngularVelocity());
    // The move saves the present velocity of zero and gives the body the one that leads to the
    // target. Setting the kinematic flag again must neither overwrite the saved value nor stop the
    // body.
    body.MovePosition(Vector2f(1, 0));
    body.SetIsKinematic(true);
    EXPECT_EQ(Vector2f(0, 0), body.GetMovementState().m_SavedLinearVelocity) << "a pending move keeps its own velocity";
    EXPECT_NE(0.0f, BodyOf(body).GetLinearVelocity().x);
    body.SetIsKinematic(false);
    EXPECT_EQ(b2BodyType::kDynamic, BodyOf(body).GetType());
}

TEST_F(Rigidbody2DTest, OnlyANewBodyStartsAsleep)
{
    Rigidbody2D& live = MakeBody("Live", Vector3f(0, 0, 0));
    // A body that already exists takes the mode without falling asleep; the mode acts when a body
    // is created.
    live.SetSleepMode(kStartAsleep);
    EXPECT_FALSE(live.IsSleeping());
    EXPECT_TRUE(BodyOf(live).IsSleepingAllowed());
    // Put to sleep by hand first, so that the waking done by the next call can be seen.
    live.SetSleeping(true);
    live.SetSleepMode(kNeverSleep);
    EXPECT_FALSE(live.IsSleeping()) << "never sleeping wakes it";
    EXPECT_FALSE(BodyOf(live).IsSleepingAllowed());

    // As loading gives it: stored settings first, then the awake step.
    Tovix::GameObject& loaded = Make("Loaded", Vector3f(3, 0, 0));
    // The order matters: the mode is stored while there is no body, and AwakeFromLoad then creates
    // the body with it. Had the body existed first, the mode would have come too late, as for the
    // live one above.
    Rigidbody2D* asleep = Produce<Rigidbody2D>();
    asleep->SetSleepMode(kStartAsleep);
    EXPECT_EQ(nullptr, asleep->GetBody());
    Tovix::GameObject::AddComponentInternal(loaded, *asleep);
    asleep->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, asleep->GetBody());
    EXPECT_TRUE(asleep->IsSleeping());
}

TEST_F(Rigidbody2DTest, CustomMassDataNeedsABodyAndABodyWithoutCollidersTakesItsOwnMass)
{
    Tovix::GameObject& go = Make("Mass", Vector3f(0, 0, 0));
    // Deactivated before the component is added, so the rigid body has no solver body while the
    // three setters run.
    go.Deactivate(kNormalDeactivate);
    Rigidbody2D& body = Add<Rigidbody2D>(go);
    body.SetInertia(7);
    body.SetCenterOfMass(Vector2f(1, 1));
    // The mass is kept by the component and reaches the body on activation, unlike the inertia and
    // the centre of mass, which have nowhere to go without a body.
    body.SetMass(2.5f);
    go.Activate();
    EXPECT_EQ(2.5f, BodyOf(body).GetMass());
    // With no collider to derive them from, the inertia is 1 and the centre of mass is the origin.
    EXPECT_EQ(1.0f, body.GetInertia()) << "nothing was stored without a body";
    EXPECT_EQ(Vector2f(0, 0), body.GetCenterOfMass());
    // Now there is a body, so the value is taken as a custom inertia. The mass set after the reset
    // makes the mass data be computed again, which must not replace it.
    body.SetInertia(3);
    body.Reset();
    body.SetMass(2.0f);
    EXPECT_EQ(3.0f, body.GetInertia()) << "a custom inertia survives reset and recomputation";
    // A body that may not turn has no rotational inertia in the solver, and this outranks the
    // custom value.
    body.SetFixedAngle(true);
    EXPECT_EQ(0.0f, BodyOf(body).GetInertia());
}

TEST_F(Rigidbody2DTest, FindRigidbodyTakesTheNearestActiveQualifyingBody)
{
    Tovix::GameObject& root = Make("Root", Vector3f(0, 0, 0));
    Rigidbody2D& rootBody = Add<Rigidbody2D>(root);
    Tovix::GameObject& middle = Make("Middle", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), &root.GetTransform());
    Rigidbody2D& middleBody = Add<Rigidbody2D>(middle);
    Tovix::GameObject& leaf = Make("Leaf", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), &middle.GetTransform());
    EXPECT_EQ(&middleBody, Rigidbody2D::FindRigidbody(&leaf, nullptr));
    // The second argument is a body to pass over: the search climbs past the middle object and
    // finds the root's.
    EXPECT_EQ(&rootBody, Rigidbody2D::FindRigidbody(&leaf, &middleBody));
    // The search begins at the given object itself, not at its parent.
    EXPECT_EQ(&middleBody, Rigidbody2D::FindRigidbody(&middle, nullptr));
    // The root's only body is passed over and there is no parent left to climb to.
    EXPECT_EQ(nullptr, Rigidbody2D::FindRigidbody(&root, &rootBody));
    EXPECT_EQ(nullptr, Rigidbody2D::FindRigidbody(nullptr, nullptr));
}

TEST_F(Rigidbody2DTest, ANewRigidBodyTakesOverTheCollidersBelowIt)
{
    Tovix::GameObject& go = Make("Crate", Vector3f(2, 3, 0));
    BoxCollider2D& own = Add<BoxCollider2D>(go);
    Tovix::GameObject& child = Make("Lid", Vector3f(2, 4, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), &go.GetTransform());
    CircleCollider2D& below = Add<CircleCollider2D>(child);
    // A collider with no rigid body above it hangs on the shared ground body.
    EXPECT_EQ(GetPhysicsGroundBody2D(), own.GetFixtures().front()->GetBody());

    // Adding the body rebuilds the fixtures of this object and of its child, although both
    // colliders were there first.
    Rigidbody2D& body = Add<Rigidbody2D>(go);
    ASSERT_EQ(1u, own.GetFixtures().size());
    EXPECT_EQ(body.GetBody(), own.GetFixtures().front()->GetBody());
    EXPECT_EQ(body.GetBody(), below.GetFixtures().front()->GetBody());
    EXPECT_EQ(&body, own.GetRigidbody());
    // The box and the circle, one fixture each: nothing is doubled or left out in the transfer.
    EXPECT_EQ(2, body.GetBody()->GetFixtureCount());

    // Only the component is destroyed, so the box outlives its rigid body and must not keep a
    // fixture on the body that went with it.
    DestroyObjectHighLevel(&body);
    ASSERT_EQ(1u, own.GetFixtures().size()) << "the game object stays: its colliders go to the ground";
    EXPECT_EQ(GetPhysicsGroundBody2D(), own.GetFixtures().front()->GetBody());
    EXPECT_EQ(nullptr, own.GetRigidbody());

    Rigidbody2D& again = Add<Rigidbody2D>(go);
    ASSERT_NE(nullptr, again.GetBody());
    // Here the whole game object is switched off, so the fixtures are not handed to the ground as
    // they were when only the rigid body went.
    go.Deactivate(kNormalDeactivate);
    EXPECT_TRUE(own.GetFixtures().empty()) << "deactivation cleans the colliders up";
    EXPECT_EQ(nullptr, again.GetBody());
}

TEST_F(Rigidbody2DTest, BuiltinRootMotionMovesKinematicBodiesAndDrivesDynamicOnes)
{
    Tovix::GameObject& kinematicGo = Make("Kinematic", Vector3f(1, 1, 0));
    Rigidbody2D& kinematic = Add<Rigidbody2D>(kinematicGo);
    kinematic.SetIsKinematic(true);
    // The record holds a movement, a turn, the inverse frame time and the flag that tells whether
    // someone has applied it.
    RootMotionData motion{Vector3f(0.5f, -0.25f, 0), AboutZ(90), 1.0f, false};
    MessageData data;
    // The message carries the record's address, so the handler's change to the flag shows up in
    // this local variable.
    data.SetData(&motion, kAnimatorMoveParameter);
    kinematicGo.SendMessageAny(kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    // The movement is added to the pose at once, with no step between: 1 + 0.5 in x and 1 - 0.25
    // in y.
    EXPECT_FLOAT_EQ(1.5f, kinematic.GetPosition().x);
    EXPECT_FLOAT_EQ(0.75f, kinematic.GetPosition().y);
    EXPECT_NEAR(90.0f, kinematic.GetRotation(), 1e-3f);

    Tovix::GameObject& dynamicGo = Make("Dynamic", Vector3f(0, 0, 0));
    Rigidbody2D& dynamic = Add<Rigidbody2D>(dynamicGo);
    RootMotionData walk{Vector3f(0.1f, 0, 0), AboutZ(30), 1.0f, false};
    MessageData walkData;
    walkData.SetData(&walk, kAnimatorMoveParameter);
    dynamicGo.SendMessageAny(kAnimatorMoveBuiltin, walkData);
    EXPECT_TRUE(walk.didApply);
    // A dynamic body is driven, not placed: 0.1 times the inverse time of 1 becomes its velocity,
    // and it will move when the world is stepped.
    EXPECT_NEAR(0.1f, dynamic.GetBody()->GetLinearVelocity().x, 1e-5f) << "delta times the frame's inverse time (1)";
    // The turn becomes a pending rotation move, which the next step would carry out.
    EXPECT_TRUE(dynamic.GetMovementState().m_AngularMovePending);

    // The flag starts out true, so a handler that ignored it would carry the body from 1.5 to 6.5.
    RootMotionData applied{Vector3f(5, 5, 0), AboutZ(0), 1.0f, true};
    MessageData appliedData;
    appliedData.SetData(&applied, kAnimatorMoveParameter);
    kinematicGo.SendMessageAny(kAnimatorMoveBuiltin, appliedData);
    EXPECT_FLOAT_EQ(1.5f, kinematic.GetPosition().x) << "an applied record is left alone";
}

// Native callers get past the script checks: a value the solver cannot hold
// keeps the old value, and the body under the struck one stays where it is.
TEST_F(Rigidbody2DTest, NativeSettersKeepTheOldValueOnNonFiniteInput)
{
    Rigidbody2D& lower = MakeBody("Lower", Vector3f(0, 0, 0));
    Add<BoxCollider2D>(lower.GetGameObject());
    // The default boxes are 1 unit high, so a gap of only 0.05 separates the two. A thrown or
    // broken upper body would soon disturb the lower one.
    Rigidbody2D& upper = MakeBody("Upper", Vector3f(0, 1.05f, 0));
    Add<BoxCollider2D>(upper.GetGameObject());
    for (Rigidbody2D* body : {&lower, &upper})
        body->SetGravityScale(0);
    struct Row
    {
        const char* what;
        std::function<void(float)> strike;
    };
    // A call with one bad component is dropped whole. In "move position" the finite y of 1 would
    // bring the boxes into touch, and in "at a point at" the finite force would push the upper box
    // down.
    const Row rows[] = {
        {"velocity", [&](float v) { upper.SetVelocity(Vector2f(v, 0)); }},
        {"angular velocity", [&](float v) { upper.SetAngularVelocity(v); }},
        {"force", [&](float v) { upper.AddForce(Vector2f(0, v), kForceMode2DForce); }},
        {"impulse", [&](float v) { upper.AddForce(Vector2f(v, 0), kForceMode2DImpulse); }},
        {"relative force", [&](float v) { upper.AddRelativeForce(Vector2f(0, v), kForceMode2DForce); }},
        {"force at a point", [&](float v) { upper.AddForceAtPosition(Vector2f(v, 0), Vector2f(0, 2), kForceMode2DForce); }},
        {"at a point at", [&](float v) { upper.AddForceAtPosition(Vector2f(0, -1), Vector2f(v, 0), kForceMode2DForce); }},
        {"torque", [&](float v) { upper.AddTorque(v, kForceMode2DForce); }},
        {"torque impulse", [&](float v) { upper.AddTorque(v, kForceMode2DImpulse); }},
        {"position", [&](float v) { upper.SetPosition(Vector2f(0, v)); }},
        {"rotation", [&](float v) { upper.SetRotation(v); }},
        {"move position", [&](float v) { upper.MovePosition(Vector2f(v, 1)); }},
        {"move rotation", [&](float v) { upper.MoveRotation(v); }},
        {"centre of mass", [&](float v) { upper.SetCenterOfMass(Vector2f(v, 0)); }},
        {"inertia", [&](float v) { upper.SetInertia(v); }},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Row& row : rows)
        for (float bad : {std::nanf(""), inf, -inf})
        {
            row.strike(bad);
            // A bad value may surface only once the solver integrates it or tests contacts, so the
            // world runs on before the checks.
            Step(3);
            const Vector2f at = lower.GetPosition();
            // Fatal, because the same two bodies serve every row: once one is broken, the later
            // rows would say nothing about their own setter.
            ASSERT_TRUE(IsFinite(upper.GetPosition()) && IsFinite(upper.GetVelocity())) << row.what << " " << bad;
            ASSERT_TRUE(IsFinite(upper.GetInertia()) && IsFinite(upper.GetCenterOfMass())) << row.what << " " << bad;
            EXPECT_NEAR(0.0f, at.x, 1e-4f) << row.what << " " << bad;
            EXPECT_NEAR(0.0f, at.y, 1e-4f) << row.what << " " << bad;
        }

    // The mass and both drags differ from their defaults of 1, 0 and 0.05, so a setter that fell
    // back to the default, as loading does for NaN, would be noticed.
    upper.SetMass(4);
    upper.SetDrag(2);
    upper.SetAngularDrag(3);
    upper.SetGravityScale(0.5f);
    for (float bad : {std::nanf(""), inf, -inf})
    {
        upper.SetMass(bad);
        upper.SetDrag(bad);
        upper.SetAngularDrag(bad);
        upper.SetGravityScale(bad);
        EXPECT_EQ(4.0f, upper.GetMass()) << bad;
        EXPECT_EQ(2.0f, upper.GetDrag()) << bad;
        EXPECT_EQ(3.0f, upper.GetAngularDrag()) << bad;
        EXPECT_EQ(0.5f, upper.GetGravityScale()) << bad;
    }
}

// A small fixture far from its body's origin has the inertia it has about its
// own centre, exactly (scaled to the body's mass of 1): moving it to the
// origin and back in single precision would cancel it to nothing.
TEST_F(Rigidbody2DTest, ASmallFixtureFarFromItsBodyKeepsItsCentralInertia)
{
    struct Row
    {
        const char* what;
        bool box;
        float size;
        float x;
    };
    // The size is a circle's radius or half a box's side. The last row has an ordinary size and
    // distance, where even the detour through the origin would keep its precision.
    const Row rows[] = {
        {"circle 0.05 at 1000", false, 0.05f, 1000},
        {"circle 0.01 at 300", false, 0.01f, 300},
        {"box 0.05 at 1000", true, 0.05f, 1000},
        {"circle 0.5 at 2 (control)", false, 0.5f, 2},
    };
    for (const Row& row : rows)
    {
        Rigidbody2D& body = MakeBody(row.what, Vector3f(0, 50, 0));
        body.SetGravityScale(0);
        if (row.box)
        {
            BoxCollider2D& box = Add<BoxCollider2D>(body.GetGameObject());
            // The collider takes full side lengths, so the half side is doubled: 0.05 makes a box
            // 0.1 wide.
            box.SetSize(Vector2f(row.size * 2, row.size * 2));
            box.SetCenter(Vector2f(row.x, 0));
        }
        else
        {
            CircleCollider2D& circle = Add<CircleCollider2D>(body.GetGameObject());
            circle.SetRadius(row.size);
            circle.SetCenter(Vector2f(row.x, 0));
        }
        // Per unit mass: a disc r²/2, a square of side 2s (2s)²/6.
        const float central = row.box ? 4.0f * row.size * row.size / 6.0f : 0.5f * row.size * row.size;
        // For the first row the central value is 0.5 * 0.05 * 0.05 = 0.00125. Taken about the
        // body's origin it would be added to 1000 * 1000, where neighbouring floats are 0.0625
        // apart, and disappear.
        const float inertia = BodyOf(body).GetInertia();
        EXPECT_NEAR(central, inertia, central * 0.01f) << row.what;
        // One step under a unit torque shows the inertia at work: if it were lost, the angular
        // velocity checked below would be zero or not finite.
        body.AddTorque(1, kForceMode2DForce);
        Step();
        const Vector2f centre = body.GetWorldCenterOfMass();
        // The centre of mass must stay out at the fixture; a fallback to the body's origin would
        // put it at x = 0.
        EXPECT_NEAR(row.x, centre.x, 0.1f) << row.what << ": not moved to the origin";
        EXPECT_NEAR(50.0f, centre.y, 0.1f) << row.what;
        EXPECT_TRUE(std::isfinite(body.GetAngularVelocity())) << row.what;
        EXPECT_NE(0.0f, body.GetAngularVelocity()) << row.what;
    }
}

namespace
{
// Two unit boxes resting on a ground box whose top is at y = 0.
struct Stack2D
{
    Rigidbody2D* lower = nullptr;
    Rigidbody2D* upper = nullptr;
};
} // namespace

// No finite force throws a body, or the box it rests on, anywhere: the
// forces take the scripts' range, their sum saturates, and the untouched
// box stays where it rests while the pushed one flies up.
TEST_F(Rigidbody2DTest, HugeForcesLeaveTheBoxBelowWhereItRests)
{
    const float kMax = std::numeric_limits<float>::max();
    struct Row
    {
        const char* what;
        float mass;
        float force;
        int calls;
    };
    // Each row strains another stage: twice the largest float overflows the sum, dividing it by a
    // mass of 0.0001 overflows the acceleration, and a thousand calls build the total up to 1e21.
    const Row rows[] = {
        {"two forces of the largest float", 1.0f, kMax, 2},
        {"one on the lightest body", 0.0001f, kMax, 1},
        {"a thousand of 1e18", 1.0f, 1e18f, 1000},
        {"two of 1e18 (control)", 1.0f, 1e18f, 2},
    };
    for (const Row& row : rows)
    {
        Tovix::GameObject& ground = Make("Ground", Vector3f(0, -0.5f, 0));
        // The ground is 1 high and centred at -0.5. Without a rigid body it stays fixed.
        Add<BoxCollider2D>(ground).SetSize(Vector2f(20, 1));
        Stack2D stack;
        for (int i = 0; i < 2; ++i)
        {
            // Centres at 0.5 and 1.5 stack the unit boxes flush on the ground and on each other.
            Rigidbody2D& body = MakeBody(i == 0 ? "Lower" : "Upper", Vector3f(0, 0.5f + float(i), 0));
            Add<BoxCollider2D>(body.GetGameObject());
            (i == 0 ? stack.lower : stack.upper) = &body;
        }
        Step(20);
        // The rest position is measured after settling, because the contact skins keep it from
        // being exactly 0.5.
        const Vector3f rest = stack.lower->GetTransform().GetPosition();
        // Changed only now, so that every row settles with the same default masses.
        stack.upper->SetMass(row.mass);
        // All the calls come before the next step, so their forces add up within a single step.
        for (int i = 0; i < row.calls; ++i)
            stack.upper->AddForce(Vector2f(0, row.force), kForceMode2DForce);
        for (int i = 0; i < 30; ++i)
        {
            // Checked after every step, so a failure names the step in which a state first stopped
            // being finite.
            Step();
            ASSERT_TRUE(stack.upper->HasFiniteBodyState()) << row.what << ", step " << i;
            ASSERT_TRUE(stack.lower->HasFiniteBodyState()) << row.what << ", step " << i;
        }
        const Vector3f lower = stack.lower->GetTransform().GetPosition();
        EXPECT_NEAR(rest.x, lower.x, 0.01f) << row.what;
        EXPECT_NEAR(rest.y, lower.y, 0.01f) << row.what;
        // The upper box starts near 1.5, so a single step at the limit of 100 units is enough to
        // take it past this height.
        EXPECT_GT(stack.upper->GetTransform().GetPosition().y, 100.0f) << row.what << ": the pushed box flew up";
        // The stack and the ground are removed here because the next row builds its own in the
        // same place.
        DestroyObjectHighLevel(&stack.upper->GetGameObject());
        DestroyObjectHighLevel(&stack.lower->GetGameObject());
        DestroyObjectHighLevel(&ground);
    }
}

// Any finite velocity moves a body at most b2_maxTranslation (100) a step,
// and a move to a far target moves it towards the target at that pace:
// never to a stop, never to the world origin.
TEST_F(Rigidbody2DTest, FastBodiesAndFarMovesTravelTheMaximumTranslationPerStep)
{
    struct Row
    {
        const char* what;
        bool move;
        float x;
    };
    const Row rows[] = {
        {"velocity 1e20", false, 1e20f},
        {"velocity 1e30", false, 1e30f},
        {"velocity -1e30", false, -1e30f},
        {"MovePosition to 1e30", true, 1e30f},
        {"MovePosition to 1e37", true, 1e37f},
    };
    for (const Row& row : rows)
    {
        Rigidbody2D& body = MakeBody(row.what, Vector3f(5, 0.5f, 0));
        Add<BoxCollider2D>(body.GetGameObject());
        body.SetGravityScale(0);
        // The move rows run on a kinematic body and the velocity rows on a dynamic one, so the
        // limit is tested for both kinds.
        body.SetIsKinematic(row.move);
        const float direction = row.x > 0 ? 1.0f : -1.0f;
        for (int step = 1; step <= 3; ++step)
        {
            // A move lasts for one step and is asked for again each time. The velocity is set
            // once, so steps two and three show that it persists after the first limited step.
            if (row.move)
                body.MovePosition(Vector2f(row.x, 0.5f));
            else if (step == 1)
                body.SetVelocity(Vector2f(row.x, 0));
            Step();
            ASSERT_TRUE(body.HasFiniteBodyState()) << row.what;
            // From x = 5 the positions are 105, 205 and 305, or -95, -195 and -295 for the
            // negative velocity.
            EXPECT_NEAR(5.0f + direction * 100.0f * float(step), body.GetPosition().x, 0.01f) << row.what << ", step " << step;
            EXPECT_NEAR(0.5f, body.GetPosition().y, 1e-4f) << row.what;
        }
        DestroyObjectHighLevel(&body.GetGameObject());
    }
}
