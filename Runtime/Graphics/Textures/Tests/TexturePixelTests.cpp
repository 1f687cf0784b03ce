// Pixel access of 2D textures on the main-memory copy: the messages of each
// check, wrap addressing, whole levels in 8 bits (block formats decoded to
// exactly the level's pixels) and the silent refusals.

#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include "Runtime/Math/Color.h"

namespace
{
// An 8 × 4 RGBA32 texture whose pixel x has red x × 10.
Texture2D* Columns(Texture2D* texture)
{
    EXPECT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, 0));
    // The name is part of the messages checked in the tests below.
    texture->SetName("columns");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf(float(x * 10) / 255.0f, 0, 0, 1));
    return texture;
}
} // namespace

TEST_F(TextureTest, PixelChecksNameTheirOperationAndTheTexture)
{
    Texture2D* texture = Columns(Make<Texture2D>());
    LogMessageCapture logged;
    // The texture has a single image, so image 1 is already out of range; image 3 fails the same
    // way in GetPixels below.
    texture->SetPixel(1, 0, 0, ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(0, int(texture->GetPixel(0, 0, 0).g * 255.0f + 0.5f)); // nothing written
    std::vector<ColorRGBAf> block(4);
    EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 0, block.data(), 3));
    // The four colours match the 2 × 2 block; what is wrong is level 1, as the texture has only
    // level 0.
    texture->SetPixels(0, 0, 2, 2, 4, block.data(), 1, 0);
    EXPECT_EQ((std::vector<std::string>{"SetPixel called on an undefined image (valid values are 0 - 0",
                                        "GetPixels called on an undefined image (valid values are 0 - 0", "Invalid mip level"}),
              logged.Messages());

    Texture2D* empty = Make<Texture2D>();
    empty->SetName("empty");
    // A read that cannot be served logs a message and returns opaque white.
    const ColorRGBAf white = empty->GetPixel(0, 0, 0);
    EXPECT_EQ(1.0f, white.r);
    EXPECT_EQ(1.0f, white.a);
    EXPECT_EQ("Texture 'empty' has no data", logged.Messages().back());

    // Not readable: its pixels are gone after the upload.
    texture->SetIsReadable(false);
    texture->UploadTexture(false);
    EXPECT_EQ(1.0f, texture->GetPixelBilinear(0, 0.5f, 0.5f).g);
    EXPECT_EQ("Texture 'columns' is not readable, the texture memory can not be accessed from scripts. You can make the "
              "texture readable in the Texture Import Settings.",
              logged.Messages().back());
}

TEST_F(TextureTest, DeviceCopyOnlyPixelsAreOutOfScriptsReach)
{
    Texture2D* texture = Columns(Make<Texture2D>());
    // Uploads and gives up the copy scripts can read, although the readable flag was never
    // cleared.
    texture->Apply(false, true);
    LogMessageCapture logged;
    EXPECT_EQ(1.0f, texture->GetPixel(0, 3, 0).g);
    std::vector<ColorRGBA32> level(32);
    EXPECT_FALSE(texture->GetPixels32(0, level.data()));
    // Two calls are refused, but they leave a single message between them.
    ASSERT_EQ(1u, logged.Count());
    EXPECT_NE(std::string::npos, logged.Messages()[0].find("is not readable"));
}

TEST_F(TextureTest, SinglePixelsWrapOrClampByTheWrapMode)
{
    Texture2D* texture = Columns(Make<Texture2D>());
    struct Case { int wrap, x; int red; };
    // Wrap 0 repeats and wrap 1 clamps. On 8 columns, x = -1 repeats to column 7 (red 70) or
    // clamps to column 0, and x = 8 does the reverse.
    const Case cases[] = {{0, -1, 70}, {1, -1, 0}, {0, 8, 0}, {1, 8, 70}, {0, 3, 30}};
    for (const Case& c : cases)
    {
        texture->GetSettings().m_WrapMode = c.wrap;
        EXPECT_EQ(c.red, int(texture->GetPixel(0, c.x, 1).r * 255.0f + 0.5f)) << c.wrap << " " << c.x;
    }
}

TEST_F(TextureTest, BlockOperationsAndTheirSilentRefusals)
{
    Texture2D* texture = Columns(Make<Texture2D>());
    LogMessageCapture logged;
    texture->SetPixels(0, 0, 0, 3, 0, nullptr); // a zero-wide block: nothing
    // An empty block counts as success and the pointer is not used, so null is allowed.
    EXPECT_TRUE(texture->GetPixels(0, 0, 3, 0, 0, nullptr));
    // The level has 8 × 4 = 32 pixels. With 31 colours nothing at all is written, not even the
    // part that would fit, and no message appears; the old red of 30 proves it.
    std::vector<ColorRGBA32> level(31, ColorRGBA32(1, 2, 3, 4));
    texture->SetPixels32(0, level.data(), 31); // one short: nothing
    EXPECT_EQ(0u, logged.Count());
    EXPECT_EQ(30, int(texture->GetPixel(0, 3, 0).r * 255.0f + 0.5f));

    level.assign(32, ColorRGBA32(1, 2, 3, 4));
    texture->SetPixels32(0, level.data(), 32);
    std::vector<ColorRGBA32> out(32);
    ASSERT_TRUE(texture->GetPixels32(0, out.data()));
    EXPECT_EQ(4, out[31].a);
    std::vector<ColorRGBAf> block(2);
    // Columns 6 and 7 of row 3 end exactly at the texture's last corner, so block[1] is pixel (7,
    // 3).
    ASSERT_TRUE(texture->GetPixels(6, 3, 2, 1, 0, block.data()));
    EXPECT_FLOAT_EQ(2.0f / 255.0f, block[1].g);
}

TEST_F(TextureTest, BlockFormatLevelsGiveExactlyTheirOwnPixels)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask, 1, 0));
    // Level 2 is 2 × 2: a buffer of exactly four colours (the sanitizer
    // build catches a fifth).
    std::unique_ptr<ColorRGBA32[]> level2(new ColorRGBA32[4]);
    // The level is stored as a whole 4 × 4 block, yet only its 2 × 2 pixels may reach the caller's
    // buffer.
    EXPECT_TRUE(texture->GetPixels32(2, level2.get()));
    std::vector<ColorRGBA32> level0(64);
    EXPECT_TRUE(texture->GetPixels32(0, level0.data()));
    // The chain is 8, 4, 2, 1, levels 0 to 3, so 4 is the first level past the end.
    EXPECT_FALSE(texture->GetPixels32(4, level0.data()));

    LogMessageCapture logged;
    // Block formats can be read through decoding, but a single pixel cannot be written into them.
    texture->SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"}),
              logged.Messages());
}
