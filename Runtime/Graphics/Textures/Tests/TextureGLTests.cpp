// 2D textures uploaded through the OpenGL device on EGL, read back from GL:
// padding and rescaling on restricted non-power-of-two support, block
// padding, the master texture limit, and device-copy-only and non-readable
// textures across a device rebuild.

#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Tests/TextureGLTestSupport.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <vector>

namespace
{
// Fills the main-memory copy of a texture, uploads it through the GL device and then asks GL
// itself what arrived, so the checks do not rely on what the texture reports. Textures from Make
// go into the list that the base fixture destroys in TearDown, while the device is still current.
// Level and Read look up the native GL name behind a TextureID and leave that texture bound. SetUp
// starts each test with restricted non-power-of-two support, which a test may override before it
// creates its texture.
class TextureGL : public TextureGLTest
{
protected:
    void SetUp() override
    {
        TextureGLTest::SetUp();
        // Set after the base set-up, so that nothing done there can overwrite it.
        gGraphicsCaps.npot = 1;
    }
    Texture2D* Make(int width, int height, int format, int flags)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // Listed before InitTexture, so the texture is destroyed in TearDown even if that fails.
        made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, 0));
        return texture;
    }
    // Every pixel of level 0 (RGBA32) gets its column in red and its row in green.
    static void FillGradient(Texture2D& texture)
    {
        ImageReference view;
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE(texture.GetWriteImageReference(&view, 0, 0));
        for (int y = 0; y < view.GetHeight(); ++y)
            for (int x = 0; x < view.GetWidth(); ++x)
            {
                // Steps by the view's row size, not width × 4, so any padding between rows is
                // respected.
                uint8_t* p = view.GetImageData() + y * view.GetRowBytes() + x * 4;
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = 7;
                p[3] = 255;
            }
    }
    static int Level(TextureID id, int level, GLenum name)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(id)));
        // GL leaves the value alone when the query fails, so -1 then shows up as a mismatch.
        GLint value = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }
};
} // namespace

TEST_F(TextureGL, NPOTWithoutMipsStaysAndClamps)
{
    Texture2D* texture = Make(100, 60, kTexFormatRGBA32, 0);
    FillGradient(*texture);
    texture->UploadTexture(false);
    EXPECT_EQ(100, Level(texture->GetTextureID(), 0, GL_TEXTURE_WIDTH));
    EXPECT_EQ(60, Level(texture->GetTextureID(), 0, GL_TEXTURE_HEIGHT));
    GLint wrap = 0;
    // Reads from the texture that the Level calls above left bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_NE(GL_REPEAT, wrap);
    EXPECT_EQ(texture->GetTextureID().m_ID, texture->GetUnscaledTextureID().m_ID); // no second copy
}

TEST_F(TextureGL, NPOTWithMipsIsRescaledAndItsUnscaledCopyRepeatsTheLastColumn)
{
    Texture2D* texture = Make(100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask);
    FillGradient(*texture);
    texture->UploadTexture(false);
    // With mipmaps each side goes up to the next power of two: 100 to 128 and 60 to 64.
    EXPECT_EQ(128, Level(texture->GetTextureID(), 0, GL_TEXTURE_WIDTH));
    EXPECT_EQ(64, Level(texture->GetTextureID(), 0, GL_TEXTURE_HEIGHT));
    const TextureID unscaled = texture->GetUnscaledTextureID();
    ASSERT_NE(texture->GetTextureID().m_ID, unscaled.m_ID);
    // The unscaled copy has the same 128 × 64 size, but the 100 × 60 picture sits in its corner
    // unchanged and the rest is padding.
    const std::vector<uint8_t> pixels = Read(unscaled, 128, 64);
    for (int y : {0, 30, 59})
    {
        EXPECT_EQ(99, pixels[(size_t(y) * 128 + 99) * 4]);
        // Column 127 is padding and repeats column 99, the last real one; its green still has to
        // match its own row.
        EXPECT_EQ(99, pixels[(size_t(y) * 128 + 127) * 4]) << "row " << y;
        EXPECT_EQ(y, pixels[(size_t(y) * 128 + 127) * 4 + 1]);
    }
    EXPECT_EQ(59, pixels[(size_t(63) * 128 + 10) * 4 + 1]); // the last row repeats too
}

TEST_F(TextureGL, DXT5OfThirtyIsPaddedToThirtyTwo)
{
    // With SetUp's restriction lifted, the padding comes from the 4 × 4 blocks: 30 pixels need 8
    // blocks, which are 32 pixels.
    gGraphicsCaps.npot = 2;
    Texture2D* texture = Make(30, 30, kTexFormatDXT5, 0);
    texture->UploadTexture(false);
    EXPECT_EQ(32, Level(texture->GetTextureID(), 0, GL_TEXTURE_WIDTH));
    EXPECT_EQ(32, Level(texture->GetTextureID(), 0, GL_TEXTURE_HEIGHT));
}

TEST_F(TextureGL, MasterLimitTwoUploadsAQuarterWideLevelZero)
{
    // Set before the upload, because without a reload the limit only affects later uploads. 16
    // halved twice gives 4; TearDown puts the limit back to 0.
    Tovix::Texture::SetMasterTextureLimit(2, false);
    Texture2D* texture = Make(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask);
    texture->UploadTexture(false);
    EXPECT_EQ(4, Level(texture->GetTextureID(), 0, GL_TEXTURE_WIDTH));
}

TEST_F(TextureGL, DeviceCopyOnlyTextureReadsBackIdenticallyAfterARebuild)
{
    Texture2D* texture = Make(8, 8, kTexFormatRGBA32, 0);
    FillGradient(*texture);
    texture->Apply(false, true);
    const std::vector<uint8_t> before = Read(texture->GetTextureID(), 8, 8);
    // A rebuild takes two calls: the first releases the device textures, the second uploads them
    // again. This texture has no file behind it, so its pixels must be carried over from one call
    // to the other.
    Tovix::Texture::ReloadAll(true, false, true);
    Tovix::Texture::ReloadAll(false, true, false);
    ASSERT_TRUE(texture->IsUploaded());
    EXPECT_EQ(before, Read(texture->GetTextureID(), 8, 8));
    // Without this, two equally blank read-backs would pass the comparison above.
    EXPECT_EQ(7, before[2]);
}

TEST_F(TextureGL, NonReadableTextureIsReadAgainFromItsFileAfterARebuild)
{
    const std::string folder = GetUniqueTempPath("/tmp/tovix-texture-test-");
    ASSERT_TRUE(CreateDirectory(folder));
    const std::string path = folder + "/textures.assets";
    {
        // Not made through Make, so the test destroys it itself, and does so before the ASSERT on
        // the result, which would otherwise leave it behind.
        Texture2D* source = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        source->Reset();
        ASSERT_TRUE(source->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0));
        FillGradient(*source);
        source->SetIsReadable(false);
        SerializedFileWriter writer;
        // The ID 1 given here is the one the persistent manager is asked for below.
        const bool written = writer.AddObject(*source, 1) && writer.WriteToFile(path);
        DestroySingleObject(source);
        ASSERT_TRUE(written);
    }
    InitPathNamePersistentManager();
    const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1);
    Texture2D* loaded = dynamic_cast<Texture2D*>(GetPersistentManager().ReadObject(id));
    ASSERT_NE(nullptr, loaded);
    // Reading the object uploads it; no explicit UploadTexture is needed.
    EXPECT_TRUE(loaded->IsUploaded());
    EXPECT_EQ(0, loaded->GetStorageMemorySize()); // only the device keeps the pixels
    const std::vector<uint8_t> before = Read(loaded->GetTextureID(), 8, 8);
    EXPECT_EQ(7, before[(size_t(3) * 8 + 7) * 4]);
    EXPECT_EQ(3, before[(size_t(3) * 8 + 7) * 4 + 1]);

    Tovix::Texture::ReloadAll(true, false, true);
    EXPECT_FALSE(loaded->IsUploaded());
    // Main memory holds no pixels at this point, so they come from the file, which has to stay in
    // place until this call is done.
    Tovix::Texture::ReloadAll(false, true, false);
    EXPECT_TRUE(loaded->IsUploaded());
    EXPECT_EQ(0, loaded->GetStorageMemorySize());
    EXPECT_EQ(before, Read(loaded->GetTextureID(), 8, 8));

    // The object goes first, then the manager that loaded it, and the folder last, once nothing
    // needs the file.
    UnloadObject(loaded);
    CleanupPersistentManager();
    DeleteFilesAndDirsRecursive(folder);
}

TEST_F(TextureGL, ReadPixelsCopiesAClippedStripOfTheFrameBuffer)
{
    Device().BeginFrame();
    const float red[4] = {1, 0, 0, 1};
    Device().Clear(kGfxClearColor, red, 1, 0);
    Texture2D* texture = Make(64, 64, kTexFormatARGB32, 0);
    ImageReference view;
    ASSERT_TRUE(texture->GetWriteImageReference(&view, 0, 0));
    // 0x11 marks bytes that no read has touched.
    std::memset(view.GetImageData(), 0x11, size_t(view.GetRowBytes()) * 64);

    LogMessageCapture logged;
    // Ten columns aimed at x = 60 of a 64-wide texture: only 60 to 63 fit and the other six are
    // dropped. Rows 0 to 7 are written.
    texture->ReadPixels(0, 0, 0, 10, 8, 60, 0, false, false);
    auto pixel = [&](int x, int y) { return view.GetImageData() + size_t(y) * view.GetRowBytes() + size_t(x) * 4; };
    for (int x : {60, 63})
        EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 0}), std::vector<uint8_t>(pixel(x, 7), pixel(x, 7) + 4)) << x; // A R G B
    // The pixels just left of and just above the strip keep their marker.
    EXPECT_EQ(0x11, pixel(59, 0)[1]);
    EXPECT_EQ(0x11, pixel(60, 8)[1]);

    // A left edge far enough outside leaves nothing to read: the device is
    // not asked.
    std::memset(view.GetImageData(), 0x11, size_t(view.GetRowBytes()) * 64);
    // Columns -20 to -11 lie wholly outside the frame buffer.
    texture->ReadPixels(0, -20, 0, 10, 8, 0, 0, false, false);
    EXPECT_EQ(0x11, pixel(0, 0)[1]);
    EXPECT_EQ(0u, logged.Count()) << (logged.Count() ? logged.Messages()[0] : "");

    Texture2D* rgba = Make(8, 8, kTexFormatRGBA32, 0);
    rgba->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_EQ((std::vector<std::string>{"Unsupported image format - the texture needs to be ARGB32 or RGB24"}), logged.Messages());
    Device().EndFrame();
}
