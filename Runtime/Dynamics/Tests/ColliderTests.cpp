// Colliders: where the shape lives (the nearest body, else a static actor),
// the scale baked into the kit shapes, the centre offset's effect on the
// centre of mass, and shapes refused for illegal sizes.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/TovixProfiler.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

using namespace PhysicsTest;

// Each kind of shape takes the scale in its own way. A box scales per axis and drops the sign, a
// sphere uses the largest axis, and a capsule uses y for its height and the other two axes for its
// radius. Sizes that would reach zero or less end at 0.00001.
TEST(Collider, ScaleIsBakedIntoTheKitShapes)
{
    struct Case
    {
        const char* name;
        int kind; // 0 box, 1 sphere, 2 capsule
        Vector3f scale;
        Vector3f size;   // box size; sphere (radius); capsule (radius, height, direction)
        Vector3f expect; // box half extents; sphere (radius); capsule (radius, height)
    };
    // Box: 2 * 1 / 2 = 1, 4 * 0.5 / 2 = 1, 6 * 2 / 2 = 6. Sphere: 0.5 * 3 = 1.5. The kit's capsule
    // height leaves out the two caps: 2 - 2 * 0.5 = 1, while 0.8 - 1 is negative and goes to the
    // floor. The x capsule still takes its height from the y scale: 2 * 2 - 2 * 0.5 = 3.
    const Case cases[] = {
        {"box (2,4,6) under (-1,0.5,2)", 0, {-1.0f, 0.5f, 2.0f}, {2.0f, 4.0f, 6.0f}, {1.0f, 1.0f, 6.0f}},
        {"sphere 0.5 under (1,3,2)", 1, {1.0f, 3.0f, 2.0f}, {0.5f, 0, 0}, {1.5f, 0, 0}},
        {"sphere 0.5 under (0,0,0)", 1, {0.0f, 0.0f, 0.0f}, {0.5f, 0, 0}, {0.00001f, 0, 0}},
        {"capsule 0.5, 2", 2, {1.0f, 1.0f, 1.0f}, {0.5f, 2.0f, 1}, {0.5f, 1.0f, 0}},
        {"capsule 0.5, 0.8", 2, {1.0f, 1.0f, 1.0f}, {0.5f, 0.8f, 1}, {0.5f, 0.00001f, 0}},
        {"x capsule under (1,2,1)", 2, {1.0f, 2.0f, 1.0f}, {0.5f, 2.0f, 0}, {0.5f, 3.0f, 0}},
    };
    for (const Case& c : cases)
    {
        Tovix::GameObject& go = Placed(c.name, Vector3f(0.0f, 0.0f, 0.0f));
        go.GetTransform().SetLocalScale(c.scale);
        Collider* collider = nullptr;
        if (c.kind == 0)
        {
            BoxCollider& box = Add<BoxCollider>(go);
            box.SetSize(c.size);
            collider = &box;
        }
        else if (c.kind == 1)
        {
            SphereCollider& sphere = Add<SphereCollider>(go);
            sphere.SetRadius(c.size.x);
            collider = &sphere;
        }
        else
        {
            CapsuleCollider& capsule = Add<CapsuleCollider>(go);
            // The direction travels as a float in the size vector, with 0 for x and 1 for y, and
            // is turned back into an index here.
            capsule.SetDirection(int(c.size.z));
            capsule.SetRadius(c.size.x);
            capsule.SetHeight(c.size.y);
            collider = &capsule;
        }
        // There is no ReCreate before this, so the setters themselves must have brought the kit
        // shape up to date.
        NxShape* shape = collider->GetShape();
        ASSERT_NE(nullptr, shape) << c.name;
        if (c.kind == 0)
        {
            const NxVec3 d = shape->getDimensions();
            EXPECT_NEAR(c.expect.x, d.x, 1e-5f) << c.name;
            EXPECT_NEAR(c.expect.y, d.y, 1e-5f) << c.name;
            EXPECT_NEAR(c.expect.z, d.z, 1e-5f) << c.name;
        }
        else
        {
            // This tolerance is smaller than the floor of 0.00001, so a radius of 0 under the zero
            // scale would fail.
            EXPECT_NEAR(c.expect.x, shape->getRadius(), 1e-6f) << c.name;
            if (c.kind == 2)
            {
                EXPECT_NEAR(c.expect.y, shape->getHeight(), 1e-5f) << c.name;
            }
        }
    }
}

TEST(Collider, AChildColliderUnderTwoBodiesAttachesToTheNearerOneThenMovesUp)
{
    Rigidbody& outer = Crate(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& inner = Crate(Vector3f(0.0f, 2.0f, 0.0f), &outer.GetGameObject().GetTransform());
    Tovix::GameObject& leaf = Placed("Leaf", Vector3f(0.0f, 4.0f, 0.0f), &inner.GetGameObject().GetTransform());
    SphereCollider& sphere = Add<SphereCollider>(leaf);
    // The leaf has no body of its own, so the search climbs its parents and stops at the first
    // body it meets.
    EXPECT_EQ(&inner, sphere.GetRigidbody());
    // While the inner body goes away it is skipped: the search goes on upwards.
    EXPECT_EQ(&outer, sphere.FindNewAttachedRigidbody(&inner));
    // Only the body component goes; its game object stays in the hierarchy with the leaf below it.
    // The sphere has to be attached again to the outer body and must not keep a pointer to the
    // destroyed one.
    DestroyObjectHighLevel(&inner);
    EXPECT_EQ(&outer, sphere.GetRigidbody());
    DestroyObjectHighLevel(&outer);
    // With no body left above it, the sphere still has a shape, now a static one, which is why the
    // body is null while the shape is not.
    ASSERT_NE(nullptr, sphere.GetShape());
    EXPECT_EQ(nullptr, sphere.GetRigidbody());
}

TEST(Collider, DisablingRemovesTheShapeAndEnablingMakesItAgain)
{
    Rigidbody& outer = Crate(Vector3f(0.0f, 0.0f, 0.0f));
    Tovix::GameObject& side = Placed("Side", Vector3f(5.0f, 0.0f, 0.0f), &outer.GetGameObject().GetTransform());
    BoxCollider& box = Add<BoxCollider>(side);
    EXPECT_EQ(&outer, box.GetRigidbody());
    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    // Disabling twice must be harmless, as the shape is already gone the second time.
    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    // Enabling makes a new shape and finds the body again, so the collider returns to the parent's
    // body.
    box.SetEnabled(true);
    EXPECT_EQ(&outer, box.GetRigidbody());
}

TEST(Collider, ACentreOffsetMovesTheCentreOfMassAsBulletsPrincipalAxesDo)
{
    Tovix::GameObject& go = Placed("Body", Vector3f(1.0f, 1.0f, 1.0f));
    BoxCollider& box = Add<BoxCollider>(go);
    Rigidbody& body = Add<Rigidbody>(go);
    Tovix::GameObject& child = Placed("Child", Vector3f(0.0f, 0.0f, 0.0f), &go.GetTransform());
    // Puts the child exactly on the body's origin, so that the sphere's centre is the one source
    // of the offset.
    child.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    SphereCollider& sphere = Add<SphereCollider>(child);
    sphere.SetCenter(Vector3f(2.0f, 0.0f, 0.0f));
    (void)box;
    // A unit box at the origin and a sphere of radius 0.5 two metres along x,
    // masses by volume summing to 1.
    const float boxVolume = 1.0f, sphereVolume = 4.0f / 3.0f * 3.14159265f * 0.125f;
    // The box is centred on the origin and adds nothing to the sum. The sphere's volume is about
    // 0.524, so the centre of mass lies at 2 * 0.524 / 1.524, about 0.687 along x.
    const float expected = 2.0f * sphereVolume / (boxVolume + sphereVolume);
    EXPECT_NEAR(expected, body.GetCenterOfMass().x, 1e-5f);
    EXPECT_NEAR(1.0f + expected, body.GetWorldCenterOfMass().x, 1e-5f);
    EXPECT_NEAR(1.0f, body.GetMass(), 1e-5f);
    // The offset moves the centre of mass but not the body's position, which stays on the
    // transform at x = 1.
    EXPECT_NEAR(1.0f, body.GetPosition().x, 1e-6f);
}

TEST(Collider, StaticCollidersFollowTheirTransformAndBoundsWithoutAShape)
{
    Tovix::GameObject& go = Placed("Wall", Vector3f(3.0f, 0.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(go);
    // The bounds are centred on the transform plus this offset: (3,0,0) and (0,1,0) give (3,1,0).
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(nullptr, box.GetRigidbody());
    AABB bounds = box.GetBounds();
    EXPECT_NEAR(3.0f, bounds.m_Center.x, 1e-5f);
    EXPECT_NEAR(1.0f, bounds.m_Center.y, 1e-5f);
    // The bounds are read straight after the move with no step between, so the static shape must
    // follow at once.
    go.GetTransform().SetPosition(Vector3f(-3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(-3.0f, box.GetBounds().m_Center.x, 1e-5f);
    Vector3f closest;
    float sqrDistance;
    // The point is the centre of the moved box. A point inside the bounds is its own closest
    // point, so the distance is exactly 0.
    box.ClosestPointOnBounds(Vector3f(-3.0f, 1.0f, 0.0f), closest, sqrDistance);
    EXPECT_EQ(0.0f, sqrDistance);
    // Without a shape there is nothing to measure, and the bounds fall back to the transform's
    // position with no extent.
    box.SetEnabled(false);
    bounds = box.GetBounds();
    EXPECT_EQ(-3.0f, bounds.m_Center.x);
    EXPECT_EQ(0.0f, bounds.m_Extent.x);
}

TEST(Collider, IllegalSizesGiveNoShapeAndTheResetMessage)
{
    Tovix::GameObject& go = Placed("Broken", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(go);
    // Capture starts before the bad size is set, so the message is caught whether the setter or
    // ReCreate logs it. The check asks that it appears, not how often.
    LogCapture log;
    box.SetSize(Vector3f(std::nanf(""), 1.0f, 1.0f));
    box.ReCreate();
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_NE(std::string::npos, log.Stop().find("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it."));
}

TEST(Collider, TriggersHitRaycastsOnlyWhenTheManagerSaysSo)
{
    PhysicsManager& manager = StartPhysics();
    Tovix::GameObject& go = Placed("Trigger", Vector3f(0.0f, 0.0f, 0.0f));
    SphereCollider& sphere = Add<SphereCollider>(go);
    sphere.SetIsTrigger(true);
    EXPECT_TRUE(sphere.GetShape()->getFlag(NX_TRIGGER_ENABLE));
    EXPECT_FALSE(sphere.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
    manager.SetRaycastsHitTriggers(false);
    // The same value is set again on purpose: the raycast flag depends on the manager's setting as
    // well, so the setter has to refresh the flags even when the trigger state does not change.
    sphere.SetIsTrigger(true);
    EXPECT_TRUE(sphere.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
}

TEST(Collider, IgnoringTwoCollidersLetsACrateFallThroughTheGround)
{
    Tovix::GameObject& ground = Ground();
    Rigidbody& crate = Crate(Vector3f(0.0f, 1.0f, 0.0f));
    // The pair is named by collider, not by body, and has to be ignored before the first step, or
    // the crate could already be held by the ground.
    GetPhysicsManager().IgnoreCollision(*ground.QueryComponent<BoxCollider>(), *crate.GetGameObject().QueryComponent<BoxCollider>(), true);
    Step(50);
    // A crate held by the ground would stay above it, so a height below -1 means it went through.
    EXPECT_LT(crate.GetGameObject().GetTransform().GetPosition().y, -1.0f);
}

namespace
{
// The samples one action records on the main thread, by name.
std::map<std::string, int> SamplesOf(const std::function<void()>& action)
{
    // The profiler is started and taken down around each action, so the counts of one call do not
    // run into the next.
    TovixProfiler::Initialize();
    TovixProfiler::GetPtr()->SetEnabled(true);
    TovixProfiler::StartNewFrame(kProfilerGame);
    action();
    // The names are copied into strings, so the map stays valid after the profiler is gone. With
    // no recorder for this thread the map comes back empty.
    std::map<std::string, int> names;
    const TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    for (uint32_t i = 0; recorder != nullptr && i < recorder->GetUsedSamples(); ++i)
        if (const ProfilerInformation* information = recorder->GetSamples()[i].information)
            ++names[information->name];
    // The frame is closed after its samples have been read, and Cleanup comes last because the
    // loop above still uses the recorder's memory.
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    TovixProfiler::Cleanup();
    return names;
}
} // namespace

TEST(Collider, StaticCreationMovesAndResizesAndCreationOnABodyAreSampled)
{
    // These must match the profiler's labels letter for letter. A missing name reads as 0 from the
    // map, so a wrong label would pass the checks for 0; each label is therefore also expected
    // once somewhere in this test.
    const std::string create = "Static Collider.Create (Expensive delayed cost)";
    const std::string move = "Static Collider.Move (Expensive delayed cost)";
    const std::string modify = "Static Collider.Modify (Expensive delayed cost)";
    const std::string dynamic = "Dynamic Collider.Create";
    // Adding and resizing are passed as functions so that one sequence serves every shape. The
    // capsule comes twice because its radius and height have separate setters.
    struct Case
    {
        const char* what;
        std::function<Collider&(Tovix::GameObject&)> add;
        std::function<void(Collider&)> resize;
    } cases[] = {
        {"box", [](Tovix::GameObject& go) -> Collider& { return Add<BoxCollider>(go); },
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(Vector3f(2, 2, 2)); }},
        {"sphere", [](Tovix::GameObject& go) -> Collider& { return Add<SphereCollider>(go); },
         [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(2); }},
        {"capsule radius", [](Tovix::GameObject& go) -> Collider& { return Add<CapsuleCollider>(go); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetRadius(2); }},
        {"capsule height", [](Tovix::GameObject& go) -> Collider& { return Add<CapsuleCollider>(go); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(5); }},
    };
    for (const Case& c : cases)
    {
        Tovix::GameObject& go = Placed("Static", Vector3f(0, 0, 0));
        Collider* collider = nullptr;
        // The shape is made while the component is being added, so the add itself has to run
        // inside the recorded action.
        std::map<std::string, int> samples = SamplesOf([&] { collider = &c.add(go); });
        EXPECT_EQ(1, samples[create]) << c.what;
        EXPECT_EQ(0, samples[dynamic]) << c.what;
        samples = SamplesOf([&] { go.GetTransform().SetPosition(Vector3f(1, 2, 3)); });
        EXPECT_EQ(1, samples[move]) << c.what;
        samples = SamplesOf([&] { c.resize(*collider); });
        EXPECT_EQ(1, samples[modify]) << c.what;
        // The scale is baked into the kit shape, so a new scale counts as a resize and not as a
        // move.
        samples = SamplesOf([&] { go.GetTransform().SetLocalScale(Vector3f(2, 2, 2)); });
        EXPECT_EQ(1, samples[modify]) << c.what << ", scaled";
        DestroyHierarchy(go);
    }

    // On a body: created under the dynamic sample, resized without the static one.
    Tovix::GameObject& go = Placed("Body", Vector3f(0, 5, 0));
    // The body is added outside the recording and before the box, so the box is created on a body
    // from the start.
    Add<Rigidbody>(go);
    BoxCollider* box = nullptr;
    std::map<std::string, int> samples = SamplesOf([&] { box = &Add<BoxCollider>(go); });
    EXPECT_EQ(1, samples[dynamic]);
    EXPECT_EQ(0, samples[create]);
    samples = SamplesOf([&] { box->SetSize(Vector3f(2, 2, 2)); });
    EXPECT_EQ(0, samples[modify]);
}
