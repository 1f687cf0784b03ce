// The kit's scenes against the same scenes built in raw Bullet, and the
// rules the kit adds on top of Bullet: unclamped drag, the angular velocity
// cap, the validity tests, materials per contact, group and pair filters.
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds small scenes through the kit and compares what they do with closed formulas, a raw Bullet
// world or fixed bounds. The fixture makes an SDK and one scene before each test and releases the
// SDK afterwards; tests add bodies with Box, advance time with Step and read the result back from
// the actors. Errors gather in the stream shared by the SDK and the test, so their number shows
// whether a problem was reported, and how often. Several tests reach the Bullet body behind an
// actor to create states that the kit's setters refuse or cap.
class RecordingStream : public NxUserOutputStream
{
public:
    // Keeps a copy of the text alone; the code, file and line are dropped, so tests tell errors
    // apart by searching the message.
    void reportError(NxErrorCode, const char* message, const char*, int) override { errors.push_back(message); }
    // An assertion is answered with "continue" and not added to errors, so a test that counts
    // errors does not see it.
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
    std::vector<std::string> errors;
};

// Seconds per step, which is 50 Hz. The raw Bullet world uses the same value, so heights can be
// compared step for step.
const float kStep = 0.02f;

class Kit : public testing::Test
{
protected:
    // Runs before each test. The skin width is set while the SDK has no scene yet, so the scene
    // and its shapes are created with it in place.
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
        ASSERT_NE(nullptr, sdk);
        sdk->setParameter(NX_SKIN_WIDTH, 0.01f); // the engine's
        NxSceneDesc desc;
        desc.gravity = NxVec3{0.0f, -9.81f, 0.0f};
        scene = sdk->createScene(desc);
    }
    // Only the SDK is released here. The stream is a member of the fixture, so it still exists
    // while the SDK shuts down.
    void TearDown() override { sdk->release(); }

    // The body is taken by value so that its address can go into the descriptor; a null body makes
    // the actor static. The shape, body and descriptor are locals, so these pointers are good only
    // until createActor returns. A refused descriptor gives null.
    NxActor* Box(const NxVec3& position, const NxVec3& halfExtents, bool dynamic, NxBodyDesc body = NxBodyDesc())
    {
        NxShapeDesc shape(NX_SHAPE_BOX);
        shape.dimensions = halfExtents;
        NxActorDesc desc;
        desc.globalPose.p = position;
        desc.body = dynamic ? &body : nullptr;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            scene->simulate(kStep);
    }

    RecordingStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

// The same fall in Bullet without the kit.
std::vector<float> RawBulletFall(float y0, int steps)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world is declared after the parts it points to, so it is destroyed before them.
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    // Without a motion state the body itself holds the pose: it is set directly on the body and
    // read back from it below.
    btRigidBody body(1.0f, nullptr, &shape, inertia);
    body.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, y0, 0)));
    body.setDamping(0.0f, 0.0f);
    world.addRigidBody(&body);
    std::vector<float> heights;
    for (int i = 0; i < steps; ++i)
    {
        // Zero substeps make Bullet advance once by exactly kStep. With substeps allowed it would
        // collect time and advance in its own fixed steps of 1/60 s, and the heights would no
        // longer match the kit's.
        world.stepSimulation(kStep, 0);
        heights.push_back(body.getWorldTransform().getOrigin().y());
    }
    // The body is declared after the world and so destroyed before it; left in, the world would
    // hold a dangling pointer.
    world.removeRigidBody(&body);
    return heights;
}
} // namespace

TEST_F(Kit, FreeFallFollowsTheStepFormulaAndRawBullet)
{
    NxBodyDesc body;
    body.angularDamping = 0.0f;
    NxActor* actor = Box(NxVec3{0.0f, 100.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true, body);
    ASSERT_NE(nullptr, actor);
    const std::vector<float> raw = RawBulletFall(100.0f, 50);
    for (int n = 1; n <= 50; ++n)
    {
        Step(1);
        // Velocity is advanced before position, so step i falls i * g * h * h and n steps add up
        // to n * (n + 1) / 2 of these. After 50 steps that is 0.003924 * 1275, about 5.003 m,
        // where the continuous formula would give 4.905 m.
        const double expected = 100.0 - 9.81 * kStep * kStep * n * (n + 1) / 2.0;
        const float y = actor->getGlobalPosition().y;
        EXPECT_NEAR(expected, y, 1e-3) << "step " << n;
        // Entry n - 1 holds the raw height after n steps.
        EXPECT_NEAR(raw[size_t(n - 1)], y, 1e-5) << "step " << n;
    }
}

TEST_F(Kit, ABoxComesToRestOnTheGroundAndSleeps)
{
    // The ground's top face is at -0.5 + 0.5 = 0, so a crate with half size 0.5 rests with its
    // centre at 0.5.
    Box(NxVec3{0.0f, -0.5f, 0.0f}, NxVec3{5.0f, 0.5f, 5.0f}, false);
    NxActor* crate = Box(NxVec3{0.0f, 2.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    // -1 means that the crate never slept. The loop ends at the first sleeping step or after 150
    // steps, which is 3 s.
    int sleptAt = -1;
    for (int i = 0; i < 150 && sleptAt < 0; ++i)
    {
        Step(1);
        if (crate->isSleeping())
            sleptAt = i;
    }
    EXPECT_NEAR(0.5f, crate->getGlobalPosition().y, 0.01f);
    // This check has to stand beside the next one: -1 would pass the upper bound.
    EXPECT_GE(sleptAt, 0);
    EXPECT_LE(sleptAt * kStep, 2.0f);
}

TEST_F(Kit, MassFromShapesMatchesBulletsPrincipalAxes)
{
    NxBodyDesc body;
    NxShapeDesc a(NX_SHAPE_BOX);
    a.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
    NxShapeDesc b(NX_SHAPE_SPHERE);
    b.radius = 0.5f;
    b.localPose.p = NxVec3{2.0f, 1.0f, 0.0f};
    NxActorDesc desc;
    desc.body = &body;
    desc.shapes = {&a, &b};
    NxActor* actor = scene->createActor(desc);
    // Density 0 with a total mass of 3 asks for the mass to be given and shared out among the
    // shapes.
    ASSERT_TRUE(actor->updateMassFromShapes(0.0f, 3.0f));

    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btSphereShape sphere(0.5f);
    btCompoundShape compound;
    compound.addChildShape(btTransform::getIdentity(), &box);
    compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(2, 1, 0)), &sphere);
    const float boxVolume = 1.0f, sphereVolume = 4.0f / 3.0f * 3.14159265f * 0.125f;
    // The total is divided by volume, since both shapes have the same density. The box has volume
    // 1 and the sphere about 0.5236, so they get about 1.969 and 1.031. The centre of mass is then
    // at x = 2 * 1.031 / 3, about 0.687.
    const btScalar masses[2] = {3.0f * boxVolume / (boxVolume + sphereVolume), 3.0f * sphereVolume / (boxVolume + sphereVolume)};
    btTransform principal;
    btVector3 inertia;
    compound.calculatePrincipalAxisTransform(masses, principal, inertia);

    const NxPose massPose = actor->getCMassLocalPose();
    EXPECT_NEAR(principal.getOrigin().x(), massPose.p.x, 1e-5f);
    EXPECT_NEAR(principal.getOrigin().y(), massPose.p.y, 1e-5f);
    EXPECT_NEAR(3.0f, actor->getMass(), 1e-5f);
    EXPECT_NEAR(inertia.x(), actor->getMassSpaceInertiaTensor().x, 1e-4f);
    // The actor frame stays where it was: only the centre of mass moved.
    EXPECT_NEAR(0.0f, actor->getGlobalPosition().x, 1e-6f);
    // The actor stands at the origin without rotation, so the global centre of mass equals the
    // local offset.
    EXPECT_NEAR(principal.getOrigin().x(), actor->getCMassGlobalPose().p.x, 1e-5f);
}

TEST_F(Kit, DragIsAppliedUnclampedAndAngularVelocityIsCapped)
{
    NxBodyDesc body;
    body.flags |= NX_BF_DISABLE_GRAVITY;
    body.linearDamping = 10.0f;
    // No angular drag, so the spin read after the step shows the cap alone.
    body.angularDamping = 0.0f;
    NxActor* actor = Box(NxVec3{0.0f, 0.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true, body);
    actor->setLinearVelocity(NxVec3{10.0f, 0.0f, 0.0f});
    actor->setAngularVelocity(NxVec3{0.0f, 100.0f, 0.0f});
    Step(1);
    // One step multiplies the speed by 1 - 10 * 0.02 = 0.8, from 10 to 8. Bullet's own damping is
    // clamped to the range 0 to 1 and could not express a drag of 10.
    EXPECT_NEAR(10.0f * (1.0f - 10.0f * kStep), actor->getLinearVelocity().x, 1e-4f);
    // The test sets no cap, so 7 is the limit a default body descriptor brings.
    EXPECT_NEAR(7.0f, actor->getAngularVelocity().y, 1e-4f);
    // Drag of 60 at 50 Hz would reverse the velocity: it stops instead.
    actor->setLinearDamping(60.0f);
    // The factor would be 1 - 60 * 0.02 = -0.2 and turn 8 into -1.6. The result is exactly zero,
    // hence the comparison without a tolerance below.
    Step(1);
    EXPECT_EQ(0.0f, actor->getLinearVelocity().x);
}

TEST_F(Kit, HugeLoadsStayFiniteAndANonFiniteBodyReturnsToItsLastPoseAtRest)
{
    // Just below the largest float: one such load is finite, but its square, or the sum of two,
    // overflows to infinity.
    const float huge = 3.4e38f;
    NxBodyDesc body;
    body.flags |= NX_BF_DISABLE_GRAVITY;
    NxActor* spun = Box(NxVec3{0.0f, 5.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true, body);
    NxActor* pushed = Box(NxVec3{5.0f, 5.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true, body);
    NxActor* overflowed = Box(NxVec3{-5.0f, 5.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true, body);
    for (int i = 0; i < 50; ++i)
    {
        spun->addTorque(NxVec3{huge, huge, huge}, NX_FORCE);
        pushed->addForce(NxVec3{huge, 0.0f, 0.0f}, NX_FORCE);
        overflowed->addTorque(NxVec3{huge, 0.0f, 0.0f}, NX_FORCE);
        overflowed->addTorque(NxVec3{huge, 0.0f, 0.0f}, NX_FORCE); // the sum is infinite: dropped
        Step(1);
    }
    EXPECT_TRUE(NxIsFinite(spun->getGlobalPose()));
    const NxVec3 w = spun->getAngularVelocity();
    EXPECT_TRUE(NxIsFinite(w)) << "the cap before each step scales, it does not multiply infinity by zero";
    EXPECT_LT(std::fabs(w.x), 1e16f) << "at most one step's bounded change past the cap";
    EXPECT_TRUE(NxIsFinite(pushed->getGlobalPose()));
    EXPECT_TRUE(NxIsFinite(pushed->getLinearVelocity()));
    EXPECT_TRUE(NxIsFinite(overflowed->getGlobalPose()));
    // The infinite sum is discarded as a whole in each of the 50 steps, so no spin ever builds up.
    EXPECT_EQ(0.0f, overflowed->getAngularVelocity().x);
    // Extreme loads are absorbed without a report. The list being empty here also lets the count
    // below start from zero.
    EXPECT_TRUE(stream.errors.empty());

    // A body the solver left non-finite anyway.
    const NxPose before = pushed->getGlobalPose();
    // Written straight into the Bullet body, past the kit's setter. The pose saved just before is
    // the last finite one.
    pushed->bulletBody()->setLinearVelocity(btVector3(NAN, 0.0f, 0.0f));
    Step(1);
    // Compared exactly, because the old pose is put back and not computed again.
    EXPECT_EQ(before.p.x, pushed->getGlobalPose().p.x);
    EXPECT_EQ(0.0f, pushed->getLinearVelocity().x);
    EXPECT_EQ(0.0f, pushed->getAngularVelocity().y);
    // An assertion that ends the test, as the next line reads the first element.
    ASSERT_EQ(1u, stream.errors.size());
    EXPECT_NE(std::string::npos, stream.errors[0].find("non-finite"));
    Step(5);
    EXPECT_EQ(1u, stream.errors.size()) << "at rest and finite from then on";
    for (int i = 0; i < 10; ++i)
    {
        // The body is broken again before each step. It must recover each time, while the report
        // made earlier stays the only one.
        pushed->bulletBody()->setLinearVelocity(btVector3(NAN, 0.0f, 0.0f));
        Step(1);
        EXPECT_TRUE(NxIsFinite(pushed->getLinearVelocity()));
    }
    EXPECT_EQ(1u, stream.errors.size()) << "one report per body";
}

// Bullet stops simulating a moving body whose box swept over the step spans
// 1e6 m, and never starts it again: no speed gets there, and a body stopped
// anyway is put back at rest and simulated again, with one report.
TEST_F(Kit, NoSpeedSwitchesABodyOffAndASwitchedOffBodyComesBack)
{
    Box(NxVec3{0.0f, -0.5f, 0.0f}, NxVec3{20.0f, 0.5f, 20.0f}, false);
    NxActor* fast = Box(NxVec3{0.0f, 3.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    fast->setLinearVelocity(NxVec3{3e38f, 0.0f, 0.0f});
    EXPECT_EQ(NX_LINEAR_VELOCITY_LIMIT, fast->getLinearVelocity().x) << "the setter caps the length";
    // At 1e8 m/s one step would cover 2e6 m, more than the 1e6 m at which Bullet stops simulating
    // the body.
    fast->bulletBody()->setLinearVelocity(btVector3(1e8f, 0.0f, 0.0f)); // past the setter
    Step(1);
    EXPECT_NE(DISABLE_SIMULATION, fast->bulletBody()->getActivationState());
    EXPECT_GT(fast->getGlobalPosition().x, 1.0f);
    EXPECT_LE(fast->getGlobalPosition().x, 2.5e5f + 1.0f) << "one step's travel is capped";
    EXPECT_TRUE(stream.errors.empty());

    NxActor* stopped = Box(NxVec3{5.0f, 3.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    // Ten steps of falling give the body about 1.96 m/s downwards, so the zero speed checked below
    // comes from being put at rest.
    Step(10);
    // The first round may report; the ten after it must restore the body silently.
    for (int i = 0; i < 11; ++i)
    {
        stopped->bulletBody()->forceActivationState(DISABLE_SIMULATION);
        Step(1);
        EXPECT_NE(DISABLE_SIMULATION, stopped->bulletBody()->getActivationState()) << i;
    }
    EXPECT_EQ(1u, stream.errors.size()) << "one report per body";
    EXPECT_EQ(0.0f, stopped->getLinearVelocity().y) << "put back at rest";
    // Two seconds are ample: from about 2.8 m the body needs roughly 0.7 s to reach the ground.
    Step(100);
    EXPECT_NEAR(0.5f, stopped->getGlobalPosition().y, 0.02f) << "simulated again: it fell and rests";

    // Setting its pose switches a body on again too.
    stopped->bulletBody()->forceActivationState(DISABLE_SIMULATION);
    stopped->setGlobalPosition(NxVec3{5.0f, 2.0f, 0.0f});
    // Bullet's setActivationState and activate leave a body in this state as it is, so the pose
    // setter has to do more than wake it.
    EXPECT_NE(DISABLE_SIMULATION, stopped->bulletBody()->getActivationState());
}

// A speed the setters take reads back finite: tiny ones as they were set,
// subnormal ones included, long ones capped to the limit.
TEST_F(Kit, SpeedSettersKeepTinySpeedsAndCapLongOnes)
{
    NxActor* body = Box(NxVec3{0.0f, 3.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    // The same value goes into all three components, so the length is the component times the
    // square root of 3, and a capped vector has limit / 1.7320508 in each. In float, the square of
    // 1e-38 underflows to zero and that of 3e38 overflows, so a plain length would be useless at
    // both ends.
    const struct
    {
        float component, expected;
    } cases[] = {{1.4e-45f, 1.4e-45f}, {1e-38f, 1e-38f}, {2.0f, 2.0f}, {3e38f, NX_LINEAR_VELOCITY_LIMIT / 1.7320508f}};
    for (const auto& c : cases)
    {
        body->setLinearVelocity(NxVec3{c.component, c.component, c.component});
        // The expected values are shared, so the angular setter is held to the same limit as the
        // linear one. No step runs here, and the cap of 7 does not come in.
        body->setAngularVelocity(NxVec3{c.component, c.component, c.component});
        for (const NxVec3& v : {body->getLinearVelocity(), body->getAngularVelocity()})
        {
            EXPECT_TRUE(NxIsFinite(v)) << c.component;
            EXPECT_FLOAT_EQ(c.expected, v.x) << c.component;
        }
    }
}

TEST_F(Kit, IllegalShapesAndPosesAreRefused)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        NxShapeType type;
        NxVec3 dimensions;
        float radius;
        NxVec3 position;
    };
    // A row breaks one value and keeps the others legal, so a refusal can only come from that
    // value.
    const Case cases[] = {
        {"NaN box", NX_SHAPE_BOX, {nan, 1, 1}, 1, {0, 0, 0}},
        {"infinite box", NX_SHAPE_BOX, {INFINITY, 1, 1}, 1, {0, 0, 0}},
        {"negative box", NX_SHAPE_BOX, {-1, 1, 1}, 1, {0, 0, 0}},
        {"zero sphere", NX_SHAPE_SPHERE, {1, 1, 1}, 0, {0, 0, 0}},
        {"NaN pose", NX_SHAPE_SPHERE, {1, 1, 1}, 1, {nan, 0, 0}},
    };
    for (const Case& c : cases)
    {
        NxShapeDesc shape(c.type);
        shape.dimensions = c.dimensions;
        shape.radius = c.radius;
        shape.localPose.p = c.position;
        EXPECT_FALSE(shape.isValid()) << c.name;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        EXPECT_EQ(nullptr, scene->createActor(desc)) << c.name;
    }
    // A refused descriptor leaves no actor behind in the scene.
    EXPECT_EQ(0, scene->getNbActors());
    EXPECT_FALSE(stream.errors.empty());
}

// A body whose box is no longer finite (its pose blew up inside the solver)
// pairs with nothing, so its NaN never reaches what it would have touched;
// a zero rotation is refused before it gets there.
TEST_F(Kit, ABodyWithANonFiniteBoxPairsWithNothing)
{
    Box(NxVec3{0.0f, -0.5f, 0.0f}, NxVec3{20.0f, 0.5f, 20.0f}, false);
    NxActor* crate = Box(NxVec3{6.0f, 0.5f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    NxActor* broken = Box(NxVec3{0.0f, 0.5f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    Step(30);
    const NxPose kept = broken->getGlobalPose();
    // A quaternion of length zero is no rotation; the setter leaves the pose as it was.
    broken->setGlobalPose(NxPose{NxQuat{0.0f, 0.0f, 0.0f, 0.0f}, NxVec3{0.0f, 0.5f, 0.0f}});
    EXPECT_EQ(kept.q.w, broken->getGlobalPose().q.w);

    btRigidBody* body = broken->bulletBody();
    btTransform nowhere = body->getWorldTransform();
    nowhere.setOrigin(btVector3(std::nanf(""), 0.5f, 0.0f));
    // Goes past the kit, to put a NaN origin where the pose setter would not be the one to judge
    // it.
    body->setWorldTransform(nowhere);
    body->setLinearVelocity(btVector3(INFINITY, 0.0f, 0.0f));
    Step(60);
    const NxVec3 p = crate->getGlobalPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(0.5f, p.y, 0.01f);
    // The crate was neither pushed nor dropped, though it shared the scene with the broken body
    // for 60 steps.
    EXPECT_NEAR(6.0f, p.x, 0.01f);
}

TEST_F(Kit, GroupsAndIgnoredPairsLetBodiesPassThrough)
{
    NxActor* ground = Box(NxVec3{0.0f, -0.5f, 0.0f}, NxVec3{5.0f, 0.5f, 5.0f}, false);
    NxActor* grouped = Box(NxVec3{-2.0f, 1.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    NxActor* paired = Box(NxVec3{2.0f, 1.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    NxActor* resting = Box(NxVec3{0.0f, 1.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    grouped->getShapes()[0]->setGroup(5);
    // Group 5 no longer meets group 0, where the ground's shape was left. The next line switches
    // off one pair of shapes instead of whole groups.
    scene->setGroupCollisionFlag(5, 0, false);
    scene->setShapePairFlags(*paired->getShapes()[0], *ground->getShapes()[0], NX_IGNORE_PAIR);
    Step(60);
    // With nothing to stop it, a body falls about 7.2 m in 60 steps, far below this bound. The
    // third box shows that the ground still holds others.
    EXPECT_LT(grouped->getGlobalPosition().y, -1.0f);
    EXPECT_LT(paired->getGlobalPosition().y, -1.0f);
    EXPECT_NEAR(0.5f, resting->getGlobalPosition().y, 0.02f);
}

TEST_F(Kit, TheHigherCombineModeWinsPerContact)
{
    // A ball dropped on the ground bounces by the combined restitution.
    struct Case
    {
        NxCombineMode groundMode, ballMode;
        float expected;
    };
    // The restitutions are 0 and 1, so average gives 0.5, maximum 1, minimum and product 0. The
    // third row proves that minimum ranks above average: the other way round it would expect 0.5.
    const Case cases[] = {{NX_CM_AVERAGE, NX_CM_AVERAGE, 0.5f}, {NX_CM_AVERAGE, NX_CM_MAX, 1.0f}, {NX_CM_MIN, NX_CM_AVERAGE, 0.0f},
                          {NX_CM_MULTIPLY, NX_CM_MIN, 0.0f}};
    for (const Case& c : cases)
    {
        NxMaterialDesc groundDesc;
        groundDesc.restitution = 0.0f;
        groundDesc.restitutionCombineMode = c.groundMode;
        NxMaterialDesc ballDesc;
        ballDesc.restitution = 1.0f;
        ballDesc.restitutionCombineMode = c.ballMode;
        EXPECT_NEAR(c.expected, NxCombine(std::max(c.groundMode, c.ballMode), 0.0f, 1.0f), 1e-6f);
        NxMaterial* groundMaterial = scene->createMaterial(groundDesc);
        NxMaterial* ballMaterial = scene->createMaterial(ballDesc);
        NxActor* ground = Box(NxVec3{0.0f, -0.5f, 0.0f}, NxVec3{5.0f, 0.5f, 5.0f}, false);
        ground->getShapes()[0]->setMaterial(groundMaterial->getMaterialIndex());
        // The ball is in fact a box with half size 0.5, so its centre rests at 0.5.
        NxActor* ball = Box(NxVec3{0.0f, 1.5f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
        ball->getShapes()[0]->setMaterial(ballMaterial->getMaterialIndex());
        ball->setLinearVelocity(NxVec3{0.0f, -5.0f, 0.0f});
        float highestAfterBounce = 0.0f;
        bool bounced = false;
        for (int i = 0; i < 60; ++i)
        {
            Step(1);
            // Heights count only from the first upward speed on; otherwise the starting height of
            // 1.5 would pass for a bounce.
            if (ball->getLinearVelocity().y > 0.0f)
                bounced = true;
            if (bounced)
                highestAfterBounce = std::max(highestAfterBounce, ball->getGlobalPosition().y);
        }
        // Only the extremes are checked by height. For 0.5 the NxCombine check above has to do.
        if (c.expected > 0.9f)
        {
            EXPECT_GT(highestAfterBounce, 1.0f) << int(c.groundMode) << " " << int(c.ballMode);
        }
        else if (c.expected == 0.0f)
        {
            EXPECT_LT(highestAfterBounce, 0.6f) << int(c.groundMode) << " " << int(c.ballMode);
        }
        // The next case builds its bodies in the same place, so these must go first. The actors
        // are released before the materials their shapes refer to.
        scene->releaseActor(*ground);
        scene->releaseActor(*ball);
        scene->releaseMaterial(*groundMaterial);
        scene->releaseMaterial(*ballMaterial);
    }
}

TEST_F(Kit, SleepingAndWakingKeepTheirCounter)
{
    NxActor* actor = Box(NxVec3{0.0f, 0.0f, 0.0f}, NxVec3{0.5f, 0.5f, 0.5f}, true);
    actor->putToSleep();
    EXPECT_TRUE(actor->isSleeping());
    actor->wakeUp(0.4f);
    EXPECT_FALSE(actor->isSleeping());
    NxBodyDesc saved;
    actor->setLinearVelocity(NxVec3{1.0f, 2.0f, 3.0f});
    actor->saveBodyToDesc(saved);
    EXPECT_EQ(2.0f, saved.linearVelocity.y);
    // No step ran since wakeUp, so the counter is still the value given there, and setting a
    // velocity did not change it.
    EXPECT_NEAR(0.4f, saved.wakeUpCounter, 1e-6f);
}

TEST(KitVersion, AnotherVersionGivesNoSDK)
{
    RecordingStream stream;
    // Creation fails with null, so there is nothing to release, and the refusal is reported
    // exactly once.
    EXPECT_EQ(nullptr, NxCreatePhysicsSDK(0x02070000, nullptr, &stream));
    EXPECT_EQ(1u, stream.errors.size());
}
