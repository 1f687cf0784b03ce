// Render textures on the OpenGL device on EGL: surfaces made by SetActive,
// drawn into and read back, the multisample resolve when the back buffer is
// bound, grabs, and sparse textures where the driver has none.

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/SparseTexture.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include <array>
#include <vector>

namespace
{
// Runs render textures against a real OpenGL context and checks the pixels that arrive. The
// fixture installs the GL device as both the current and the real device, and keeps the objects it
// makes in a list so that TearDown can destroy them before the device is withdrawn. A typical test
// binds a texture with SetActive, clears it to a known colour, unbinds it and reads the native
// texture back with Texel. Tests that need a missing driver feature skip themselves.
class RenderTextureGL : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!gGraphicsCaps.hasRenderToTexture)
        {
            GTEST_SKIP() << "no frame buffer objects";
        }
        StartTextureClassesForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when no device may have been installed.
        if (IsGfxDevice())
            RenderTexture::SetActive(nullptr);
        // The textures own surfaces on the device, so they go before the device pointers are
        // cleared.
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }
    RenderTexture* MakeRT(int width, int height, int samples = 1)
    {
        RenderTexture* rt = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
        rt->Reset();
        made.push_back(rt);
        rt->SetWidth(width);
        rt->SetHeight(height);
        rt->SetAntiAliasing(samples);
        rt->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return rt;
    }
    void ClearTo(float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1};
        Device().Clear(kGfxClearColor, color, 1.0f, 0);
    }
    // Reads back the whole of level 0 and picks one texel, so width and height must be the
    // texture's real size. For (5, 5) in a 64 x 64 texture the byte offset is (5 * 64 + 5) * 4 =
    // 1300.
    static std::array<int, 4> Texel(TextureID texture, int x, int y, int width, int height)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(texture)));
        std::vector<uint8_t> texels(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        const uint8_t* t = &texels[(size_t(y) * width + x) * 4];
        return {t[0], t[1], t[2], t[3]};
    }

    std::vector<Object*> made;
};
} // namespace

TEST_F(RenderTextureGL, SetActiveCreatesTheSurfacesAndDrawsIntoThem)
{
    RenderTexture* rt = MakeRT(256, 256);
    EXPECT_FALSE(rt->IsCreated());
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    ASSERT_TRUE(rt->IsCreated());
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ((std::array<int, 4>{0, 0, 256, 256}), (std::array<int, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}));
    ClearTo(1, 0, 0);
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), ReadPixel(128, 128));

    // An odd viewport serves as a marker: binding the texture that is already bound must return
    // false and leave it alone.
    Device().SetViewport(1, 2, 3, 4);
    EXPECT_FALSE(RenderTexture::SetActive(rt));
    Device().GetViewport(viewport);
    EXPECT_EQ(3, viewport[2]);

    RenderTexture::SetActive(nullptr);
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), Texel(rt->GetTextureID(), 10, 10, 256, 256));
    // Four bytes of colour and four of depth per pixel; no other created texture may be counted.
    EXPECT_EQ(int64_t(256) * 256 * 8, RenderTexture::GetCreatedRenderTextureBytes());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(RenderTextureGL, MultisampledTextureIsResolvedWhenTheBackBufferIsBound)
{
    if (gGraphicsCaps.maxSamples < 4 || !gGraphicsCaps.hasMultiSample || !gGraphicsCaps.hasFrameBufferBlit)
    {
        GTEST_SKIP() << "no 4-sample render buffers";
    }
    RenderTexture* rt = MakeRT(64, 64, 4);
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    ASSERT_TRUE(rt->GetResolvedColorSurfaceHandle().IsValid());
    ClearTo(0, 1, 0);
    // The clear went to the multisampled surface, so the texture itself still reads as zeros.
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}), Texel(rt->GetTextureID(), 5, 5, 64, 64)); // not resolved yet
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ((std::array<int, 4>{0, 255, 0, 255}), Texel(rt->GetTextureID(), 5, 5, 64, 64));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(RenderTextureGL, GrabPixelsCopiesTheClippedRectangleOfTheBackBuffer)
{
    RenderTexture* target = MakeRT(64, 64);
    ASSERT_TRUE(target->Create());
    RenderTexture::SetActive(target);
    // Blue marks what the grab must leave untouched; the white back buffer below marks what it
    // copies.
    ClearTo(0, 0, 1);
    RenderTexture::SetActive(nullptr);
    Device().SetViewport(0, 0, 64, 64);
    ClearTo(1, 1, 1);
    // The rectangle spans x from -10 to 90 and y from 0 to 50, which clips to 64 x 50. Texel (63,
    // 49) is therefore the last one copied, and row 50 is the first to stay blue.
    target->GrabPixels(-10, 0, 100, 50);
    EXPECT_EQ((std::array<int, 4>{255, 255, 255, 255}), Texel(target->GetTextureID(), 63, 49, 64, 64));
    EXPECT_EQ((std::array<int, 4>{0, 0, 255, 255}), Texel(target->GetTextureID(), 10, 50, 64, 64));
}

TEST_F(RenderTextureGL, ReleasingTheActiveTextureLogsItsError)
{
    RenderTexture* rt = MakeRT(32, 32);
    RenderTexture::SetActive(rt);
    LogMessageCapture logged;
    // The error does not stop the release: the surfaces are gone afterwards.
    rt->Release();
    EXPECT_TRUE(logged.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_FALSE(rt->IsCreated());
}

TEST_F(RenderTextureGL, SparseTexturesOnADriverWithoutThemSayNotSupported)
{
    if (gGraphicsCaps.hasSparseTextures)
    {
        GTEST_SKIP() << "the driver has sparse textures";
    }
    SparseTexture* texture = static_cast<SparseTexture*>(Object::Produce(ClassID(SparseTexture), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    made.push_back(texture);
    LogMessageCapture logged;
    EXPECT_FALSE(texture->InitTexture(256, 256, kTexFormatRGBA32, 1, true));
    texture->UploadTile(0, 0, 0, nullptr, 0);
    // The whole list is compared, so the two calls together may log just one message.
    EXPECT_EQ((std::vector<std::string>{"Sparse textures are not supported"}), logged.Messages());
}
