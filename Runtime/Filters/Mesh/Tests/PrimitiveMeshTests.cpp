// The shapes the tooling writes for the built-in primitive mesh rows.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Math/Vector4.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"

#include <cmath>
#include <numbers>
#include <string>

namespace
{
class PrimitiveMeshes : public MeshTest
{
};

constexpr float kPi = std::numbers::pi_v<float>;

TEST_F(PrimitiveMeshes, ShapesFaceOutwardsWithUnitNormalsAndTheirSizes)
{
    // Closed shapes by their volume (positive: wound clockwise seen from
    // outside); open ones by the area on their normals' side.
    struct Case
    {
        const char* name;
        bool closed;
        float size;      // volume or area
        float tolerance; // relative, for the facets of curved shapes
    } cases[] = {
        {"Cube.fbx", true, 1.0f, 1e-5f},
        {"New-Sphere.fbx", true, 4.0f / 3.0f * kPi * 0.125f, 0.03f},
        {"Sphere.fbx", true, 4.0f / 3.0f * kPi * 0.125f, 0.03f},
        {"New-Cylinder.fbx", true, kPi * 0.25f * 2.0f, 0.02f},
        {"New-Capsule.fbx", true, kPi * 0.25f + 4.0f / 3.0f * kPi * 0.125f, 0.03f},
        // Circumradius 1 / 0.7946545, so that the faces touch the unit sphere.
        {"icosahedron.fbx", true, 2.53615f / (0.7946545f * 0.7946545f * 0.7946545f), 1e-4f},
        {"icosphere.fbx", true, 4.0f / 3.0f * kPi * 1.1f, 0.1f},
        {"pyramid.fbx", true, 4.0f / 3.0f, 1e-5f},
        {"Quad.fbx", false, 1.0f, 1e-5f},
        {"New-Plane.fbx", false, 100.0f, 1e-5f},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = NewMesh(c.name);
        ASSERT_TRUE(FillPrimitiveMesh(mesh, c.name)) << c.name;
        const uint32_t count = mesh.GetVertexCount();
        std::vector<Vector3f> p(count), n(count);
        std::vector<Vector4f> t(count);
        mesh.ExtractVertexArray(p.data());
        mesh.ExtractNormalArray(n.data());
        mesh.ExtractTangentArray(t.data());
        for (uint32_t v = 0; v < count; ++v)
        {
            EXPECT_NEAR(1.0f, Magnitude(n[v]), 1e-4f) << c.name << " " << v;
            EXPECT_NEAR(0.0f, Dot(n[v], Vector3f(t[v].x, t[v].y, t[v].z)), 1e-3f) << c.name << " " << v;
        }
        std::vector<uint32_t> triangles;
        mesh.GetTriangles(triangles, 0);
        ASSERT_FALSE(triangles.empty()) << c.name;
        float size = 0;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            const Vector3f& a = p[triangles[i]], &b = p[triangles[i + 1]], &d = p[triangles[i + 2]];
            if (c.closed)
                size += Dot(a, Cross(b, d)) / 6.0f;
            else
            {
                const Vector3f face = Cross(b - a, d - a);
                EXPECT_GT(Dot(face, n[triangles[i]]), 0.0f) << c.name << " triangle " << i / 3;
                size += Magnitude(face) / 2.0f;
            }
        }
        EXPECT_NEAR(c.size, size, c.size * c.tolerance) << c.name;
    }
    Mesh& cube = NewMesh();
    FillCubeMesh(cube);
    EXPECT_EQ(24u, cube.GetVertexCount()) << "four vertices a face, for their own normals";
    EXPECT_EQ(36u, cube.GetSubMesh(0).indexCount);
}

// A light drawn with a volume scaled by its range must cover every pixel
// the light reaches: no face may cut into the unit sphere, nor into the
// unit cone of the pyramid (half-angle 45 degrees, length 1 along +z).
TEST_F(PrimitiveMeshes, LightVolumesEncloseWhatTheyStandFor)
{
    for (const char* name : {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"})
    {
        Mesh& mesh = NewMesh(name);
        ASSERT_TRUE(FillPrimitiveMesh(mesh, name)) << name;
        std::vector<Vector3f> p(mesh.GetVertexCount());
        mesh.ExtractVertexArray(p.data());
        std::vector<uint32_t> triangles;
        mesh.GetTriangles(triangles, 0);
        const bool cone = std::string(name) == "pyramid.fbx";
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            const Vector3f& a = p[triangles[i]], &b = p[triangles[i + 1]], &c = p[triangles[i + 2]];
            const Vector3f n = Normalize(Cross(b - a, c - a));
            if (!cone)
            {
                // Outward faces, each plane at least the radius away.
                EXPECT_GE(Dot(n, a), 1.0f - 1e-4f) << name << " triangle " << i / 3;
                continue;
            }
            // The cone's rim and axis lie on the inner side of every face.
            for (int k = 0; k < 16; ++k)
            {
                const float angle = 2.0f * kPi * float(k) / 16.0f;
                const Vector3f rim(std::cos(angle), std::sin(angle), 1.0f);
                EXPECT_LE(Dot(n, rim - a), 1e-4f) << name << " triangle " << i / 3 << " rim " << k;
            }
            EXPECT_LE(Dot(n, Vector3f(0, 0, 0.5f) - a), 0.0f) << name << " triangle " << i / 3;
        }
        for (const Vector3f& v : p)
            EXPECT_LE(Magnitude(v), cone ? 1.7321f + 1e-4f : 1.26f) << name << ": not far beyond what it encloses";
    }
}

TEST_F(PrimitiveMeshes, AnUnknownRowIsRefusedAndLeavesTheMeshAlone)
{
    Mesh& mesh = FilledMesh();
    EXPECT_FALSE(FillPrimitiveMesh(mesh, "Teapot.fbx"));
    EXPECT_EQ(5u, mesh.GetVertexCount());
}
} // namespace
