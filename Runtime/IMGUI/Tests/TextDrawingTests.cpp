// Drawing cached text through the dynamic vertex buffer: "Hello" into a
// frame buffer of the test with a small alpha-texture program, and the
// chunk a recording device receives (24-byte vertices, channel mask 13).

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Tests/BatchTestSupport.h"
#include "Runtime/IMGUI/Tests/TextTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// The vertex program below spells these two sizes as the literals 64 and 32, so a change here has
// to be made there too. Otherwise a layout unit is no longer a pixel and the two boxes compared at
// the end drift apart.
const int kWidth = 64, kHeight = 32;

// Maps layout units to clip space with one unit per pixel and y running downward: x 0 gives -1 and
// x 64 gives 1, while y 0 gives 1 (the top) and y 32 gives -1.
const char* const kVertexProgram =
    "#version 120\n"
    "void main() {\n"
    "  gl_Position = vec4(gl_Vertex.x * 2.0 / 64.0 - 1.0, 1.0 - gl_Vertex.y * 2.0 / 32.0, 0.0, 1.0);\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";
// Copies the glyph's alpha into all four channels, which is why the test can read the red byte
// alone. The vertex colour plays no part in the picture.
const char* const kFragmentProgram =
    "#version 120\n"
    "uniform sampler2D glyphs;\n"
    "void main() { gl_FragColor = vec4(texture2D(glyphs, gl_TexCoord[0].xy).a); }\n";

// The caller owns the returned object and deletes it after the draw. The null length array tells
// GL that the source ends at its terminating zero.
GLhandleARB Compile(GLenum type, const char* source)
{
    GLhandleARB shader = TOVIXGL_glCreateShaderObjectARB(type);
    TOVIXGL_glShaderSourceARB(shader, 1, &source, nullptr);
    TOVIXGL_glCompileShaderARB(shader);
    return shader;
}

// The three channels fill the 24-byte vertex without gaps: 12 bytes of position, 4 of colour and 8
// of texture coordinates. They match the mask passed with them, 13 = 1 + 4 + 8.
ChannelAssigns TextChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return channels;
}

struct Box
{
    // The box starts inside out, so the first point sets all four edges. If no point is added,
    // minX stays INT_MAX, which the drawing test takes as "nothing drawn". A single pixel at x 3
    // gives minX 3 and maxX 4.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN; // max exclusive
};

// The pixels the glyph quads cover: the vertices the indices use.
Box QuadBox(const Mesh& mesh)
{
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    std::vector<uint32_t> indices;
    mesh.GetTriangles(indices);
    Box box;
    // Walking the indices matters because the mesh also holds vertices that no triangle uses, such
    // as the closing four after the last character. Those would stretch the box beyond the drawn
    // glyphs.
    for (uint32_t i : indices)
    {
        // Low edges round down and high edges round up, so the box takes in partly covered pixels:
        // a quad from 2.3 to 5.6 gives 2 and 6.
        box.minX = std::min(box.minX, int(std::floor(positions[i].x)));
        box.minY = std::min(box.minY, int(std::floor(positions[i].y)));
        box.maxX = std::max(box.maxX, int(std::ceil(positions[i].x)));
        box.maxY = std::max(box.maxY, int(std::ceil(positions[i].y)));
    }
    return box;
}

TEST_F(TextTest, CachedTextDrawsItsGlyphsWhereTheLayoutPutThem)
{
    TextMeshGenerator2& entry = TextMeshGenerator2::Get(UTF16String("Hello"), font, 0, 0, 0, 4, 1, false, true,
                                                        ColorRGBA32(255, 255, 255, 255));
    ASSERT_NE(nullptr, entry.GetMesh());

    GLuint frameBuffer = 0, colour = 0;
    TOVIXGL_glGenFramebuffersEXT(1, &frameBuffer);
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
    TOVIXGL_glGenRenderbuffersEXT(1, &colour);
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
    TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kWidth, kHeight);
    TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    glViewport(0, 0, kWidth, kHeight);
    // Depth testing, culling and blending could each drop or mix fragments if an earlier test left
    // them on. With all three off, a pixel holds exactly what the fragment program wrote.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Clearing to zero lets a nonzero byte later stand for glyph ink.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    GLhandleARB program = TOVIXGL_glCreateProgramObjectARB();
    GLhandleARB vertex = Compile(GL_VERTEX_SHADER_ARB, kVertexProgram), fragment = Compile(GL_FRAGMENT_SHADER_ARB, kFragmentProgram);
    TOVIXGL_glAttachObjectARB(program, vertex);
    TOVIXGL_glAttachObjectARB(program, fragment);
    TOVIXGL_glLinkProgramARB(program);
    TOVIXGL_glUseProgramObjectARB(program);
    // The sampler is set to unit 0, the unit made active below before the font texture is bound.
    // The uniform call acts on the program in use, so it has to follow glUseProgramObject.
    const GLint unit = 0;
    TOVIXGL_glUniform1ivARB(TOVIXGL_glGetUniformLocationARB(program, "glyphs"), 1, &unit);
    Texture2D* texture = dynamic_cast<Texture2D*>(font->GetTexturePtr().Get());
    ASSERT_NE(nullptr, texture);
    TOVIXGL_glActiveTextureARB(GL_TEXTURE0_ARB);
    // glBindTexture needs the GL name, so the engine's texture ID is translated first.
    glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(texture->GetTextureID())));

    RenderMeshWithDynamicChunk(*entry.GetMesh(), TextChannels(), 13, 24);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    // This has to come before the frame buffer is unbound, since it reads from the bound one. A
    // row is 64 × 4 = 256 bytes, a multiple of GL's default pack alignment of 4, so the rows lie
    // in the vector without padding.
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // Cleanup comes before the pixel checks, so a failing assertion on the picture leaves no
    // program or frame buffer bound for the next test.
    TOVIXGL_glUseProgramObjectARB(0);
    TOVIXGL_glDeleteObjectARB(program);
    TOVIXGL_glDeleteObjectARB(vertex);
    TOVIXGL_glDeleteObjectARB(fragment);
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    TOVIXGL_glDeleteRenderbuffersEXT(1, &colour);
    TOVIXGL_glDeleteFramebuffersEXT(1, &frameBuffer);
    // GL keeps an error until it is read, so this one query also covers the calls above it.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    Box lit;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
            if (pixels[(size_t(row) * kWidth + size_t(x)) * 4] != 0)
            {
                const int y = kHeight - 1 - row; // rows come bottom first; the text runs downward
                lit.minX = std::min(lit.minX, x);
                lit.minY = std::min(lit.minY, y);
                lit.maxX = std::max(lit.maxX, x + 1);
                lit.maxY = std::max(lit.maxY, y + 1);
            }
    const Box quads = QuadBox(*entry.GetMesh());
    ASSERT_NE(INT_MAX, lit.minX) << "nothing drawn";
    // One pixel of slack: the quads were rounded outward, and texels with zero alpha along a
    // quad's edge leave their pixels unlit.
    EXPECT_NEAR(quads.minX, lit.minX, 1);
    EXPECT_NEAR(quads.maxX, lit.maxX, 1);
    EXPECT_NEAR(quads.minY, lit.minY, 1);
    EXPECT_NEAR(quads.maxY, lit.maxY, 1);
    // The ink lies inside the layout's bounds.
    const Rectf bounds = entry.GetBounds();
    EXPECT_LE(bounds.x, lit.minX);
    EXPECT_GE(bounds.x + bounds.width + 1, lit.maxX);
    EXPECT_LE(0, lit.minY);
    EXPECT_GE(bounds.height, lit.maxY);
}

TEST_F(TextTest, TheChunkCarriesTheMeshAsItIsAndNoChunkDrawsNothing)
{
    // Four different colour bytes, so that swapped channels would show in the comparison below.
    TextMeshGenerator2& entry = TextMeshGenerator2::Get(UTF16String("Hi"), font, 0, 0, 0, 4, 1, false, true,
                                                        ColorRGBA32(10, 20, 30, 40));
    Mesh& mesh = *entry.GetMesh();
    BatchTestDevice recorder;
    // The recorder is a local object, so the real device has to be put back before the test
    // returns; the last line does that.
    SetGfxDevice(&recorder);
    RenderMeshWithDynamicChunk(mesh, TextChannels(), 13, 24);
    EXPECT_EQ(1, recorder.dynamicVBO.drawCount);
    EXPECT_EQ(mesh.GetVertexCount(), recorder.dynamicVBO.GetReleasedVertices());
    ASSERT_EQ(mesh.GetTotalndexCount(), recorder.dynamicVBO.GetReleasedIndices());
    // The whole vertex block can be compared at once because the mesh already has the chunk's
    // 24-byte layout, so the copy needs no conversion.
    EXPECT_EQ(0, std::memcmp(recorder.dynamicVBO.vertices.data(), mesh.GetVertexData().m_Data, size_t(24) * mesh.GetVertexCount()));
    EXPECT_EQ(0, std::memcmp(recorder.dynamicVBO.ReleasedIndices().data(), mesh.GetIndexBuffer().data(), mesh.GetIndexBuffer().size()));
    EXPECT_TRUE(recorder.dynamicVBO.GuardsIntact());
    const uint8_t* first = recorder.dynamicVBO.vertices.data();
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 40}), std::vector<uint8_t>(first + 12, first + 16)) << "colour after the position";

    recorder.dynamicVBO.failNextChunk = true;
    RenderMeshWithDynamicChunk(mesh, TextChannels(), 13, 24);
    // The count is still 1 from the first draw; a second draw would have made it 2.
    EXPECT_EQ(1, recorder.dynamicVBO.drawCount) << "no chunk, nothing drawn";
    SetGfxDevice(&Device());
}
} // namespace
