/*
 * Checks the mesh's own rules: which arrays its setters accept, who hears of a change, when it
 * waits on a fence, and what clearing, copying and compression leave behind. Each test builds its
 * mesh through the fixture and reads the outcome back through the extract methods, the channel
 * mask or the vertex layout. Refusals show as a captured console line together with unchanged
 * data. Notifications show in the shared message list, and fence waits in the device's record of
 * calls. Tests that count messages clear the list just before the step they measure.
 */
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <limits>

namespace
{
// Turns a channel number into its bit in the mask that GetAvailableChannels returns.
constexpr uint32_t Bit(ShaderChannel c) { return 1u << c; }

class MeshAsset : public MeshTest
{
};

TEST_F(MeshAsset, RegistersAsClass43UnderNamedObject)
{
    Mesh& mesh = NewMesh();
    EXPECT_EQ(43, mesh.GetClassID());
    EXPECT_TRUE(mesh.IsDerivedFrom(ClassID(NamedObject)));
    EXPECT_EQ(1u, mesh.GetSubMeshCount());
    EXPECT_TRUE(mesh.GetVerticesDirty());
    EXPECT_TRUE(mesh.GetIndicesDirty());
    EXPECT_NE(0u, mesh.GetInternalMeshID());
}

TEST_F(MeshAsset, SetVerticesTakes65535AndRefuses65536KeepingTheOldData)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> most = LinePositions(65535);
    mesh.SetVertices(most.data(), uint32_t(most.size()));
    EXPECT_EQ(65535u, mesh.GetVertexCount());

    // The capture starts after the accepted call, so the message it holds can only come from the
    // refused one.
    ConsoleLineCapture log;
    const std::vector<Vector3f> tooMany = LinePositions(65536);
    mesh.SetVertices(tooMany.data(), uint32_t(tooMany.size()));
    EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    ASSERT_EQ(65535u, mesh.GetVertexCount());
    std::vector<Vector3f> read(65535);
    mesh.ExtractVertexArray(read.data());
    EXPECT_EQ(most[65534], read[65534]);
}

// Index 3 is in use, so the mesh needs at least four vertices. Cutting it to three would leave
// that index one past the end.
TEST_F(MeshAsset, SetVerticesBelowAnIndexInUseIsRefused)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = LinePositions(4);
    mesh.SetVertices(positions.data(), 4);
    const uint16_t triangle[] = {0, 1, 3};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles));
    ConsoleLineCapture log;
    mesh.SetVertices(positions.data(), 3);
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small."));
    EXPECT_EQ(4u, mesh.GetVertexCount());
}

// The first call takes the count from 0 to 3, so users hear of the mesh and then of its new
// bounds. The second keeps the count at 3 and sends the mesh message alone.
TEST_F(MeshAsset, UsersHearOfTheMeshBeforeTheBoundsAndOnlyWhenTheCountChanges)
{
    Mesh& mesh = NewMesh();
    ListNode<Object> node;
    AddUser(mesh, node);
    ReceivedMessages().clear();
    const std::vector<Vector3f> positions = LinePositions(3);
    mesh.SetVertices(positions.data(), 3);
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}), MessagesReceived());
    const AABB bounds = mesh.GetBounds();
    // The positions are (0, 0, 0), (1, 2, -1) and (2, 4, -2). The box runs from (0, 0, -2) to (2,
    // 4, 0), which puts its centre at (1, 2, -1).
    EXPECT_EQ(Vector3f(1, 2, -1), bounds.GetCenter());

    ReceivedMessages().clear();
    // All three vertices now lie far outside the old box, yet the box stays. Code that moves
    // vertices without changing their number has to recalculate the bounds itself.
    const std::vector<Vector3f> moved(3, Vector3f(50, 50, 50));
    mesh.SetVertices(moved.data(), 3);
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMesh"}), MessagesReceived());
    EXPECT_EQ(bounds, mesh.GetBounds()) << "the same count keeps the bounds";
}

// The handler removes the first node while the mesh is walking its user list. The walk must not
// depend on the links of a node it has already told, or the second user would be missed.
TEST_F(MeshAsset, AUserMayUnlinkItselfWhileItIsTold)
{
    Mesh& mesh = NewMesh();
    ListNode<Object> first, second;
    AddUser(mesh, first);
    AddUser(mesh, second);
    ReceivedMessages().clear();
    UnlinkWhenTold() = &first;
    mesh.NotifyObjectUsers(kDidModifyMesh);
    // The static would otherwise keep pointing at a local node after the test ends.
    UnlinkWhenTold() = nullptr;
    EXPECT_EQ(2u, ReceivedMessages().size()) << "the walk goes on after the first user left";
    EXPECT_FALSE(first.IsInList());
    ReceivedMessages().clear();
    mesh.NotifyObjectUsers(kDidModifyMesh);
    EXPECT_EQ(1u, ReceivedMessages().size());
}

// SetCurrentCPUFence marks a fence as pending. The first call that touches the vertex data waits
// on it and uses up the mark, so the second SetVertices and RecalculateNormals do not wait again.
TEST_F(MeshAsset, WaitsOnThePendingFenceOncePerMark)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = LinePositions(3);
    mesh.SetVertices(positions.data(), 3);
    EXPECT_EQ(0, device.CountCalls("WaitOnCPUFence"));

    mesh.SetCurrentCPUFence(7);
    mesh.SetVertices(positions.data(), 3);
    mesh.SetVertices(positions.data(), 3);
    mesh.RecalculateNormals();
    EXPECT_EQ(1, device.CountCalls("WaitOnCPUFence 7"));
    // The name without a number counts waits on whatever fence, so this also rules out a wait on
    // one other than 7.
    EXPECT_EQ(1, device.CountCalls("WaitOnCPUFence"));

    mesh.SetCurrentCPUFence(9);
    // Clearing touches the data as well, so it has to wait on a pending fence too.
    mesh.Clear(true);
    EXPECT_EQ(1, device.CountCalls("WaitOnCPUFence 9"));
}

// Growing from two vertices to four keeps the first two in every channel. The new ones get a
// default per channel: opaque white, a zero normal, and a uv1 equal to their uv0, here (0, 0).
TEST_F(MeshAsset, GrowingGivesNewVerticesWhiteColoursZeroNormalsAndUv1FromUv0)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> two = LinePositions(2);
    mesh.SetVertices(two.data(), 2);
    const std::vector<ColorRGBA32> red(2, ColorRGBA32(255, 0, 0, 255));
    const std::vector<Vector3f> up(2, Vector3f(0, 1, 0));
    const std::vector<Vector2f> uv(2, Vector2f(0.25f, 0.75f));
    mesh.SetColors(red.data(), 2);
    mesh.SetNormals(up.data(), 2);
    mesh.SetUv(0, uv.data(), 2);
    mesh.SetUv(1, uv.data(), 2);

    const std::vector<Vector3f> four = LinePositions(4);
    mesh.SetVertices(four.data(), 4);
    std::vector<ColorRGBA32> colors(4);
    std::vector<Vector3f> normals(4);
    std::vector<Vector2f> uv0(4), uv1(4);
    mesh.ExtractColorArray(colors.data());
    mesh.ExtractNormalArray(normals.data());
    mesh.ExtractUvArray(0, uv0.data());
    mesh.ExtractUvArray(1, uv1.data());
    EXPECT_EQ(red[0], colors[1]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), colors[2]);
    EXPECT_EQ(up[1], normals[1]);
    EXPECT_EQ(Vector3f(0, 0, 0), normals[3]);
    EXPECT_EQ(Vector2f(0, 0), uv0[3]);
    EXPECT_EQ(uv0[3], uv1[3]);
    EXPECT_EQ(uv[1], uv1[1]);
}

TEST_F(MeshAsset, SettersRefuseOtherCountsAndANullArrayRemovesTheChannel)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = LinePositions(3);
    mesh.SetVertices(positions.data(), 3);
    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    const std::vector<Vector2f> uv = {Vector2f(1, 2), Vector2f(3, 4), Vector2f(5, 6)};
    mesh.SetNormals(normals.data(), 3);
    mesh.SetUv(0, uv.data(), 3);

    // Each case passes two elements to a mesh of three vertices. The arrays are left unfilled
    // where their type allows it, since the count alone must decide the refusal.
    struct Case { const char* name; void (*set)(Mesh&); };
    const Case cases[] = {
        {"Mesh.normals is out of bounds.", [](Mesh& m) { Vector3f n[2]; m.SetNormals(n, 2); }},
        {"Mesh.tangents is out of bounds.", [](Mesh& m) { Vector4f t[2]; m.SetTangents(t, 2); }},
        {"Mesh.uv is out of bounds.", [](Mesh& m) { Vector2f u[2]; m.SetUv(0, u, 2); }},
        {"Mesh.uv2 is out of bounds.", [](Mesh& m) { Vector2f u[2]; m.SetUv(1, u, 2); }},
        {"Mesh.colors is out of bounds.", [](Mesh& m) { ColorRGBA32 c[2]; m.SetColors(c, 2); }},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps one setter's message from satisfying the next check.
        ConsoleLineCapture log;
        c.set(mesh);
        EXPECT_TRUE(log.Contains(c.name)) << c.name;
    }
    // The refused tangents, second uv and colours must not leave an empty channel behind, and the
    // normals and uv set earlier must survive.
    EXPECT_EQ(Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0), mesh.GetAvailableChannels());

    // Removing a channel packs the stream again. The uv values are read back to show they moved
    // correctly with the layout.
    mesh.SetNormals(nullptr, 0);
    EXPECT_EQ(Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0), mesh.GetAvailableChannels());
    std::vector<Vector2f> read(3);
    mesh.ExtractUvArray(0, read.data());
    EXPECT_EQ(uv, read);
    // 12 bytes of position and 8 of uv; with the normals it would be 32.
    EXPECT_EQ(20u, mesh.GetVertexData().m_Streams[0].stride);
}

// Compression is set while the mesh is empty, so a count of 0 at the end shows that even
// SetVertices stored nothing.
TEST_F(MeshAsset, ChannelSettersDoNothingOnAStreamCompressedMesh)
{
    Mesh& mesh = NewMesh();
    mesh.SetStreamCompression(1);
    const std::vector<Vector3f> positions = LinePositions(3);
    mesh.SetVertices(positions.data(), 3);
    mesh.SetNormals(positions.data(), 3);
    mesh.RecalculateNormals();
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_EQ(0u, mesh.GetAvailableChannels());
}

TEST_F(MeshAsset, ConvertingColoursRoundsAndClamps)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = LinePositions(1);
    mesh.SetVertices(positions.data(), 1);
    // One rule per component: 0.5 x 255 = 127.5 rounds up to 128, -1 clamps to 0, 2 clamps to 255,
    // and 1/255 gives exactly 1.
    const ColorRGBAf in(0.5f, -1.0f, 2.0f, 1.0f / 255.0f);
    mesh.SetColorsConverting(&in, 1);
    ColorRGBA32 out;
    mesh.ExtractColorArray(&out);
    EXPECT_EQ(ColorRGBA32(128, 0, 255, 1), out);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColorRGBAf notANumber(nan, 1.0f, nan, nan);
    mesh.SetColorsConverting(&notANumber, 1);
    mesh.ExtractColorArray(&out);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 0), out) << "NaN as 0";
}

// Either way the vertices and indices go, and one empty sub-mesh remains. With keep the channels
// and a non-null data pointer stay although the count is 0; without it both are gone. The single
// bind pose survives both.
TEST_F(MeshAsset, ClearKeepsTheLayoutOnlyWhenAskedAndNeverTheBindPoses)
{
    for (bool keep : {true, false})
    {
        Mesh& mesh = NewMesh();
        const std::vector<Vector3f> positions = LinePositions(3);
        mesh.SetVertices(positions.data(), 3);
        mesh.SetNormals(positions.data(), 3);
        const uint16_t triangle[] = {0, 1, 2};
        mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        Matrix4x4f pose;
        pose.SetIdentity();
        mesh.SetBindposes(&pose, 1);
        mesh.Clear(keep);
        EXPECT_EQ(0u, mesh.GetVertexCount());
        EXPECT_EQ(keep ? (Bit(kShaderChannelVertex) | Bit(kShaderChannelNormal)) : 0u, mesh.GetAvailableChannels()) << keep;
        EXPECT_EQ(keep, mesh.GetVertexData().m_Data != nullptr) << keep;
        EXPECT_EQ(1u, mesh.GetSubMeshCount());
        EXPECT_EQ(0u, mesh.GetTotalndexCount());
        EXPECT_EQ(1u, mesh.GetBindposes().size());
    }
}

TEST_F(MeshAsset, DestructionTellsUsersAndIntermediateRenderers)
{
    struct Renderer : IntermediateUser
    {
        std::vector<int> kinds;
        // The node leaves the list inside the callback, so the mesh must allow its intermediate
        // users to unlink while it tells them.
        void OnAssetDeleted() override { kinds.push_back(0); GetNode().RemoveFromList(); }
        void OnAssetBoundsChanged() override { kinds.push_back(1); }
    } renderer;
    Mesh& mesh = NewMesh();
    ListNode<Object> node;
    AddUser(mesh, node);
    mesh.GetIntermediateUsers().AddUser(renderer);
    // Sends the bounds callback, recorded as 1. The deletion adds 0 after it, hence the expected
    // order {1, 0}.
    mesh.RecalculateBounds();
    // The test destroys the mesh itself, so the fixture must no longer list it.
    meshes.clear();
    ReceivedMessages().clear();
    DestroySingleObject(&mesh);
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMeshDelete"}), MessagesReceived());
    EXPECT_EQ((std::vector<int>{1, 0}), renderer.kinds);
    EXPECT_FALSE(node.IsInList());
}

// Three outcomes: no mesh gives a new one named after the owner; a mesh the owner already has, or
// one without vertices, is returned itself; a filled mesh of nobody's is copied. The new mesh and
// the copy are added to meshes by hand, as the fixture did not make them.
TEST_F(MeshAsset, InstantiatedMeshesBelongToTheirOwner)
{
    Tovix::GameObject& owner = NewGameObject("owner");
    gameObjects.push_back(&owner);

    Mesh* fresh = Mesh::GetInstantiatedMesh(nullptr, owner);
    meshes.push_back(fresh);
    EXPECT_STREQ("owner", fresh->GetName());
    EXPECT_EQ(owner.GetInstanceID(), fresh->GetOwnerID());
    EXPECT_EQ(fresh, Mesh::GetInstantiatedMesh(fresh, owner)) << "already the owner's";

    Mesh& empty = NewMesh("never filled");
    EXPECT_EQ(&empty, Mesh::GetInstantiatedMesh(&empty, owner));
    EXPECT_STREQ("owner", empty.GetName());

    Mesh& shared = NewMesh("rock");
    const std::vector<Vector3f> positions = LinePositions(3);
    shared.SetVertices(positions.data(), 3);
    Mesh* copy = Mesh::GetInstantiatedMesh(&shared, owner);
    meshes.push_back(copy);
    EXPECT_NE(&shared, copy);
    EXPECT_STREQ("rock Instance", copy->GetName());
    EXPECT_EQ(owner.GetInstanceID(), copy->GetOwnerID());
    // The source stays unowned, so another owner asking for it would get a copy of its own.
    EXPECT_EQ(0, shared.GetOwnerID());
}

// Without bone weights, compression 2 stores normals as signed bytes. With them, the stream that
// skinning rewrites must stay in 32-bit floats, and the rest goes to a second stream.
TEST_F(MeshAsset, DeformedMeshesKeepTheHotStreamInFloatWhateverTheCompression)
{
    gGraphicsCaps.hasHalfFloatVertex = true;
    Mesh& mesh = NewMesh();
    mesh.SetStreamCompression(2);
    EXPECT_TRUE(mesh.GetChannelsLayout().channels[kShaderChannelNormal].format == kVertexSByte8);
    // Compression goes off again while the channels are filled, because the setters do nothing on
    // a compressed mesh.
    mesh.SetStreamCompression(0);
    const std::vector<Vector3f> positions = LinePositions(2);
    mesh.SetVertices(positions.data(), 2);
    mesh.SetNormals(positions.data(), 2);
    const Vector2f uv[2] = {Vector2f(0, 1), Vector2f(1, 0)};
    mesh.SetUv(0, uv, 2);
    BoneInfluence weights[2] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 2));
    mesh.SetStreamCompression(2);
    mesh.UpdateVertexFormat();
    EXPECT_EQ(2, mesh.GetVertexData().GetActiveStreamCount());
    EXPECT_EQ(kVertexFloat32, mesh.GetVertexData().m_Channels[kShaderChannelNormal].format);
    std::vector<Vector3f> normals(2);
    mesh.SetStreamCompression(0);
    mesh.ExtractNormalArray(normals.data());
    // The values used as normals, such as (1, 2, -1), are not of unit length, so an exact match
    // shows they were never squeezed into a smaller format.
    EXPECT_EQ(positions[1], normals[1]);
}
} // namespace
