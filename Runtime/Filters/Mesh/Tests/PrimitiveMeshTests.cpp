// The shapes the tooling writes for the built-in primitive mesh rows.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Math/Vector4.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"

#include <cmath>
#include <numbers>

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
        {"icosahedron.fbx", true, 2.53615f * 0.125f, 1e-4f},
        {"icosphere.fbx", true, 4.0f / 3.0f * kPi * 0.125f, 0.15f},
        {"pyramid.fbx", true, 1.0f / 3.0f, 1e-5f},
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

TEST_F(PrimitiveMeshes, AnUnknownRowIsRefusedAndLeavesTheMeshAlone)
{
    Mesh& mesh = FilledMesh();
    EXPECT_FALSE(FillPrimitiveMesh(mesh, "Teapot.fbx"));
    EXPECT_EQ(5u, mesh.GetVertexCount());
}
} // namespace
