/*
 * Draws small meshes through ARBVBO and DynamicNullVBO into the master context and judges the
 * result by reading single pixels back, white for covered and black for cleared. The fixture
 * rebuilds the same fixed-function state before a test runs, so a pixel's colour depends on the
 * uploaded positions and indices. A console capture lets a test check that a failure was reported
 * or that nothing was. Two tests look elsewhere: one at how long index runs are cut up, the other
 * at which arrays GL has enabled.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/opengl/Tests/PositionVertexData.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Three positions (x, y, z) per triangle in one stream.
struct TriangleMesh
{
    // Packed x, y, z with no padding, so the vertex count is the size over 3: 9 floats make 3
    // vertices.
    std::vector<float> positions;
    std::vector<uint16_t> indices;

    VertexBufferData Vertices() { return PositionVertexData(positions.data(), uint32_t(positions.size() / 3)); }
    // The result points into the vector, so the mesh must stay alive and unresized while it is in
    // use.
    IndexBufferData Indices() { return {indices.data(), uint32_t(indices.size())}; }
};

// With identity transforms these are clip coordinates, where -1 to 1 spans the whole frame.
TriangleMesh LowerLeftTriangle()
{
    // Covers the half of the frame below the diagonal from top-left to bottom-right.
    return {{-1, -1, 0, 1, -1, 0, -1, 1, 0}, {0, 1, 2}};
}

// Takes the place of the glMapBufferARB entry point in one test; a null return is how GL reports a
// failed map.
void* FailingMap(GLenum, GLenum)
{
    return nullptr;
}

class VertexBufferGLTest : public testing::Test
{
protected:
    // The context must be current before the extensions are initialised and before the state calls
    // below, which act on the current context.
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        ActivateMasterContextGL();
        InitGLExtensions();
        UnbindVertexBuffersGL();
        console.Clear();
        // Plain fixed function, identity transforms, white geometry on black.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Position is the one channel bound, so the white set by glColor4f reaches the pixels.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }

    ChannelAssigns channels;
    ConsoleLineCapture console;
};
} // namespace

TEST_F(VertexBufferGLTest, FixedFunctionTriangleCoversTheExpectedPixels)
{
    TriangleMesh mesh = LowerLeftTriangle();
    ARBVBO vbo;
    vbo.UpdateVertexData(mesh.Vertices());
    vbo.UpdateIndexData(mesh.Indices());
    // 9 floats of 4 bytes plus 3 indices of 2 bytes: 42 bytes.
    EXPECT_EQ(int(9 * sizeof(float) + 3 * 2), vbo.GetRuntimeMemorySize());
    vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const int last = gMasterFramebufferSize - 1;
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(2, 2));
    // The diagonal runs where x + y equals last. The point (last - 4, 1) sums to last - 3 and lies
    // just inside, while (last, last / 2 + 4) lies outside; the margin keeps edge rasterisation
    // rules out of the result.
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(last - 4, 1));
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 255}), ReadPixel(last - 2, last - 2));
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 255}), ReadPixel(last, last / 2 + 4));

    // Client-memory indices draw the same way, the element buffer unbound.
    glClear(GL_COLOR_BUFFER_BIT);
    uint16_t indices[3] = {0, 1, 2};
    vbo.DrawCustomIndexed(channels, indices, 3, kPrimitiveTriangles, 0, 3, 3);
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(2, 2));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(console.Empty());
}

TEST_F(VertexBufferGLTest, FailedIndexMapIsReportedAndNothingDraws)
{
    TriangleMesh mesh = LowerLeftTriangle();
    ARBVBO vbo;
    vbo.UpdateVertexData(mesh.Vertices());
    // The entry point is a global shared with later tests. It is put back before the first ASSERT,
    // since a failed ASSERT leaves the function at once and would otherwise keep the failing map
    // installed.
    auto realMap = TOVIXGL_glMapBufferARB;
    TOVIXGL_glMapBufferARB = FailingMap;
    vbo.UpdateIndexData(mesh.Indices());
    TOVIXGL_glMapBufferARB = realMap;
    ASSERT_EQ(1u, console.Count());
    EXPECT_NE(std::string::npos, console.Lines()[0].find("could not map the index buffer"));
    EXPECT_TRUE(vbo.IsIndexBufferLost());
    vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 255}), ReadPixel(2, 2));

    // A later upload that maps makes the buffer good again.
    vbo.UpdateIndexData(mesh.Indices());
    EXPECT_FALSE(vbo.IsIndexBufferLost());
    vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(2, 2));
}

TEST_F(VertexBufferGLTest, DeletedBufferResetsTheBindingCache)
{
    TriangleMesh mesh = LowerLeftTriangle();
    GLint bound = 0;
    {
        ARBVBO first;
        first.UpdateVertexData(mesh.Vertices());
    }
    // The name may come back for the next buffer: it must be bound again.
    ARBVBO second;
    second.UpdateVertexData(mesh.Vertices());
    // Deleting a bound buffer sets GL's binding to 0. A cache still holding the old name would
    // skip the bind when GL hands that name out again, and this query would return 0.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
    EXPECT_NE(0, bound);
    second.UpdateIndexData(mesh.Indices());
    second.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(2, 2));
}

TEST_F(VertexBufferGLTest, MappedStreamWritesReachTheDraw)
{
    TriangleMesh mesh = LowerLeftTriangle();
    ARBVBO vbo;
    vbo.SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    vbo.UpdateVertexData(mesh.Vertices());
    vbo.UpdateIndexData(mesh.Indices());
    VertexStreamData stream;
    ASSERT_TRUE(vbo.MapVertexStream(stream, 0));
    EXPECT_TRUE(vbo.IsVertexStreamMapped(0));
    EXPECT_EQ(3u, stream.vertexCount);
    EXPECT_EQ(12u, stream.stride);
    // Mirror the triangle into the upper right half.
    const float mirrored[9] = {1, 1, 0, -1, 1, 0, 1, -1, 0};
    memcpy(stream.buffer, mirrored, sizeof(mirrored));
    // GL does not allow drawing from a buffer that is still mapped, so the unmap comes before the
    // draw.
    vbo.UnmapVertexStream(0);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    vbo.DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const int last = gMasterFramebufferSize - 1;
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 255}), ReadPixel(2, 2));
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(last - 2, last - 2));
}

// Chunks hold at most 63000 indices, a multiple of 2 and 3, so separate lines and triangles are
// not cut apart. Strips step back over shared vertices: a triangle strip by 2, so its second chunk
// starts at 62998 and holds 70000 - 62998 = 7002, a line strip by 1. The even start also keeps the
// triangle strip's winding.
TEST(IndexChunksGL, LongDrawsSplitWithStripOverlap)
{
    struct Case
    {
        uint32_t indexCount;
        GfxPrimitiveType topology;
        std::vector<std::pair<uint32_t, uint32_t>> chunks; // first, count
    };
    const Case cases[] = {
        {130000, kPrimitiveTriangles, {{0, 63000}, {63000, 63000}, {126000, 4000}}},
        {70000, kPrimitiveTriangleStrip, {{0, 63000}, {62998, 7002}}},
        {63001, kPrimitiveLineStrip, {{0, 63000}, {62999, 2}}},
        {63000, kPrimitiveLines, {{0, 63000}}},
        {5, kPrimitivePoints, {{0, 5}}},
        {0, kPrimitiveTriangles, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<uint32_t, uint32_t>> chunks;
        ForEachIndexChunkGL(c.indexCount, c.topology, [&](uint32_t first, uint32_t count) {
            chunks.push_back({first, count});
        });
        EXPECT_EQ(c.chunks, chunks) << c.indexCount;
    }
}

TEST_F(VertexBufferGLTest, DynamicChunksDrawFromClientMemory)
{
    DynamicNullVBO dynamic;
    const uint32_t mask = 1u << kShaderChannelVertex;
    void* vb = nullptr;
    void* ib = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(mask, 0, 0, DynamicVBO::kDrawQuads, &vb, &ib));
    EXPECT_NE(nullptr, vb); // room for 8 vertices even when none are announced
    EXPECT_EQ(nullptr, ib);

    // A quad over the left half, no indices.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vb, &ib));
    const float quad[12] = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0};
    memcpy(vb, quad, sizeof(quad));
    // The release states how many vertices and indices were really written; DrawChunk goes by
    // these, not by the amounts asked for.
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(channels);
    const int last = gMasterFramebufferSize - 1;
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(2, last - 2));
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 255}), ReadPixel(last - 2, 2));

    // Indexed triangles released with no indices draw nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(dynamic.GetChunk(mask, 3, 3, DynamicVBO::kDrawIndexedTriangles, &vb, &ib));
    ASSERT_NE(nullptr, ib);
    const float triangle[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    memcpy(vb, triangle, sizeof(triangle));
    const uint16_t indices[3] = {0, 1, 2};
    memcpy(ib, indices, sizeof(indices));
    dynamic.ReleaseChunk(3, 0);
    dynamic.DrawChunk(channels);
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 255}), ReadPixel(2, 2));
    ASSERT_TRUE(dynamic.GetChunk(mask, 3, 3, DynamicVBO::kDrawIndexedTriangles, &vb, &ib));
    memcpy(vb, triangle, sizeof(triangle));
    memcpy(ib, indices, sizeof(indices));
    dynamic.ReleaseChunk(3, 3);
    dynamic.DrawChunk(channels);
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), ReadPixel(2, 2));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(VertexBufferGLTest, ByteChannelsReachGLSignedOrAreLeftOut)
{
    using GetAttribFn = void (*)(GLuint, GLenum, GLint*);
    // May be null, in which case the generic attribute case is skipped, as it has no other way to
    // read its state back.
    const auto getAttrib = reinterpret_cast<GetAttribFn>(GLGetProcAddress("glGetVertexAttribivARB"));
    const float floats[16] = {};
    const int8_t bytes[16] = {};
    // Each component first gets a float array, then a byte one: a refused
    // call must not leave the float array enabled for the draw.
    struct Case
    {
        const char* name;
        VertexComponent target;
        GLenum array; // 0 for a generic attribute
        GLenum typeQuery;
        bool takesBytes;
    } cases[] = {
        {"normal", kVertexCompNormal, GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_TYPE, true},
        {"colour", kVertexCompColor, GL_COLOR_ARRAY, GL_COLOR_ARRAY_TYPE, true},
        {"position", kVertexCompVertex, GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_TYPE, false},
        {"texture coordinate", kVertexCompTexCoord0, GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_TYPE, false},
        {"attribute", kVertexCompAttrib0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.array == 0 && (getAttrib == nullptr || TOVIXGL_glVertexAttribPointerARB == nullptr))
            continue;
        // glGetError hands out one recorded error per call, so old ones are drained until the
        // check below can speak for this case alone.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        InvalidateChannelStateGL();
        ClearActiveChannelsGL();
        SetChannelDataGL(c.target, kChannelFormatFloat, 3, 0, floats);
        ActivateChannelsGL();
        ClearActiveChannelsGL();
        SetChannelDataGL(c.target, kChannelFormatByte, c.target == kVertexCompNormal ? 3 : 4, 0, bytes);
        ActivateChannelsGL();
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        GLint enabled = 0, type = 0, normalized = 0;
        if (c.array != 0)
        {
            // Texture coordinate arrays are enabled per client texture unit, so unit 0 is selected
            // before asking.
            if (c.target == kVertexCompTexCoord0 && TOVIXGL_glClientActiveTextureARB != nullptr)
                TOVIXGL_glClientActiveTextureARB(GL_TEXTURE0_ARB);
            enabled = glIsEnabled(c.array);
            glGetIntegerv(c.typeQuery, &type);
        }
        else
        {
            getAttrib(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
            getAttrib(0, GL_VERTEX_ATTRIB_ARRAY_TYPE_ARB, &type);
            getAttrib(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED_ARB, &normalized);
            EXPECT_EQ(GL_TRUE, normalized) << "bytes read as -1 to 1";
        }
        // glVertexPointer and glTexCoordPointer have no GL_BYTE form, so for these two the array
        // must end up disabled instead of still pointing at the floats.
        EXPECT_EQ(c.takesBytes, enabled == GL_TRUE);
        if (c.takesBytes)
        {
            EXPECT_EQ(GLint(GL_BYTE), type);
        }
    }
    // The channels point at this function's local arrays, so they are cleared before those go out
    // of scope.
    ClearActiveChannelsGL();
    ActivateChannelsGL();
}
