/*
 * Creates render surfaces, makes them the target, clears them to known colours and reads the
 * result back from the texture or the frame buffer. Clears do the drawing, so a wrong colour
 * points to the wrong target, a missed copy or a missed resolve and not to shaders. Tests go back
 * to the back buffer before they destroy their surfaces, because destroying the active target has
 * an effect of its own. gDefaultFBOGL and gGraphicsCaps are globals that some tests change to
 * choose between the copy and blit paths or to take one away.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <array>
#include <cstring>

namespace
{
// A std::array compares by value and gtest can print it, so a failed check shows all four
// channels.
typedef std::array<int, 4> RGBA;

// Reads from the texture object itself, whatever target is bound, and leaves the texture bound to
// GL_TEXTURE_2D. It expects a square texture: the width of the level also serves as its height.
RGBA TexelOf(TextureID texture, int level, int x, int y, int width)
{
    glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(texture)));
    // Level 2 of an 8 texel texture is 8 >> 2 = 2 texels wide; the lower limit keeps small levels
    // at 1.
    const int w = std::max(1, width >> level);
    std::vector<uint8_t> texels(size_t(w) * w * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Rows are packed without gaps, so texel (3, 12) of a 16 wide level starts at byte (12 * 16 +
    // 3) * 4 = 780.
    const uint8_t* t = &texels[(size_t(y) * w + x) * 4];
    return {t[0], t[1], t[2], t[3]};
}

// Reads from the frame buffer bound at the moment, so the caller has to set the target first.
RGBA FramebufferPixel(int x, int y)
{
    uint8_t p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

class RenderTextureGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so this one
        // has to stop by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!gGraphicsCaps.hasRenderToTexture)
        {
            GTEST_SKIP() << "no frame buffer objects";
        }
    }
    void TearDown() override
    {
        // A test may set this and then stop at a failed assertion, so it is put back here, before
        // the base class shuts down.
        gDefaultFBOGL = 0;
        GLDeviceTest::TearDown();
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        Device().Clear(kGfxClearColor, color, 1.0f, 0);
    }
    // Sets one colour target at mip level 0. Without a second argument the depth handle is empty
    // and the target has no depth surface.
    void SetTarget(RenderSurfaceHandle color, RenderSurfaceHandle depth = RenderSurfaceHandle())
    {
        Device().SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    }
    void SetBackBuffer() { SetTarget(Device().GetBackBufferColorSurface(), Device().GetBackBufferDepthSurface()); }
    // The back buffer in one colour with a rectangle in another.
    void PaintBackBuffer(const float background[4], int x, int y, int width, int height, const float rect[4])
    {
        SetBackBuffer();
        Device().SetViewport(0, 0, 64, 64);
        ClearTo(background[0], background[1], background[2], background[3]);
        // A clear ignores the viewport but obeys the scissor rectangle, so this is what limits the
        // second colour to the rectangle.
        Device().SetScissorRect(x, y, width, height);
        ClearTo(rect[0], rect[1], rect[2], rect[3]);
        Device().DisableScissor();
    }
};
} // namespace

TEST_F(RenderTextureGLTest, MultisampledSurfaceResolvesIntoItsTexture)
{
    if (gGraphicsCaps.maxSamples < 2 || !gGraphicsCaps.hasFrameBufferBlit)
    {
        GTEST_SKIP() << "no multisampled render buffers";
    }
    // The empty TextureID gives a surface that is a render buffer without a texture. Its content
    // can be checked only after a resolve into the textured surface below.
    RenderSurfaceHandle msaa = Device().CreateRenderColorSurface(TextureID(), 16, 16, 4, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), 16, 16, 4, kTexDim2D, kDepthFormat24, 0);
    const TextureID resolvedID(2000);
    RenderSurfaceHandle resolved = Device().CreateRenderColorSurface(resolvedID, 16, 16, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    ASSERT_TRUE(msaa.IsValid());
    ASSERT_TRUE(resolved.IsValid());
    GLint samples = 0;
    // The sample count is asked of GL itself, as the handle says nothing about what the driver
    // allocated.
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<RenderColorSurfaceGL*>(msaa.object)->renderBuffer);
    typedef void (*GetRenderbufferParameteriv)(GLenum, GLenum, GLint*);
    reinterpret_cast<GetRenderbufferParameteriv>(GLGetProcAddress("glGetRenderbufferParameterivEXT"))(
        GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    // Four samples were requested, but the test already runs with a maximum of 2, so any real
    // multisampling is accepted.
    EXPECT_GE(samples, 2);

    SetTarget(msaa, depth);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    Device().SetViewport(0, 0, 16, 16);
    ClearTo(0, 1, 0, 1);
    Device().ResolveColorSurface(msaa, resolved);
    EXPECT_EQ((RGBA{0, 255, 0, 255}), TexelOf(resolvedID, 0, 3, 12, 16));
    // The far corner shows that the resolve covered the full 16 by 16 area.
    EXPECT_EQ((RGBA{0, 255, 0, 255}), TexelOf(resolvedID, 0, 15, 15, 16));

    // A resolve needs a render buffer on one side and a texture on the other.
    Device().ResolveColorSurface(resolved, msaa);
    EXPECT_TRUE(console.Contains("RenderTexture: Resolving NULL buffers."));
    Device().ResolveColorSurface(msaa, depth);
    EXPECT_TRUE(console.Contains("RenderTexture: Resolving non-color surfaces."));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // Leaves the multisampled pair first, so that destroying it does not take the path for active
    // targets.
    SetBackBuffer();
    Device().DestroyRenderSurface(msaa);
    Device().DestroyRenderSurface(depth);
    Device().DestroyRenderSurface(resolved);
    // Destroying clears the caller's handle and removes the texture's entry from the ID map, which
    // then answers 0.
    EXPECT_FALSE(resolved.IsValid());
    EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(resolvedID));
}

TEST_F(RenderTextureGLTest, RedundantSwitchesCostNothingAndTheTrackedTargetsFollow)
{
    const TextureID texID(2100);
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(texID, 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    RenderSurfaceHandle colors[1] = {color};
    Device().BeginFrameStats();
    const int before = Device().GetFrameStats().GetStateStats().renderTexture;
    SetTarget(color, depth);
    // The same targets again: no GL call (a frame buffer of 0 would fail).
    EXPECT_FALSE(SetRenderTargetGL(Device(), 1, colors, depth, 0, kCubeFaceUnknown, 0));
    EXPECT_EQ(before + 1, Device().GetFrameStats().GetStateStats().renderTexture);
    EXPECT_EQ(color, Device().GetActiveRenderColorSurface(0));
    EXPECT_EQ(depth, Device().GetActiveRenderDepthSurface());

    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    Device().SetViewport(0, 0, 8, 8);
    ClearTo(1, 0, 0, 1);
    SetBackBuffer();
    // Texel (7, 7) is the last one of the 8 by 8 surface, so the clear reached all the way across.
    EXPECT_EQ((RGBA{255, 0, 0, 255}), TexelOf(texID, 0, 7, 7, 8));

    // Destroying another surface leaves the active one drawn into.
    SetTarget(color, depth);
    RenderSurfaceHandle other = Device().CreateRenderColorSurface(TextureID(2101), 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    // The destroyed surface is not the active one, so the tracked target must stay and the next
    // clear must still land in it.
    Device().DestroyRenderSurface(other);
    ClearTo(0, 1, 0, 1);
    SetBackBuffer();
    EXPECT_EQ((RGBA{0, 255, 0, 255}), TexelOf(texID, 0, 0, 0, 8));

    // Destroying the active target warns and leaves the back buffer active.
    SetTarget(color, depth);
    Device().DestroyRenderSurface(color);
    EXPECT_TRUE(console.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    // The switch must show in the device's record too, or a later request for the back buffer
    // could be taken for a repeat.
    EXPECT_EQ(Device().GetBackBufferColorSurface(), Device().GetActiveRenderColorSurface(0));
    Device().DestroyRenderSurface(depth);
    // Back-buffer surfaces are never destroyed.
    RenderSurfaceHandle back = Device().GetBackBufferColorSurface();
    // Destroying an ordinary surface clears the handle passed in. This copy stays valid, which
    // shows that the request was turned down.
    Device().DestroyRenderSurface(back);
    EXPECT_TRUE(back.IsValid());
}

TEST_F(RenderTextureGLTest, AutoMipSurfacesRebuildTheirChainWhenLeft)
{
    const TextureID texID(2200);
    // An 8 by 8 texture has the levels 8, 4, 2 and 1, numbered 0 to 3.
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(
        texID, 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips);
    SetTarget(color);
    Device().SetViewport(0, 0, 8, 8);
    ClearTo(0, 0, 1, 1);
    // While the surface is still the target, the clear has reached level 0 alone.
    EXPECT_NE((RGBA{0, 0, 255, 255}), TexelOf(texID, 2, 0, 0, 8));
    // Leaving the surface is what builds the smaller levels from level 0.
    SetBackBuffer();
    EXPECT_EQ((RGBA{0, 0, 255, 255}), TexelOf(texID, 2, 0, 0, 8));
    EXPECT_EQ((RGBA{0, 0, 255, 255}), TexelOf(texID, 3, 0, 0, 8));
    Device().DestroyRenderSurface(color);
}

TEST_F(RenderTextureGLTest, DepthFormatSurfaceGetsAColourBufferWithWorkaroundsOn)
{
    // Forced on so that the surface is created whatever the driver reported.
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    for (bool workaround : {true, false})
    {
        // Has to be set before the surface is created, since that is when the extra colour buffer
        // is made or left out.
        gGraphicsCaps.buggyDepthOnlyFramebuffer = workaround;
        RenderSurfaceHandle rs = Device().CreateRenderColorSurface(TextureID(), 8, 8, 1, 1, kTexDim2D, kRTFormatDepth, 0);
        ASSERT_TRUE(rs.IsValid());
        // With the workaround the depth surface carries a colour render buffer beside it; without
        // it the name stays 0.
        EXPECT_EQ(workaround, static_cast<RenderColorSurfaceGL*>(rs.object)->renderBuffer != 0);
        SetTarget(rs);
        // A depth format target writes no colour.
        EXPECT_FALSE(IsActiveRenderTargetWithColorGL());
        SetBackBuffer();
        EXPECT_TRUE(IsActiveRenderTargetWithColorGL());
        Device().DestroyRenderSurface(rs);
    }
}

// The copy path puts the grabbed rectangle at the texture's origin; the blit
// path, used while the window's off-screen buffer is bound, keeps its place.
TEST_F(RenderTextureGLTest, GrabCopiesTheRectangle)
{
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    // White covers x 8 to 23 and y 4 to 19 of the back buffer, and everything around it is black.
    PaintBackBuffer(black, 8, 4, 16, 16, white);
    ASSERT_EQ((RGBA{255, 255, 255, 255}), FramebufferPixel(8, 4));

    struct Case
    {
        bool blit;
        int insideX, insideY, outsideX, outsideY;
    };
    // The copied rectangle fills texels 0 to 15, so (16, 16) is the first one beyond its corner.
    // The blitted one fills 8 to 23 by 4 to 19, so (7, 3) lies just before it.
    const Case cases[] = {{false, 0, 0, 16, 16}, {true, 8, 4, 7, 3}};
    int id = 2300;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blit ? "blit" : "copy");
        if (c.blit && !gGraphicsCaps.hasFrameBufferBlit)
            continue;
        const TextureID texID(++id);
        RenderSurfaceHandle rs = Device().CreateRenderColorSurface(texID, 32, 32, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        SetTarget(rs);
        Device().SetViewport(0, 0, 32, 32);
        // Red appears nowhere in the back buffer, so a red texel is one that the grab did not
        // touch.
        ClearTo(1, 0, 0, 1);
        SetBackBuffer();
        // A value other than 0 here selects the blit path, and 0 selects the copy.
        gDefaultFBOGL = c.blit ? GetBackBufferFramebufferGL() : 0;
        Device().GrabIntoRenderTexture(RenderSurfaceHandle(), rs, 8, 4, 16, 16);
        gDefaultFBOGL = 0;
        EXPECT_EQ((RGBA{255, 255, 255, 255}), TexelOf(texID, 0, c.insideX, c.insideY, 32));
        // Adding 15 gives the far corner of the 16 by 16 rectangle.
        EXPECT_EQ((RGBA{255, 255, 255, 255}), TexelOf(texID, 0, c.insideX + 15, c.insideY + 15, 32));
        EXPECT_EQ((RGBA{255, 0, 0, 255}), TexelOf(texID, 0, c.outsideX, c.outsideY, 32));
        Device().DestroyRenderSurface(rs);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(RenderTextureGLTest, ReadbackIntoImagesChecksTheRectangle)
{
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    // Blue covers the pixels (2..3, 1..2) of the frame.
    PaintBackBuffer(red, 2, 1, 2, 2, blue);

    Image image(6, 4, kTexFormatARGB32);
    // A filler byte that neither colour contains, so bytes outside the rectangle can be told apart
    // from written ones.
    memset(image.GetImageData(), 0x11, size_t(image.GetRowBytes()) * 4 + 16);
    // Pixels (1..3, 0..2) of the frame into the image at (2, 1): ARGB bytes.
    ASSERT_TRUE(Device().ReadbackImage(image, 1, 0, 3, 3, 2, 1));
    const uint8_t redARGB[4] = {255, 255, 0, 0}, blueARGB[4] = {255, 0, 0, 255};
    // Frame pixel (1, 0) lands at image (2, 1) and is red. Frame pixel (2, 1) lands at image (3,
    // 2), one step further in both directions, and is blue.
    EXPECT_EQ(0, memcmp(image.GetRowPtr(1) + 2 * 4, redARGB, 4));
    EXPECT_EQ(0, memcmp(image.GetRowPtr(2) + 3 * 4, blueARGB, 4));
    // The neighbours just left of and just before the destination must keep the filler.
    EXPECT_EQ(0x11, image.GetRowPtr(1)[1 * 4]);
    EXPECT_EQ(0x11, image.GetRowPtr(0)[2 * 4]);

    // Rectangles reaching outside the image are refused and nothing is written.
    struct Case
    {
        int width, height, destX, destY;
    };
    // The image is 6 by 4. The first row ends at 2 + 5 = 7 and the second at 1 + 4 = 5, both too
    // far. Then come a negative x, a negative y, a width of 0 and a start at x = 6, which is
    // already outside.
    const Case outside[] = {{5, 1, 2, 0}, {1, 4, 0, 1}, {1, 1, -1, 0}, {1, 1, 0, -1}, {0, 1, 0, 0}, {1, 1, 6, 0}};
    for (const Case& c : outside)
    {
        console.Clear();
        Image small(6, 4, kTexFormatARGB32);
        memset(small.GetImageData(), 0x22, size_t(small.GetRowBytes()) * 4 + 16);
        EXPECT_FALSE(Device().ReadbackImage(small, 0, 0, c.width, c.height, c.destX, c.destY));
        EXPECT_TRUE(console.Contains("out of bounds"));
        // The loop goes 16 bytes past the last row as well, where a write beyond the image would
        // show.
        for (int i = 0; i < small.GetRowBytes() * 4 + 16; ++i)
            ASSERT_EQ(0x22, small.GetImageData()[i]);
    }
    // Only Alpha 8, RGB 24 and ARGB 32 images are read.
    Image rgba(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(Device().ReadbackImage(rgba, 0, 0, 1, 1, 0, 0));
}

// GL refuses to read a multisampled frame buffer: reading one goes through a
// resolving blit, and answers false only when that is impossible.
TEST_F(RenderTextureGLTest, ReadbackFromAMultisampledSurfaceResolvesIt)
{
    // One sample is the plain case that has to work; the higher counts need the resolving blit.
    for (int samples : {1, 2, 4, 8})
    {
        RenderSurfaceHandle color = Device().CreateRenderColorSurface(TextureID(), 16, 16, samples, 1, kTexDim2D, kRTFormatARGB32, 0);
        RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), 16, 16, samples, kTexDim2D, kDepthFormat24, 0);
        ASSERT_TRUE(color.IsValid()) << samples;
        SetTarget(color, depth);
        Device().SetViewport(0, 0, 16, 16);
        ClearTo(1, 0, 0, 1);
        Image image(16, 16, kTexFormatARGB32);
        // The image starts out blue while the surface is red, so a read that claims success
        // without writing is caught.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const uint8_t blueARGB[4] = {255, 0, 0, 255};
                std::memcpy(image.GetRowPtr(y) + x * 4, blueARGB, 4);
            }
        console.Clear();
        const bool read = Device().ReadbackImage(image, 0, 0, 16, 16, 0, 0);
        const uint8_t redARGB[4] = {255, 255, 0, 0};
        if (read)
        {
            EXPECT_EQ(0, std::memcmp(image.GetRowPtr(8) + 8 * 4, redARGB, 4)) << samples << " samples";
            EXPECT_EQ(0, std::memcmp(image.GetRowPtr(0), redARGB, 4)) << samples << " samples";
        }
        else
        {
            // A refusal is accepted for multisampled surfaces alone, and it must leave a message
            // in the log.
            EXPECT_GT(samples, 1);
            EXPECT_FALSE(console.Empty()) << "a refused read says so";
        }
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << samples;
        uint8_t pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (samples == 1)
        {
            EXPECT_EQ(255, pixel[0]) << "the surface stays bound";
        }
        SetBackBuffer();
        Device().DestroyRenderSurface(color);
        Device().DestroyRenderSurface(depth);
    }
}

// A read-back that cannot happen answers false and leaves the buffer alone.
TEST_F(RenderTextureGLTest, ScreenshotFailsWhenTheWindowBufferCannotBeRead)
{
    SetBackBuffer();
    ClearTo(0, 1, 0, 1);
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_TRUE(Device().CaptureScreenshot(0, 0, 1, 1, pixel));
    // Green is the second byte, so 255 here also differs from the 2 that was there before.
    EXPECT_EQ(255, pixel[1]);

    // With the off-screen buffer named as the window's buffer, the capture has to go through a
    // blit.
    gDefaultFBOGL = GetBackBufferFramebufferGL();
    ASSERT_NE(0u, gDefaultFBOGL);
    if (gGraphicsCaps.hasFrameBufferBlit)
    {
        uint8_t viaBlit[4] = {};
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, 1, 1, viaBlit));
        EXPECT_EQ(255, viaBlit[1]);
    }
    // Takes away the one remaining way to read that buffer, so the next capture must fail.
    gGraphicsCaps.hasFrameBufferBlit = false;
    uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_FALSE(Device().CaptureScreenshot(0, 0, 1, 1, untouched));
    EXPECT_TRUE(console.Contains("Cannot read from image without framebuffer blit extension!"));
    // The first and last byte still hold their starting values, so the failed capture wrote to
    // neither end.
    EXPECT_EQ(1, untouched[0]);
    EXPECT_EQ(4, untouched[3]);
}

// Switching back and forth between targets, among them a pair of colour
// targets sharing its first surface and a surface made where a destroyed one
// was: every clear lands in the targets set last.
TEST_F(RenderTextureGLTest, EverySwitchDrawsIntoTheTargetsSetLast)
{
    const TextureID aID(2200), bID(2201), cID(2202);
    RenderSurfaceHandle a = Device().CreateRenderColorSurface(aID, 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle b = Device().CreateRenderColorSurface(bID, 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    Device().SetViewport(0, 0, 8, 8);
    // The later rounds return to target sets that were used before. One set has a depth surface
    // and the other has none, so the switch must handle both changes each time.
    for (int round = 0; round < 3; ++round)
    {
        SetTarget(a, depth);
        ClearTo(1, 0, 0, 1);
        SetTarget(b);
        ClearTo(0, 1, 0, 1);
    }
    SetTarget(a, depth);
    // Blue goes into columns 0 to 3 of the first surface, and columns 4 to 7 keep the red from the
    // loop. The checks at x = 1 and x = 6 look at one half each.
    Device().SetScissorRect(0, 0, 4, 8);
    ClearTo(0, 0, 1, 1);
    Device().DisableScissor();
    if (gGraphicsCaps.maxMRTs > 1)
    {
        // Two targets, then the first alone: the second is left as it was.
        RenderSurfaceHandle pair[2] = {b, a};
        // Both sets share the first colour surface and the depth surface and differ only in the
        // number of targets. If the change to one target were taken for a repeat, the yellow clear
        // would also overwrite the blue and red of the second surface.
        Device().SetRenderTargets(2, pair, depth, 0, kCubeFaceUnknown);
        SetTarget(b, depth);
        ClearTo(1, 1, 0, 1);
    }
    SetBackBuffer();
    // Yellow comes from the step with two targets; where that step is skipped, the green of the
    // loop remains.
    const RGBA bColour = gGraphicsCaps.maxMRTs > 1 ? RGBA{255, 255, 0, 255} : RGBA{0, 255, 0, 255};
    EXPECT_EQ((RGBA{0, 0, 255, 255}), TexelOf(aID, 0, 1, 1, 8));
    EXPECT_EQ((RGBA{255, 0, 0, 255}), TexelOf(aID, 0, 6, 1, 8));
    EXPECT_EQ(bColour, TexelOf(bID, 0, 6, 6, 8));

    // The new surface has the same size and format and may be given the names or memory of the
    // destroyed one. A frame buffer remembered for the old surface must not be used for it.
    Device().DestroyRenderSurface(a);
    RenderSurfaceHandle c = Device().CreateRenderColorSurface(cID, 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    SetTarget(c, depth);
    ClearTo(1, 1, 1, 1);
    SetBackBuffer();
    EXPECT_EQ((RGBA{255, 255, 255, 255}), TexelOf(cID, 0, 6, 6, 8));
    // The white clear must not have reached the other surface.
    EXPECT_EQ(bColour, TexelOf(bID, 0, 6, 6, 8));

    // A resolve of a multisampled surface leaves the active target drawn into.
    if (gGraphicsCaps.maxSamples >= 2 && gGraphicsCaps.hasFrameBufferBlit)
    {
        RenderSurfaceHandle msaa = Device().CreateRenderColorSurface(TextureID(), 8, 8, 4, 1, kTexDim2D, kRTFormatARGB32, 0);
        SetTarget(msaa);
        ClearTo(0, 1, 1, 1);
        // The resolve runs while this surface is the target, and it has to bind other frame
        // buffers to do its work. The black clear afterwards must still land here and not in
        // either side of the resolve.
        SetTarget(b);
        Device().ResolveColorSurface(msaa, c);
        ClearTo(0, 0, 0, 1);
        SetBackBuffer();
        EXPECT_EQ((RGBA{0, 255, 255, 255}), TexelOf(cID, 0, 2, 2, 8));
        EXPECT_EQ((RGBA{0, 0, 0, 255}), TexelOf(bID, 0, 2, 2, 8));
        Device().DestroyRenderSurface(msaa);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    Device().DestroyRenderSurface(b);
    Device().DestroyRenderSurface(c);
    Device().DestroyRenderSurface(depth);
    // Tests that draw with plain GL read the whole window.
    Device().SetViewport(0, 0, gMasterFramebufferSize, gMasterFramebufferSize);
}
