/*
 * Draws batches, immediate shapes and dynamic vertex chunks into the master context's frame buffer
 * and judges them by the pixels read back. The fixture puts GL into a plain white, unlit,
 * untextured state before each test. Batch tests sample chosen points inside and outside the
 * expected shapes, while chunk tests compare whole pictures. For those, small chunks give the
 * reference that larger ones must reproduce, and taking a picture also clears the colour buffer
 * for the next drawing.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/opengl/Tests/PlainStateGL.h"
#include "Runtime/GfxDevice/opengl/Tests/PositionVertexData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
typedef std::array<int, 4> Pixel;

// Alpha is 255 because the tests clear to an alpha of 1.
const Pixel kBlack = {0, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

// Pixel at normalised device coordinates (x, y).
Pixel PixelAt(float x, float y)
{
    // Maps -1..1 onto 0..size, so with a size of 100, x = -0.5 gives pixel 25 and x = 0 gives 50.
    // An x or y of exactly 1 would land one past the last pixel.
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
        // The context has to be current before the extension lookup and the state calls below.
        ActivateMasterContextGL();
        InitGLExtensions();
        UnbindVertexBuffersGL();
        ResetToPlainStateGL(device);
        // These settings follow the reset so that they have the last word. With no colour channel
        // bound, geometry then comes out in the current colour, white.
        device.SetFFLighting(false, false, kColorMatDisabled);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }

    // The frame buffer's pixels, then cleared to black.
    std::vector<uint8_t> Picture()
    {
        // The cast comes first so that the whole product is computed in size_t.
        std::vector<uint8_t> pixels(size_t(gMasterFramebufferSize) * gMasterFramebufferSize * 4);
        glReadPixels(0, 0, gMasterFramebufferSize, gMasterFramebufferSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const float black[4] = {0, 0, 0, 1};
        // Whatever is drawn next starts on black, so two consecutive pictures share no pixels.
        device.Clear(kGfxClearColor, black, 1, 0);
        return pixels;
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
    // The 8 is a byte offset: the second strip starts at index 4, and 4 * 2 bytes = 8. Its
    // vertices likewise start at 4.
    device.StaticBatchMesh(4, 3, {indices, 7}, 8, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity, kNoScaleTransform, 0);

    EXPECT_EQ(kWhite, PixelAt(-0.7f, 0.5f));
    EXPECT_EQ(kWhite, PixelAt(0.9f, -0.8f));
    EXPECT_EQ(kBlack, PixelAt(0.0f, 0.0f));
    EXPECT_EQ(kBlack, PixelAt(0.0f, -0.9f));
    // This point is beside the second strip's slanted edge, which runs from (0.4, -1) to (1, 1)
    // and is at x = 0.94 for y = 0.8.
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
    // Scaling applies before the translation: the unit quad shrinks to 0.5 and then moves,
    // covering -0.9 to -0.4 with its centre at -0.65. The other one covers 0.4 to 0.9, centred at
    // 0.65.
    lowerLeft.SetTranslate(Vector3f(-0.9f, -0.9f, 0)).Scale(Vector3f(0.5f, 0.5f, 1));
    upperRight.SetTranslate(Vector3f(0.4f, 0.4f, 0)).Scale(Vector3f(0.5f, 0.5f, 1));
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // The limits of 8 vertices and 8 indices are just what the two quads of 4 add up to.
    ASSERT_TRUE(device.BeginDynamicBatching(channels, mask, 8, 8, kPrimitiveQuads));
    EXPECT_EQ(4u, device.DynamicBatchMesh(lowerLeft, data, 0, 4, {indices, 8}, 0, 4));
    EXPECT_EQ(4u, device.DynamicBatchMesh(upperRight, data, 4, 4, {indices, 8}, 8, 4));
    device.EndDynamicBatching(kNoScaleTransform);

    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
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
    // With a 90 degree view, the visible half-width equals the distance. At distance 3 the corner
    // point (0.9, 0.9) looks at 2.7 units off centre, well clear of a shape of size 0.5.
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
        // Depth is cleared along with colour; otherwise the far side would fail the less-than test
        // against the near side drawn before it.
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
        // A centre depth still at the cleared 1 means no face was drawn. With planes at 1 and 10,
        // distance 3 maps to a depth of about 0.74.
        EXPECT_LT(nearSide, 1.0f) << "nothing drawn";
        EXPECT_LT(nearSide, farSide);
        EXPECT_EQ(kWhite, PixelAt(0.0f, 0.0f));
        EXPECT_EQ(kBlack, PixelAt(0.9f, 0.9f));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

namespace
{
// A grid of small coloured quads, each four vertices (lower left, lower right,
// upper right, upper left).
std::vector<ColoredVertex> QuadGrid(int columns, int rows)
{
    std::vector<ColoredVertex> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // Quads take 1.4 of the 2 units per cell, so gaps of 30 percent keep neighbours apart
            // and a stray triangle between them shows.
            const float x = -1 + 2.0f * float(c) / float(columns), y = -1 + 2.0f * float(r) / float(rows);
            const float w = 1.4f / float(columns), h = 1.4f / float(rows);
            // Red encodes the column and green the row, so a quad drawn from the wrong vertices
            // changes the picture. For the 30 by 20 grid used here they stay within a byte: 40 + 7
            // * 29 = 243 and 250 - 9 * 19 = 79.
            const uint8_t colour[4] = {uint8_t(40 + 7 * c), uint8_t(250 - 9 * r), uint8_t((c * r) % 256), 255};
            const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            for (const float* corner : corners)
                out.push_back({{corner[0], corner[1], 0}, {colour[0], colour[1], colour[2], colour[3]}});
        }
    return out;
}

// Draws the quads [first, first + count) as one chunk of the device's dynamic buffer.
void DrawQuadChunk(DynamicVBO& vbo, const ChannelAssigns& channels, const std::vector<ColoredVertex>& grid, size_t first,
                   size_t count, DynamicVBO::RenderMode mode)
{
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const bool indexed = mode == DynamicVBO::kDrawIndexedTriangles;
    const uint32_t vertexCount = uint32_t(count * 4), indexCount = indexed ? uint32_t(count * 6) : 0;
    void* vertices = nullptr;
    void* indices = nullptr;
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(vbo.GetChunk(mask, vertexCount, indexCount, mode, &vertices, &indices));
    // The raw copy relies on the chunk having the layout of ColoredVertex: position, then colour,
    // with no other channel in the mask.
    std::memcpy(vertices, grid.data() + first * 4, vertexCount * sizeof(ColoredVertex));
    for (uint32_t q = 0; indexed && q < count; ++q)
    {
        // Two triangles share the diagonal from corner 0 to corner 2. Indices count from the start
        // of the chunk, not of the grid: quad 2 gets 8, 9, 10, 8, 10, 11.
        const uint16_t base = uint16_t(q * 4), quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                                          uint16_t(base + 3)};
        std::memcpy(static_cast<uint16_t*>(indices) + q * 6, quad, sizeof(quad));
    }
    // The chunk is handed back with its full counts before it is drawn; the pointers must not be
    // written after this.
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels);
}
} // namespace

TEST_F(BatchDrawGLTest, LargeDynamicChunksDrawThePictureOfSmallOnes)
{
    // 600 quads are 38,400 vertex bytes, far above what draws from client
    // memory; 8 quads (512 bytes) stay below. A small chunk after a large one
    // must not read the large one's buffers.
    const std::vector<ColoredVertex> grid = QuadGrid(30, 20);
    const size_t quads = grid.size() / 4;
    // Guards the premise of the test: if the threshold rose above this size, the large chunk would
    // no longer take the buffer-object path.
    ASSERT_GE(quads * 4 * sizeof(ColoredVertex), size_t(kDynamicChunkBufferObjectBytes));
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (DynamicVBO::RenderMode mode : {DynamicVBO::kDrawIndexedTriangles, DynamicVBO::kDrawQuads})
    {
        for (size_t first = 0; first < quads; first += 8)
            DrawQuadChunk(vbo, channels, grid, first, std::min<size_t>(8, quads - first), mode);
        const std::vector<uint8_t> small = Picture();

        DrawQuadChunk(vbo, channels, grid, 0, quads, mode);
        EXPECT_TRUE(small == Picture()) << "mode " << mode;

        // Large, then small chunks: the small ones alone show.
        DrawQuadChunk(vbo, channels, grid, 0, quads, mode);
        device.Clear(kGfxClearColor, std::array<float, 4>{0, 0, 0, 1}.data(), 1, 0);
        DrawQuadChunk(vbo, channels, grid, 0, 8, mode);
        const std::vector<uint8_t> eight = Picture();
        DrawQuadChunk(vbo, channels, grid, 0, 8, mode);
        // Without this check, the comparison below could pass with the whole grid showing both
        // times.
        EXPECT_NE(small, eight);
        EXPECT_TRUE(eight == Picture()) << "mode " << mode;
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(BatchDrawGLTest, ManyLargeChunksInARowEachDrawTheirOwnVertices)
{
    // Chunks of 150 quads (9,600 vertex bytes) follow one another in the
    // buffers, more of them than the buffers hold before writing starts over:
    // each draw must read its own bytes, also those queued before.
    const std::vector<ColoredVertex> grid = QuadGrid(30, 20);
    // 600 quads in chunks of 150 make four draws per round.
    const size_t quads = grid.size() / 4, perChunk = 150;
    ASSERT_GE(perChunk * 4 * sizeof(ColoredVertex), size_t(kDynamicChunkBufferObjectBytes));
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t first = 0; first < quads; first += 8)
        DrawQuadChunk(vbo, channels, grid, first, std::min<size_t>(8, quads - first), DynamicVBO::kDrawIndexedTriangles);
    const std::vector<uint8_t> whole = Picture();
    // Four chunks per round over twice the buffer's chunk count write eight times that count, so
    // writing wraps around repeatedly.
    for (int round = 0; round < 2 * int(kDynamicChunksPerBuffer); ++round)
    {
        for (size_t first = 0; first < quads; first += perChunk)
            DrawQuadChunk(vbo, channels, grid, first, std::min(perChunk, quads - first), DynamicVBO::kDrawIndexedTriangles);
        // Reading pixels makes GL finish the queued draws. Doing so in one round out of eight
        // leaves up to 32 chunks in flight while their buffers are being refilled.
        if (round % 8 == 7)
        {
            EXPECT_TRUE(whole == Picture()) << "round " << round;
        }
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
