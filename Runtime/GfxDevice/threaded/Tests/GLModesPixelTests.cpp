// The OpenGL device on EGL behind the client device: one scripted frame of
// vertex buffers, index streams, dynamic chunks, batching and immediate mode
// reads back the same pixels directly (mode 0), with the render thread
// (mode 1) and through the non-threaded client (mode 2).
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/opengl/Tests/PositionVertexData.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/VBO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
constexpr int kSize = 64;


// A quad of one colour over [x0, x1] × [y0, y1] in clip space.
void AddQuad(std::vector<ColoredVertex>& v, float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b)
{
    const ColoredVertex corners[4] = {{{x0, y0, 0}, {r, g, b, 255}}, {{x1, y0, 0}, {r, g, b, 255}}, {{x1, y1, 0}, {r, g, b, 255}}, {{x0, y1, 0}, {r, g, b, 255}}};
    v.insert(v.end(), corners, corners + 4);
}

// Begins a frame over the whole target in clip space, unlit; the channels of
// coloured vertices.
ChannelAssigns BeginColoredFrame(GfxDevice& d)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    d.BeginFrame();
    d.SetViewport(0, 0, kSize, kSize);
    d.SetProjectionMatrix(Matrix4x4f::identity);
    d.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    d.SetFFLighting(false, false, kColorMatDisabled);
    return channels;
}

std::vector<uint8_t> DrawScriptedFrame(GfxDevice& d)
{
    const ChannelAssigns channels = BeginColoredFrame(d);
    GfxDepthState noDepth;
    noDepth.depthWrite = false;
    noDepth.depthFunc = kFuncAlways;
    d.SetDepthState(d.CreateDepthState(noDepth));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    d.SetRasterState(d.CreateRasterState(noCull));
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1};
    d.Clear(kGfxClearColor | kGfxClearDepth, grey, 1, 0);

    // A VBO of three quads: two indexed draws, one custom-indexed.
    std::vector<ColoredVertex> vertices;
    AddQuad(vertices, -1.0f, -1.0f, -0.5f, -0.5f, 255, 0, 0);
    AddQuad(vertices, -0.4f, -1.0f, 0.1f, -0.5f, 0, 255, 0);
    AddQuad(vertices, 0.2f, -1.0f, 0.7f, -0.5f, 0, 0, 255);
    VBO* vbo = d.CreateVBO();
    vbo->UpdateVertexData(ColoredVertexData(vertices));
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    vbo->UpdateIndexData(IndexBufferData{indices, 12});
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 8);
    vbo->DrawVBO(channels, 12, 6, kPrimitiveTriangles, 0, 8);
    uint16_t custom[6] = {8, 9, 10, 8, 10, 11};
    vbo->DrawCustomIndexed(channels, custom, 6, kPrimitiveTriangles, 8, 12, 4);

    // A dynamic chunk of two quads.
    DynamicVBO& dynamic = d.GetDynamicVBO();
    void* vb = nullptr;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    std::vector<ColoredVertex> chunk;
    AddQuad(chunk, -1.0f, -0.4f, -0.5f, 0.1f, 255, 255, 0);
    AddQuad(chunk, -0.4f, -0.4f, 0.1f, 0.1f, 0, 255, 255);
    if (dynamic.GetChunk(mask, 8, 0, DynamicVBO::kDrawQuads, &vb, nullptr))
    {
        std::memcpy(vb, chunk.data(), chunk.size() * sizeof(ColoredVertex));
        dynamic.ReleaseChunk(8, 0);
        dynamic.DrawChunk(channels);
    }

    // Static and dynamic batches.
    std::vector<ColoredVertex> batched;
    AddQuad(batched, 0.2f, -0.4f, 0.7f, 0.1f, 255, 0, 255);
    AddQuad(batched, 0, 0, 0.4f, 0.4f, 255, 128, 0);
    VBO* batchVBO = d.CreateVBO();
    batchVBO->UpdateVertexData(ColoredVertexData(batched));
    const uint16_t batchIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    batchVBO->UpdateIndexData(IndexBufferData{batchIndices, 12});
    d.BeginStaticBatching(channels, kPrimitiveTriangles);
    d.StaticBatchMesh(0, 4, IndexBufferData{batchIndices, 12}, 0, 6);
    d.EndStaticBatching(*batchVBO, Matrix4x4f::identity, kNoScaleTransform, 0);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(-1.0f, 0.2f, 0));
    const VertexBufferData batchData = ColoredVertexData(batched);
    if (d.BeginDynamicBatching(channels, mask, 4, 6, kPrimitiveTriangles))
    {
        d.DynamicBatchMesh(moved, batchData, 4, 4, IndexBufferData{batchIndices, 12}, 12, 6);
        d.EndDynamicBatching(kNoScaleTransform);
    }

    // Immediate mode.
    d.ImmediateBegin(kPrimitiveTriangles);
    d.ImmediateColor(1, 1, 1, 1);
    d.ImmediateVertex(0.3f, 0.3f, 0);
    d.ImmediateVertex(1.0f, 0.3f, 0);
    d.ImmediateVertex(0.65f, 1.0f, 0);
    d.ImmediateEnd();

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    EXPECT_TRUE(d.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    d.EndFrame();
    d.DeleteVBO(batchVBO);
    d.DeleteVBO(vbo);
    return pixels;
}

size_t CountDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

class GLModesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        m_SavedCaps = gGraphicsCaps;
        SetRealGfxDeviceFactory(CreateRealGfxDevice);
    }
    void TearDown() override
    {
        if (IsGfxDevice())
            DestroyGfxDevice();
        SetRealGfxDeviceFactory(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        gGraphicsCaps = m_SavedCaps;
    }
    std::vector<uint8_t> Frame(int mode, std::vector<uint8_t> (*draw)(GfxDevice&) = DrawScriptedFrame)
    {
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, mode == 0 ? 4u : mode == 1 ? 1u : 0u);
        EXPECT_NE(nullptr, device);
        if (device == nullptr)
            return {};
        SetGfxDevice(device);
        std::vector<uint8_t> pixels = draw(*device);
        DestroyGfxDevice();
        return pixels;
    }

    // A 4096² RGBA texture (64 MiB) uploaded through the mode's device,
    // read back from GL: a mismatch count.
    size_t UploadAndCompareLargeTexture(int mode, size_t ringBytes)
    {
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, mode == 0 ? 4u : mode == 1 ? 1u : 0u, ringBytes);
        if (device == nullptr)
            return size_t(-1);
        SetGfxDevice(device);
        // The software rasteriser reports little video memory, and the
        // device halves textures that would not fit it.
        device->FinishRendering();
        gGraphicsCaps.videoMemoryMB = 1024;
        gGraphicsCaps.maxTextureSize = std::max(gGraphicsCaps.maxTextureSize, 4096);
        const int side = 4096;
        std::vector<uint8_t> pixels(size_t(side) * side * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t((i * 2654435761u) >> 13);
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, kTexDim2D, pixels.data(), int(pixels.size()), side, side, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone,
                                kTexColorSpaceLinear);
        const GLuint name = GLuint(device->GetNativeTexturePointer(texture));
        std::vector<uint8_t> back(pixels.size());
        device->AcquireThreadOwnership();
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(side, width);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        device->ReleaseThreadOwnership();
        device->DeleteTexture(texture);
        DestroyGfxDevice();
        return CountDifferences(pixels, back);
    }

private:
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(GLModesTest, ALargeUploadStreamsThroughASmallerRingIntact)
{
    EXPECT_EQ(0u, UploadAndCompareLargeTexture(0, 0)) << "direct";
    EXPECT_EQ(0u, UploadAndCompareLargeTexture(1, 8 * 1024 * 1024)) << "64 MiB through an 8 MiB ring";
    EXPECT_EQ(0u, UploadAndCompareLargeTexture(2, 0)) << "non-threaded client";
}

TEST_F(GLModesTest, TheThreeModesReadBackTheSamePixels)
{
    const std::vector<uint8_t> direct = Frame(0);
    ASSERT_EQ(size_t(kSize * kSize * 4), direct.size());
    // Every draw left its colour: red, green, blue, yellow, cyan, magenta,
    // orange (static and dynamic batch), white and the grey clear.
    std::set<uint32_t> colors;
    for (size_t i = 0; i < direct.size(); i += 4)
        colors.insert(uint32_t(direct[i]) << 16 | uint32_t(direct[i + 1]) << 8 | direct[i + 2]);
    EXPECT_EQ(9u, colors.size());
    EXPECT_EQ(0u, CountDifferences(direct, Frame(1))) << "render thread";
    EXPECT_EQ(0u, CountDifferences(direct, Frame(2))) << "non-threaded client";
}

// A dynamic batch the device cannot take (a line strip: the streaming buffer
// has no mode for it) is refused in every mode, with the render thread too,
// so the caller draws the run one by one, as the batching renderers do.
namespace
{
std::vector<uint8_t> DrawRefusedBatchFrame(GfxDevice& d)
{
    const ChannelAssigns channels = BeginColoredFrame(d);
    d.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    const float black[4] = {0, 0, 0, 1};
    d.Clear(kGfxClearColor | kGfxClearDepth, black, 1, 0);
    // Two strips across the frame, through the centres of two pixel rows.
    const float rows[2] = {(20.5f / kSize) * 2 - 1, (40.5f / kSize) * 2 - 1};
    std::vector<ColoredVertex> vertices;
    for (float y : rows)
        for (float x : {-1.0f, 0.0f, 1.0f})
            vertices.push_back({{x, y, 0}, {255, 255, 0, 255}});
    VBO* vbo = d.CreateVBO();
    vbo->UpdateVertexData(ColoredVertexData(vertices));
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    vbo->UpdateIndexData(IndexBufferData{indices, 6});
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const bool batched = d.BeginDynamicBatching(channels, mask, 6, 6, kPrimitiveLineStrip);
    EXPECT_FALSE(batched);
    if (batched)
    {
        const VertexBufferData data = ColoredVertexData(vertices);
        for (uint32_t strip = 0; strip < 2; ++strip)
            d.DynamicBatchMesh(Matrix4x4f::identity, data, strip * 3, 3, IndexBufferData{indices, 6}, strip * 6, 3);
        d.EndDynamicBatching(kNoScaleTransform);
    }
    else
        for (uint32_t strip = 0; strip < 2; ++strip)
            vbo->DrawVBO(channels, strip * 6, 3, kPrimitiveLineStrip, strip * 3, 3);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    EXPECT_TRUE(d.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    d.EndFrame();
    d.DeleteVBO(vbo);
    return pixels;
}
} // namespace

TEST_F(GLModesTest, ARunTheRenderThreadWouldRefuseIsDrawnOneByOne)
{
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> pixels = Frame(mode, DrawRefusedBatchFrame);
        ASSERT_EQ(size_t(kSize * kSize * 4), pixels.size());
        for (int row : {20, 40})
        {
            int lit = 0;
            for (int x = 0; x < kSize; ++x)
                lit += pixels[(size_t(row) * kSize + size_t(x)) * 4] == 255;
            EXPECT_GE(lit, kSize - 2) << "row " << row;
        }
    }
}
