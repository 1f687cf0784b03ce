// Colliders: the body and frame their shapes are built in, box corners and
// circle radii under scale and rotation, size and radius limits with the
// error state, material fallback, trigger and transform rebuilds, point
// tests and bounds.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace physics2d_test;

namespace
{
// Helpers that read the Box2D shapes behind a collider, so the tests can compare the geometry that
// was really built with values worked out by hand.
class Collider2DTest : public Physics2DTest
{
protected:
    // Reads the first fixture only, and in the frame of the body that holds it: world space for
    // the ground body, local space for a Rigidbody2D. The cast requires a polygon, so pass boxes
    // and not circles. No fixtures gives an empty list.
    static std::vector<Vector2f> Vertices(const Collider2D& collider)
    {
        std::vector<Vector2f> points;
        if (collider.GetFixtures().empty())
            return points;
        const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(collider.GetFixtures().front()->GetShape());
        for (int i = 0; i < shape->m_vertexCount; ++i)
            points.push_back(Vector2f(shape->m_vertexArray[i].x, shape->m_vertexArray[i].y));
        return points;
    }

    // Every expected point is one of the vertices.
    static void ExpectSameCorners(std::vector<Vector2f> expected, const std::vector<Vector2f>& actual)
    {
        // Equal counts make the one-way search below enough for distinct corners. The order is
        // left out because Box2D may reorder the points when it builds a polygon. A failed ASSERT
        // leaves this helper only, not the calling test.
        ASSERT_EQ(expected.size(), actual.size());
        for (const Vector2f& e : expected)
        {
            const bool found = std::any_of(actual.begin(), actual.end(), [&](const Vector2f& a) {
                return std::fabs(a.x - e.x) < 1e-4f && std::fabs(a.y - e.y) < 1e-4f;
            });
            EXPECT_TRUE(found) << e.x << ", " << e.y;
        }
    }

    // Needs at least one fixture, since front() on an empty list is undefined.
    static float Radius(const Collider2D& collider) { return collider.GetFixtures().front()->GetShape()->m_radius; }
};
} // namespace

TEST_F(Collider2DTest, AScaledRotatedBoxOnTheGroundHasItsWorldCorners)
{
    const Vector3f position(4, -2, 0);
    const Quaternionf rotation = AboutZ(30);
    BoxCollider2D& box = Add<BoxCollider2D>(Make("Tilted", position, rotation, Vector3f(2, 3, 1)));
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_EQ(GetPhysicsGroundBody2D(), box.GetFixtures().front()->GetBody());
    EXPECT_EQ(nullptr, box.GetRigidbody());
    std::vector<Vector2f> world;
    for (const Vector2f& local : {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, -0.5f), Vector2f(0.5f, 0.5f), Vector2f(-0.5f, 0.5f)})
    {
        // Scale, then rotation, then position. The corner (0.5, 0.5) scales to (1, 1.5), turns by
        // 30 degrees to about (0.116, 1.799) and lands at about (4.116, -0.201).
        const Vector3f p = position + rotation * Vector3f(local.x * 2, local.y * 3, 0);
        world.push_back(Vector2f(p.x, p.y));
    }
    ExpectSameCorners(world, Vertices(box));
}

TEST_F(Collider2DTest, ABoxOnItsOwnBodyIsInTheBodyFrameWithTheScaleBakedIn)
{
    Tovix::GameObject& go = Make("Crate", Vector3f(7, 8, 0), AboutZ(45), Vector3f(2, 1, 1));
    Add<Rigidbody2D>(go);
    BoxCollider2D& box = Add<BoxCollider2D>(go);
    box.SetCenter(Vector2f(0.5f, 0));
    // Position and rotation belong to the body, so they do not show in the vertices, but the scale
    // does. In x the box runs from (0.5 - 0.5) * 2 = 0 to (0.5 + 0.5) * 2 = 2; in y it stays at
    // plus and minus 0.5.
    ExpectSameCorners({Vector2f(0, -0.5f), Vector2f(2, -0.5f), Vector2f(2, 0.5f), Vector2f(0, 0.5f)}, Vertices(box));
}

TEST_F(Collider2DTest, AChildColliderIsBuiltInTheNearestActiveBodysFrame)
{
    Tovix::GameObject& root = Make("Root", Vector3f(0, 0, 0));
    Rigidbody2D& rootBody = Add<Rigidbody2D>(root);
    Tovix::GameObject& middle = Make("Middle", Vector3f(10, 0, 0), AboutZ(90), Vector3f(1, 1, 1), &root.GetTransform());
    Rigidbody2D& middleBody = Add<Rigidbody2D>(middle);
    Tovix::GameObject& leaf = Make("Leaf", Vector3f(10, 3, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), &middle.GetTransform());
    BoxCollider2D& box = Add<BoxCollider2D>(leaf);
    // The leaf has no body of its own, and of its two ancestors with one, the nearer wins over the
    // root.
    EXPECT_EQ(middleBody.GetBody(), box.GetFixtures().front()->GetBody());
    // World (10, 3) is 3 along the middle body's local x (it is turned 90 degrees).
    ExpectSameCorners({Vector2f(2.5f, 0.5f), Vector2f(3.5f, 0.5f), Vector2f(3.5f, -0.5f), Vector2f(2.5f, -0.5f)},
                      Vertices(box));

    middle.Deactivate(kNormalDeactivate);
    // Activating the leaf itself is not enough while its parent is still inactive.
    leaf.Activate();
    EXPECT_TRUE(box.GetFixtures().empty()) << "under an inactive parent the leaf is inactive too";
    middle.Activate();
    // The second argument names a body to leave out of the search, so the next one up, the root's,
    // takes the fixture.
    box.RecreateCollider(false, &middleBody);
    EXPECT_EQ(rootBody.GetBody(), box.GetFixtures().front()->GetBody()) << "the excluded body is passed over";
}

TEST_F(Collider2DTest, SizeAndRadiusLimitsAndTheErrorState)
{
    BoxCollider2D& box = Add<BoxCollider2D>(Make("Box", Vector3f(0, 0, 0)));
    box.SetSize(Vector2f(0, 0));
    // The size is raised to the minimum, yet a box that small still yields no shape. The collider
    // therefore reports an error although its stored size is valid.
    EXPECT_EQ(Vector2f(0.0001f, 0.0001f), box.GetSize());
    EXPECT_EQ(Collider2D::kNoShapeError, box.GetErrorState());
    EXPECT_TRUE(box.GetFixtures().empty());
    // A usable size clears the error and rebuilds at once, without a separate call.
    box.SetSize(Vector2f(1, 1));
    EXPECT_EQ(Collider2D::kNoError, box.GetErrorState());
    EXPECT_EQ(1u, box.GetFixtures().size());

    Tovix::GameObject& flat = Make("Flat", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 0, 1));
    BoxCollider2D& squashed = Add<BoxCollider2D>(flat);
    EXPECT_EQ(Collider2D::kNoShapeError, squashed.GetErrorState()) << "a zero scale axis leaves no area";

    CircleCollider2D& circle = Add<CircleCollider2D>(Make("Circle", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(-2, 0.5f, 1)));
    // The default radius 0.5 times the larger of 2 and 0.5 gives 1.
    EXPECT_FLOAT_EQ(1.0f, Radius(circle)) << "the larger scale axis, its sign dropped";
    circle.SetRadius(5000000);
    EXPECT_EQ(1000000.0f, circle.GetRadius());

    circle.SetEnabled(false);
    // The radius is stored while disabled and takes effect on enabling: 0.25 * 2 = 0.5.
    circle.SetRadius(0.25f);
    EXPECT_TRUE(circle.GetFixtures().empty()) << "a disabled circle builds nothing";
    circle.SetEnabled(true);
    EXPECT_FLOAT_EQ(0.5f, Radius(circle));
}

TEST_F(Collider2DTest, AThinPlatformHoldsABoxAndAColliderWithoutAShapeSaysSoOnce)
{
    BoxCollider2D& platform = Add<BoxCollider2D>(Make("Platform", Vector3f(0, 0, 0)));
    platform.SetSize(Vector2f(4, 0.04f));
    ASSERT_EQ(1u, platform.GetFixtures().size());
    EXPECT_EQ(Collider2D::kNoError, platform.GetErrorState());
    Tovix::GameObject& crate = Make("Crate", Vector3f(0, 2, 0));
    Add<Rigidbody2D>(crate);
    Add<BoxCollider2D>(crate);
    Step(150);
    // Half the platform's height plus half the crate's: 0.02 + 0.5 = 0.52.
    EXPECT_NEAR(0.52f, crate.GetTransform().GetPosition().y, 0.02f) << "resting on the platform";

    // Capture starts while the platform is still free of errors. Both sizes that follow fail to
    // make a shape, but only the change into the error state may log.
    LogCapture log;
    platform.SetSize(Vector2f(0, 0));
    platform.SetSize(Vector2f(0, 0.5f));
    const std::string text = log.Stop();
    EXPECT_EQ(Collider2D::kNoShapeError, platform.GetErrorState());
    const size_t first = text.find("no shape");
    EXPECT_NE(std::string::npos, first) << text;
    EXPECT_EQ(std::string::npos, text.find("no shape", first + 1)) << "logged once: " << text;
}

TEST_F(Collider2DTest, LoadedNonFiniteGeometryIsRepaired)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BoxCollider2D* box = Produce<BoxCollider2D>();
    Bytes bytes = WriteStreamedObject(*box);
    // The offsets depend on the serialized layout: the size takes bytes 24 to 31 and the center 32
    // to 39. A field added before them moves these numbers.
    std::memcpy(bytes.data() + 24, &nan, 4); // m_Size.x
    std::memcpy(bytes.data() + 36, &nan, 4); // m_Center.y
    ReadStreamedObject(*box, bytes);
    EXPECT_EQ(Vector2f(1, 1), box->GetSize());
    EXPECT_EQ(Vector2f(0, 0), box->GetCenter());

    CircleCollider2D* circle = Produce<CircleCollider2D>();
    bytes = WriteStreamedObject(*circle);
    const float negative = -3;
    std::memcpy(bytes.data() + 24, &negative, 4); // m_Radius
    ReadStreamedObject(*circle, bytes);
    // A negative radius is finite, so it is clamped to the minimum and not replaced by the
    // default.
    EXPECT_EQ(0.0001f, circle->GetRadius());
    std::memcpy(bytes.data() + 24, &nan, 4);
    ReadStreamedObject(*circle, bytes);
    EXPECT_EQ(0.5f, circle->GetRadius()) << "a NaN radius takes the default";

    // Native setters keep the old value: the clamps would keep a NaN.
    const float inf = std::numeric_limits<float>::infinity();
    // These values differ from the defaults, so a setter that wrongly reset a member would be
    // noticed in the loop.
    box->SetSize(Vector2f(2, 3));
    box->SetCenter(Vector2f(1, 1));
    circle->SetRadius(0.75f);
    circle->SetCenter(Vector2f(2, 2));
    for (float bad : {nan, inf, -inf})
    {
        // One bad component rejects the whole vector: the size stays (2, 3) and does not become
        // (2, 1).
        box->SetSize(Vector2f(bad, 1));
        box->SetCenter(Vector2f(0, bad));
        circle->SetCenter(Vector2f(bad, 0));
        circle->SetRadius(nan);
        EXPECT_EQ(Vector2f(2, 3), box->GetSize()) << bad;
        EXPECT_EQ(Vector2f(1, 1), box->GetCenter()) << bad;
        EXPECT_EQ(Vector2f(2, 2), circle->GetCenter()) << bad;
        EXPECT_EQ(0.75f, circle->GetRadius()) << bad;
    }
}

TEST_F(Collider2DTest, MaterialsFallBackToTheDefaultMaterialThenToFixedValues)
{
    PhysicsMaterial2D* ice = Produce<PhysicsMaterial2D>();
    ice->SetFriction(0.05f);
    ice->SetBounciness(0.5f);
    PhysicsMaterial2D* rubber = Produce<PhysicsMaterial2D>();
    rubber->SetFriction(0.9f);

    BoxCollider2D& plain = Add<BoxCollider2D>(Make("Plain", Vector3f(0, 0, 0)));
    // Neither the collider nor the settings has a material yet, so the fixed values 0.4 and 0
    // apply.
    EXPECT_FLOAT_EQ(0.4f, plain.GetFixtures().front()->GetFriction());
    EXPECT_FLOAT_EQ(0.0f, plain.GetFixtures().front()->GetRestitution());

    settings->SetDefaultMaterial(rubber);
    // Friction is copied into the fixture when it is built, so the rebuild brings in the new
    // default.
    plain.RecreateCollider(false, nullptr);
    EXPECT_FLOAT_EQ(0.9f, plain.GetFixtures().front()->GetFriction());

    plain.SetMaterial(ice);
    EXPECT_FLOAT_EQ(0.9f, plain.GetFixtures().front()->GetFriction()) << "a new material waits for the next build";
    plain.RecreateCollider(false, nullptr);
    // The collider's own material now takes precedence over the default one.
    EXPECT_FLOAT_EQ(0.05f, plain.GetFixtures().front()->GetFriction());
    EXPECT_FLOAT_EQ(0.5f, plain.GetFixtures().front()->GetRestitution());
}

TEST_F(Collider2DTest, TriggerAndTransformChangesRebuildTheFixtures)
{
    Tovix::GameObject& go = Make("Zone", Vector3f(0, 0, 0));
    CircleCollider2D& circle = Add<CircleCollider2D>(go);
    // Kept to show that setting the same trigger value leaves the very same fixture in place.
    const b2Fixture* first = circle.GetFixtures().front();
    circle.SetIsTrigger(false);
    EXPECT_EQ(first, circle.GetFixtures().front()) << "an unchanged value does nothing";
    circle.SetIsTrigger(true);
    ASSERT_EQ(1u, circle.GetFixtures().size());
    EXPECT_TRUE(circle.GetFixtures().front()->IsSensor());

    go.GetTransform().SetPosition(Vector3f(6, 1, 0));
    // Fetched after the move, because a rebuild replaces the fixture and its shape. For the same
    // reason the radius below is read anew after the scale change, not through this pointer.
    const b2CircleShape* shape = static_cast<const b2CircleShape*>(circle.GetFixtures().front()->GetShape());
    EXPECT_FLOAT_EQ(6.0f, shape->m_p.x) << "a static collider follows its moved transform in world space";
    go.GetTransform().SetLocalScale(Vector3f(3, 3, 1));
    // The default radius 0.5 times the scale 3.
    EXPECT_FLOAT_EQ(1.5f, Radius(circle));
}

TEST_F(Collider2DTest, PointTestsAndBounds)
{
    Tovix::GameObject& go = Make("Box", Vector3f(2, 3, 5));
    BoxCollider2D& box = Add<BoxCollider2D>(go);
    box.SetSize(Vector2f(2, 4));
    // The box covers x from 1 to 3 and y from 1 to 5, so this point lies just inside and the next
    // just outside.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2.9f, 4.9f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(3.1f, 3)));
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(2.0f, bounds.GetCenter().x, 1e-5f);
    EXPECT_NEAR(3.0f, bounds.GetCenter().y, 1e-5f);
    // Box2D has no depth, so z comes from the transform.
    EXPECT_EQ(5.0f, bounds.GetCenter().z);
    EXPECT_NEAR(1.0f, bounds.GetExtent().x, 1e-5f) << "the polygon skin is not part of the bounds";
    EXPECT_NEAR(2.0f, bounds.GetExtent().y, 1e-5f);

    box.SetEnabled(false);
    EXPECT_FALSE(box.OverlapPoint(Vector2f(2, 3)));
    const AABB empty = box.GetBounds();
    // Without fixtures the bounds shrink to a point at the transform's position, not at the world
    // origin.
    EXPECT_EQ(Vector3f(2, 3, 5), empty.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), empty.GetExtent());
}
