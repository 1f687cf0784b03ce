/*
 * Exercises the index side of a mesh, where the sub-meshes are consecutive ranges of one 16-bit
 * index buffer. Setting one range's indices resizes it in place, moves the ranges behind it and
 * recomputes the vertex range it uses. The tests follow that through growing, shrinking, cutting
 * and appending sub-meshes, then read the ranges back as indices, triangles and strips. The
 * remaining ones cover refused input, the flag that resizes without copying, and the conversion of
 * strips to lists.
 */
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Tests/Support/ConsoleLineCapture.h"

namespace
{
class MeshIndices : public MeshTest
{
protected:
    // The count sets the limit for the bounds check: indices from 0 to count - 1 are accepted. No
    // index is set yet.
    Mesh& MeshWithVertices(uint32_t count)
    {
        Mesh& mesh = NewMesh();
        const std::vector<Vector3f> positions = LinePositions(count);
        mesh.SetVertices(positions.data(), count);
        return mesh;
    }
};

TEST_F(MeshIndices, GrowingTheMiddleSubMeshMovesTheLastOneByTwiceTheDifference)
{
    Mesh& mesh = MeshWithVertices(8);
    mesh.SetSubMeshCount(3);
    const uint16_t a[] = {0, 1, 2}, b[] = {3, 4, 5}, c[] = {5, 6, 7};
    mesh.SetIndices(a, 3, 0, kPrimitiveTriangles);
    mesh.SetIndices(b, 3, 1, kPrimitiveTriangles);
    mesh.SetIndices(c, 3, 2, kPrimitiveTriangles);
    // Two ranges of 3 indices lie in front, at 2 bytes an index, so this is 12.
    const uint32_t before = mesh.GetSubMesh(2).firstByte;
    const uint16_t longer[] = {3, 4, 5, 4, 5, 6, 1, 2, 3};
    ASSERT_TRUE(mesh.SetIndices(longer, 9, 1, kPrimitiveTriangles));
    // The middle range grew from 3 to 9 indices, and 6 more at 2 bytes each move the last range
    // from byte 12 to byte 24. Its contents must move with it.
    EXPECT_EQ(before + 2 * 6, mesh.GetSubMesh(2).firstByte);
    std::vector<uint32_t> read;
    mesh.GetIndices(read, 2);
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 7}), read);
    // The longer list names vertices 1 to 6, which gives a first vertex of 1 and a count of 6.
    EXPECT_EQ(1u, mesh.GetSubMesh(1).firstVertex);
    EXPECT_EQ(6u, mesh.GetSubMesh(1).vertexCount);

    // Shrinking back to 3 indices has to close the gap, or the last range would stay at byte 24.
    const uint16_t shorter[] = {7, 6, 5};
    ASSERT_TRUE(mesh.SetIndices(shorter, 3, 1, kPrimitiveTriangles));
    EXPECT_EQ(before, mesh.GetSubMesh(2).firstByte);
    mesh.GetIndices(read, 2);
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 7}), read);
    EXPECT_EQ(9u, mesh.GetTotalndexCount());
}

TEST_F(MeshIndices, SetIndicesRefusals)
{
    Mesh& mesh = MeshWithVertices(3);
    const uint16_t ok[] = {0, 1, 2}, out[] = {0, 1, 3};
    struct Case { const char* message; const void* indices; uint32_t count; uint32_t subMesh; GfxPrimitiveType topology; };
    // Each row breaks one rule and keeps the others, so the expected message can come only from
    // that rule. In the last row index 3 is one past the three vertices.
    const Case cases[] = {
        {"failed setting triangles. triangles is NULL", nullptr, 3, 0, kPrimitiveTriangles},
        {"Failed setting triangles. Submesh index is out of bounds.", ok, 3, 1, kPrimitiveTriangles},
        {"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", ok, 2, 0, kPrimitiveTriangles},
        {"Failed setting triangles. Some indices are referencing out of bounds vertices.", out, 3, 0, kPrimitiveTriangles},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps an earlier row's message from satisfying this one.
        ConsoleLineCapture log;
        // The pointer is untyped here, so the flag is what tells the mesh how wide each index is.
        EXPECT_FALSE(mesh.SetIndicesComplex(c.indices, c.count, c.subMesh, c.topology, Mesh::k16BitIndices)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    EXPECT_EQ(0u, mesh.GetTotalndexCount());
}

TEST_F(MeshIndices, ThirtyTwoBitIndicesStoreTheirLowBits)
{
    Mesh& mesh = MeshWithVertices(3);
    const uint32_t indices[] = {2, 1, 0};
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles));
    // The source is 32 bits wide but the mesh stores 16, so the value is read back through the
    // 16-bit view.
    EXPECT_EQ(2, mesh.GetSubMeshBuffer16(0)[0]);
}

TEST_F(MeshIndices, SubMeshCountCutsAndAppendsAtTheEnd)
{
    Mesh& mesh = MeshWithVertices(6);
    mesh.SetSubMeshCount(3);
    const uint16_t t[] = {0, 1, 2, 3, 4, 5};
    for (uint32_t k = 0; k < 3; ++k)
        mesh.SetIndices(t + k, 3, k, kPrimitiveTriangles);
    // Cutting the count drops the indices of the removed ranges too: 9 become 3.
    mesh.SetSubMeshCount(1);
    EXPECT_EQ(3u, mesh.GetTotalndexCount());
    mesh.SetSubMeshCount(3);
    EXPECT_EQ(3u, mesh.GetSubMeshCount());
    for (uint32_t k = 1; k < 3; ++k)
    {
        // Appended sub-meshes are empty triangle lists that start where the data ends, at 3
        // indices times 2 bytes.
        EXPECT_EQ(6u, mesh.GetSubMesh(k).firstByte);
        EXPECT_EQ(0u, mesh.GetSubMesh(k).indexCount);
        EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(k).topology);
    }
    EXPECT_EQ(nullptr, mesh.GetSubMeshBuffer16(1)) << "firstByte at the end of the buffer";
}

TEST_F(MeshIndices, TrianglesOfTrianglesQuadsAndStripsAndCounts)
{
    Mesh& mesh = MeshWithVertices(6);
    mesh.SetSubMeshCount(4);
    // The strip repeats vertex 2, so of its windows 0 1 2, 1 2 2 and 2 2 3 only the first is a
    // real triangle.
    const uint16_t triangle[] = {0, 1, 2}, quad[] = {0, 1, 2, 3}, strip[] = {0, 1, 2, 2, 3}, lineStrip[] = {0, 1, 2, 3, 4};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    mesh.SetIndices(quad, 4, 1, kPrimitiveQuads);
    mesh.SetIndices(strip, 5, 2, kPrimitiveTriangleStrip);
    mesh.SetIndices(lineStrip, 5, 3, kPrimitiveLineStrip);

    std::vector<uint32_t> triangles;
    {
        ConsoleLineCapture log;
        mesh.GetTriangles(triangles);
        EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh topology is lines or points."));
    }
    // In order: the list, the quad split into 0 1 2 and 0 2 3, and the strip's one real triangle.
    // The line strip adds nothing but the message.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 1, 2}), triangles);
    // Primitives are counted by topology without looking at the indices: one triangle, two for the
    // quad, 5 - 2 for the strip and 5 - 1 lines.
    EXPECT_EQ(1 + 2 + 3 + 4, mesh.GetPrimitiveCount());
    EXPECT_EQ(1 + 1, mesh.CalculateTriangleCount()) << "strip windows with a repeated index do not count";

    std::vector<uint32_t> strips;
    mesh.GetStrips(strips, 2);
    EXPECT_EQ(5u, strips.size());
    // Asking for strips from a triangle list empties the output, so the previous call's five
    // indices do not linger.
    mesh.GetStrips(strips, 0);
    EXPECT_TRUE(strips.empty());

    uint32_t t[3];
    ConsoleLineCapture log;
    // Triangles are numbered across all sub-meshes. The list above holds four, so 3 is the last
    // one, the strip's 0 1 2.
    EXPECT_TRUE(mesh.ExtractTriangle(3, t));
    EXPECT_EQ(0u, t[0]);
    EXPECT_FALSE(mesh.ExtractTriangle(4, t)) << "an index equal to the triangle count";
}

TEST_F(MeshIndices, ResizeOnlyFlagAcceptsNullAndStillTellsUsers)
{
    Mesh& mesh = MeshWithVertices(3);
    ListNode<Object> node;
    AddUser(mesh, node);
    // Drops whatever arrived during the set-up, so the final comparison sees just what the resize
    // sent.
    ReceivedMessages().clear();
    // Without kDontAssignIndices a null pointer is refused. With it the range is resized to 6 and
    // the new entries read as zero.
    ASSERT_TRUE(mesh.SetIndicesComplex(nullptr, 6, 0, kPrimitiveTriangles, Mesh::kDontAssignIndices | Mesh::kDontRecalculateBounds));
    EXPECT_EQ(6u, mesh.GetTotalndexCount());
    EXPECT_EQ(0, mesh.GetSubMeshBuffer16(0)[5]);
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMesh"}), MessagesReceived());
}

TEST_F(MeshIndices, DestripifyTurnsStripsIntoTrianglesAndLeavesOtherMeshesAlone)
{
    Mesh& mesh = MeshWithVertices(5);
    mesh.SetSubMeshCount(2);
    const uint16_t triangle[] = {4, 3, 2}, strip[] = {0, 1, 2, 3};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    // A copy, not a reference, so it still holds the bytes from before the call.
    const std::vector<uint8_t> trianglesOnly = mesh.GetIndexBuffer();
    mesh.DestripifyIndices();
    EXPECT_EQ(trianglesOnly, mesh.GetIndexBuffer());

    mesh.SetIndices(strip, 4, 1, kPrimitiveTriangleStrip);
    mesh.DestripifyIndices();
    ASSERT_EQ(2u, mesh.GetSubMeshCount());
    EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(1).topology);
    std::vector<uint32_t> read;
    mesh.GetIndices(read, 1);
    // Every second window of a strip runs the other way round, so 1 2 3 is written as 2 1 3 to
    // keep the triangle's facing.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), read);
    mesh.GetIndices(read, 0);
    EXPECT_EQ((std::vector<uint32_t>{4, 3, 2}), read);
}
} // namespace
