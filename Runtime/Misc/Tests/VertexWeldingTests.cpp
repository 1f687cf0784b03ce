#include "Runtime/Filters/Mesh/VertexWelding.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
WeldVertices MakeVertices(std::initializer_list<Vector3f> list) { return WeldVertices(list.begin(), list.end()); }
WeldIndices MakeIndices(std::initializer_list<uint16_t> list) { return WeldIndices(list.begin(), list.end()); }

// A cube as a triangle list with four vertices of its own per face, as meshes
// store it for per-face normals.
void MakeCube(WeldVertices& vertices, WeldIndices& indices)
{
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : faces)
    {
        const uint16_t base = uint16_t(vertices.size());
        for (int corner : face)
            vertices.push_back(Vector3f(float(corner & 1), float((corner >> 1) & 1), float((corner >> 2) & 1)));
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
}

BoneInfluence Skin(float w0, float w1, int bone0, int bone1)
{
    return BoneInfluence{{w0, w1, 0.0f, 0.0f}, {bone0, bone1, 0, 0}};
}
}  // namespace

TEST(VertexWelding, CubeWeldsToItsEightCorners)
{
    WeldVertices vertices;
    WeldIndices indices;
    MakeCube(vertices, indices);
    ASSERT_EQ(24u, vertices.size());
    const WeldVertices original = vertices;
    const WeldIndices originalIndices = indices;

    WeldIndices remap;
    EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
    ASSERT_EQ(8u, vertices.size());
    ASSERT_EQ(24u, remap.size());
    ASSERT_EQ(originalIndices.size(), indices.size());

    for (size_t a = 0; a < vertices.size(); ++a)
        for (size_t b = a + 1; b < vertices.size(); ++b)
            EXPECT_NE(vertices[a], vertices[b]);
    for (size_t j = 0; j < original.size(); ++j)
        EXPECT_EQ(original[j], vertices[remap[j]]) << "input vertex " << j;
    for (size_t n = 0; n < indices.size(); ++n)
        EXPECT_EQ(original[originalIndices[n]], vertices[indices[n]]) << "index " << n;

    // Output keeps the order of first occurrence: the first face's corners lead.
    EXPECT_EQ(original[0], vertices[0]);
    EXPECT_EQ(original[1], vertices[1]);
    EXPECT_EQ(original[2], vertices[2]);
    EXPECT_EQ(original[3], vertices[3]);
}

TEST(VertexWelding, NothingToMergeLeavesTheArraysAlone)
{
    WeldVertices empty;
    WeldIndices indices = MakeIndices({});
    WeldIndices remap = MakeIndices({7, 7});
    EXPECT_FALSE(WeldVertexArray(empty, indices, remap));
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(remap.empty());

    WeldVertices vertices = MakeVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const WeldVertices original = vertices;
    indices = MakeIndices({2, 1, 0});
    EXPECT_FALSE(WeldVertexArray(vertices, indices, remap));
    EXPECT_EQ(original, vertices);
    EXPECT_EQ(MakeIndices({2, 1, 0}), indices);
    EXPECT_EQ(MakeIndices({0, 1, 2}), remap);
}

TEST(VertexWelding, SignedZerosMergeAndNaNsNever)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WeldVertices vertices = MakeVertices({{0.0f, 1.0f, -0.0f}, {nan, 0, 0}, {-0.0f, 1.0f, 0.0f}, {nan, 0, 0}});
    WeldIndices indices = MakeIndices({0, 1, 2, 3});
    WeldIndices remap;
    EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
    EXPECT_EQ(3u, vertices.size());
    EXPECT_EQ(MakeIndices({0, 1, 0, 2}), remap);
    EXPECT_EQ(MakeIndices({0, 1, 0, 2}), indices);
    EXPECT_TRUE(std::isnan(vertices[1].x) && std::isnan(vertices[2].x));
}

TEST(VertexWelding, SkinDataMustMatchToMerge)
{
    WeldVertices vertices = MakeVertices({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}});
    WeldBoneInfluences skin = {
        Skin(0.5f, 0.5f, 1, 2),
        Skin(0.5f, 0.501f, 1, 2),        // second weight off by 0.001: separate
        Skin(0.5f, 0.5000001f, 1, 2),    // within the tolerance: merged with 0
        Skin(0.5f, 0.5f, 1, 3),          // another bone: separate
        Skin(1.0f, 0.0f, 0, 0),
    };
    WeldIndices indices = MakeIndices({4, 3, 2, 1, 0});
    WeldIndices remap;
    EXPECT_TRUE(WeldVertexArray(vertices, skin, indices, remap));
    ASSERT_EQ(4u, vertices.size());
    ASSERT_EQ(4u, skin.size());
    EXPECT_EQ(MakeIndices({0, 1, 0, 2, 3}), remap);
    EXPECT_EQ(MakeIndices({3, 2, 0, 1, 0}), indices);
    EXPECT_EQ(3, skin[2].boneIndex[1]);
    EXPECT_EQ(Vector3f(4, 5, 6), vertices[3]);
    EXPECT_EQ(1.0f, skin[3].weight[0]);
}

TEST(VertexWelding, InconsistentInputIsRefusedUntouched)
{
    struct Case
    {
        const char* name;
        size_t skinCount;
        WeldIndices indices;
        const char* message;
    };
    const Case cases[] = {
        {"index past the vertices", 0, MakeIndices({0, 1, 3}), "index 3 is out of range of 3 vertices"},
        {"skin of another length", 2, MakeIndices({0, 1, 2}), "2 bone influences for 3 vertices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WeldVertices vertices = MakeVertices({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
        const WeldVertices original = vertices;
        WeldBoneInfluences skin(c.skinCount, Skin(1, 0, 0, 0));
        WeldIndices indices = c.indices;
        WeldIndices remap;

        testing::internal::CaptureStdout();
        EXPECT_FALSE(WeldVertexArray(vertices, skin, indices, remap));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
        EXPECT_EQ(original, vertices);
        EXPECT_EQ(c.indices, indices);
        EXPECT_EQ(c.skinCount, skin.size());
    }

    WeldVertices tooMany(0x10001, Vector3f(0, 0, 0));
    WeldIndices indices, remap;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(WeldVertexArray(tooMany, indices, remap));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("more than 16-bit indices can reach"));
    EXPECT_EQ(0x10001u, tooMany.size());
}
