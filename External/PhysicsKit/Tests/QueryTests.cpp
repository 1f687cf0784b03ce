// The kit's scene queries against closed forms and against Bullet's own
// ray test of the same scene, and the per-shape rules they apply.
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/Tests/KitSceneTest.h"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Builds small scenes of boxes and spheres at known places, puts a ray, overlap or sweep question
// to the scene, a shape or an actor, and compares the answer with a number that can be worked out
// by hand. The fixture's helpers make a one-shape actor and hand back the created shape, so a test
// can compare pointers with what a query reports. One test instead builds the same boxes in a
// plain Bullet collision world and takes its answers as the expected ones. No test here calls
// simulate, so the queries must see shapes as soon as they are created or reflagged.
class Queries : public KitSceneTest
{
protected:
    // The descriptor holds plain pointers to the caller's shape and to the local body, so both
    // must live until createActor returns. A null body is what makes the actor static.
    NxActor* Actor(NxShapeDesc& shape, const NxVec3& position, bool dynamic = false)
    {
        NxBodyDesc body;
        NxActorDesc desc;
        desc.globalPose.p = position;
        desc.body = dynamic ? &body : nullptr;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    // Dimensions are half extents: a box at y 3 with 0.5 spans 2.5 to 3.5. The result is null when
    // the actor is refused, and otherwise the actor's one shape.
    NxShape* Box(const NxVec3& position, const NxVec3& halfExtents, NxCollisionGroup group = 0, bool dynamic = false)
    {
        NxShapeDesc shape(NX_SHAPE_BOX);
        shape.dimensions = halfExtents;
        shape.group = group;
        NxActor* actor = Actor(shape, position, dynamic);
        return actor != nullptr ? actor->getShapes()[0] : nullptr;
    }
    // The flags replace the descriptor's own shape flags rather than adding to them. The actor is
    // static.
    NxShape* Sphere(const NxVec3& position, float radius, unsigned flags = 0)
    {
        NxShapeDesc shape(NX_SHAPE_SPHERE);
        shape.radius = radius;
        shape.shapeFlags = flags;
        NxActor* actor = Actor(shape, position);
        return actor != nullptr ? actor->getShapes()[0] : nullptr;
    }
};

NxVec3 FromRaw(const btVector3& v)
{
    return NxVec3{v.x(), v.y(), v.z()};
}

// The direction has length 1, so a hit's distance is simply the drop in height from y to the face.
NxRay Down(float x, float y, float z)
{
    return NxRay{NxVec3{x, y, z}, NxVec3{0.0f, -1.0f, 0.0f}};
}

// Keeps a copy of each hit and returns true each time; with that answer the compound test below
// receives both boxes from one ray.
class Collect : public NxUserRaycastReport
{
public:
    bool onHit(const NxRaycastHit& hit) override
    {
        hits.push_back(hit);
        return true;
    }
    std::vector<NxRaycastHit> hits;
};
} // namespace

TEST_F(Queries, ClosestRayMeetsTheNearestFaceWithItsNormalAndDistance)
{
    NxShape* low = Box(NxVec3{0, 0.5f, 0}, NxVec3{0.5f, 0.5f, 0.5f});
    NxShape* high = Box(NxVec3{0, 3.0f, 0}, NxVec3{0.5f, 0.5f, 0.5f});
    NxRaycastHit hit;
    // The upper box tops out at 3.5, so the ray from y 10 travels 6.5. It runs off centre at x
    // 0.1, so that an impact point taken from the box's centre would fail.
    EXPECT_EQ(high, scene->raycastClosestShape(Down(0.1f, 10, 0.2f), NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0f));
    EXPECT_NEAR(6.5f, hit.distance, 1e-4f);
    EXPECT_NEAR(3.5f, hit.worldImpact.y, 1e-4f);
    EXPECT_NEAR(0.1f, hit.worldImpact.x, 1e-4f);
    EXPECT_NEAR(1.0f, hit.worldNormal.y, 1e-4f);
    // Too short, or starting between the boxes.
    EXPECT_EQ(nullptr, scene->raycastClosestShape(Down(0, 10, 0), NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 6.0f));
    // The start at y 2 is below the upper box's bottom (2.5) and above the lower one's top (1.0),
    // which leaves 1.0 to travel. The call before it stops at 6.0, short of the 6.5 it would need.
    EXPECT_EQ(low, scene->raycastClosestShape(Down(0, 2.0f, 0), NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0f));
    EXPECT_NEAR(1.0f, hit.distance, 1e-4f);
    EXPECT_TRUE(scene->raycastAnyShape(Down(0, 10, 0), NX_ALL_SHAPES, 0xFFFFFFFFu, 100.0f));
    EXPECT_FALSE(scene->raycastAnyShape(Down(5, 10, 0), NX_ALL_SHAPES, 0xFFFFFFFFu, 100.0f));
}

TEST_F(Queries, AnInfiniteRayIsClippedToTheWorldAndMeasuredAlongTheOriginalRay)
{
    Box(NxVec3{0, 0, 0}, NxVec3{1, 1, 1});
    NxRaycastHit hit;
    // From far away: Bullet's own end point from + dir x 3.4e38 would overflow.
    for (float distance : {FLT_MAX, INFINITY})
    {
        const NxRay ray{NxVec3{0, 5000, 0}, NxVec3{0, -1, 0}};
        ASSERT_NE(nullptr, scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, distance));
        // The box's top is at y 1, so 5000 - 1 = 4999. The distance has to count from the ray's
        // own origin, not from the point where clipping starts it. Floats near 5000 are about
        // 0.0005 apart, hence the wider tolerance.
        EXPECT_NEAR(4999.0f, hit.distance, 1e-2f);
        EXPECT_NEAR(1.0f, hit.worldImpact.y, 1e-3f);
    }
    // Pointing away from the world, or not a number.
    EXPECT_FALSE(scene->raycastAnyShape(NxRay{NxVec3{0, 50, 0}, NxVec3{0, 1, 0}}, NX_ALL_SHAPES, 0xFFFFFFFFu, FLT_MAX));
    // Comparisons with NaN are false, so a range check written the wrong way round would let these
    // through. Both a NaN origin and a NaN length must give a plain miss.
    EXPECT_FALSE(scene->raycastAnyShape(NxRay{NxVec3{0, NAN, 0}, NxVec3{0, -1, 0}}, NX_ALL_SHAPES, 0xFFFFFFFFu, FLT_MAX));
    EXPECT_FALSE(scene->raycastAnyShape(Down(0, 5, 0), NX_ALL_SHAPES, 0xFFFFFFFFu, NAN));
}

TEST_F(Queries, RaysSelectShapesByGroupKindAndFlag)
{
    NxShape* layer3 = Box(NxVec3{0, 0, 0}, NxVec3{1, 1, 1}, 3);
    // Spans y 3.5 to 4.5, above the box's top at 1, so it is the nearest hit for as long as rays
    // may see it.
    NxShape* trigger = Sphere(NxVec3{0, 4, 0}, 0.5f, NX_TRIGGER_ENABLE);
    NxRaycastHit hit;
    EXPECT_EQ(trigger, scene->raycastClosestShape(Down(0, 10, 0), NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0f)) << "triggers are hit";
    // Set on a shape already in the scene: the very next ray must pass through to the box, with no
    // step in between.
    trigger->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    EXPECT_EQ(layer3, scene->raycastClosestShape(Down(0, 10, 0), NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0f));
    // The mask has one bit per group. Clearing bit 3 drops the box, and the sphere is already out,
    // so nothing is left to hit.
    EXPECT_EQ(nullptr, scene->raycastClosestShape(Down(0, 10, 0), NX_ALL_SHAPES, hit, ~(1u << 3), 100.0f));
    EXPECT_EQ(nullptr, scene->raycastClosestShape(Down(0, 10, 0), NX_ALL_SHAPES, hit, 0, 100.0f)) << "mask 0 hits nothing";
    // Both actors were made without a body, so a query for dynamic shapes finds neither.
    EXPECT_EQ(nullptr, scene->raycastClosestShape(Down(0, 10, 0), NX_DYNAMIC_SHAPES, hit, 0xFFFFFFFFu, 100.0f));
}

TEST_F(Queries, AChildOfACompoundIsNamedAndFilteredOnItsOwn)
{
    // One dynamic actor with two boxes: the lower one on layer 5.
    NxShapeDesc top(NX_SHAPE_BOX), bottom(NX_SHAPE_BOX);
    top.dimensions = bottom.dimensions = NxVec3{0.5f, 0.5f, 0.5f};
    top.localPose.p = NxVec3{0, 1, 0};
    bottom.localPose.p = NxVec3{0, -1, 0};
    bottom.group = 5;
    NxBodyDesc body;
    NxActorDesc desc;
    desc.globalPose.p = NxVec3{0, 5, 0};
    desc.body = &body;
    // The order here is the order of getShapes: index 0 is the top box, index 1 the bottom one.
    desc.shapes = {&top, &bottom};
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    NxRaycastHit hit;
    // The top box is centred at 5 + 1 = 6 and ends at 6.5, which is 3.5 below the ray's start.
    EXPECT_EQ(actor->getShapes()[0], scene->raycastClosestShape(Down(0, 10, 0), NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0f));
    EXPECT_NEAR(3.5f, hit.distance, 1e-4f);
    // The mask admits group 5 alone, so the nearer top box must be skipped and the ray must go on
    // inside the same actor. The bottom box ends at 5 - 1 + 0.5 = 4.5, hence the distance 5.5.
    EXPECT_EQ(actor->getShapes()[1], scene->raycastClosestShape(Down(0, 10, 0), NX_ALL_SHAPES, hit, 1u << 5, 100.0f));
    EXPECT_NEAR(5.5f, hit.distance, 1e-4f);
    Collect all;
    EXPECT_EQ(2, scene->raycastAllShapes(Down(0, 10, 0), all, NX_ALL_SHAPES, 0xFFFFFFFFu, 100.0f));
}

TEST_F(Queries, RaysEqualBulletsOwnRayTestOfTheSameBoxes)
{
    // A row of boxes of growing size; the same boxes in a raw Bullet world.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld raw(&dispatcher, &broadphase, &configuration);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < 8; ++i)
    {
        // Half widths run from 0.2 to 0.9 at a spacing of 2, so the boxes never touch: the
        // tightest gap, between the last two, is 2 - 0.8 - 0.9 = 0.3. Rays can therefore fall
        // between boxes as well as on them.
        const NxVec3 half{0.2f + 0.1f * float(i), 0.3f, 0.25f};
        const NxVec3 position{float(i) * 2.0f, 0.1f * float(i), 0.0f};
        Box(position, half);
        shapes.emplace_back(new btBoxShape(btVector3(half.x, half.y, half.z)));
        objects.emplace_back(new btCollisionObject());
        objects.back()->setCollisionShape(shapes.back().get());
        // Same position and no rotation, as in the kit's scene; any difference in pose would show
        // up as a difference between the ray tests.
        objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z)));
        raw.addCollisionObject(objects.back().get());
    }
    raw.updateAabbs();
    for (int r = 0; r < 40; ++r)
    {
        // The starts move from x -2 to 15.55, past both ends of the row, while the slant cycles
        // through five values from -0.1 to 0.1. Ray 0 starts left of the first box and leans
        // further left, so misses are compared too.
        const btVector3 from(-2.0f + 0.45f * float(r), 3.0f, -0.2f + 0.01f * float(r));
        btVector3 dir(0.05f * float(r % 5) - 0.1f, -1.0f, 0.02f);
        dir.normalize();
        // Bullet takes an end point and the kit a direction and length. With a unit direction, 20
        // units on from the start gives both the same segment, and fraction x 20 is the distance.
        const btVector3 to = from + dir * 20.0f;
        btCollisionWorld::ClosestRayResultCallback expected(from, to);
        // Selects Bullet's GJK convex cast for the ray in place of its default subsimplex one, so
        // the kit is compared with that algorithm.
        expected.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        raw.rayTest(from, to, expected);
        NxRaycastHit hit;
        NxShape* shape = scene->raycastClosestShape(NxRay{FromRaw(from), FromRaw(dir)}, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 20.0f);
        ASSERT_EQ(expected.hasHit(), shape != nullptr) << "ray " << r;
        // Both sides missed, so there is no point or normal to compare.
        if (!expected.hasHit())
            continue;
        EXPECT_NEAR(expected.m_closestHitFraction * 20.0f, hit.distance, 1e-3f) << "ray " << r;
        EXPECT_NEAR(expected.m_hitPointWorld.y(), hit.worldImpact.y, 1e-3f) << "ray " << r;
        EXPECT_NEAR(expected.m_hitNormalWorld.y(), hit.worldNormal.y, 1e-4f) << "ray " << r;
    }
}

TEST_F(Queries, SphereOverlapsAreExactAndChecksAgreeWithThem)
{
    NxShape* box = Box(NxVec3{0, 0, 0}, NxVec3{1, 1, 1});
    // Spans x 9 to 11, out of reach of every sphere below, so a count of 1 has to mean the first
    // box.
    NxShape* far = Box(NxVec3{10, 0, 0}, NxVec3{1, 1, 1});
    (void)far;
    NxShape* shapes[8];
    struct Case
    {
        NxVec3 centre;
        float radius;
        int expected;
    } cases[] = {
        {{0, 0, 0}, 0.1f, 1},          // inside
        {{2.4f, 0, 0}, 1.5f, 1},       // crosses a face
        {{1.8f, 1.8f, 1.8f}, 1.3f, 0}, // the corner's bounds, but the sphere misses the corner (1.39 away)
        {{1.5f, 1.5f, 1.5f}, 1.0f, 1}, // reaches the corner (0.87 away)
        {{5, 0, 0}, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        const NxSphere sphere{c.centre, c.radius};
        // The same sphere goes through the scene's list, the scene's yes-or-no check and the
        // shape's own check, and the three must agree. For the second case, 2.4 - 1.5 = 0.9 lies
        // inside the face at x 1.
        EXPECT_EQ(c.expected, scene->overlapSphereShapes(sphere, NX_ALL_SHAPES, 8, shapes, nullptr, 0xFFFFFFFFu))
            << c.centre.x << " " << c.radius;
        EXPECT_EQ(c.expected != 0, scene->checkOverlapSphere(sphere, NX_ALL_SHAPES, 0xFFFFFFFFu)) << c.centre.x << " " << c.radius;
        EXPECT_EQ(c.expected != 0, box->checkOverlapSphere(sphere)) << c.centre.x << " " << c.radius;
        if (c.expected == 1)
        {
            // Read only after a count of 1, since the array starts uninitialised and entries
            // beyond the count mean nothing.
            EXPECT_EQ(box, shapes[0]);
        }
    }
    EXPECT_EQ(0, scene->overlapSphereShapes(NxSphere{{0, 0, 0}, 0.5f}, NX_DYNAMIC_SHAPES, 8, shapes, nullptr, 0xFFFFFFFFu));
    EXPECT_EQ(0, scene->overlapSphereShapes(NxSphere{{0, 0, 0}, 0.5f}, NX_ALL_SHAPES, 8, shapes, nullptr, 0));
    // A capsule lying over the box, just above it or just touching it.
    EXPECT_FALSE(scene->checkOverlapCapsule(NxCapsule{{-3, 1.6f, 0}, {3, 1.6f, 0}, 0.5f}, NX_ALL_SHAPES, 0xFFFFFFFFu));
    // The capsule's underside is at 1.4 - 0.5 = 0.9, below the box's top at 1. At 1.6 it was at
    // 1.1 and cleared it.
    EXPECT_TRUE(scene->checkOverlapCapsule(NxCapsule{{-3, 1.4f, 0}, {3, 1.4f, 0}, 0.5f}, NX_ALL_SHAPES, 0xFFFFFFFFu));
}

TEST_F(Queries, BoundsOverlapListsShapesWhoseBoxesMeet)
{
    Box(NxVec3{0, 0, 0}, NxVec3{1, 1, 1});
    Box(NxVec3{3, 0, 0}, NxVec3{1, 1, 1}, 2);
    NxShape* shapes[4];
    // The boxes cover x -1 to 1 and 2 to 4, and the query covers 0.5 to 2.5, so it reaches into
    // both.
    EXPECT_EQ(2, scene->overlapAABBShapes(NxBounds3{{0.5f, 0, 0}, {2.5f, 0.5f, 0.5f}}, NX_ALL_SHAPES, 4, shapes, 0xFFFFFFFFu));
    EXPECT_EQ(1, scene->overlapAABBShapes(NxBounds3{{0.5f, 0, 0}, {2.5f, 0.5f, 0.5f}}, NX_ALL_SHAPES, 4, shapes, 1u << 2));
    // Two shapes match but the array has room for one: the result is the number written, not the
    // number found.
    EXPECT_EQ(1, scene->overlapAABBShapes(NxBounds3{{0.5f, 0, 0}, {2.5f, 0.5f, 0.5f}}, NX_ALL_SHAPES, 1, shapes, 0xFFFFFFFFu)) << "capacity";
}

TEST_F(Queries, CapsuleSweepsGiveFractionsOfTheMotionAndOneHitPerShape)
{
    NxShape* near = Box(NxVec3{0, 0, 5}, NxVec3{1, 1, 0.5f});
    NxShape* far = Box(NxVec3{0, 0, 10}, NxVec3{1, 1, 0.5f});
    const NxCapsule capsule{{0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f};
    NxSweepQueryHit hits[128];
    // The capsule's front reaches the near face (z 4.5) after 4 of 1,000,000.
    ASSERT_EQ(1, scene->linearCapsuleSweep(capsule, NxVec3{0, 0, 1000000.0f}, NX_SF_STATICS | NX_SF_DYNAMICS, hits, 128, 0xFFFFFFFFu));
    EXPECT_EQ(near, hits[0].hitShape);
    // t is a share of the motion, here about 0.000004, so it is multiplied back into units before
    // comparing. A sweep that loses precision over long motions would fail here.
    EXPECT_NEAR(4.0f, hits[0].t * 1000000.0f, 1e-2f);
    EXPECT_NEAR(-1.0f, hits[0].normal.z, 1e-3f);
    // With NX_SF_ALL_HITS both boxes come back, nearest first, where the call above stopped at the
    // first. The flag is enough by itself: the statics flag is not given, yet static boxes are
    // found.
    ASSERT_EQ(2, scene->linearCapsuleSweep(capsule, NxVec3{0, 0, 20}, NX_SF_ALL_HITS, hits, 128, 0xFFFFFFFFu));
    EXPECT_EQ(near, hits[0].hitShape);
    EXPECT_EQ(far, hits[1].hitShape);
    // The far box's face is at 9.5 and the capsule's front starts at 0.5, so it travels 9 of 20, a
    // t of 0.45.
    EXPECT_NEAR(9.0f, hits[1].t * 20.0f, 1e-2f);
    // A motion of 3 ends short of the 4 needed to reach the near face.
    EXPECT_EQ(0, scene->linearCapsuleSweep(capsule, NxVec3{0, 0, 3}, NX_SF_ALL_HITS, hits, 128, 0xFFFFFFFFu));
    EXPECT_EQ(0, scene->linearCapsuleSweep(NxCapsule{{0, 0, 0}, {0, 1, 0}, NAN}, NxVec3{0, 0, 20}, 0, hits, 128, 0xFFFFFFFFu));
}

TEST_F(Queries, AnActorSweepsItsShapesAndIgnoresItself)
{
    NxShape* wall = Box(NxVec3{5, 0, 0}, NxVec3{0.5f, 2, 2});
    NxShape* mover = Box(NxVec3{0, 0, 0}, NxVec3{0.5f, 0.5f, 0.5f}, 0, true);
    NxSweepQueryHit hits[8];
    // The mover's front is at x 0.5 and the wall's face at 4.5, so contact comes after 4 of 10.
    // The mover overlaps its own start, so a sweep that did not leave it out would report a second
    // hit.
    ASSERT_EQ(1, mover->getActor().linearSweep(NxVec3{10, 0, 0}, NX_SF_ALL_HITS, hits, 8));
    EXPECT_EQ(wall, hits[0].hitShape);
    EXPECT_EQ(mover, hits[0].sweepShape);
    EXPECT_NEAR(4.0f, hits[0].t * 10.0f, 1e-2f);
    EXPECT_EQ(0, mover->getActor().linearSweep(NxVec3{-10, 0, 0}, NX_SF_ALL_HITS, hits, 8));
}

TEST_F(Queries, AShapesOwnRayIgnoresTheRestOfTheScene)
{
    // Stands in the ray's path with its top at 2.5, so a scene ray would stop here first. The
    // lower shape's own ray must go on to its top at 0.5, a distance of 9.5.
    Box(NxVec3{0, 2, 0}, NxVec3{0.5f, 0.5f, 0.5f});
    NxShape* low = Box(NxVec3{0, 0, 0}, NxVec3{0.5f, 0.5f, 0.5f});
    NxRaycastHit hit;
    ASSERT_TRUE(low->raycast(Down(0, 10, 0), FLT_MAX, 0xFFFFFFFFu, hit, false));
    EXPECT_EQ(low, hit.shape);
    EXPECT_NEAR(9.5f, hit.distance, 1e-3f);
    EXPECT_FALSE(low->raycast(Down(0, 10, 0), 9.0f, 0xFFFFFFFFu, hit, false));
    EXPECT_FALSE(low->raycast(Down(3, 10, 0), FLT_MAX, 0xFFFFFFFFu, hit, false));
}
