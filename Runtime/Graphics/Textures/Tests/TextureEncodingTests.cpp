// 2D textures encoded to PNG (read back with libpng), compressed to DXT
// (decoded again with libsquish) and re-created at another size and format.

#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include "Runtime/Math/Color.h"

#include <png.h>
#include <squish.h>

namespace
{
// Pixel (x, y) of level 0 gets (x × 40, y × 60, 7, 200 - x).
void FillPattern(Texture2D& texture)
{
    // Within 5 × 3 every channel stays in range, with red at most 160 and green at most 120. At 8
    // × 8 the inputs pass 1.0, for example 280 / 255 at x = 7, so the formula alone does not give
    // the stored bytes there.
    for (int y = 0; y < texture.GetDataHeight(); ++y)
        for (int x = 0; x < texture.GetDataWidth(); ++x)
            texture.SetPixel(0, x, y, ColorRGBAf(float(x * 40) / 255.0f, float(y * 60) / 255.0f, 7.0f / 255.0f,
                                                 float(200 - x) / 255.0f));
}
} // namespace

TEST_F(TextureTest, PNGDecodesToTheSamePixels)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(5, 3, kTexFormatRGBA32, 0, 1, 0));
    FillPattern(*texture);
    std::vector<uint8_t> file;
    ASSERT_TRUE(texture->EncodeToPNG(file));

    png_image image;
    // libpng's simplified API wants the structure zeroed and its version set before reading
    // begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE and the final read, which both depend on it.
    image.format = PNG_FORMAT_RGBA;
    ASSERT_EQ(5u, image.width);
    ASSERT_EQ(3u, image.height);
    std::vector<uint8_t> top(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, top.data(), 0, nullptr));
    // The file's rows run from the top; the texture's first row is the bottom.
    const uint8_t* stored = texture->GetPixelDataForTests();
    // A row is 5 × 4 = 20 bytes, so stored row 0 is compared with bytes 40 to 59 of the decoded
    // file.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(0, std::memcmp(&top[size_t(2 - y) * 20], stored + size_t(y) * 20, 20)) << "row " << y;

    std::vector<uint8_t> jpeg;
    // JPEG is lossy, so the pixels are not compared; only the two marker bytes that start every
    // JPEG stream are.
    ASSERT_TRUE(texture->EncodeToJPG(jpeg, 75));
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xD8}), std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 2));
}

TEST_F(TextureTest, EncodingRefusesBlockFormats)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatDXT5, 0, 1, 0));
    LogMessageCapture logged;
    std::vector<uint8_t> file;
    EXPECT_FALSE(texture->EncodeToPNG(file));
    EXPECT_EQ((std::vector<std::string>{"Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"}),
              logged.Messages());
    EXPECT_TRUE(file.empty());
}

TEST_F(TextureTest, CompressPicksDXTByAlphaAndDecodesToWhatGetPixelsReports)
{
    gGraphicsCaps.hasS3TCCompression = true;
    struct Case { int format; int compressed; int squishFlags; };
    const Case cases[] = {{kTexFormatRGB24, kTexFormatDXT1, squish::kDxt1}, {kTexFormatARGB32, kTexFormatDXT5, squish::kDxt5}};
    for (const Case& c : cases)
    {
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(8, 8, c.format, Texture2D::kMipmapMask, 1, 0));
        FillPattern(*texture);
        // FillPattern writes level 0 only; the smaller levels have to be derived from it before
        // the chain is compressed.
        texture->RebuildMipMap();
        device.ClearCalls();
        texture->Compress(false);
        ASSERT_EQ(c.compressed, texture->GetTextureFormat());
        // 8, 4, 2 and 1 pixels wide: the full chain survives compression and goes to the device in
        // a single upload.
        EXPECT_EQ(4, texture->CountDataMipmaps());
        EXPECT_EQ(1u, Calls("UploadTexture2D").size());

        // Block (1, 0) of level 0 as libsquish decodes it.
        const int blockBytes = c.compressed == kTexFormatDXT1 ? 8 : 16;
        uint8_t theirs[64];
        // Skipping one block lands on the pixels x 4 to 7, y 0 to 3, the same square GetPixels is
        // asked for below.
        squish::Decompress(theirs, texture->GetPixelDataForTests() + blockBytes, c.squishFlags);
        std::vector<ColorRGBAf> ours(16);
        ASSERT_TRUE(texture->GetPixels(4, 0, 4, 4, 0, ours.data()));
        for (int i = 0; i < 16; ++i)
        {
            // Adding 0.5 before the cast undoes the division by 255 exactly; without it a value
            // such as 39.99999 would be cut to 39.
            EXPECT_EQ(theirs[i * 4], int(ours[size_t(i)].r * 255.0f + 0.5f)) << c.format << " texel " << i;
            EXPECT_EQ(theirs[i * 4 + 1], int(ours[size_t(i)].g * 255.0f + 0.5f)) << c.format << " texel " << i;
            EXPECT_EQ(theirs[i * 4 + 3], int(ours[size_t(i)].a * 255.0f + 0.5f)) << c.format << " texel " << i;
        }
    }

    Texture2D* blocks = Make<Texture2D>();
    ASSERT_TRUE(blocks->InitTexture(8, 8, kTexFormatDXT1, 0, 1, 0));
    device.ClearCalls();
    // A texture already in a block format is left as it is, and nothing is sent to the device.
    blocks->Compress(true);
    EXPECT_EQ(kTexFormatDXT1, blocks->GetTextureFormat());
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(TextureTest, ResizeWithFormatRefusesBlockFormatsAndUnreadableTextures)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    FillPattern(*texture);
    LogMessageCapture logged;
    // The refusal comes before the storage is touched, so both the old size and the old pixels
    // remain.
    EXPECT_FALSE(texture->ResizeWithFormat(8, 8, kTexFormatDXT1, 0));
    EXPECT_EQ(4, texture->GetDataWidth());
    EXPECT_EQ(40, int(texture->GetPixel(0, 1, 0).r * 255.0f + 0.5f)); // old pixels kept

    device.ClearCalls();
    // A successful resize replaces the storage and fills it with 0xCD instead of keeping the old
    // picture. It does not upload, so the caller has to write pixels and upload afterwards.
    EXPECT_TRUE(texture->ResizeWithFormat(16, 2, kTexFormatAlpha8, Texture2D::kMipmapMask));
    EXPECT_EQ(16, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    EXPECT_EQ(0xCD, texture->GetPixelDataForTests()[0]);
    EXPECT_TRUE(Calls("UploadTexture2D").empty());

    texture->SetIsReadable(false);
    // Size and format would be acceptable here; the cleared readable flag alone causes the
    // refusal.
    EXPECT_FALSE(texture->ResizeWithFormat(4, 4, kTexFormatRGBA32, 0));
    EXPECT_EQ((std::vector<std::string>{"Can't resize to a compressed texture format", "Texture is not readable."}),
              logged.Messages());
}
