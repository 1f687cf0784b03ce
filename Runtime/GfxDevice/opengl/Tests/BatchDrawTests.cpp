#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/opengl/Tests/PlainStateGL.h"
#include "Runtime/GfxDevice/opengl/Tests/PositionVertexData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
typedef std::array<int, 4> Pixel;

const Pixel kBlack = {0, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

// Pixel at normalised device coordinates (x, y).
Pixel PixelAt(float x, float y)
{
    const int px = int((x * 0.5f + 0.5f) * float(gMasterFramebufferSize));
    const int py = int((y * 0.5f + 0.5f) * float(gMasterFramebufferSize));
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

class BatchDrawGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        ActivateMasterContextGL();
        InitGLExtensions();
        UnbindVertexBuffersGL();
        ResetToPlainStateGL(device);
        device.SetFFLighting(false, false, kColorMatDisabled);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }

    GfxDeviceGL device;
    ChannelAssigns channels;
};
} // namespace

TEST_F(BatchDrawGLTest, StaticStripsJoinWithoutDrawingBetweenThem)
{
    // A strip of 4 covering the left band and a strip of 3 covering the lower
    // right corner; joined without degenerates they would fill the middle.
    std::vector<ColoredVertex> vertices = {{{-1, -1, 0}, {}}, {{-0.4f, -1, 0}, {}}, {{-1, 1, 0}, {}}, {{-0.4f, 1, 0}, {}},
                                           {{0.4f, -1, 0}, {}}, {{1, -1, 0}, {}},     {{1, 1, 0}, {}}};
    const uint16_t indices[7] = {0, 1, 2, 3, 4, 5, 6};
    ARBVBO vbo;
    vbo.UpdateVertexData(ColoredVertexData(vertices));
    vbo.UpdateIndexData({indices, 7});
    device.BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    device.StaticBatchMesh(0, 4, {indices, 7}, 0, 4);
    device.StaticBatchMesh(4, 3, {indices, 7}, 8, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity, kNoScaleTransform, 0);

    EXPECT_EQ(kWhite, PixelAt(-0.7f, 0.5f));
    EXPECT_EQ(kWhite, PixelAt(0.9f, -0.8f));
    EXPECT_EQ(kBlack, PixelAt(0.0f, 0.0f));
    EXPECT_EQ(kBlack, PixelAt(0.0f, -0.9f));
    EXPECT_EQ(kBlack, PixelAt(0.5f, 0.8f));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(BatchDrawGLTest, DynamicQuadsDrawWhereTheirMatricesPutThem)
{
    // One unit quad, drawn twice with different matrices and vertex colours.
    std::vector<ColoredVertex> quad = {{{0, 0, 0}, {255, 0, 0, 255}}, {{1, 0, 0}, {255, 0, 0, 255}}, {{1, 1, 0}, {255, 0, 0, 255}},
                                       {{0, 1, 0}, {255, 0, 0, 255}}, {{0, 0, 0}, {0, 255, 0, 255}}, {{1, 0, 0}, {0, 255, 0, 255}},
                                       {{1, 1, 0}, {0, 255, 0, 255}}, {{0, 1, 0}, {0, 255, 0, 255}}};
    const uint16_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const VertexBufferData data = ColoredVertexData(quad);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    Matrix4x4f lowerLeft, upperRight;
    lowerLeft.SetTranslate(Vector3f(-0.9f, -0.9f, 0)).Scale(Vector3f(0.5f, 0.5f, 1));
    upperRight.SetTranslate(Vector3f(0.4f, 0.4f, 0)).Scale(Vector3f(0.5f, 0.5f, 1));
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    ASSERT_TRUE(device.BeginDynamicBatching(channels, mask, 8, 8, kPrimitiveQuads));
    EXPECT_EQ(4u, device.DynamicBatchMesh(lowerLeft, data, 0, 4, {indices, 8}, 0, 4));
    EXPECT_EQ(4u, device.DynamicBatchMesh(upperRight, data, 4, 4, {indices, 8}, 8, 4));
    device.EndDynamicBatching(kNoScaleTransform);

    EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelAt(-0.65f, -0.65f));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), PixelAt(0.65f, 0.65f));
    EXPECT_EQ(kBlack, PixelAt(0.0f, 0.0f));
    EXPECT_EQ(kBlack, PixelAt(-0.65f, 0.65f));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(BatchDrawGLTest, ImmediateShapesShowTheirNearSideWithBackFacesCulled)
{
    // Any closed convex shape fills the same outline whichever faces are
    // culled; the depth tells them apart. Seen through a perspective camera,
    // culling back faces must leave the near side, culling front faces the far
    // side. An inside-out shape would answer the other way round.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    device.SetProjectionMatrix(projection);
    GfxDepthState depthTest;
    depthTest.depthFunc = kFuncLess;
    device.SetDepthState(device.CreateDepthState(depthTest));
    auto depthAtCentre = [this](ImmediateShapeType shape, CullMode cull) {
        GfxRasterState raster;
        raster.cullMode = cull;
        device.SetRasterState(device.CreateRasterState(raster));
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor | kGfxClearDepth, black, 1, 0);
        device.ImmediateShape(0, 0, -3, 0.5f, shape);
        float depth = 1.0f;
        glReadPixels(gMasterFramebufferSize / 2, gMasterFramebufferSize / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    };
    for (ImmediateShapeType shape : {kShapeCube, kShapeDodecahedron})
    {
        SCOPED_TRACE(int(shape));
        const float nearSide = depthAtCentre(shape, kCullBack);
        const float farSide = depthAtCentre(shape, kCullFront);
        EXPECT_LT(nearSide, 1.0f) << "nothing drawn";
        EXPECT_LT(nearSide, farSide);
        EXPECT_EQ(kWhite, PixelAt(0.0f, 0.0f));
        EXPECT_EQ(kBlack, PixelAt(0.9f, 0.9f));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
