/*
 * Pins down what the intersection helpers return in ordinary, touching and degenerate set-ups,
 * with shapes placed so that the expected numbers follow from simple arithmetic. The tests share
 * no state; several fill output arguments with odd values beforehand, which shows whether a call
 * writes them. Boxes are given as centre and half size, planes as normal and distance with the
 * kept side at Dot(normal, p) + distance >= 0. Box and sphere pairs have a strict and an Inclusive
 * form, while the ray-triangle, segment, sphere-triangle and plane-set tests count contact as a
 * hit.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Area.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Tests/MathTestUtils.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Intersection, RayTriangle)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        Ray ray;
        bool hit;
        float t;
    };
    // The triangle is x >= 0, y >= 0, x + y <= 1 at z = 0. So (0.5, 0.5) sits on the edge and
    // counts, while 0.6 + 0.6 = 1.2 misses.
    const Case cases[] = {
        {Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 1)), true, 2.0f},   // back face
        {Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true, 1.0f},     // on the edge
        {Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), true, 0.0f},            // corner, t = 0
        {Ray(Vector3f(0.6f, 0.6f, 1), Vector3f(0, 0, -1)), false, 0.0f},
        {Ray(Vector3f(-1, 0.2f, 0), Vector3f(1, 0, 0)), false, 0.0f},       // in the plane
        {Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, 1)), false, 0.0f},   // behind
    };
    for (const Case& c2 : cases)
    {
        float t = -1.0f;
        EXPECT_EQ(c2.hit, IntersectRayTriangle(c2.ray, a, b, c, &t)) << c2.ray.m_Origin.x << " " << c2.ray.m_Origin.z;
        if (c2.hit)
        {
            EXPECT_FLOAT_EQ(c2.t, t);
        }
    }
}

TEST(Intersection, RaySphereAndBox)
{
    const Sphere sphere(Vector3f(0, 0, 5), 1);
    float t0, t1;
    EXPECT_TRUE(IntersectRaySphere(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), sphere, &t0, &t1));
    EXPECT_FLOAT_EQ(4.0f, t0);
    EXPECT_FLOAT_EQ(6.0f, t1);
    // From the centre the sphere is entered at -1 and left at 1: a start inside is a hit with a
    // negative t0.
    EXPECT_TRUE(IntersectRaySphere(Ray(Vector3f(0, 0, 5), Vector3f(0, 0, 1)), sphere, &t0, &t1));
    EXPECT_LT(t0, 0.0f);
    EXPECT_GT(t1, 0.0f);
    EXPECT_FALSE(IntersectRaySphere(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), sphere));
    EXPECT_FALSE(IntersectRaySphere(Ray(Vector3f(0, 2, 0), Vector3f(0, 0, 1)), sphere));

    // The box spans -1 to 1, so a start at x = 0.5 has t0 = -1 - 0.5 and t1 = 1 - 0.5.
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)), box, &t0, &t1));
    EXPECT_FLOAT_EQ(-1.5f, t0);
    EXPECT_FLOAT_EQ(0.5f, t1);
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0.5f, 0.5f), Vector3f(1, 0, 0)), box, &t0));
    EXPECT_FLOAT_EQ(4.0f, t0);
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), box));
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), box));
}

TEST(Intersection, PlaneAndSegment)
{
    const Plane plane(Vector3f(0, 1, 0), -2); // y = 2
    float t = 0.0f;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), plane, &t));
    EXPECT_FLOAT_EQ(2.0f, t);
    // A plane behind the ray is a miss, yet t is still written: 2 - 5 = -3.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), plane, &t));
    EXPECT_FLOAT_EQ(-3.0f, t);
    // A parallel ray has no t, and the old value has to survive.
    t = 42.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), plane, &t));
    EXPECT_EQ(42.0f, t);

    Vector3f hit;
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 4, 0), plane, &hit));
    EXPECT_EQ(Vector3f(1, 2, 0), hit);
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 2, 0), plane, &hit)); // touching end
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, 0, 0), Vector3f(1, 1, 0), plane, &hit));

    const Ray ray(Vector3f(0, 0, 0), Vector3f(2, 0, 0));
    // The distance is to the endless line, 3 squared; measured to the origin it would be 16 + 9 =
    // 25.
    EXPECT_FLOAT_EQ(9.0f, ray.SqrDistToPoint(Vector3f(-4, 3, 0))); // behind the origin
}

TEST(Intersection, TouchingConventions)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The boxes span -1 to 1 and 1 to 3 and share just the face x = 1, which the strict test
    // rejects and the inclusive one accepts.
    const AABB b(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(a, b));
    EXPECT_TRUE(IntersectAABBAABBInclusive(a, b));
    EXPECT_TRUE(IntersectAABBAABB(a, AABB(Vector3f(1.9f, 0.5f, 0), Vector3f(1, 1, 1))));

    const Sphere s0(Vector3f(0, 0, 0), 1), s1(Vector3f(2, 0, 0), 1);
    EXPECT_FALSE(IntersectSphereSphere(s0, s1));
    EXPECT_TRUE(IntersectSphereSphereInclusive(s0, s1));

    const Sphere touchingBox(Vector3f(3, 0, 0), 2);
    EXPECT_FALSE(IntersectAABBSphere(a, touchingBox));
    EXPECT_TRUE(IntersectAABBSphereInclusive(a, touchingBox));
}

TEST(Intersection, SphereTriangle)
{
    const Vector3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case
    {
        Vector3f center;
        float radius;
        bool hit;
    };
    // The radii bracket the true distances. From (3, 3) to the line x + y = 4 it is (6 - 4) /
    // sqrt(2) = 1.414, so 1.42 hits and 1.41 misses; the three corner cases have the same sqrt(2).
    const Case cases[] = {
        {Vector3f(1, 1, 0.5f), 0.6f, true},   // above the face
        {Vector3f(1, 1, 0.5f), 0.4f, false},
        {Vector3f(2, -1, 0), 1.0f, true},     // touching the edge a-b
        {Vector3f(2, -1, 0), 0.99f, false},
        {Vector3f(3, 3, 0), 1.42f, true},     // beyond the hypotenuse
        {Vector3f(3, 3, 0), 1.41f, false},
        {Vector3f(-1, -1, 0), 1.42f, true},   // near corner a
        {Vector3f(5, -1, 0), 1.42f, true},    // near corner b
        {Vector3f(-1, 5, 0), 1.41f, false},   // near corner c
        {Vector3f(-0.5f, 2, 0), 0.5f, true},  // touching the edge a-c
    };
    for (const Case& c2 : cases)
        EXPECT_EQ(c2.hit, IntersectSphereTriangle(Sphere(c2.center, c2.radius), a, b, c))
            << c2.center.x << " " << c2.center.y << " r " << c2.radius;

    // Degenerate triangle: the projection inside a zero-area triangle counts as far.
    EXPECT_FALSE(IntersectSphereTriangle(Sphere(Vector3f(0.5f, 0.5f, 0), 0.1f), a, a, a));
}

TEST(Intersection, TriangleTriangle)
{
    // A plus shape: crossing along x = 0..? segment on the line y = 0, z = 0.
    const Vector3f a0(-1, 0, -1), a1(1, 0, -1), a2(0, 0, 1);
    const Vector3f b0(0, -1, 0), b1(0, 1, 0), b2(0, 0, 2);
    Vector3f start(9, 9, 9), end(9, 9, 9);
    // Starts as true, so that the call has to clear it.
    bool coplanar = true;
    EXPECT_TRUE(IntersectTriTri(a0, a1, a2, b0, b1, b2, &start, &end, &coplanar));
    EXPECT_FALSE(coplanar);
    EXPECT_NEAR(0.0f, start.x, 1e-6f);
    EXPECT_NEAR(0.0f, start.y, 1e-6f);
    EXPECT_NEAR(0.0f, end.x, 1e-6f);
    EXPECT_NEAR(0.0f, end.y, 1e-6f);
    // The test leaves open which end comes first, hence the absolute length.
    EXPECT_NEAR(1.0f, std::fabs(end.z - start.z), 1e-5f); // z from 0 (b's edge) to 1 (a's apex)

    // Apart.
    EXPECT_FALSE(IntersectTriTri(a0, a1, a2, b0 + Vector3f(5, 0, 0), b1 + Vector3f(5, 0, 0), b2 + Vector3f(5, 0, 0),
                                 &start, &end, &coplanar));
    EXPECT_FALSE(coplanar);

    // Coplanar and overlapping: the flag, no segment.
    start = end = Vector3f(9, 9, 9);
    EXPECT_TRUE(IntersectTriTri(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0.5f, 0.5f, 0),
                                Vector3f(3, 0.5f, 0), Vector3f(0.5f, 3, 0), &start, &end, &coplanar));
    EXPECT_TRUE(coplanar);
    EXPECT_EQ(Vector3f(9, 9, 9), start);
    // Coplanar and apart.
    EXPECT_FALSE(IntersectTriTri(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 0),
                                 Vector3f(6, 5, 0), Vector3f(5, 6, 0), &start, &end, &coplanar));
    // The flag describes the planes, not the result: it is set on a miss too, so it says nothing
    // about a hit on its own.
    EXPECT_TRUE(coplanar);
}

TEST(Intersection, PlaneSets)
{
    // Six inward planes of the box -1..1.
    const Plane planes[6] = {Plane(Vector3f(1, 0, 0), 1),  Plane(Vector3f(-1, 0, 0), 1), Plane(Vector3f(0, 1, 0), 1),
                             Plane(Vector3f(0, -1, 0), 1), Plane(Vector3f(0, 0, 1), 1),  Plane(Vector3f(0, 0, -1), 1)};
    const AABB inside(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB touching(Vector3f(-2, 0, 0), Vector3f(1, 1, 1)); // farthest corner exactly on plane 0
    // Spans z from -4 to -2, so plane 4 alone rejects it.
    const AABB behindZ(Vector3f(0, 0, -3), Vector3f(1, 1, 1));
    for (const AABB& box : {inside, touching})
    {
        EXPECT_TRUE(IntersectAABBFrustumFull(box, planes));
        EXPECT_TRUE(IntersectAABBFrustum(box, planes, 0x3F));
        EXPECT_TRUE(IntersectAABBPlaneBounds(box, planes, 6));
        EXPECT_TRUE(TestPlanesAABB(planes, 6, box));
    }
    EXPECT_FALSE(IntersectAABBFrustumFull(behindZ, planes));
    EXPECT_FALSE(IntersectAABBFrustum(behindZ, planes, 0x10));
    // 0x2F is 101111 in binary: bit 4 is clear, which leaves out the one plane that rejects this
    // box.
    EXPECT_TRUE(IntersectAABBFrustum(behindZ, planes, 0x2F)); // plane 4 not tested
    EXPECT_TRUE(IntersectAABBFrustum(behindZ, nullptr, 0));   // no plane read
    EXPECT_TRUE(IntersectAABBPlaneBounds(behindZ, planes, 0));

    // Mask 0x20 reads plane 5 alone: the others may be anything.
    Plane onlyFive[6];
    // A zero normal gives every point the distance -1, so testing one of these planes would reject
    // the box.
    for (Plane& p : onlyFive)
        p = Plane(Vector3f(0, 0, 0), -1); // everything behind
    onlyFive[5] = planes[5];
    EXPECT_TRUE(IntersectAABBFrustum(inside, onlyFive, 0x20));

    // Forty planes are all tested in order.
    std::vector<Plane> many(40, planes[0]);
    EXPECT_TRUE(TestPlanesAABB(many.data(), 40, inside));
    // The box spans z from 2.5 to 3.5 and passes the 39 copies of plane 0; just the last plane
    // rejects it, so a loop that stopped at 32 planes would miss it.
    many[39] = planes[5];
    EXPECT_FALSE(TestPlanesAABB(many.data(), 40, AABB(Vector3f(0, 0, 3), Vector3f(0.5f, 0.5f, 0.5f))));

    const Plane two[2] = {Plane(Vector3f(1, 0, 0), -2), Plane(Vector3f(0, 1, 0), -5)};
    // The planes keep x >= 2 and y >= 5. The origin falls short by 2 and by 5, and the expected
    // answer is the smaller, 2.
    EXPECT_FLOAT_EQ(2.0f, PointDistanceToFrustum(Vector4f(0, 0, 0, 1), two, 2));
    EXPECT_EQ(0.0f, PointDistanceToFrustum(Vector4f(3, 6, 0, 1), two, 2));
    EXPECT_EQ(0.0f, PointDistanceToFrustum(Vector4f(0, 0, 0, 1), two, 0));
}

TEST(Intersection, Spheres)
{
    const Vector3f points[3] = {Vector3f(1, 0, 0), Vector3f(0, -3, 0), Vector3f(1, 1, 1)};
    Sphere s;
    s.Set(points, 3);
    // The centre is the origin, not a fit to the points: their lengths are 1, 3 and about 1.73,
    // and the largest becomes the radius.
    EXPECT_EQ(Vector3f(0, 0, 0), s.m_Center);
    EXPECT_EQ(3.0f, s.m_Radius);
    s.Set(points, 0);
    EXPECT_EQ(0.0f, s.m_Radius);

    const Sphere outer(Vector3f(0, 0, 0), 5), inner(Vector3f(1, 0, 0), 1);
    // A sphere that holds the other is the result, whichever comes first.
    EXPECT_EQ(outer.m_Radius, MergeSpheres(inner, outer).m_Radius);
    EXPECT_EQ(outer.m_Center, MergeSpheres(outer, inner).m_Center);
    EXPECT_EQ(5.0f, MergeSpheresRadius(inner, outer));

    const Sphere same(Vector3f(1, 2, 3), 2);
    // Equal centres give no direction to grow in, so a division by their distance would be a
    // division by zero.
    EXPECT_EQ(same.m_Center, MergeSpheres(same, same).m_Center);
    EXPECT_EQ(2.0f, MergeSpheres(same, same).m_Radius);

    const Sphere left(Vector3f(-2, 0, 0), 1), right(Vector3f(2, 0, 0), 1);
    const Sphere merged = MergeSpheres(left, right);
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), merged.m_Center, 1e-6f));
    EXPECT_FLOAT_EQ(3.0f, merged.m_Radius);
    EXPECT_FLOAT_EQ(3.0f, MergeSpheresRadius(left, right));
}

// Spheres, triangles and areas whose float squares overflow: the answers
// at scale s are those at scale 1, scaled.
TEST(Intersection, SizesWhoseSquaresOverflow)
{
    // 1e20 squared is 1e40, above the float limit of about 3.4e38.
    for (float s : {1.0f, 1e20f})
    {
        SCOPED_TRACE(s);
        const Sphere a(Vector3f(0, 0, 0), s), b(Vector3f(1.5f * s, 0, 0), s), far(Vector3f(3 * s, 0, 0), 0.5f * s);
        EXPECT_TRUE(IntersectSphereSphere(a, b));
        EXPECT_TRUE(IntersectSphereSphereInclusive(a, b));
        EXPECT_FALSE(IntersectSphereSphere(a, far));
        EXPECT_TRUE(IntersectSphereTriangle(b, Vector3f(s, 0, 0), Vector3f(s, s, 0), Vector3f(s, 0, s)));
        EXPECT_FALSE(IntersectSphereTriangle(a, Vector3f(3 * s, 0, 0), Vector3f(3 * s, s, 0), Vector3f(3 * s, 0, s)));

        // The pair spans -s to 2.5 s: half of 3.5 s is 1.75 s, and the centre is 0.75 s. Dividing
        // by the expected size turns the tolerance into a relative one that suits both scales.
        EXPECT_NEAR(1.0, MergeSpheresRadius(a, b) / (1.75 * s), 1e-6);
        const Sphere merged = MergeSpheres(a, b);
        EXPECT_NEAR(1.0, merged.m_Radius / (1.75 * s), 1e-6);
        EXPECT_NEAR(0.75, merged.m_Center.x / s, 1e-6);

        const Vector3f points[] = {Vector3f(0, 2 * s, 0), Vector3f(-s, 0, 0)};
        Sphere around;
        around.Set(points, 2);
        EXPECT_NEAR(1.0, around.m_Radius / (2.0 * s), 1e-6);
    }
    // Legs of 1.5e19: the area, 1.125e38, is a float; its float cross product squared is not.
    EXPECT_NEAR(1.0, TriangleArea3D(Vector3f(0, 0, 0), Vector3f(1.5e19f, 0, 0), Vector3f(0, 1.5e19f, 0)) / 1.125e38, 1e-6);
    // The true area, 4.5e57, does not fit a float; the largest finite value is expected, not
    // infinity.
    EXPECT_EQ(3.4028235e38f, TriangleArea3D(Vector3f(0, 0, 0), Vector3f(3e19f, 0, 0), Vector3f(0, 3e38f, 0)));
}
