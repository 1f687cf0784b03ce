/*
 * Checks the geometry that ImmediateShape sends by parsing it back out of the recorded call texts,
 * then testing its planes, distances and winding. The shapes are drawn away from the origin, so a
 * centre that isn't added to the vertices would show. A shape type it doesn't know must log a
 * message and leave the call log empty.
 */
#include "Runtime/GfxDevice/Tests/BatchTestSupport.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Keeps the order of the calls. sscanf returns 3 only for a vertex line with all its numbers, so
// begin, end and normal calls are passed over.
std::vector<Vector3f> RecordedVertices(const RecordingGfxDevice& device)
{
    std::vector<Vector3f> out;
    for (const std::string& call : device.GetCalls())
    {
        Vector3f v;
        if (sscanf(call.c_str(), "ImmediateVertex %f %f %f", &v.x, &v.y, &v.z) == 3)
            out.push_back(v);
    }
    return out;
}

// The polygon from first on is clockwise seen from outside, the devices' front-face winding.
bool ClockwiseFromOutside(const std::vector<Vector3f>& v, size_t first, const Vector3f& centre)
{
    // Takes the plane from the first three corners only. For a clockwise face this product points
    // inwards, so its dot with the vector from the centre is negative.
    const Vector3f n = Cross(v[first + 1] - v[first], v[first + 2] - v[first]);
    return Dot(n, v[first] - centre) < 0.0f;
}
} // namespace

TEST(ImmediateShape, CubeIsSixQuadsFacingOutwards)
{
    RecordingGfxDevice device;
    device.ClearCalls();
    device.ImmediateShape(1, 2, 3, 0.5f, kShapeCube);
    EXPECT_EQ("ImmediateBegin 2", device.GetCalls().front());
    const std::vector<Vector3f> v = RecordedVertices(device);
    ASSERT_EQ(24u, v.size());
    const Vector3f centre(1, 2, 3);
    // Faces z - s, z + s, x - s, x + s, y - s, y + s.
    const int axis[6] = {2, 2, 0, 0, 1, 1};
    for (int f = 0; f < 6; ++f)
    {
        // Odd faces lie on the positive side: face 3 is x = 1 + 0.5 = 1.5. Halves are exact in a
        // float, so the values are compared without a tolerance.
        const float side = centre[axis[f]] + (f % 2 ? 0.5f : -0.5f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(side, v[size_t(f * 4 + k)][axis[f]]) << "face " << f;
        EXPECT_TRUE(ClockwiseFromOutside(v, size_t(f * 4), centre)) << "face " << f;
    }
    // One zero normal for each of the 24 vertices.
    EXPECT_EQ(24, device.CountCalls("ImmediateNormal 0 0 0"));
}

TEST(ImmediateShape, DodecahedronEnclosesTheSphereOfItsScale)
{
    RecordingGfxDevice device;
    device.ClearCalls();
    const Vector3f centre(-1, 0.5f, 2);
    const float scale = 2.0f;
    device.ImmediateShape(centre.x, centre.y, centre.z, scale, kShapeDodecahedron);
    EXPECT_EQ("ImmediateBegin 0", device.GetCalls().front());
    const std::vector<Vector3f> v = RecordedVertices(device);
    // Twelve pentagons, each cut into three triangles of three vertices: 12 * 3 * 3 = 108.
    ASSERT_EQ(108u, v.size());
    for (size_t t = 0; t < v.size(); t += 3)
    {
        EXPECT_TRUE(ClockwiseFromOutside(v, t, centre)) << "triangle " << t / 3;
        // Every corner on the circumsphere; every face at the inscribed sphere's distance.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(1.258408f * scale, Magnitude(v[t + k] - centre), 1e-4f);
        // Clockwise winding makes this normal point inwards, which is why the distance to the face
        // plane comes out as -scale, here -2.
        const Vector3f inward = Normalize(Cross(v[t + 1] - v[t], v[t + 2] - v[t]));
        EXPECT_NEAR(-scale, Dot(inward, v[t] - centre), 1e-4f);
    }
    // One of the five given top-face directions.
    bool found = false;
    // Scales each corner back to unit length before comparing. The tolerance is wide because the
    // direction is given to three decimals only.
    for (const Vector3f& p : v)
        found = found || Magnitude((p - centre) * (1.0f / (1.258408f * scale)) - Vector3f(0.607f, 0, 0.795f)) < 2e-3f;
    EXPECT_TRUE(found);
}

TEST(ImmediateShape, UnknownShapeDrawsNothing)
{
    LogMessageCapture log;
    RecordingGfxDevice device;
    device.ClearCalls();
    device.ImmediateShape(0, 0, 0, 1, ImmediateShapeType(2));
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
    EXPECT_TRUE(device.GetCalls().empty());
}
