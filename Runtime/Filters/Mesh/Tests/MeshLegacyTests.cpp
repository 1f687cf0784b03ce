// Meshes stored in older layouts, written by the test tooling and read by
// the tolerant reader (versions 1 to 7) or under the old release's flag.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Tests/Support/ConsoleLineCapture.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/DataFolderWriter/LegacyMeshFixture.h"

#include <iterator>

namespace
{
class MeshLegacy : public MeshTest
{
protected:
    // Writes the content in the given version's layout together with the type tree describing it,
    // then reads it through that tree into a new mesh. A refused file still returns a mesh, which
    // is then empty.
    Mesh& ReadVersion(const LegacyMeshContent& content, int version)
    {
        TypeTree tree;
        Bytes bytes;
        WriteLegacyMesh(content, version, tree, bytes);
        EXPECT_EQ(version, tree.m_Version);
        Mesh& mesh = NewMesh("read");
        ReadSafe(mesh, tree, bytes);
        return mesh;
    }
};

// Takes the start as an index number and stores it as a byte offset, at 2 bytes an index. The
// vertex range is left alone, so a test that needs one sets it itself.
SubMesh Range(uint32_t firstIndex, uint32_t count, GfxPrimitiveType topology)
{
    SubMesh sub;
    sub.firstByte = firstIndex * 2;
    sub.indexCount = count;
    sub.topology = topology;
    return sub;
}

std::vector<uint32_t> IndicesOf(const Mesh& mesh, uint32_t subMesh)
{
    std::vector<uint32_t> out;
    mesh.GetIndices(out, subMesh);
    return out;
}

// A strip of 4 indices followed by a list of 3, packed without a gap: the list starts at index 4,
// byte 8. Growing the strip must therefore move the list.
LegacyMeshContent StripThenList()
{
    LegacyMeshContent c;
    c.positions = LinePositions(6);
    c.indices = {0, 1, 2, 3, 3, 4, 5};
    c.subMeshes = {Range(0, 4, kPrimitiveTriangleStrip), Range(4, 3, kPrimitiveTriangles)};
    c.subMeshes[0].vertexCount = 4;
    c.subMeshes[1].firstVertex = 3;
    c.subMeshes[1].vertexCount = 3;
    return c;
}
} // namespace

TEST_F(MeshLegacy, StripsBecomeListsAndLaterRangesMoveOn)
{
    for (int version : {6, 7})
    {
        Mesh& mesh = ReadVersion(StripThenList(), version);
        ASSERT_EQ(2u, mesh.GetSubMeshCount()) << version;
        EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(0).topology);
        // Four strip indices make two triangles, so 4 indices become 6. The second window, 1 2 3,
        // is written as 2 1 3 to keep its facing.
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), IndicesOf(mesh, 0)) << version;
        EXPECT_EQ(12u, mesh.GetSubMesh(1).firstByte) << "8 bytes plus the 4 the strip grew by";
        EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), IndicesOf(mesh, 1));
        EXPECT_EQ(6u, mesh.GetVertexCount());
    }
}

// In this layout the indices come from the level-of-detail records, one entry for each sub-mesh
// holding faces, strips or neither. The content's own index array stays empty.
TEST_F(MeshLegacy, VersionOneTakesTheFirstLevelOfDetail)
{
    LegacyMeshContent c;
    c.positions = LinePositions(5);
    // One table entry goes in and three sub-meshes come out, because the count follows the first
    // level's records.
    c.subMeshes = {SubMesh()};
    DeprecatedMeshData both, none, strip;
    both.faces = {Face{0, 1, 2}};
    both.strips = {2, 3, 4, 1};
    strip.strips = {1, 2, 3, 4};
    DeprecatedLOD first, second;
    first.m_MeshData = {both, none, strip};
    second.m_MeshData = {strip};
    // The second level has a single entry, so taking it by mistake would show in the sub-mesh
    // count.
    c.lods = {first, second};
    Mesh& mesh = ReadVersion(c, 1);
    ASSERT_EQ(3u, mesh.GetSubMeshCount());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), IndicesOf(mesh, 0)) << "faces win over strips";
    EXPECT_EQ(0u, mesh.GetSubMesh(1).indexCount);
    // The strip 1 2 3 4 becomes 1 2 3 and 3 2 4, using vertices 1 to 4. That gives the first
    // vertex of 1 and the count of 4 checked next.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 3, 2, 4}), IndicesOf(mesh, 2));
    EXPECT_EQ(1u, mesh.GetSubMesh(2).firstVertex);
    EXPECT_EQ(4u, mesh.GetSubMesh(2).vertexCount);
}

TEST_F(MeshLegacy, ArraysConvertByTheirOwnLengths)
{
    LegacyMeshContent c;
    c.positions = LinePositions(10);
    // Two normals fewer than vertices: the first eight are copied and the last two vertices read
    // as zero.
    c.normals = std::vector<Vector3f>(8, Vector3f(0, 1, 0));
    // Out of order on purpose: the smallest index is 5 and the largest 9, so the computed range
    // starts at 5 and holds 9 - 5 + 1 = 5 vertices.
    c.indices = {7, 5, 9};
    c.subMeshes = {Range(0, 3, kPrimitiveTriangles)};
    Mesh& mesh = ReadVersion(c, 3);
    ASSERT_EQ(10u, mesh.GetVertexCount());
    std::vector<Vector3f> normals(10);
    mesh.ExtractNormalArray(normals.data());
    EXPECT_EQ(Vector3f(0, 1, 0), normals[7]);
    EXPECT_EQ(Vector3f(0, 0, 0), normals[8]);
    EXPECT_EQ(5u, mesh.GetSubMesh(0).firstVertex) << "version 3 computes the vertex range";
    EXPECT_EQ(5u, mesh.GetSubMesh(0).vertexCount);
    // The box spans the vertices this sub-mesh uses, 5 to 9, so its centre lies at vertex 7. A box
    // over all ten would be centred lower on the line.
    EXPECT_EQ(Vector3f(7, 14, -7), mesh.GetSubMesh(0).localAABB.GetCenter());
}

TEST_F(MeshLegacy, TangentSpaceFillsNormalsAndTangentsOnlyWhenItMatchesTheVertices)
{
    LegacyMeshContent c;
    c.positions = LinePositions(2);
    c.indices = {0, 1};
    c.subMeshes = {Range(0, 2, kPrimitiveLines)};
    // One such record for each vertex carries normal, tangent and handedness together. The
    // handedness ends up as the w of the mesh's tangent.
    DeprecatedTangent record;
    record.normal = Vector3f(0, 0, 1);
    record.tangent = Vector3f(1, 0, 0);
    record.handedness = -1;
    c.tangentSpace = {record, record};
    Mesh& mesh = ReadVersion(c, 2);
    ASSERT_EQ(2u, mesh.GetVertexCount());
    std::vector<Vector4f> tangents(2);
    mesh.ExtractTangentArray(tangents.data());
    EXPECT_EQ(Vector4f(1, 0, 0, -1), tangents[1]);

    // Without the records (or with another number of them) the vertices stay.
    for (size_t records : {size_t(0), size_t(1)})
    {
        LegacyMeshContent without = c;
        without.tangentSpace.resize(records);
        Mesh& kept = ReadVersion(without, 1 + int(records));
        EXPECT_EQ(2u, kept.GetVertexCount()) << records;
        EXPECT_FALSE(kept.GetVertexData().HasChannel(kShaderChannelTangent)) << records;
    }
}

TEST_F(MeshLegacy, RangePastTheIndexBufferIsRefusedWithoutReadingPastIt)
{
    LegacyMeshContent c;
    c.positions = LinePositions(3);
    c.indices = {0, 1, 2};
    // Starts at index 2 and claims 40, while the buffer holds 3. Being a strip, it would also be
    // converted if the range were not checked first.
    c.subMeshes = {Range(2, 40, kPrimitiveTriangleStrip)};
    for (int version : {3, 7})
    {
        LogMessageCapture logged;
        Mesh& mesh = ReadVersion(c, version);
        EXPECT_TRUE(logged.Contains("a sub-mesh runs past the index buffer")) << version;
        // A refused mesh is left empty and does not keep the positions that were read.
        EXPECT_EQ(0u, mesh.GetVertexCount()) << version;
    }
}

TEST_F(MeshLegacy, SubMeshTablesThatAreNotPackedAreRefusedBeforeAnyConversion)
{
    // Converting a table like these resized slices in place and wrote past
    // the index buffer.
    const std::vector<SubMesh> refused[] = {
        {Range(6, 0, kPrimitiveTriangleStrip), Range(0, 6, kPrimitiveTriangles)},
        {Range(0, 6, kPrimitiveTriangles), Range(0, 6, kPrimitiveTriangles)},
        {Range(3, 3, kPrimitiveTriangles), Range(0, 3, kPrimitiveTriangleStrip)},
    };
    // The rows are an empty strip starting behind the list that follows it, two lists over the
    // same six indices, and two ranges that fill the buffer but are listed back to front. Each
    // range lies inside the buffer, so it is their order that has to be refused.
    for (size_t k = 0; k < std::size(refused); ++k)
    {
        LegacyMeshContent c;
        c.positions = LinePositions(4);
        c.indices = {0, 1, 2, 1, 2, 3};
        c.subMeshes = refused[k];
        // 0 is not a stored version here: it selects the old release's layout, which is read under
        // its own flag instead of through a type tree.
        for (int version : {6, 7, 0})
        {
            LogMessageCapture logged;
            Mesh* mesh = nullptr;
            if (version != 0)
                mesh = &ReadVersion(c, version);
            else
            {
                mesh = &NewMesh("old");
                ReadStored<false>(*mesh, WriteCompatibilityMesh(c), kWorkaroundOlderEngineVersion);
            }
            EXPECT_TRUE(logged.Contains("the sub-meshes do not follow one another")) << k << " version " << version;
            EXPECT_EQ(0u, mesh->GetVertexCount()) << k << " version " << version;
            // Both blocks must be empty, so that no index is left naming a vertex that is gone.
            EXPECT_TRUE(mesh->GetIndexBuffer().empty()) << k << " version " << version;
        }
    }
}

TEST_F(MeshLegacy, OldReleaseLayoutPrintsItsLineAndTurnsStripsIntoLists)
{
    // The same content as in the version 6 and 7 test, so both ways of reading must arrive at the
    // same two lists.
    const Bytes bytes = WriteCompatibilityMesh(StripThenList());
    Mesh& mesh = NewMesh("old");
    // Has to exist before the read, which prints the line while it runs.
    ConsoleLineCapture console;
    ReadStored<false>(mesh, bytes, kWorkaroundOlderEngineVersion);
    EXPECT_EQ(1, console.CountContaining("Reading compressed mesh..."));
    ASSERT_EQ(2u, mesh.GetSubMeshCount());
    EXPECT_EQ(6u, mesh.GetVertexCount());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), IndicesOf(mesh, 0));
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), IndicesOf(mesh, 1));
    std::vector<Vector3f> positions(6);
    mesh.ExtractVertexArray(positions.data());
    // Compared exactly: the positions must come through this layout unchanged.
    EXPECT_EQ(LinePositions(6), positions);
}
