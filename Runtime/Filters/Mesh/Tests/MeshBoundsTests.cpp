/*
 * Checks the values that meshes derive from their vertices: bounds, normals, transformed copies,
 * packed bone weights and the boxes around each bone. Most tests start from a fresh three-vertex
 * triangle, change one kind of data, trigger the calculation and read the result back through the
 * mesh. Others hand raw arrays with a byte stride straight to the free functions, so that the
 * input can be degenerate or huge. Expected values are small enough to work out by hand, except in
 * the inverse transpose test, where Eigen computes them independently. Exact comparison is used
 * where rounding cannot enter, and a tolerance elsewhere.
 */
#include "Runtime/Filters/Mesh/MeshUtility.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <Eigen/Dense>

#include <cmath>

namespace
{
class MeshBounds : public MeshTest
{
protected:
    // Makes a new mesh on each call, with the right triangle (0,0,0), (1,0,0), (0,1,0) as sub-mesh
    // 0. The expected bounds in the tests follow from these three corners.
    Mesh& Triangle()
    {
        Mesh& mesh = NewMesh();
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh.SetVertices(positions, 3);
        const uint16_t triangle[] = {0, 1, 2};
        mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        return mesh;
    }
};

TEST_F(MeshBounds, MeshBoundsHoldEachBlendShapeAtFullWeightSubMeshBoundsDoNot)
{
    Mesh& mesh = Triangle();
    BlendShapeData shapes;
    // The last number is the vertex the delta applies to: vertex 1 moves from (1, 0, 0) to (1, 10,
    // 0) at full weight. That gives the mesh its maximum y of 10, while the sub-mesh box keeps the
    // 1 of the unmoved vertex 2.
    shapes.vertices.push_back({Vector3f(0, 10, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1});
    shapes.shapes.push_back({0, 1, false, false});
    BlendShapeChannel channel;
    InitializeChannel("lift", 0, 1, channel);
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    mesh.SwapBlendShapeData(shapes);
    mesh.RecalculateBounds();
    EXPECT_EQ(Vector3f(1, 10, 0), mesh.GetBounds().GetMax());
    EXPECT_EQ(Vector3f(1, 1, 0), mesh.GetSubMesh(0).localAABB.GetMax());
}

TEST_F(MeshBounds, NoVerticesGiveZeroBoundsAndSubMeshesAreStillRecalculated)
{
    Mesh& mesh = Triangle();
    mesh.SetBounds(0, AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
    mesh.Clear(true);
    mesh.SetSubMeshCount(2, false);
    // The box is set to something other than zero first, so a zero box afterwards proves that the
    // sub-mesh was recalculated and not just skipped for want of vertices.
    mesh.SetBounds(1, AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
    mesh.RecalculateBounds();
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), mesh.GetBounds());
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), mesh.GetSubMesh(1).localAABB);
}

TEST_F(MeshBounds, LargerTrianglesWeighMoreInTheNormals)
{
    // Two triangles on the shared edge (0,0,0)-(1,0,0): one in z = 0 and one
    // twice as large rising in y = 0.
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -2)};
    const uint32_t triangles[] = {0, 1, 2, 0, 1, 3};
    Vector3f normals[4];
    // The stride of 12 bytes is three packed floats, for input and output alike. The counts are 4
    // vertices and 2 triangles, not 6 indices.
    CalculateNormals(reinterpret_cast<const uint8_t*>(positions), 12, triangles, 4, 2, reinterpret_cast<uint8_t*>(normals), 12);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 1), normals[2]));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), normals[3]));
    EXPECT_GT(normals[0].y, normals[0].z) << "the shared vertex leans to the larger face";
    // The unnormalised cross products are (0, 0, 1) for the first triangle and (0, 2, 0) for the
    // second. Their sum (0, 2, 1) gives y about 0.89 and z about 0.45; averaging unit normals
    // would give equal parts.
    EXPECT_TRUE(CompareApproximately(Normalize(Vector3f(0, 2, 1)), normals[0]));
}

// One right triangle in z = 0 with legs s: its normal is z whatever its size,
// also when its float cross product, or the square of it, overflows.
TEST_F(MeshBounds, NormalsOfHugeTrianglesKeepTheirDirection)
{
    // The sizes step through the float limit of about 3.4e38. At 1e9 the cross product 1e18 and
    // its square 1e36 both fit; at 5e9 and 1e19 the square overflows; at 2e19 the cross product
    // itself, 4e38, does. At 3e38 the legs barely fit.
    for (float s : {1.0f, 1e9f, 5e9f, 1e19f, 2e19f, 3e38f})
    {
        SCOPED_TRACE(s);
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(s, 0, 0), Vector3f(0, s, 0), Vector3f(-s, 0, 0)};
        // Both triangles are wound so that their cross products point along +z, so the two shared
        // vertices must get exactly z as well.
        const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
        Vector3f normals[4];
        CalculateNormals(reinterpret_cast<const uint8_t*>(positions), 12, triangles, 4, 2, reinterpret_cast<uint8_t*>(normals), 12);
        for (const Vector3f& n : normals)
            EXPECT_EQ(Vector3f(0, 0, 1), n);
    }
    // A corner that is not finite gives its triangle no direction; the rest stand.
    const Vector3f damaged[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, INFINITY)};
    const uint32_t triangles[] = {0, 1, 2, 0, 1, 3};
    Vector3f normals[4];
    CalculateNormals(reinterpret_cast<const uint8_t*>(damaged), 12, triangles, 4, 2, reinterpret_cast<uint8_t*>(normals), 12);
    // Vertex 0 belongs to both triangles and keeps the direction of the finite one. Vertex 3 is
    // used by the damaged triangle alone, so its normal is zero and not NaN.
    EXPECT_EQ(Vector3f(0, 0, 1), normals[0]);
    EXPECT_EQ(Vector3f(0, 0, 0), normals[3]);
}

TEST_F(MeshBounds, SphereNormalsAreWithinOneDegreeOfTheRadius)
{
    // The grid has 49 by 97 vertices, 4753 in all, so the indices fit in 16 bits. The last column
    // repeats the first, and the first and last rings collapse to the poles.
    const int rings = 48, segments = 96;
    std::vector<Vector3f> positions;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = float(M_PI) * r / rings, phi = 2.0f * float(M_PI) * s / segments;
            positions.emplace_back(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        }
    std::vector<uint16_t> indices;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // a and b are neighbours on one ring, c and d the vertices below them on the next. The
            // order (a, b, c), (b, d, c) makes the cross products point outwards; the other order
            // would turn the normals inwards and the angles to nearly 180 degrees.
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + 1), c = uint16_t(a + segments + 1), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    Mesh& mesh = NewMesh();
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    ASSERT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
    mesh.RecalculateNormals();
    std::vector<Vector3f> normals(positions.size());
    mesh.ExtractNormalArray(normals.data());
    // Away from the seam and the poles, where the grid repeats vertices.
    float worst = 0.0f;
    for (int r = 2; r <= rings - 2; ++r)
        for (int s = 1; s < segments; ++s)
        {
            const size_t v = size_t(r * (segments + 1) + s);
            // The sphere has radius 1 about the origin, so a position is also the exact normal
            // there. The dot product can round to just above 1, where acos gives NaN, hence the
            // clamp.
            worst = std::max(worst, std::acos(std::min(1.0f, Dot(normals[v], positions[v]))));
        }
    EXPECT_LT(worst, float(M_PI) / 180.0f);
}

TEST_F(MeshBounds, CopyTransformedUsesTheInverseTransposeForNormals)
{
    Mesh& source = Triangle();
    const Vector3f normals[] = {Normalize(Vector3f(1, 1, 0)), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    const Vector4f tangents[] = {Vector4f(1, 1, 0, -1), Vector4f(0, 1, 0, 1), Vector4f(1, 0, 0, 1)};
    source.SetNormals(normals, 3);
    source.SetTangents(tangents, 3);
    Matrix4x4f scale;
    // For the normal (1, 1, 0) the inverse transpose of this scale gives (1, 0.5, 0), about (0.89,
    // 0.45, 0) once normalised. Using the scale itself would give (0.45, 0.89, 0), so the two
    // rules cannot be confused.
    scale.SetScale(Vector3f(1, 2, 1));

    Mesh& copy = NewMesh("copy");
    copy.CopyTransformed(source, scale);
    ASSERT_EQ(3u, copy.GetVertexCount());
    Eigen::Matrix3f m = Eigen::Vector3f(1, 2, 1).asDiagonal();
    const Eigen::Matrix3f inverseTranspose = m.inverse().transpose();
    Vector3f outNormals[3], outPositions[3];
    Vector4f outTangents[3];
    copy.ExtractNormalArray(outNormals);
    copy.ExtractVertexArray(outPositions);
    copy.ExtractTangentArray(outTangents);
    // The third normal is zero and has no direction to compare, so it is checked separately below.
    // Tangents go through the same matrix as normals, and their w, the handedness sign, must come
    // through unchanged.
    for (int v = 0; v < 2; ++v)
    {
        const Eigen::Vector3f expected = (inverseTranspose * Eigen::Vector3f(normals[v].x, normals[v].y, normals[v].z)).normalized();
        EXPECT_TRUE(CompareApproximately(Vector3f(expected.x(), expected.y(), expected.z()), outNormals[v])) << v;
        const Eigen::Vector3f t = (inverseTranspose * Eigen::Vector3f(tangents[v].x, tangents[v].y, tangents[v].z)).normalized();
        EXPECT_TRUE(CompareApproximately(Vector3f(t.x(), t.y(), t.z()), Vector3f(outTangents[v].x, outTangents[v].y, outTangents[v].z)));
        EXPECT_EQ(tangents[v].w, outTangents[v].w);
    }
    EXPECT_EQ(Vector3f(0, 0, 0), outNormals[2]) << "too short to have a direction";
    EXPECT_EQ(Vector3f(0, 2, 0), outPositions[2]);
    EXPECT_EQ(source.GetBounds(), copy.GetBounds()) << "bounds are copied, not transformed";
    EXPECT_EQ(source.GetIndexBuffer(), copy.GetIndexBuffer());
}

// A flattening scale has no inverse transpose: the normals stay as they
// were rather than all becoming zero; a tiny one keeps their direction.
TEST_F(MeshBounds, CopyTransformedUnderAFlatteningScaleKeepsItsNormals)
{
    Mesh& source = Triangle();
    const Vector3f normals[] = {Normalize(Vector3f(1, 0, 1)), Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
    const Vector4f tangents[] = {Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, -1), Vector4f(1, 0, 0, 1)};
    source.SetNormals(normals, 3);
    source.SetTangents(tangents, 3);
    struct Case
    {
        Vector3f scale;
        Vector3f expected[3];
    };
    // With z scaled by 0 the matrix has no inverse and the input normals are expected back. With
    // 1e-30 the inverse multiplies z by 1e30, so (0.71, 0, 0.71) becomes (0, 0, 1) after
    // normalising, although the square of its length is too large for a float.
    const Case cases[] = {
        {Vector3f(1, 1, 0), {normals[0], normals[1], normals[2]}},
        {Vector3f(1, 1, 1e-30f), {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale.z);
        Matrix4x4f scale;
        scale.SetScale(c.scale);
        Mesh& copy = NewMesh("copy");
        copy.CopyTransformed(source, scale);
        Vector3f out[3];
        copy.ExtractNormalArray(out);
        for (int v = 0; v < 3; ++v)
            EXPECT_TRUE(CompareApproximately(c.expected[v], out[v])) << v << ": " << out[v].x << " " << out[v].y << " " << out[v].z;
        Vector4f outTangents[3];
        copy.ExtractTangentArray(outTangents);
        EXPECT_EQ(-1.0f, outTangents[1].w);
        EXPECT_GT(std::fabs(outTangents[1].y), 0.5f);
    }
}

TEST_F(MeshBounds, TwoBoneLayoutNormalisesTheFirstTwoWeights)
{
    Mesh& mesh = Triangle();
    // Vertex 0 has three weights, so the two-bone layout must drop the third and rescale: 0.5 /
    // 0.8 = 0.625 and 0.3 / 0.8 = 0.375. Vertex 2 has no weight at all, and bone 9 stands in a
    // slot of weight zero.
    BoneInfluence weights[3] = {{{0.5f, 0.3f, 0.2f, 0}, {1, 2, 3, 9}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 0, 0}, {4, 0, 0, 0}}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 3));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh.GetSkinInfluence(2));
    ASSERT_NE(nullptr, two);
    EXPECT_FLOAT_EQ(0.625f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.375f, two[0].weight[1]);
    EXPECT_EQ(2, two[0].boneIndex[1]);
    EXPECT_EQ(1.0f, two[2].weight[0]) << "no weight at all: the first bone takes the vertex";
    // The one-bone layout is a plain int per vertex, without weights, so the pointer has a
    // different type for each bone count. There is no three-bone layout, and asking for it gives
    // null.
    EXPECT_EQ(4, static_cast<const int*>(mesh.GetSkinInfluence(1))[2]);
    EXPECT_EQ(nullptr, mesh.GetSkinInfluence(3));
    EXPECT_EQ(9, mesh.GetMaxBoneIndex()) << "a zero-weight slot counts";
}

TEST_F(MeshBounds, BoneWeightsMoveTheBlockBetweenOneStreamAndTheSplit)
{
    Mesh& mesh = Triangle();
    const Vector2f uv[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    mesh.SetUv(0, uv, 3);
    BoneInfluence weights[3] = {};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 3));
    EXPECT_EQ(2, mesh.GetVertexData().GetActiveStreamCount());
    {
        ConsoleLineCapture log;
        // Two weights for three vertices are refused with a console line. The mesh still has its
        // three vertices for the calls below.
        EXPECT_FALSE(mesh.SetBoneWeights(weights, 2));
        EXPECT_TRUE(log.Contains("Mesh.boneWeights is out of bounds."));
    }
    // Null with a count of zero removes the weights, and the vertex data goes back to a single
    // stream. Reading the texture coordinates afterwards shows that they survived the move both
    // ways.
    ASSERT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_EQ(1, mesh.GetVertexData().GetActiveStreamCount());
    Vector2f read[3];
    mesh.ExtractUvArray(0, read);
    EXPECT_EQ(uv[2], read[2]);
}

TEST_F(MeshBounds, BoneBoundsTransformEveryCornerOfABlendShapeBox)
{
    // One vertex at the origin, one shape moving it to (1, 1, 0); the bone's
    // bind pose turns 45 degrees about z. The corner (1, 0, 0) of the
    // vertex's box lands below y = 0, which the two-corner rule missed.
    const Vector3f position(0, 0, 0);
    const BoneInfluence weights[1] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}};
    const BlendShapeVertex shape = {Vector3f(1, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0};
    Matrix4x4f pose;
    // A quaternion holds half the angle, so the sine and cosine of pi / 8 turn by 45 degrees.
    pose.SetTR(Vector3f(0, 0, 0), Quaternionf(0, 0, std::sin(float(M_PI) / 8.0f), std::cos(float(M_PI) / 8.0f)));
    MinMaxAABB box;
    CalculateBoneBindPoseBounds(&pose, 1, reinterpret_cast<const uint8_t*>(&position), 12, weights, 1, &shape, 1, &box);
    // Turning the corners (0, 0, 0) and (1, 1, 0) alone gives (0, 0) and (0, 1.41), a box without
    // width. The other two land at x = 0.71 and x = -0.71, which is why all four are tried. The
    // slack of 1e-6 absorbs rounding; the test asks that the box contains them, not that it is
    // tight.
    for (const Vector3f& corner : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)})
    {
        const Vector3f p = pose.MultiplyPoint3(corner);
        EXPECT_TRUE(box.GetMin().x <= p.x + 1e-6f && box.GetMin().y <= p.y + 1e-6f && box.GetMax().x >= p.x - 1e-6f &&
                    box.GetMax().y >= p.y - 1e-6f);
    }
}

TEST_F(MeshBounds, BoneBoundsSkipBonesOutsideTheBindPoses)
{
    Mesh& mesh = Triangle();
    // With a single bind pose, bone 0 is the one valid index. Vertex 1 also names bone 7 but still
    // counts for bone 0, which gives the maximum x of 1. Vertex 2 names bone -1 alone and is left
    // out, so y stays 0 although that vertex is at (0, 1, 0).
    BoneInfluence weights[3] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 7, 0, 0}}, {{1, 0, 0, 0}, {-1, 0, 0, 0}}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 3));
    Matrix4x4f pose;
    pose.SetIdentity();
    mesh.SetBindposes(&pose, 1);
    const std::vector<MinMaxAABB>& boxes = mesh.GetCachedBonesBounds();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Vector3f(0, 0, 0), boxes[0].GetMin());
    EXPECT_EQ(Vector3f(1, 0, 0), boxes[0].GetMax());
    EXPECT_EQ(&boxes, &mesh.GetCachedBonesBounds()) << "served from the cache";
}
} // namespace
