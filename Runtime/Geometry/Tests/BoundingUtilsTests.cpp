/*
 * Checks the bounding helpers against answers worked out by hand and, for the focused light hull,
 * against a slower independent solution. Boxes turned into eight corners serve as frustum slices,
 * so corner order matters: 0 to 3 form one end, 4 to 7 the other. The random hull test describes
 * slice and box by twelve inward planes, intersects these by brute force and compares the points
 * with the hull in both directions. A plane keeps the side where Dot(normal, p) + distance >= 0.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Tests/MathTestUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Corners of the box lo..hi in frustum order.
void BoxCorners(const Vector3f& lo, const Vector3f& hi, Vector3f out[8])
{
    // lo and hi are opposite corners, not a sorted range: the first test passes z = -1 as lo and z
    // = -11 as hi, so that corner 0 falls on the near end.
    MinMaxAABB(lo, hi).GetVertices(out);
}

bool Contains(const std::vector<Vector3f>& points, const Vector3f& p, float tolerance)
{
    for (const Vector3f& q : points)
        if (VectorsNear(q, p, tolerance))
            return true;
    return false;
}

// Brute force: every point where three of the twelve bounding planes (the
// slice's faces and the box's) meet and that lies inside all twelve.
std::vector<Vector3f> BruteForceVertices(const std::vector<Plane>& planes)
{
    std::vector<Vector3f> result;
    const int n = int(planes.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
            {
                const Vector3f& a = planes[i].normal;
                const Vector3f& b = planes[j].normal;
                const Vector3f& c = planes[k].normal;
                const float det = Dot(a, Cross(b, c));
                // The triple product is zero when two normals are parallel, as for opposite box
                // faces, or when all three lie in one plane; such planes share no single point,
                // and the division below would blow up.
                if (std::fabs(det) < 1e-6f)
                    continue;
                // Cramer's rule for three equations Dot(normal, p) = -distance. For x = 2, y = 5
                // and z = 1 the distances are -2, -5 and -1, the cross products are the axes, det
                // is 1 and p is (2, 5, 1).
                const Vector3f p = (Cross(b, c) * -planes[i].distance + Cross(c, a) * -planes[j].distance +
                                    Cross(a, b) * -planes[k].distance) / det;
                bool inside = true;
                // p lies on three of these planes, so rounding can put it slightly behind them; a
                // strict test against 0 would lose true corners.
                for (const Plane& plane : planes)
                    inside = inside && plane.GetDistanceToPoint(p) >= -1e-4f;
                // More than three planes can pass through one corner, which then turns up from
                // several triples.
                if (inside && !Contains(result, p, 1e-4f))
                    result.push_back(p);
            }
    return result;
}

// Inward planes of a convex slice given by its eight corners.
std::vector<Plane> SlicePlanes(const Vector3f c[8])
{
    const int faces[6][3] = {{0, 1, 2}, {7, 6, 5}, {0, 3, 7}, {1, 5, 6}, {4, 5, 1}, {6, 7, 3}};
    Vector3f center(0, 0, 0);
    for (int i = 0; i < 8; ++i)
        center += c[i] * 0.125f;
    std::vector<Plane> planes;
    for (const auto& f : faces)
    {
        Vector3f n = Normalize(Cross(c[f[1]] - c[f[0]], c[f[2]] - c[f[0]]));
        Plane p;
        p.SetNormalAndPosition(n, c[f[0]]);
        // The winding of the three corners does not matter: the mean of all eight lies inside a
        // convex slice, so a negative distance shows that the normal points outwards and has to be
        // reversed.
        if (p.GetDistanceToPoint(center) < 0.0f)
            p.SetNormalAndPosition(-n, c[f[0]]);
        planes.push_back(p);
    }
    return planes;
}
}

TEST(BoundingUtils, FrustumPointsAndPortions)
{
    Matrix4x4f ortho, inverse;
    ortho.SetOrtho(-2, 4, -1, 3, 1, 11);
    ASSERT_TRUE(InvertMatrix4x4_Full(ortho.m_Data, inverse.m_Data));
    Vector3f corners[8], expected[8];
    GetFrustumPoints(inverse, corners);
    BoxCorners(Vector3f(-2, -1, -1), Vector3f(4, 3, -11), expected); // looking down -z: near z = -1
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(VectorsNear(expected[i], corners[i], 1e-5f)) << i;

    // w = 0 at the near corners.
    Matrix4x4f degenerate = Matrix4x4f::identity;
    degenerate.Get(3, 2) = 1.0f;
    degenerate.Get(3, 3) = 1.0f; // w = z + 1
    GetFrustumPoints(degenerate, corners);
    // The near corners have z = -1, hence w = 0, and come back as the zero vector. At the far end
    // z = 1 gives w = 2, so (-1, -1, 1) becomes (-0.5, -0.5, 0.5).
    EXPECT_EQ(Vector3f(0, 0, 0), corners[0]);
    EXPECT_TRUE(VectorsNear(Vector3f(-0.5f, -0.5f, 0.5f), corners[4], 1e-7f));

    GetFrustumPoints(inverse, corners);
    Vector3f portion[8];
    GetFrustumPortion(corners, 0.0f, 1.0f, portion);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], portion[i]);
    // The depth runs from -1 to -11, so 0.5 gives -1 - 5 = -6 and 0.75 gives -1 - 7.5 = -8.5.
    GetFrustumPortion(corners, 0.5f, 0.75f, portion);
    EXPECT_TRUE(VectorsNear(Vector3f(-2, -1, -6), portion[0], 1e-5f));
    EXPECT_TRUE(VectorsNear(Vector3f(4, 3, -8.5f), portion[6], 1e-5f));
}

TEST(BoundingUtils, ClipOnePolygon)
{
    const Plane plane(Vector3f(0, 1, 0), 0); // keeps y >= 0
    const Vector3f a(0, 1, 0), b(2, 1, 0), c(1, -1, 0);
    const Vector3f triangle[3] = {a, b, c};
    Vector3f out[4], cap[4];
    uint8_t outCount = 9, capCount = 0;
    EXPECT_TRUE(ClipPolysByPlane(3, triangle, plane, outCount, out, capCount, cap));
    ASSERT_EQ(4, outCount);
    // Both edges run between y = 1 and y = -1 and are cut half way: b-c at x = (2 + 1) / 2, c-a at
    // x = (1 + 0) / 2.
    const Vector3f x(1.5f, 0, 0), y(0.5f, 0, 0); // on b-c and on c-a
    // The output starts at b, not a: a clip moves the starting corner on by one place. The hull
    // test below counts on this.
    EXPECT_EQ(b, out[0]);
    EXPECT_EQ(x, out[1]);
    EXPECT_EQ(y, out[2]);
    EXPECT_EQ(a, out[3]);
    ASSERT_EQ(2, capCount);
    EXPECT_EQ(x, cap[0]);
    EXPECT_EQ(y, cap[1]);

    // With every corner behind the plane nothing is left, and outCount must drop to 0 instead of
    // keeping the 4 of the call before.
    const Vector3f below[3] = {Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(0, -2, 0)};
    EXPECT_FALSE(ClipPolysByPlane(3, below, plane, outCount, out, capCount, cap));
    EXPECT_EQ(0, outCount);
    EXPECT_FALSE(ClipPolysByPlane(2, triangle, plane, outCount, out, capCount, cap));
}

TEST(BoundingUtils, FocusedHullHoldingTheWholeSlice)
{
    Vector3f slice[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), slice);
    const MinMaxAABB scene(Vector3f(-2, -3, -4), Vector3f(2, 3, 4));
    std::vector<Vector3f> hull(1, Vector3f(7, 7, 7)); // appended to, not replaced
    CalculateFocusedLightHull(slice, Vector3f(0, -1, 0), scene, hull);
    // One old point plus six faces of four corners, each followed by its copy moved towards the
    // light, makes 49. Nothing is cut, so no caps are added.
    ASSERT_EQ(1u + 6 * 4 * 2, hull.size());
    EXPECT_EQ(Vector3f(7, 7, 7), hull[0]);
    // Six clips that keep everything rotate each quad by six places (two, mod 4).
    const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    size_t k = 1;
    for (const auto& face : faces)
        for (int i = 0; i < 4; ++i)
        {
            // For the first face the corners come out as 2, 3, 0, 1.
            const Vector3f& v = slice[face[(i + 2) % 4]];
            EXPECT_EQ(v, hull[k++]);
            // Shining straight down: moved up to the box's top.
            EXPECT_EQ(Vector3f(v.x, 3, v.z), hull[k++]);
        }
}

TEST(BoundingUtils, FocusedHullMissingTheSlice)
{
    Vector3f slice[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), slice);
    std::vector<Vector3f> hull;
    // The box starts at 5 and the slice ends at 1, so no face survives and nothing is appended.
    CalculateFocusedLightHull(slice, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), hull);
    EXPECT_TRUE(hull.empty());
}

TEST(BoundingUtils, FocusedHullAgainstBruteForceClip)
{
    MathRandom random(17);
    int overlapping = 0;
    for (int n = 0; n < 30; ++n)
    {
        // A perspective slice and a box that cuts it.
        Matrix4x4f proj, view, viewProj, inverse;
        proj.SetPerspective(random.Range(30, 90), random.Range(0.5f, 2.0f), 0.5f, 20.0f);
        view.SetTRInverse(random.Vector(-2, 2), random.Rotation());
        MultiplyMatrices4x4REF(&proj, &view, &viewProj);
        ASSERT_TRUE(InvertMatrix4x4_Full(viewProj.m_Data, inverse.m_Data));
        Vector3f frustum[8], slice[8];
        GetFrustumPoints(inverse, frustum);
        // Between near 0.5 and far 20 these portions lie at depths 0.5 + 0.02 * 19.5 = 0.89 and
        // 0.5 + 0.3 * 19.5 = 6.35.
        GetFrustumPortion(frustum, 0.02f, 0.3f, slice);
        Vector3f center(0, 0, 0);
        for (const Vector3f& c : slice)
            center += c * 0.125f;
        const Vector3f half = random.Vector(0.5f, 3.0f);
        const MinMaxAABB scene(center - half + random.Vector(-1, 1), center + half + random.Vector(-1, 1));
        const Vector3f lightDir = Normalize(random.Vector(-1, 1));

        std::vector<Vector3f> hull;
        CalculateFocusedLightHull(slice, lightDir, scene, hull);

        std::vector<Plane> planes = SlicePlanes(slice);
        // A lower bound gives distance -min and an upper bound +max: y from 2 to 5 becomes y - 2
        // >= 0 and 5 - y >= 0.
        const Plane boxPlanes[6] = {Plane(Vector3f(0, 1, 0), -scene.m_Min.y), Plane(Vector3f(0, -1, 0), scene.m_Max.y),
                                    Plane(Vector3f(1, 0, 0), -scene.m_Min.x), Plane(Vector3f(-1, 0, 0), scene.m_Max.x),
                                    Plane(Vector3f(0, 0, 1), -scene.m_Min.z), Plane(Vector3f(0, 0, -1), scene.m_Max.z)};
        planes.insert(planes.end(), boxPlanes, boxPlanes + 6);
        const std::vector<Vector3f> expected = BruteForceVertices(planes);

        if (expected.empty())
        {
            EXPECT_TRUE(hull.empty()) << n;
            continue;
        }
        ++overlapping;
        // Looser than the 1e-4 of the brute force, since the hull reaches the same points by
        // another route with its own rounding.
        const float tolerance = 2e-3f;
        auto insideAll = [&planes, tolerance](const Vector3f& p) {
            for (const Plane& plane : planes)
                if (plane.GetDistanceToPoint(p) < -tolerance)
                    return false;
            return true;
        };
        // Every corner of slice and box together is in the hull ...
        for (const Vector3f& v : expected)
            EXPECT_TRUE(Contains(hull, v, tolerance)) << "sample " << n << " missing " << v.x << " " << v.y << " " << v.z;
        // ... every other hull point lies inside both (the closing caps repeat
        // points and add some inside), or is such a point moved towards the
        // light onto the box's boundary.
        const AABB box = MinMaxToAABB(scene);
        for (const Vector3f& p : hull)
        {
            if (insideAll(p))
                continue;
            bool fromInside = false;
            for (const Vector3f& v : hull)
            {
                // Splits the step from v to p into a part along -lightDir and a rest. With light
                // (0, -1, 0), v = (1, 0, 1) and p = (1, 3, 1), along is 3 and the rest is zero, so
                // p is v moved towards the light.
                const Vector3f d = p - v;
                const float along = Dot(d, -lightDir);
                if (insideAll(v) && along > 0.0f && Magnitude(d - (-lightDir) * along) < tolerance)
                    fromInside = true;
            }
            EXPECT_TRUE(fromInside) << "sample " << n;
            // A squared distance is compared here, so 2e-3 allows about 0.045 units.
            EXPECT_LT(CalculateSqrDistance(p, box), tolerance);
        }
    }
    // Without this the test could pass merely because most samples were empty and skipped.
    EXPECT_GT(overlapping, 20); // the samples mostly cut the slice
}

TEST(BoundingUtils, BoundingSpheres)
{
    Vector3f slice[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), slice);
    Vector3f center;
    float radius;
    CalculateBoundingSphereFromFrustumPoints(slice, center, radius);
    for (const Vector3f& c : slice)
        EXPECT_LE(Magnitude(c - center), radius + 1e-5f);

    // Each point is 2 away from (1, 0, 0), and the four are not in one plane, so they fix exactly
    // one sphere.
    const Vector3f onSphere[4] = {Vector3f(1 + 2, 0, 0), Vector3f(-2 + 1, 0, 0), Vector3f(1, 2, 0), Vector3f(1, 0, 2)};
    CalculateSphereFrom4Points(onSphere, center, radius);
    EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), center, 1e-5f));
    EXPECT_NEAR(2.0f, radius, 1e-5f);

    // A long thin slice: neither midpoint holds it, the four-point sphere does.
    Vector3f frustum[8];
    BoxCorners(Vector3f(-1, -1, 0), Vector3f(1, 1, 0), frustum);
    for (int i = 4; i < 8; ++i)
        frustum[i] = frustum[i - 4] * 4.0f + Vector3f(0, 0, 3);
    CalculateBoundingSphereFromFrustumPoints(frustum, center, radius);
    for (int i : {0, 3, 5, 7})
        EXPECT_LE(Magnitude(frustum[i] - center), radius + 1e-4f) << i;
}

TEST(BoundingUtils, SpotAndHullBounds)
{
    SpotLightBounds spot;
    CalculateSpotLightBounds(10.0f, 1.0f, Matrix4x4f::identity, spot);
    EXPECT_EQ(Vector3f(0, 0, 0), spot.points[0]);
    EXPECT_EQ(Vector3f(-10, -10, 10), spot.points[1]);
    EXPECT_EQ(Vector3f(10, -10, 10), spot.points[2]);
    EXPECT_EQ(Vector3f(10, 10, 10), spot.points[3]);
    EXPECT_EQ(Vector3f(-10, 10, 10), spot.points[4]);

    // A quad partly off screen, projected orthographically as it is.
    const Vector3f quad[4] = {Vector3f(-3, -0.5f, 5), Vector3f(0.5f, -0.5f, 5), Vector3f(0.5f, 0.5f, -7), Vector3f(-3, 0.5f, -7)};
    const uint8_t counts[1] = {4};
    MinMaxAABB bounds;
    // This plane keeps z >= -10 and so the whole quad. The result is cut to the screen in x, where
    // -3 becomes -1, while z passes through as -7 to 5.
    CalcHullBounds(quad, counts, 1, Plane(Vector3f(0, 0, 1), 10), Matrix4x4f::identity, bounds);
    EXPECT_EQ(Vector3f(-1, -0.5f, -7), bounds.m_Min);
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 5), bounds.m_Max);

    // The plane cuts away z < 0.
    MinMaxAABB clipped;
    CalcHullBounds(quad, counts, 1, Plane(Vector3f(0, 0, 1), 0), Matrix4x4f::identity, clipped);
    EXPECT_NEAR(0.0f, clipped.m_Min.z, 1e-6f);
    EXPECT_NEAR(5.0f, clipped.m_Max.z, 1e-6f);

    MinMaxAABB none;
    // Without polygons the bounds stay invalid, so a caller has to test IsValid before using them.
    CalcHullBounds(quad, counts, 0, Plane(Vector3f(0, 0, 1), 0), Matrix4x4f::identity, none);
    EXPECT_FALSE(none.IsValid());
}
