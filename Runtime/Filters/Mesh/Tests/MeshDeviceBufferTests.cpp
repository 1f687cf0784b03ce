// The mesh's shared device buffer on the recording device: which channels
// are uploaded and when, the uv1 and colour fix-ups, the CPU copies given up
// after upload, and the device's unload and reload.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Turns a channel number into its bit in the masks that GetSharedVBO takes and
// GetSharedVBOChannels returns, so channel n becomes 1 << n.
constexpr uint32_t Bit(ShaderChannel c) { return 1u << c; }

class MeshBuffers : public MeshTest
{
protected:
    // Four vertices and two triangles sharing the edge 0-2. The positions double as normals
    // because the tests here ask which channels are present, not what the normals hold. The
    // recorded calls are cleared last, so a test counts nothing from the set-up.
    Mesh& Quad(const char* name = "quad")
    {
        Mesh& mesh = NewMesh(name);
        const std::vector<Vector3f> positions = LinePositions(4);
        mesh.SetVertices(positions.data(), 4);
        mesh.SetNormals(positions.data(), 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
        device.ClearCalls();
        return mesh;
    }
    // The text selects the records to count. A bare call name also counts a record that goes on
    // with arguments, while "VBO.UpdateIndexData 6 1" pins the index count to 6 and the topology
    // mask to 1.
    int Uploads(const char* what = "VBO.UpdateVertexData") const { return device.CountCalls(what); }
};
} // namespace

TEST_F(MeshBuffers, ChannelsAreUploadedWhenFirstAskedForAndKept)
{
    Mesh& mesh = Quad();
    // An empty mask still yields a drawable buffer: positions are uploaded although no channel was
    // named.
    VBO* vbo = mesh.GetSharedVBO(0);
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(Bit(kShaderChannelVertex), mesh.GetSharedVBOChannels());
    EXPECT_EQ(1, Uploads());
    EXPECT_EQ(1, Uploads("VBO.UpdateIndexData 6 1"));

    // Asking for one more channel refills the same buffer instead of making another. The vertex
    // data goes up a second time and the index data does not.
    EXPECT_EQ(vbo, mesh.GetSharedVBO(Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal)));
    EXPECT_EQ(Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal), mesh.GetSharedVBOChannels());
    EXPECT_EQ(2, Uploads());
    EXPECT_EQ(1, Uploads("VBO.UpdateIndexData")) << "indices are not dirty";

    mesh.GetSharedVBO(Bit(kShaderChannelVertex));
    EXPECT_EQ(2, Uploads()) << "a channel already uploaded asks for nothing";
    EXPECT_EQ(1, device.CountCalls("CreateVBO"));
}

TEST_F(MeshBuffers, IndexRecordCarriesEveryTopologyOfTheSubMeshes)
{
    Mesh& mesh = FilledMesh();
    device.ClearCalls();
    // With the buffer dropped, the next request has to send the indices again, so their record
    // lands after the cleared calls.
    mesh.UnloadVBOFromGfxDevice();
    mesh.GetSharedVBO(0);
    EXPECT_EQ(1, device.CountCalls("VBO.UpdateIndexData 10 9")) << "triangles and lines: bits 0 and 3";
}

TEST_F(MeshBuffers, FirstUVStandsInForAMissingSecondAndColourIsAddedWhite)
{
    Mesh& mesh = Quad();
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    mesh.SetUv(0, uv, 4);
    VertexBufferData record = {};
    // The mesh has uv0 and no uv1. The record answers the request by pointing uv1 at uv0's bytes,
    // with the same stream, offset and dimension, so no data is copied.
    mesh.GetVertexBufferData(record, Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord1));
    const ChannelInfo& uv0 = record.channels[kShaderChannelTexCoord0];
    const ChannelInfo& uv1 = record.channels[kShaderChannelTexCoord1];
    EXPECT_EQ(uv0.offset, uv1.offset);
    EXPECT_EQ(uv0.stream, uv1.stream);
    EXPECT_EQ(uv0.dimension, uv1.dimension);
    EXPECT_NE(0u, record.streams[uv0.stream].channelMask & Bit(kShaderChannelTexCoord1));
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelTexCoord1)) << "the mesh's block is not changed";

    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelColor));
    // Colour has no other channel to borrow from, so here the request does change the mesh: a
    // colour channel is added to its own vertex data and filled with 255 in each component.
    mesh.GetSharedVBO(Bit(kShaderChannelVertex) | Bit(kShaderChannelColor));
    ASSERT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelColor));
    std::vector<ColorRGBA32> colors(4);
    mesh.ExtractColorArray(colors.data());
    for (const ColorRGBA32& c : colors)
        EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255);
    EXPECT_NE(0u, mesh.GetSharedVBOChannels() & Bit(kShaderChannelColor));
}

TEST_F(MeshBuffers, NonReadableMeshesGiveUpTheirCopiesOnlyWhenTheyHaveAFile)
{
    // The first four flags are the input. The last three are what must hold after
    // UploadMeshData(true).
    struct Case
    {
        const char* name;
        bool persistent, keepVertices, keepIndices, skinned;
        bool vertexBlockKept, indicesKept, hasBuffer;
    };
    // Being persistent is what lets a copy go, and each keep flag holds back its own copy. The
    // run-time mesh keeps both because nothing could restore them. The skinned mesh keeps both and
    // gets no shared buffer, even though it is persistent.
    const Case cases[] = {
        {"from a file", true, false, false, false, false, false, true},
        {"from a file, keeping vertices", true, true, false, false, true, false, true},
        {"from a file, keeping indices", true, false, true, false, false, true, true},
        {"made at run time", false, false, false, false, true, true, true},
        {"skinned", true, false, false, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = Quad(c.name);
        if (c.skinned)
        {
            const BoneInfluence weights[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}},
                                              {{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}};
            mesh.SetBoneWeights(weights, 4);
        }
        // The flags must be in place before UploadMeshData, which decides during the call what to
        // give up.
        mesh.SetIsPersistent(c.persistent);
        mesh.SetKeepVertices(c.keepVertices);
        mesh.SetKeepIndices(c.keepIndices);
        mesh.UploadMeshData(true);
        EXPECT_FALSE(mesh.GetIsReadable()) << c.name;
        EXPECT_EQ(c.vertexBlockKept, mesh.GetVertexData().m_Data != nullptr) << c.name;
        EXPECT_EQ(c.indicesKept, !mesh.GetIndexBuffer().empty()) << c.name;
        // Reads the pointer without building a buffer. GetSharedVBO would create a missing one and
        // hide the difference.
        VBO* vbo = mesh.GetSharedVBOForTests();
        EXPECT_EQ(c.hasBuffer, vbo != nullptr) << c.name;
        // Once the vertex copy is gone no channel can be added, so colour has to be in the buffer
        // already. A later request for tangents, which the quad lacks, must return the existing
        // buffer and not try to rebuild it.
        if (c.hasBuffer && !c.keepVertices)
        {
            EXPECT_NE(0u, mesh.GetSharedVBOChannels() & Bit(kShaderChannelColor)) << c.name << ": colour uploaded ahead";
            EXPECT_EQ(vbo, mesh.GetSharedVBO(Bit(kShaderChannelTangent))) << c.name;
        }
        // The flag was set by hand with no file behind it, so it is taken back before the mesh is
        // destroyed.
        mesh.SetIsPersistent(false);
    }
}

TEST_F(MeshBuffers, UnloadDropsTheBufferAndTheNextDrawMakesOneWithTheAskedChannels)
{
    Mesh& mesh = Quad();
    mesh.GetSharedVBO(Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal));
    mesh.UnloadVBOFromGfxDevice();
    EXPECT_EQ(1, device.CountCalls("DeleteVBO"));
    EXPECT_EQ(nullptr, mesh.GetSharedVBOForTests());
    // The channel set goes with the buffer: normals were uploaded before the unload, but the new
    // buffer starts again from positions alone.
    ASSERT_NE(nullptr, mesh.GetSharedVBO(0));
    EXPECT_EQ(Bit(kShaderChannelVertex), mesh.GetSharedVBOChannels());

    // Clearing takes the indices away, so CreateSharedVBO ends with no buffer, and the one made
    // above accounts for the second DeleteVBO.
    mesh.Clear(true);
    mesh.CreateSharedVBO(Bit(kShaderChannelVertex));
    EXPECT_EQ(nullptr, mesh.GetSharedVBOForTests()) << "no indices, no buffer";
    EXPECT_EQ(2, device.CountCalls("DeleteVBO"));
}

TEST_F(MeshBuffers, ARebuildKeepsEveryMeshDrawableFromItsCopies)
{
    // A run-time mesh (a script's UploadMeshData(true), a static batch) has
    // no file to be read again from: it must still have its data after the
    // device comes back.
    Mesh& runtime = Quad("runtime");
    runtime.UploadMeshData(true);
    Mesh& readable = Quad("readable");
    // Gives this mesh a buffer as well, so both have one to lose in the unload.
    readable.GetSharedVBO(0);
    UnloadAllMeshesFromGfxDevice();
    ReloadAllMeshesToGfxDevice();
    // Calls are cleared after the reload, so the two index uploads counted at the end come from
    // the GetSharedVBO calls in the loop: one for each mesh, with 6 indices and the triangle bit.
    device.ClearCalls();
    for (Mesh* mesh : {&runtime, &readable})
    {
        ASSERT_NE(nullptr, mesh->GetSharedVBO(0)) << mesh->GetName();
        EXPECT_EQ(6u, mesh->GetTotalndexCount()) << mesh->GetName();
    }
    EXPECT_EQ(2, device.CountCalls("VBO.UpdateIndexData 6 1"));
}

TEST_F(MeshBuffers, MeshThatGaveUpItsIndicesIsReadAgainFromItsFile)
{
    // Kept vertices alone cannot refill the buffer: marking the mesh dirty
    // made the next draw delete its buffer for want of indices.
    const std::string folder = GetUniqueTempPath("/tmp/tovix-mesh-test-");
    ASSERT_TRUE(CreateDirectory(folder));
    InitPathNamePersistentManager();
    Mesh& source = Quad("from a file");
    // These flags are stored with the mesh and take effect when it is read. The source itself is
    // never uploaded, so its indices are still there to be written.
    source.SetIsReadable(false);
    source.SetKeepVertices(true);
    SerializedFileWriter writer;
    writer.AddObject(source, 1);
    ASSERT_TRUE(writer.WriteToFile(folder + "/mesh.assets"));
    PersistentManager& manager = GetPersistentManager();
    // File ID 1 is the one the writer was given for the source.
    Mesh* mesh = static_cast<Mesh*>(manager.ReadObject(manager.GetInstanceIDFromPathAndFileID(folder + "/mesh.assets", 1)));
    ASSERT_NE(nullptr, mesh);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty()) << "given up after the upload";
    EXPECT_NE(nullptr, mesh->GetVertexData().m_Data) << "kept";
    ASSERT_NE(nullptr, mesh->GetSharedVBO(0));

    mesh->UnloadVBOFromGfxDevice();
    // The indices can come from nowhere but the file, so the reload has to read the mesh again
    // before GetSharedVBO can return a buffer.
    mesh->ReloadVBOToGfxDevice();
    EXPECT_NE(nullptr, mesh->GetSharedVBO(0));
    EXPECT_EQ(4u, mesh->GetVertexCount());

    // The mesh goes while the manager that loaded it still exists, and the folder goes last.
    UnloadObject(mesh);
    CleanupPersistentManager();
    DeleteFilesAndDirsRecursive(folder);
}
