#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Area.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Tests/MathTestUtils.h"
#include "Runtime/Math/Vector2.h"

#include <gtest/gtest.h>

TEST(Area, Triangles)
{
    EXPECT_EQ(-0.5f, SignedTriangleArea2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)));
    EXPECT_EQ(0.5f, SignedTriangleArea2D(Vector2f(1, 0), Vector2f(0, 0), Vector2f(0, 1)));
    EXPECT_EQ(0.0f, SignedTriangleArea2D(Vector2f(0, 0), Vector2f(1, 1), Vector2f(3, 3)));
    const Vector3f points[3] = {Vector3f(0, 0, 5), Vector3f(2, 0, -1), Vector3f(0, 2, 9)};
    EXPECT_EQ(-2.0f, SignedTriangleArea2D(points));
    EXPECT_FLOAT_EQ(4.0f, TriangleArea3D(Vector3f(0, 0, 0), Vector3f(0, 4, 0), Vector3f(0, 0, 2)));
}

TEST(Area, Boxes)
{
    Vector3f corners[8];
    AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)).GetVertices(corners);
    EXPECT_FLOAT_EQ(2.0f, CalculateProjectedBoxArea2D(corners));

    // The radial forms: with a = 0, b = 1, c = 1 the "2" form is the plain area.
    EXPECT_FLOAT_EQ(2.0f, CalculateBoxAreaRadialFrustum2(corners, 0.0f, 1.0f, 1.0f));
    const Vector3f triangle[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    EXPECT_FLOAT_EQ(0.5f, CalculateTriangleAreaRadialFrustum2(triangle, 0.0f, 1.0f, 1.0f));

    // 90 degrees: cot = 1. A point at distance d scales by 0.5 s / (d a + b).
    const Vector3f far[3] = {Vector3f(0, 0, 10), Vector3f(1, 0, 10), Vector3f(0, 1, 10)};
    const double a = (1.0 + 100.0) / 99.0, b = 200.0 / 99.0;
    const double s0 = 0.5 * 2.0 / (10.0 * a + b);
    const double s1 = 0.5 * 2.0 / (std::sqrt(101.0) * a + b);
    EXPECT_NEAR(0.5 * s1 * s1, CalculateTriangleAreaRadialFrustum(far, 90.0f, 1.0f, 100.0f, 2.0f), 1e-7);
    EXPECT_GT(s0, s1);
    Vector3f boxCorners[8];
    AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)).GetVertices(boxCorners);
    EXPECT_GT(CalculateBoxAreaRadialFrustum(boxCorners, 90.0f, 1.0f, 100.0f, 2.0f), 0.0f);

    // Facing the viewer at distance 2, 90 degrees: area 0.5 * 0.5 * 1 * 1 * 1 / 2.
    const Vector3f facing[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    EXPECT_NEAR(0.5f * 0.5f / 2.0f, CalculateTriangleAreaRotationless(facing, 90.0f, 1.0f, 1.0f, Vector3f(1.0f / 3, 1.0f / 3, 2)), 1e-6f);
}

TEST(Area, ClipPolygonAgainstPlane)
{
    const Plane plane(Vector3f(0, 0, 1), 0); // keeps z >= 0
    signed char marks[8];
    Vector3f out[8];
    struct Case
    {
        std::vector<Vector3f> polygon;
        int count;
    };
    const Case cases[] = {
        // Two corners 0.0005 behind count as on the plane: kept whole.
        {{Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, -0.0005f), Vector3f(0, 1, -0.0005f)}, 4},
        // Within 0.001 of the plane everywhere: unchanged.
        {{Vector3f(0, 0, 0.0009f), Vector3f(1, 0, -0.0009f), Vector3f(0, 1, 0)}, 3},
        // Only back and on-plane vertices: nothing.
        {{Vector3f(0, 0, 0), Vector3f(1, 0, -1), Vector3f(0, 1, -1)}, 0},
        // Two in front, two behind: a quad with two new corners on the plane.
        {{Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, -1), Vector3f(0, 1, -1)}, 4},
        // One in front: a triangle.
        {{Vector3f(0, 0, 1), Vector3f(1, 0, -1), Vector3f(0, 1, -1)}, 3},
        // One behind: grows by one.
        {{Vector3f(0, 0, -1), Vector3f(1, 0, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 1)}, 5},
    };
    for (const Case& c : cases)
    {
        const int count = ClipPolygonAgainstPlane(int(c.polygon.size()), c.polygon.data(), plane, marks, out);
        ASSERT_EQ(c.count, count);
        for (int i = 0; i < count; ++i)
            EXPECT_GE(out[i].z, -0.001f);
    }
    const Vector3f square[4] = {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, -1), Vector3f(0, 1, -1)};
    ASSERT_EQ(4, ClipPolygonAgainstPlane(4, square, plane, marks, out));
    // Vertex 0 comes after the crossing from its predecessor, the last vertex.
    EXPECT_EQ(Vector3f(0, 0.5f, 0), out[0]);
    EXPECT_EQ(Vector3f(0, 0, 1), out[1]);
    EXPECT_EQ(Vector3f(1, 0, 1), out[2]);
    EXPECT_EQ(Vector3f(1, 0.5f, 0), out[3]);
    EXPECT_EQ(0, ClipPolygonAgainstPlane(0, square, plane, marks, out));
}
