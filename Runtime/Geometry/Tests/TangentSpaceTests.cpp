/*
 * Runs CreateTangentSpaceTangents on small flat meshes whose frames are known in advance and reads
 * tangent, bitangent and normal from columns 0, 1 and 2. Each test starts from the same quad and
 * changes what it needs before calling Run. Much of the checking concerns what a vertex receives
 * when its triangles give nothing usable.
 */
#include "Runtime/Geometry/TangentSpace.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Tests/MathTestUtils.h"
#include "Runtime/Math/Vector2.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A unit quad in the x-y plane, two triangles, plus one unused vertex.
struct QuadMesh
{
    std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                                       Vector3f(5, 5, 5)};
    std::vector<Vector2f> uvs = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1), Vector2f(0, 0)};
    std::vector<Vector3f> normals = std::vector<Vector3f>(5, Vector3f(0, 0, 1));
    std::vector<int> indices = {0, 1, 2, 0, 2, 3};

    std::vector<Matrix3x3f> Run() const
    {
        // There is one frame per vertex, whereas the last argument counts triangles: six indices
        // make two.
        std::vector<Matrix3x3f> frames(positions.size());
        CreateTangentSpaceTangents(positions.data(), uvs.data(), normals.data(), frames.data(), int(positions.size()),
                                   indices.data(), int(indices.size() / 3));
        return frames;
    }
};
}

TEST(TangentSpace, FlatQuad)
{
    const std::vector<Matrix3x3f> frames = QuadMesh().Run();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), frames[k].GetColumn(0), 1e-6f)) << k;
        EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), frames[k].GetColumn(1), 1e-6f)) << k;
        EXPECT_EQ(Vector3f(0, 0, 1), frames[k].GetColumn(2));
    }
    // Unused vertex: B = NormalizeRobust(0) = (0, 1, 0), T = B x N.
    EXPECT_EQ(Vector3f(0, 1, 0), frames[4].GetColumn(1));
    EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), frames[4].GetColumn(0), 1e-6f));
}

TEST(TangentSpace, MirroredAndDegenerateMappings)
{
    QuadMesh mirrored;
    // Negating u turns the tangent to -x and leaves the bitangent at +y, so the frame becomes
    // left-handed.
    for (Vector2f& uv : mirrored.uvs)
        uv.x = -uv.x;
    const std::vector<Matrix3x3f> frames = mirrored.Run();
    EXPECT_TRUE(VectorsNear(Vector3f(-1, 0, 0), frames[0].GetColumn(0), 1e-6f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), frames[0].GetColumn(1), 1e-6f));

    QuadMesh collinear;
    // All points lie on u = v, so the uv area is 0: for the first triangle 1 * 2 - 1 * 2. No
    // direction can be derived, and the result is that of an unused vertex.
    collinear.uvs = {Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 2), Vector2f(3, 3), Vector2f(0, 0)};
    const std::vector<Matrix3x3f> fallback = collinear.Run();
    EXPECT_EQ(Vector3f(0, 1, 0), fallback[1].GetColumn(1)); // nothing contributed

    // Coincident positions with a usable mapping contribute nothing instead of NaNs.
    QuadMesh collapsed;
    for (Vector3f& p : collapsed.positions)
        p = Vector3f(1, 1, 1);
    for (const Matrix3x3f& frame : collapsed.Run())
        for (int i = 0; i < 9; ++i)
            EXPECT_FALSE(std::isnan(frame[i]));
}

TEST(TangentSpace, OppositeTangentsCancel)
{
    // Vertex 0 is shared by a triangle mapped with u along +x and one with u along -x.
    QuadMesh mesh;
    // Vertices 2 and 4 share a place but not an index, so vertex 0 alone joins both triangles. Its
    // tangents (1, 0, 0) and (-1, 0, 0) sum to zero while both bitangents are +y; the tangent is
    // then expected as B x N = (1, 0, 0).
    mesh.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)};
    mesh.uvs = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 0), Vector2f(0, 1)};
    mesh.indices = {0, 1, 2, 0, 3, 4};
    const std::vector<Matrix3x3f> frames = mesh.Run();
    EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), frames[0].GetColumn(1), 1e-6f));
    EXPECT_TRUE(VectorsNear(Cross(Vector3f(0, 1, 0), Vector3f(0, 0, 1)), frames[0].GetColumn(0), 1e-6f));
}

TEST(TangentSpace, IndicesOutOfRangeAreSkipped)
{
    QuadMesh mesh;
    // 99 is beyond the five vertices, so the second triangle is left out; vertex 1 still gets its
    // tangent from the first.
    mesh.indices = {0, 1, 2, 0, 2, 99};
    const std::vector<Matrix3x3f> frames = mesh.Run();
    EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), frames[1].GetColumn(0), 1e-6f));
}
