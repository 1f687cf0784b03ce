// The mesh in its stored form: the exact bytes, the type tree, round trips
// through every reader, the quantised form, and stored data that disagrees
// with itself.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>

namespace
{
// Name, type, byte size, meta flags of every node.
const char* const kMeshTypeTreeGolden = R"(Base Mesh -1 8000
  m_Name string -1 8001
    Array Array -1 4001
      size int 4 1
      data char 1 1
  m_SubMeshes vector -1 1
    Array Array -1 1
      size int 4 1
      data SubMesh 44 1
        firstByte unsigned int 4 1
        indexCount unsigned int 4 1
        topology int 4 1
        firstVertex unsigned int 4 1
        vertexCount unsigned int 4 1
        localAABB AABB 24 1
          m_Center Vector3f 12 200001
            x float 4 200001
            y float 4 200001
            z float 4 200001
          m_Extent Vector3f 12 200001
            x float 4 200001
            y float 4 200001
            z float 4 200001
  m_Shapes BlendShapeData -1 8001
    vertices vector -1 1
      Array Array -1 1
        size int 4 1
        data BlendShapeVertex 40 1
          vertex Vector3f 12 200001
            x float 4 200001
            y float 4 200001
            z float 4 200001
          normal Vector3f 12 200001
            x float 4 200001
            y float 4 200001
            z float 4 200001
          tangent Vector3f 12 200001
            x float 4 200001
            y float 4 200001
            z float 4 200001
          index unsigned int 4 1
    shapes vector -1 8001
      Array Array -1 8001
        size int 4 1
        data MeshBlendShape 10 8001
          firstVertex unsigned int 4 1
          vertexCount unsigned int 4 1
          hasNormals bool 1 1
          hasTangents bool 1 4001
    channels vector -1 8001
      Array Array -1 8001
        size int 4 1
        data MeshBlendShapeChannel -1 8001
          name string -1 8001
            Array Array -1 4001
              size int 4 1
              data char 1 1
          nameHash unsigned int 4 1
          frameIndex int 4 1
          frameCount int 4 1
    fullWeights vector -1 1
      Array Array -1 1
        size int 4 1
        data float 4 1
  m_BindPose vector -1 1
    Array Array -1 1
      size int 4 1
      data Matrix4x4f 64 1
        e00 float 4 1
        e01 float 4 1
        e02 float 4 1
        e03 float 4 1
        e10 float 4 1
        e11 float 4 1
        e12 float 4 1
        e13 float 4 1
        e20 float 4 1
        e21 float 4 1
        e22 float 4 1
        e23 float 4 1
        e30 float 4 1
        e31 float 4 1
        e32 float 4 1
        e33 float 4 1
  m_BoneNameHashes vector -1 1
    Array Array -1 1
      size int 4 1
      data unsigned int 4 1
  m_RootBoneNameHash unsigned int 4 1
  m_MeshCompression UInt8 1 1
  m_StreamCompression UInt8 1 1
  m_IsReadable bool 1 1
  m_KeepVertices bool 1 1
  m_KeepIndices bool 1 4001
  m_IndexBuffer vector -1 8001
    Array Array -1 4001
      size int 4 1
      data UInt8 1 1
  m_Skin vector -1 1
    Array Array -1 1
      size int 4 1
      data BoneInfluence 32 1
        weight[0] float 4 1
        weight[1] float 4 1
        weight[2] float 4 1
        weight[3] float 4 1
        boneIndex[0] int 4 1
        boneIndex[1] int 4 1
        boneIndex[2] int 4 1
        boneIndex[3] int 4 1
  m_VertexData VertexData -1 c001
    m_CurrentChannels unsigned int 4 1
    m_VertexCount unsigned int 4 1
    m_Channels vector -1 1
      Array Array -1 1
        size int 4 1
        data ChannelInfo 4 1
          stream UInt8 1 1
          offset UInt8 1 1
          format UInt8 1 1
          dimension UInt8 1 1
    m_Streams vector -1 1
      Array Array -1 1
        size int 4 1
        data StreamInfo 12 1
          channelMask unsigned int 4 1
          offset unsigned int 4 1
          stride UInt8 1 1
          dividerOp UInt8 1 1
          frequency UInt16 2 1
    m_DataSize TypelessData -1 4001
      size int 4 1
      data UInt8 1 1
  m_CompressedMesh CompressedMesh -1 8001
    m_Vertices PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Range float 4 1
      m_Start float 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_UV PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Range float 4 1
      m_Start float 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_BindPoses PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Range float 4 1
      m_Start float 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_Normals PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Range float 4 1
      m_Start float 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_Tangents PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Range float 4 1
      m_Start float 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_Weights PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_NormalSigns PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_TangentSigns PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_BoneIndices PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_Triangles PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
    m_Colors PackedBitVector -1 8001
      m_NumItems unsigned int 4 1
      m_Data vector -1 8001
        Array Array -1 4001
          size int 4 1
          data UInt8 1 1
      m_BitSize UInt8 1 4001
  m_LocalAABB AABB 24 1
    m_Center Vector3f 12 200001
      x float 4 200001
      y float 4 200001
      z float 4 200001
    m_Extent Vector3f 12 200001
      x float 4 200001
      y float 4 200001
      z float 4 200001
  m_MeshUsageFlags int 4 1
)";

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class MeshStoredForm : public MeshTest
{
};

// Writes the mesh as a machine of the other byte order would. Indices and vertex data are stored
// as plain byte arrays, which swapping field by field cannot turn round, so both are swapped in
// place before the transfer. The mesh holds foreign-order data until the second pair of swaps.
Bytes WriteSwapped(Mesh& mesh, int flags = 0)
{
    mesh.ByteSwapIndices();
    mesh.GetVertexDataForWriting().SwapEndianess();
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<true> writer;
    writer.Init(flags | kSwapEndianess).InitWrite(sink);
    mesh.Transfer(writer);
    // A non-fatal check, so that a failed write still reaches the swaps below.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    // Swapping twice gives back the first state. Callers rely on that: one compares the source's
    // index buffer with the one read back afterwards.
    mesh.ByteSwapIndices();
    mesh.GetVertexDataForWriting().SwapEndianess();
    return bytes;
}

// Turns pairs of hex digits into bytes and skips spaces, so "51 00" gives 0x51 and 0x00. The
// digits must come in pairs, because each step takes two characters.
Bytes Hex(const char* text)
{
    Bytes bytes;
    for (const char* c = text; *c != 0;)
    {
        if (*c == ' ')
        {
            ++c;
            continue;
        }
        bytes.push_back(uint8_t(std::stoul(std::string(c, 2), nullptr, 16)));
        c += 2;
    }
    return bytes;
}

// Copies the four bytes instead of casting the pointer, so the offset needs no alignment. The
// value is in host order, which suits the unswapped stream; at + 4 must not pass the end.
uint32_t WordAt(const Bytes& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

// Overwrites four bytes and leaves the length alone, so the offsets of all other fields stay valid
// while a test patches several words.
void PutWord(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

// One sub-mesh of 6 indices over 4 vertices, readable, named Q.
Mesh& QuadQ(Mesh& mesh)
{
    const std::vector<Vector3f> positions = LinePositions(4);
    mesh.SetVertices(positions.data(), 4);
    // Two triangles that share the edge from 0 to 2. Six 16-bit indices take 12 bytes, a multiple
    // of four, so no padding follows them in the stored form.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    return mesh;
}
} // namespace

// Walks the stream from the front, and every offset follows from the sizes before it: name 0 to 8,
// sub-mesh count at 8, the 44-byte record from 12 to 56. The tests that patch stored bytes rely on
// these offsets, so a layout change here has to be carried over to them.
TEST_F(MeshStoredForm, RawMeshHeaderIsLaidOutFieldByField)
{
    Mesh& mesh = QuadQ(NewMesh("Q"));
    const Bytes bytes = WriteStored(mesh);
    ASSERT_GT(bytes.size(), 112u);
    // The length 1 as a four-byte word, the letter Q, and three zero bytes that bring the next
    // field to a multiple of four.
    const Bytes name(bytes.begin(), bytes.begin() + 8);
    EXPECT_EQ(Hex("01 00 00 00 51 00 00 00"), name);
    EXPECT_EQ(1u, WordAt(bytes, 8));
    const SubMesh& sub = mesh.GetSubMesh(0);
    // In stored order: firstByte, indexCount, topology, firstVertex, vertexCount. These five words
    // end at 12 + 20 = 32, where the bounds begin.
    const uint32_t subWords[5] = {0, 6, 0, 0, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(subWords[i], WordAt(bytes, 12 + 4 * size_t(i))) << i;
    EXPECT_EQ(0, std::memcmp(&bytes[32], &sub.localAABB, 24));
    // Seven zero words: the counts of the four blend shape arrays, the counts of bind poses and
    // bone name hashes, and the root bone's name hash.
    for (size_t at = 56; at < 84; at += 4)
        EXPECT_EQ(0u, WordAt(bytes, at)) << at;
    // Five one-byte fields, of which the third, m_IsReadable, is set, then three bytes of padding
    // up to 92.
    EXPECT_EQ(Hex("00 00 01 00 00 00 00 00"), Bytes(bytes.begin() + 84, bytes.begin() + 92));
    // The index buffer is stored as bytes, so its count is 6 * 2 = 12 and not 6.
    EXPECT_EQ(12u, WordAt(bytes, 92));
    EXPECT_EQ(Hex("00 00 01 00 02 00 00 00 02 00 03 00"), Bytes(bytes.begin() + 96, bytes.begin() + 108));
    // The skin's count; with no bone weights no records follow, and the vertex data starts at 112.
    EXPECT_EQ(0u, WordAt(bytes, 108));
    EXPECT_EQ(1u, WordAt(bytes, 112)) << "the vertex data follows: its channel mask";
}

TEST_F(MeshStoredForm, TypeTreeMatchesTheGoldenDump)
{
    // No vertices or indices are needed: the tree describes element types even for arrays that
    // hold nothing.
    Mesh& mesh = NewMesh("tree");
    TypeTree tree;
    BuildTypeTree(mesh, tree);
    // Versions are not part of the golden text, which lists name, type, size and flags, so the two
    // that matter here are checked by themselves.
    EXPECT_EQ(8, tree.m_Version);
    const TypeTree* subMeshes = nullptr;
    for (const TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_SubMeshes")
            subMeshes = &child;
    ASSERT_NE(nullptr, subMeshes);
    // The vector's first child is its Array node. That node's children are the size and then the
    // element, so the last one is the SubMesh.
    EXPECT_EQ(2, subMeshes->m_Children.front().m_Children.back().m_Version) << "the SubMesh element";
    EXPECT_EQ(kMeshTypeTreeGolden, DescribeTree(tree));
}

TEST_F(MeshStoredForm, RoundTripsAreByteIdenticalThroughEveryReader)
{
    struct Case
    {
        const char* name;
        uint8_t compression;
        int flags;
    };
    // Quantising rounds values, so a quantised mesh could not be expected to come back bit for
    // bit. With kCopySerialized it must, even though its compression is set to 2.
    const Case cases[] = {{"raw", 0, 0}, {"cloning flag over a quantised mesh", 2, kCopySerialized}};
    // The loop below counts from the first name to the last, so a new reader belongs between them
    // or the loop's end must move.
    enum Reader { kStreamed, kSwapped, kTolerant, kTolerantSwapped };
    for (const Case& c : cases)
        for (int reader = kStreamed; reader <= kTolerantSwapped; ++reader)
        {
            Mesh& source = FilledMesh("source");
            source.SetMeshCompression(c.compression);
            // Written in host order whichever reader is tested. It is both the input of the
            // unswapped readers and the yardstick for all four.
            const Bytes stored = WriteStored(source, c.flags);
            Mesh& read = NewMesh("read");
            LogMessageCapture logged;
            switch (reader)
            {
            case kStreamed: ReadStored<false>(read, stored, c.flags); break;
            case kSwapped: ReadStored<true>(read, WriteSwapped(source, c.flags), c.flags); break;
            case kTolerant:
            case kTolerantSwapped:
            {
                TypeTree tree;
                BuildTypeTree(source, tree, c.flags);
                // The tolerant reader learns the byte order from its flags, while the streamed one
                // takes it as a template argument. Flag and bytes must change together.
                const int swap = reader == kTolerantSwapped ? kSwapEndianess : 0;
                ReadSafe(read, tree, swap ? WriteSwapped(source, c.flags) : stored, c.flags | swap);
                break;
            }
            }
            EXPECT_EQ(0u, logged.Count()) << c.name << " reader " << reader;
            // Writing the mesh again and comparing bytes covers all stored fields at once. The
            // name is among them, so "read" must have been replaced by "source".
            EXPECT_EQ(stored, WriteStored(read, c.flags)) << c.name << " reader " << reader;
            EXPECT_EQ(5u, read.GetVertexCount());
        }
}

TEST_F(MeshStoredForm, SwappedIndexBufferReadsInTheHostOrder)
{
    Mesh& mesh = NewMesh("L");
    const std::vector<Vector3f> positions = LinePositions(3);
    mesh.SetVertices(positions.data(), 3);
    // Values whose two bytes differ, so a missed swap shows: 1 and 2 would come back as 256 and
    // 512. The stored count, 4, is in bytes.
    const uint16_t line[2] = {1, 2};
    ASSERT_TRUE(mesh.SetIndices(line, 2, 0, kPrimitiveLines));
    const Bytes swapped = WriteSwapped(mesh);
    // Name (8), one sub-mesh (4 + 44), empty arrays and flags (36), index count.
    EXPECT_EQ(Hex("00 00 00 04 00 01 00 02"), Bytes(swapped.begin() + 92, swapped.begin() + 100));
    Mesh& read = NewMesh("read");
    ReadStored<true>(read, swapped);
    // Compares host-order data on both sides, since WriteSwapped has put the source's indices
    // back.
    EXPECT_EQ(mesh.GetIndexBuffer(), read.GetIndexBuffer());
    std::vector<uint32_t> indices;
    read.GetIndices(indices, 0);
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), indices);
}

TEST_F(MeshStoredForm, InstantiatedMeshIsAFullCopyUnderTheInstanceName)
{
    Mesh& shared = FilledMesh("rock");
    Tovix::GameObject& owner = NewGameObject("owner");
    gameObjects.push_back(&owner);
    Mesh* copy = Mesh::GetInstantiatedMesh(&shared, owner);
    // The copy comes from GetInstantiatedMesh and not from NewMesh, so the test enters it in the
    // fixture's list itself.
    meshes.push_back(copy);
    EXPECT_STREQ("rock Instance", copy->GetName());
    // The name is stored with the mesh, so the suffix has to go before the two streams can be
    // equal.
    copy->SetName("rock");
    EXPECT_EQ(WriteStored(shared), WriteStored(*copy));
}

TEST_F(MeshStoredForm, QuantisedMeshStoresEmptyRawFieldsAndReadsFromTheCompressedForm)
{
    Mesh& source = FilledMesh("packed");
    // Set before writing, because this setting selects the quantised form.
    source.SetMeshCompression(1);
    const Bytes stored = WriteStored(source);
    Mesh& read = NewMesh("read");
    ReadStored<false>(read, stored);
    // Stops the test on a wrong count, since the arrays below have room for exactly five
    // positions.
    ASSERT_EQ(5u, read.GetVertexCount());
    EXPECT_EQ(source.GetIndexBuffer(), read.GetIndexBuffer());
    EXPECT_EQ(source.GetAvailableChannels(), read.GetAvailableChannels());
    std::vector<Vector3f> a(5), b(5);
    source.ExtractVertexArray(a.data());
    read.ExtractVertexArray(b.data());
    // Indices must match exactly, but positions are rounded, so each may be off by a distance of
    // up to 5 / 1048575 * 2, about 0.0000095.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(0.0f, Magnitude(a[size_t(i)] - b[size_t(i)]), 5.0f / 1048575 * 2) << i;
    ASSERT_EQ(5u, read.GetBoneWeights().size());
    // Weights come back as whole 31sts. For vertex 1 the parts are 15 and 16, which add up to 31,
    // so the rounded weights still sum to one.
    EXPECT_FLOAT_EQ(15.0f / 31, read.GetBoneWeights()[1].weight[0]);
    EXPECT_FLOAT_EQ(16.0f / 31, read.GetBoneWeights()[1].weight[1]);
    EXPECT_FLOAT_EQ(10.0f / 31, read.GetBoneWeights()[2].weight[3]);
    EXPECT_EQ(3, read.GetBoneWeights()[2].boneIndex[3]);
    EXPECT_EQ(source.GetBindposes().size(), read.GetBindposes().size()) << "bind poses are stored as they are";
}

TEST_F(MeshStoredForm, StoredDataThatDisagreesWithItselfLeavesTheMeshEmpty)
{
    // Offsets in the Q mesh's bytes (see the header test): the vertex data's
    // channel mask at 112, vertex count at 116, stream 0's mask at 152.
    struct Case
    {
        const char* name;
        // Pairs of byte offset and new value, because a case may have to change several words to
        // reach the check it is after.
        std::vector<std::pair<size_t, uint32_t>> words;
        const char* message;
    };
    // The good mesh has 12 index bytes and vertices 0 to 3. A start at byte 1 splits a two-byte
    // index; 7 indices need 14 bytes; the word 4 at 96 turns the first index into 4, one past the
    // last vertex; a count of 3 leaves index 3 without a vertex. The last case clears the channel
    // masks and the index count as well, so that neither vertex data nor indices contradict the
    // huge count.
    const Case cases[] = {
        {"odd first byte", {{12, 1}}, "a sub-mesh starts inside an index"},
        {"sub-mesh past the index buffer", {{16, 7}}, "a sub-mesh runs past the index buffer"},
        {"unknown topology", {{20, 6}}, "a sub-mesh has an unknown topology"},
        {"index past the vertices", {{96, 4}}, "an index names a vertex the mesh does not have"},
        {"vertex count below the indices", {{116, 3}}, "an index names a vertex the mesh does not have"},
        {"vertex count past 16 bits without channels", {{112, 0}, {116, 0x7FFFFFFF}, {152, 0}, {16, 0}},
         "it has more than 65535 vertices"},
    };
    Mesh& source = QuadQ(NewMesh("Q"));
    const Bytes good = WriteStored(source);
    for (const Case& c : cases)
    {
        // A fresh copy per case, so that patches do not pile up.
        Bytes bytes = good;
        for (const auto& [at, value] : c.words)
            PutWord(bytes, at, value);
        Mesh& read = NewMesh("stale");
        // Gives the target two vertices beforehand, so the zero count below proves that a refused
        // load also removes what the mesh held before.
        read.SetVertices(LinePositions(2).data(), 2);
        LogMessageCapture logged;
        ReadStored<false>(read, bytes);
        // The message uses the stored name Q and not "stale", so it points at the data that was
        // refused.
        EXPECT_TRUE(logged.Contains("Mesh 'Q' is not loaded")) << c.name;
        EXPECT_TRUE(logged.Contains(c.message)) << c.name;
        EXPECT_EQ(0u, read.GetVertexCount()) << c.name;
        EXPECT_TRUE(read.GetIndexBuffer().empty()) << c.name;
        // An empty mesh still has one sub-mesh, with no indices in it.
        EXPECT_EQ(1u, read.GetSubMeshCount()) << c.name;
        EXPECT_EQ(0u, read.GetSubMesh(0).indexCount) << c.name;
    }
}

TEST_F(MeshStoredForm, SubMeshTablesThatAreNotPackedAreRefused)
{
    // Two sub-meshes of 3 indices over 4 vertices; the records start at 12
    // and 56 (44 bytes each), firstByte first, indexCount next.
    Mesh& source = NewMesh("Q");
    source.SetVertices(LinePositions(4).data(), 4);
    source.SetSubMeshCount(2);
    const uint16_t first[3] = {0, 1, 2}, second[3] = {1, 2, 3};
    source.SetIndices(first, 3, 0, kPrimitiveTriangles);
    source.SetIndices(second, 3, 1, kPrimitiveTriangles);
    const Bytes good = WriteStored(source);
    // The second record's firstByte is 3 * 2 = 6. This confirms the offset 56 before the cases
    // patch around it.
    ASSERT_EQ(6u, WordAt(good, 56));
    struct Case
    {
        const char* name;
        uint32_t first[2], second[2]; // firstByte, indexCount
    };
    // The rule is that the first slice starts at byte 0 and the next one where the previous ends.
    // "Swapped" covers all 12 bytes but starts at 6; "overlapping" starts the second at 0 instead
    // of 6; the third starts at 12; in the last the first slice ends at 0 and the second starts at
    // 6.
    const Case refused[] = {
        {"swapped", {6, 3}, {0, 3}},
        {"overlapping", {0, 3}, {0, 3}},
        {"empty slice at the end, then all of it", {12, 0}, {0, 6}},
        {"gap after the first", {0, 0}, {6, 3}},
    };
    // The stored form with the two sub-mesh records as the case gives them.
    const auto withTable = [&good](const Case& c) {
        // Start and count are replaced in both records; topology, vertex range and bounds stay as
        // written.
        Bytes bytes = good;
        PutWord(bytes, 12, c.first[0]);
        PutWord(bytes, 16, c.first[1]);
        PutWord(bytes, 56, c.second[0]);
        PutWord(bytes, 60, c.second[1]);
        return bytes;
    };
    for (const Case& c : refused)
    {
        Mesh& read = NewMesh("stale");
        LogMessageCapture logged;
        ReadStored<false>(read, withTable(c));
        EXPECT_TRUE(logged.Contains("Mesh 'Q' is not loaded")) << c.name;
        EXPECT_TRUE(logged.Contains("the sub-meshes do not follow one another")) << c.name;
        EXPECT_TRUE(read.GetIndexBuffer().empty()) << c.name;
    }

    // Bytes behind the last slice are cut at load, so a sub-mesh added later
    // starts at the packed end and takes indices.
    const Case spare[] = {
        {"an empty last slice, 6 bytes behind it", {0, 3}, {6, 0}},
        {"4 bytes behind the last slice", {0, 2}, {4, 2}},
    };
    for (const Case& c : spare)
    {
        Mesh& read = NewMesh("stale");
        LogMessageCapture logged;
        ReadStored<false>(read, withTable(c));
        EXPECT_EQ(0u, logged.Count()) << c.name << ": " << logged.Last();
        // End of the last slice in bytes: 6 + 2 * 0 = 6 for the first case and 4 + 2 * 2 = 8 for
        // the second, both short of the 12 bytes stored.
        const uint32_t packedEnd = c.second[0] + 2 * c.second[1];
        EXPECT_EQ(packedEnd, read.GetIndexBuffer().size()) << c.name;
        read.SetSubMeshCount(3);
        // A new sub-mesh is empty and starts where the packed data ends. Had the spare bytes
        // stayed, this start and the buffer's end would differ.
        EXPECT_EQ(packedEnd, read.GetSubMesh(2).firstByte) << c.name;
        EXPECT_TRUE(read.SetIndices(first, 3, 2, kPrimitiveTriangles)) << c.name << ": " << logged.Last();
        std::vector<uint32_t> indices;
        read.GetIndices(indices, 2);
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), indices) << c.name;
        // Three new indices add 6 bytes, so the buffers end at 12 and 14.
        EXPECT_EQ(packedEnd + 6, read.GetIndexBuffer().size()) << c.name;
    }

    // The packed table loads, and every sub-mesh can be rewritten in place.
    Mesh& read = NewMesh("packed");
    ReadStored<false>(read, good);
    ASSERT_EQ(2u, read.GetSubMeshCount());
    const uint16_t longer[6] = {0, 1, 2, 0, 2, 3};
    // The first slice grows from 6 to 12 bytes, which pushes the second one's start from 6 to 12.
    // The second then grows the same way and ends at 24.
    EXPECT_TRUE(read.SetIndices(longer, 6, 0, kPrimitiveTriangles));
    EXPECT_TRUE(read.SetIndices(longer, 6, 1, kPrimitiveTriangles));
    EXPECT_EQ(12u, read.GetSubMesh(1).firstByte);
    EXPECT_EQ(24u, read.GetIndexBuffer().size());
    // Dropping the last sub-mesh also cuts its slice, so 12 of the 24 bytes remain.
    read.SetSubMeshCount(1);
    EXPECT_EQ(12u, read.GetIndexBuffer().size());
}

TEST_F(MeshStoredForm, SkinAndBlendShapesAreCheckedAgainstTheVertices)
{
    Mesh& skinned = FilledMesh("skinned");
    const Bytes good = WriteStored(skinned);
    // The skin's count sits before its 5 records and the vertex data.
    const uint32_t skinCount = 5;
    size_t skinAt = 0;
    // The skin's offset depends on all that the filled mesh stores before it, so it is searched
    // for. A match is a word of 5 with another 5, the vertex count, behind 5 * 32 = 160 bytes of
    // records and the channel mask. The size test comes first, so the second word is read within
    // the buffer.
    for (size_t at = 0; at + 4 <= good.size(); at += 4)
        if (WordAt(good, at) == skinCount && at + 4 + 160 + 8 <= good.size() && WordAt(good, at + 4 + 160 + 4) == 5)
        {
            skinAt = at;
            break;
        }
    // Zero can stand for not found, because the stream begins with the length of the name.
    ASSERT_NE(0u, skinAt);
    {
        Bytes bytes = good;
        // Skips the count (4) and the record's four weights (16). All bits set reads as -1 in the
        // signed bone index.
        PutWord(bytes, skinAt + 4 + 16, uint32_t(-1)); // vertex 0, bone index 0
        Mesh& read = NewMesh("read");
        LogMessageCapture logged;
        ReadStored<false>(read, bytes);
        EXPECT_TRUE(logged.Contains("a bone weight has a negative bone index"));
        // One bad bone index costs the whole mesh, vertices and bind poses included, and not just
        // the skin.
        EXPECT_EQ(0u, read.GetVertexCount());
        EXPECT_TRUE(read.GetBoneWeights().empty());
        EXPECT_TRUE(read.GetBindposes().empty());
    }
    {
        Mesh& other = FilledMesh("shapes");
        BlendShapeData shapes = other.GetBlendShapeData();
        // The mesh has vertices 0 to 4, so 5 is the first index out of range. The change is made
        // on a copy and swapped in, and the reader is what refuses it.
        shapes.vertices[0].index = 5;
        other.SwapBlendShapeData(shapes);
        Mesh& read = NewMesh("read");
        LogMessageCapture logged;
        ReadStored<false>(read, WriteStored(other));
        EXPECT_TRUE(logged.Contains("its blend shapes were refused"));
        EXPECT_TRUE(read.GetBlendShapeData().vertices.empty());
        // As with the skin, refused blend shapes leave no vertices behind.
        EXPECT_EQ(0u, read.GetVertexCount());
    }
}
