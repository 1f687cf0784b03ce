/*
 * Runs the mesh, procedural, sprite and quad drawing helpers against a device that records its
 * calls as text, then compares those calls. The helpers reach engine data through service
 * interfaces set globally, so the fixture installs fakes before each test and removes them
 * afterwards. A test fills the public fields of the fakes and of the small Mesh and Sprite
 * classes, clears the recorded calls, runs a helper and picks out the calls by prefix. Clearing
 * just before the helper matters, because setting matrices or wireframe on the device may be
 * recorded too.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DrawHelperServices.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/ShaderDrawServices.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/MeshDrawServices.h"
#include "Runtime/GraphicsTypes/SpriteVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Stand-ins for the mesh and sprite classes of the libraries above.
class Mesh
{
public:
    std::vector<SubMeshDrawRange> subMeshes;
    // Not owned: the test that creates the buffer on the device also deletes it. Null stands for a
    // mesh that has no shared buffer for the requested channels.
    VBO* vbo = nullptr;
};

// Declared at global scope, where the service interfaces name it. A program may hold only one
// definition of a class, so these tests cannot be linked with another Sprite.
class Sprite
{
public:
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
};

namespace
{
class FakeMeshServices : public IMeshDrawServices
{
public:
    // Ignores the channel mask, so a test controls the outcome through the mesh alone.
    VBO* GetSharedVBO(Mesh& mesh, uint32_t) override { return mesh.vbo; }
    int GetSubMeshCount(const Mesh& mesh) override { return int(mesh.subMeshes.size()); }
    // Uses at(), so a helper that passes an index out of range raises an exception instead of
    // reading past the array.
    SubMeshDrawRange GetSubMesh(const Mesh& mesh, int index) override { return mesh.subMeshes.at(size_t(index)); }
};

class FakeServices : public IDrawHelperServices
{
public:
    bool GetCurrentCameraWorldToCamera(Matrix4x4f& out) override
    {
        // Without a camera the output matrix is left untouched, and the caller has to go by the
        // result.
        if (!hasCamera)
            return false;
        out = cameraView;
        return true;
    }
    SpriteDrawData GetSpriteRenderData(Sprite& s) override
    {
        // Sizes are in bytes, so six indices report 12. The pointers lead into the sprite's
        // vectors and hold only until those are changed.
        return {s.vertices.empty() ? nullptr : s.vertices.data(), uint32_t(s.vertices.size() * sizeof(SpriteVertex)), s.indices.data(),
                uint32_t(s.indices.size() * 2)};
    }
    uint32_t CalculateSpriteChannelMask(const ChannelAssigns&) override { return (1u << kShaderChannelVertex) | (1u << kShaderChannelColor); }

    bool hasCamera = false;
    Matrix4x4f cameraView;
};

class FakeShaderServices : public IShaderDrawServices
{
public:
    ComputeBufferID GetComputeBufferID(const ComputeBuffer&) override { return 0; }
    int GetScreenClearPassCount() override { return clearPasses; }
    void ApplyScreenClearPass(int pass) override { appliedPasses.push_back(pass); }

    // The count ClearByDrawingQuad requires; a test lowers it to see the clear refused.
    int clearPasses = 8;
    // Kept in the order of application. Clearing the device's calls does not empty it.
    std::vector<int> appliedPasses;
};

class DrawHelpers : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetDrawHelperServices(&services);
        SetShaderDrawServices(&shaderServices);
        SetMeshDrawServices(&meshServices);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        // Tests switch capabilities in this global, so TearDown puts the copy back for whatever
        // test runs next.
        savedCaps = gGraphicsCaps;
        device.ClearCalls();
    }
    // The globals point at members of this fixture, so they must be reset before those members are
    // destroyed.
    void TearDown() override
    {
        gGraphicsCaps = savedCaps;
        SetDrawHelperServices(nullptr);
        SetShaderDrawServices(nullptr);
        SetMeshDrawServices(nullptr);
        SetGfxDevice(nullptr);
    }
    // Returns copies in the order recorded, so a result stays valid after the device's calls are
    // cleared.
    std::vector<std::string> CallsStartingWith(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : device.GetCalls())
            if (c.compare(0, strlen(prefix), prefix) == 0)
                out.push_back(c);
        return out;
    }

    RecordingGfxDevice device;
    FakeServices services;
    FakeShaderServices shaderServices;
    FakeMeshServices meshServices;
    ChannelAssigns channels;
    GraphicsCaps savedCaps;
    // Captures for the whole test and is not emptied between steps, so each step must look for a
    // message of its own.
    LogMessageCapture logged;
};

Mesh ThreeSubMeshes(VBO* vbo)
{
    Mesh mesh;
    mesh.vbo = vbo;
    // The first number is a byte offset into 2-byte indices: 3 indices end at 6, and 6 more end at
    // 6 + 6 x 2 = 18. The last two numbers are the first vertex and the vertex count, so the
    // ranges follow on at 0, 3 and 7.
    mesh.subMeshes = {{0, 3, kPrimitiveTriangles, 0, 3}, {6, 6, kPrimitiveTriangles, 3, 4}, {18, 4, kPrimitiveTriangleStrip, 7, 4}};
    return mesh;
}
} // namespace

TEST_F(DrawHelpers, DrawMeshPicksSubMeshesAndRestoresMatrices)
{
    VBO* vbo = device.CreateVBO();
    Mesh mesh = ThreeSubMeshes(vbo);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    device.SetViewMatrix(view.GetPtr());
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world.GetPtr());
    services.hasCamera = true;
    // Differs from the device's own view of -5, so a camera view left behind after the draw would
    // be caught.
    services.cameraView.SetTranslate(Vector3f(0, 0, -9));
    device.ClearCalls();

    Matrix4x4f object;
    object.SetScale(Vector3f(2, 2, 2));
    // Index 7 is past the three sub-meshes and is limited to the last one, the strip that starts
    // at byte 18.
    DrawUtil::DrawMesh(channels, mesh, object, 7);
    EXPECT_EQ((std::vector<std::string>{"VBO.DrawVBO 18 4 1 7 4"}), CallsStartingWith("VBO.DrawVBO"));
    EXPECT_EQ(2, device.CountCalls("SetViewMatrix")) << "the camera's view, then the saved one";
    EXPECT_EQ(0, memcmp(view.GetPtr(), device.GetViewMatrix().GetPtr(), sizeof(Matrix4x4f)));
    EXPECT_EQ(0, memcmp(world.GetPtr(), device.GetWorldMatrix().GetPtr(), sizeof(Matrix4x4f)));

    device.ClearCalls();
    // An index of -1 draws every sub-mesh, in order.
    DrawUtil::DrawMesh(channels, mesh, Vector3f(1, 0, 0), Quaternionf::identity(), -1);
    EXPECT_EQ((std::vector<std::string>{"VBO.DrawVBO 0 3 0 0 3", "VBO.DrawVBO 6 6 0 3 4", "VBO.DrawVBO 18 4 1 7 4"}),
              CallsStartingWith("VBO.DrawVBO"));

    // No shared buffer for the channels, or no sub-meshes: nothing drawn.
    device.ClearCalls();
    // Has a buffer but no sub-meshes; the mesh below has sub-meshes but no buffer. Each condition
    // is thus tested on its own.
    Mesh empty;
    empty.vbo = vbo;
    DrawUtil::DrawMeshRaw(channels, empty, 0);
    mesh.vbo = nullptr;
    DrawUtil::DrawMeshRaw(channels, mesh, 0);
    EXPECT_TRUE(CallsStartingWith("VBO.DrawVBO").empty());
    device.DeleteVBO(vbo);
}

TEST_F(DrawHelpers, DrawProceduralNeedsInstancingForInstances)
{
    gGraphicsCaps.hasInstancing = false;
    gGraphicsCaps.hasComputeShaders = false;
    // The counts add up from here to the end of the test, so a total still at 1 shows that each
    // later request was refused.
    device.BeginFrameStats();
    // A single instance needs no instancing support, so it draws even with the capability off.
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 1);
    EXPECT_TRUE(logged.Empty());
    EXPECT_EQ(1, device.GetFrameStats().GetDrawStats().calls);
    EXPECT_EQ(6, device.GetFrameStats().GetDrawStats().verts);
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 2);
    EXPECT_TRUE(logged.Contains("Can't do instanced Graphics.DrawProcedural"));
    EXPECT_EQ(1, device.GetFrameStats().GetDrawStats().calls);

    // The buffer is null here too, yet the missing capability is what gets reported: it is checked
    // first. Only with the capabilities on does the null buffer come to light.
    DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, nullptr, 0);
    EXPECT_TRUE(logged.Contains("Can't do indirect Graphics.DrawProcedural"));
    gGraphicsCaps.hasInstancing = gGraphicsCaps.hasComputeShaders = true;
    DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, nullptr, 0);
    EXPECT_TRUE(logged.Contains("Graphics.DrawProcedural with invalid buffer"));
    EXPECT_EQ(1, device.GetFrameStats().GetDrawStats().calls);
}

// Half gives 0.5 x 255 = 127.5 and rounds up to 128, while 2 and -3 are limited to 255 and 0. The
// swizzle exchanges red and blue and leaves green and alpha in place.
TEST(VertexColor, ClampsRoundsAndSwizzles)
{
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), ToVertexColor(ColorRGBAf(1, 0.5f, 0, 2), false));
    EXPECT_EQ(ColorRGBA32(0, 128, 255, 255), ToVertexColor(ColorRGBAf(1, 0.5f, -3, 2), true));
    // Comparisons with NaN are false, so a plain clamp could let it through to the integer
    // conversion, which is undefined for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 0), ToVertexColor(ColorRGBAf(nan, 1, nan, nan), false)) << "NaN as 0";
}

TEST_F(DrawHelpers, DrawSpriteRawGoesThroughTheStreamingBuffer)
{
    Sprite sprite;
    sprite.vertices = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}};
    sprite.indices = {0, 1, 2, 0, 2, 3};
    DrawUtil::DrawSpriteRaw(channels, sprite, ColorRGBAf(1, 1, 1, 1));
    // The recorded chunk carries the sprite's 4 vertices and 6 indices.
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO.DrawChunk 0 4 6"}), CallsStartingWith("DynamicVBO"));

    // Fewer than two bytes of indices: nothing.
    device.ClearCalls();
    sprite.indices.clear();
    DrawUtil::DrawSpriteRaw(channels, sprite, ColorRGBAf(1, 1, 1, 1));
    // The whole call list must be empty, so the early exit has to come before any device state is
    // touched.
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(DrawHelpers, ClearByDrawingQuadUsesThePassOfTheFlags)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    // Turned on so that the test can tell whether the helper restores it; the projection is copied
    // for the same reason.
    device.SetWireframe(true);
    const Matrix4x4f projection = device.GetProjectionMatrix();
    device.ClearCalls();
    GraphicsHelper::ClearByDrawingQuad(kGfxClearColor | kGfxClearStencil, color, 1.0f, 0);
    // Colour and stencil together select pass 5, and only that one pass is applied.
    EXPECT_EQ((std::vector<int>{5}), shaderServices.appliedPasses);
    EXPECT_EQ((std::vector<std::string>{"ImmediateBegin 2", "ImmediateColor 0.25 0.5 0.75 1", "ImmediateVertex 0 0 -100", "ImmediateVertex 0 1 -100",
                                        "ImmediateVertex 1 1 -100", "ImmediateVertex 1 0 -100", "ImmediateEnd 4"}),
              CallsStartingWith("Immediate"));
    EXPECT_TRUE(device.GetWireframe());
    EXPECT_EQ(0, memcmp(projection.GetPtr(), device.GetProjectionMatrix().GetPtr(), sizeof(Matrix4x4f)));

    // A clear shader without exactly 8 passes does nothing.
    device.ClearCalls();
    shaderServices.clearPasses = 7;
    GraphicsHelper::ClearByDrawingQuad(kGfxClearColor, color, 1.0f, 0);
    // The pass count must be checked before anything is changed on the device, as no call at all
    // is allowed here.
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(DrawHelpers, DrawQuadFlipsTheTextureVertically)
{
    GraphicsHelper::DrawQuad(device, nullptr, true, 0.5f, 0.75f);
    // The lower corners, at y = 0, take the full 0.75 and the upper ones take 0, which turns the
    // image over. Horizontally the coordinate runs from 0 to 0.5 without a flip.
    EXPECT_EQ((std::vector<std::string>{"ImmediateBegin 2", "ImmediateColor 1 1 1 1", "ImmediateTexCoordAll 0 0.75 0", "ImmediateVertex 0 0 0.1",
                                        "ImmediateTexCoordAll 0 0 0", "ImmediateVertex 0 1 0.1", "ImmediateTexCoordAll 0.5 0 0",
                                        "ImmediateVertex 1 1 0.1", "ImmediateTexCoordAll 0.5 0.75 0", "ImmediateVertex 1 0 0.1", "ImmediateEnd 4"}),
              CallsStartingWith("Immediate"));
}
