/*
 * Checks image size arithmetic, pixel access and format records against values worked out by hand.
 * The size tests need no pixels; the later tests compare strides, pointer offsets and bytes of
 * real buffers. Buffer reuse is judged by pointer identity, so within a test some checks depend on
 * what an earlier call left behind. The tests share no state with one another.
 */
#include "Runtime/Graphics/Image/Image.h"

#include "External/ProphecySDK/src/prcore/pixelformat.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(ImageSizes, LevelSizesPerFormatFamily)
{
    struct Case { int w, h, format, bytes; };
    // Block formats round up to whole blocks: DXT1 at 5 × 5 takes 2 × 2 blocks of 8 bytes, 32 in
    // all, and ASTC 6x6 at 7 × 7 takes 2 × 2 blocks of 16, 64 in all. ETC2 goes by bits per pixel
    // instead, so 6 × 6 at 4 bits gives 18 bytes, but 1 × 1 still gives 8. JPG has no size that
    // follows from its dimensions, hence 0.
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},           {1, 1, kTexFormatDXT5, 16},         {5, 5, kTexFormatDXT1, 32},
        {1, 1, kTexFormatPVRTC_RGB2, 32},    {1, 1, kTexFormatPVRTC_RGBA4, 32},  {1, 1, kTexFormatETC2_RGB, 8},
        {6, 6, kTexFormatETC2_RGB, 18},      {6, 6, kTexFormatETC2_RGBA8, 36},   {7, 7, kTexFormatASTC_RGB_6x6, 64},
        {10, 10, kTexFormatRGBA_JPG, 0},     {10, 3, kTexFormatRGB24, 90},       {3, 3, kTexFormatARGBFloat, 144},
        {2, 2, kTexFormatRGBAHalf, 32},      {9, 9, kTexFormatASTC_RGBA_12x12, 16}, {4, 4, kTexFormatATC_RGB4, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, CalculateImageSize(c.w, c.h, c.format)) << c.w << "x" << c.h << " format " << c.format;
    // A packed row would be 30 bytes, and one padded to a multiple of four 32; 40 shows that
    // three-byte pixels are counted as four bytes each.
    EXPECT_EQ(40, CalculateImageSizeForTypicalGPU(10, 1, kTexFormatRGB24));
    EXPECT_EQ(40, CalculateImageSizeForTypicalGPU(10, 1, kTexFormatBGR24));
}

TEST(ImageSizes, MipChains)
{
    EXPECT_EQ(0, CalculateMipMapCount3D(0, 0, 0));
    EXPECT_EQ(1, CalculateMipMapCount3D(1, 1, 1));
    // The largest dimension decides the count, halved with rounding down until it reaches 1: 256
    // gives 9 levels, 255 gives 8, and a depth of 64 gives 7 even over a 4 × 4 face.
    EXPECT_EQ(9, CalculateMipMapCount3D(256, 1, 1));
    EXPECT_EQ(8, CalculateMipMapCount3D(255, 1, 1));
    EXPECT_EQ(7, CalculateMipMapCount3D(4, 4, 64));
    EXPECT_EQ(9, CalculateMipMapCount3D(256, 64, 1));
    EXPECT_EQ(84, CalculateImageMipMapSize(4, 4, kTexFormatRGBA32));
    EXPECT_EQ(80, CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 2));
    EXPECT_EQ(0, CalculateMipMapOffset(0, 4, kTexFormatRGBA32, 2));
    // Levels past the end count as 1 × 1.
    EXPECT_EQ(88, CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 4));
    // ETC2 levels use the bits-per-pixel sizes: 8 × 8 then 4 × 4, 2 × 2, 1 × 1.
    EXPECT_EQ(32 + 8 + 8, CalculateMipMapOffset(8, 8, kTexFormatETC2_RGB, 3));
}

TEST(ImageReference, PointerOnlyForPixelFormatsAndPositiveSizes)
{
    uint8_t pixels[64] = {};
    // The pointer is dropped when a size is zero or the format can't be addressed by pixel;
    // Alpha16 is refused just as DXT1 is.
    EXPECT_EQ(nullptr, ImageReference(4, 0, 16, kTexFormatRGBA32, pixels).GetImageData());
    EXPECT_EQ(nullptr, ImageReference(4, 4, 8, kTexFormatDXT1, pixels).GetImageData());
    EXPECT_EQ(nullptr, ImageReference(4, 4, 8, kTexFormatAlpha16, pixels).GetImageData());
    EXPECT_EQ(pixels, ImageReference(4, 4, 16, kTexFormatRGBA32, pixels).GetImageData());
    ImageReference sized(5, 2, kTexFormatRGB24);
    EXPECT_EQ(15, sized.GetRowBytes());
    EXPECT_EQ(nullptr, sized.GetImageData());

    Image dxt(4, 4, kTexFormatDXT5);
    EXPECT_EQ(0, dxt.GetRowBytes());
    EXPECT_EQ(nullptr, dxt.GetImageData());
    EXPECT_FALSE(dxt.IsValidImage());
    Image rgba(4, 4, kTexFormatRGBA32);
    dxt.BlitImage(rgba); // does nothing
    EXPECT_TRUE(CheckImageFormatValid(1, 1, kTexFormatRGBAHalf));
    EXPECT_FALSE(CheckImageFormatValid(1, 1, 15));
}

TEST(ImageReference, ClipImage)
{
    Image image(10, 10, kTexFormatRGBA32);
    // ew and eh are the expected size, ox and oy the expected origin; the origin isn't checked
    // when null is set.
    struct Case { int x, y, w, h, ew, eh, ox, oy; bool null; };
    // A negative origin moves to 0 without shortening the rectangle, so -2 with width 4 still
    // gives 4 columns. An overrun on the far side is cut: 8 plus 4 in a width of 10 leaves 2. An
    // origin past the edge leaves width 0 and no pointer, while the height stays 4.
    const Case cases[] = {
        {-2, 0, 4, 4, 4, 4, 0, 0, false},
        {8, 8, 4, 4, 2, 2, 8, 8, false},
        {12, 0, 4, 4, 0, 4, 10, 0, true},
        {3, 2, 2, 3, 2, 3, 3, 2, false},
    };
    for (const Case& c : cases)
    {
        ImageReference clip = image.ClipImage(c.x, c.y, c.w, c.h);
        EXPECT_EQ(c.ew, clip.GetWidth());
        EXPECT_EQ(c.eh, clip.GetHeight());
        // A clip views the parent's pixels, so it keeps the parent's stride of 10 × 4 bytes
        // whatever its own width.
        EXPECT_EQ(40, clip.GetRowBytes());
        if (c.null)
        {
            EXPECT_EQ(nullptr, clip.GetImageData());
        }
        else
        {
            EXPECT_EQ(image.GetImageData() + c.ox * 4 + c.oy * 40, clip.GetImageData());
        }
    }
    ImageReference none = ImageReference(4, 4, kTexFormatRGBA32).ClipImage(0, 0, 2, 2);
    EXPECT_EQ(0, none.GetWidth());
    EXPECT_EQ(0, none.GetRowBytes());
    EXPECT_EQ(uint32_t(kTexFormatRGBA32), none.GetFormat());
}

TEST(Image, SetImageReusesLargeEnoughBuffers)
{
    Image image(16, 16, kTexFormatRGBA32);
    uint8_t* buffer = image.GetImageData();
    // With false, a buffer that is already big enough stays, and the stride falls from 64 to 32.
    image.SetImage(8, 8, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer, image.GetImageData());
    EXPECT_EQ(32, image.GetRowBytes());

    Image shrinking(16, 16, kTexFormatRGBA32);
    void* before = shrinking.GetImageData();
    shrinking.SetImage(8, 8, kTexFormatRGBA32, true);
    EXPECT_NE(nullptr, shrinking.GetImageData());
    (void)before; // a new, smaller buffer (the allocator may hand back the same address)

    Image growing(8, 8, kTexFormatRGBA32);
    growing.SetImage(16, 16, kTexFormatRGBA32, false);
    EXPECT_EQ(64, growing.GetRowBytes());
    // The 1040 bytes written are 16 rows of 64 plus 16 bytes allocated past the last row.
    std::memset(growing.GetImageData(), 1, 16 * 64 + 16); // all of it plus the slack is ours

    Image same(4, 4, kTexFormatRGBA32);
    buffer = same.GetImageData();
    // 8 × 2 needs the same 64 bytes as 4 × 4, so even true leaves the buffer in place.
    same.SetImage(8, 2, kTexFormatRGBA32, true);
    EXPECT_EQ(buffer, same.GetImageData());

    same.SetImage(same, true); // itself: nothing happens
    EXPECT_EQ(8, same.GetWidth());
    EXPECT_EQ(buffer, same.GetImageData());

    Image compressed(8, 8, kTexFormatRGBA32);
    compressed.SetImage(8, 8, kTexFormatDXT1, true);
    EXPECT_EQ(nullptr, compressed.GetImageData());
}

TEST(Image, ReformatAndCompare)
{
    std::vector<uint8_t> src(4 * 4 * 4);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 7);
    Image image(4, 4, 16, kTexFormatRGBA32, src.data());
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), src.data(), src.size()));
    uint8_t* buffer = image.GetImageData();
    image.ReformatImage(4, 4, kTexFormatRGBA32);
    EXPECT_EQ(buffer, image.GetImageData());

    Image copy(4, 4, 16, kTexFormatRGBA32, src.data());
    EXPECT_TRUE(image == copy);
    // Byte 63 is the last of the 64, so a comparison that stopped a row or a pixel early would
    // miss the change.
    copy.GetImageData()[63] ^= 1;
    EXPECT_FALSE(image == copy);
    // Two references without pixels are equal when size and format match; one with pixels and one
    // without are not.
    EXPECT_TRUE(ImageReference(4, 4, kTexFormatRGBA32) == ImageReference(4, 4, kTexFormatRGBA32));
    EXPECT_FALSE(ImageReference(4, 4, kTexFormatRGBA32) == image);

    // A uniform picture scales to the same colour; RGBA32 to ARGB32 moves alpha first.
    Image uniform(4, 4, kTexFormatRGBA32);
    uniform.ClearImage(ColorRGBA32(10, 20, 30, 40));
    uniform.ReformatImage(2, 3, kTexFormatARGB32, ImageReference::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(2, uniform.GetWidth());
    EXPECT_EQ(8, uniform.GetRowBytes());
    const uint8_t expected[4] = {40, 10, 20, 30};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, std::memcmp(uniform.GetImageData() + 4 * i, expected, 4)) << i;
}

TEST(Image, ClearAndFlipGoThroughTheKit)
{
    Image image(2, 3, kTexFormatARGB32);
    image.ClearImage(ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ((std::vector<uint8_t>{4, 1, 2, 3}), std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 4));
    image.GetRowPtr(0)[0] = 99;
    image.FlipImageY();
    EXPECT_EQ(99, image.GetRowPtr(2)[0]);
    EXPECT_EQ(4, image.GetRowPtr(0)[0]);

    Image small(2, 2, kTexFormatRGB24);
    small.ClearImage(ColorRGBA32(9, 9, 9, 9));
    Image big(4, 4, kTexFormatRGB24);
    big.ClearImage(ColorRGBA32(0, 0, 0, 0));
    // The source would cover columns 3 to 4 and rows -1 to 0, so its pixel (0, 1) is the one that
    // lands. At 3 bytes a pixel that is byte 9 of row 0; byte 6 starts the pixel to its left.
    big.BlitImage(3, -1, small); // only (3, 0) overlaps
    EXPECT_EQ(9, big.GetRowPtr(0)[9]);
    EXPECT_EQ(0, big.GetRowPtr(1)[9]);
    EXPECT_EQ(0, big.GetRowPtr(0)[6]);
}

TEST(Image, CreateMipMapOfAVolumeAveragesSlices)
{
    // 4 × 4 × 2 RGBA32, slice 0 all 10, slice 1 all 21; then 2 × 2 × 1, 1 × 1 × 1.
    const int level0 = 4 * 4 * 2 * 4, level1 = 2 * 2 * 4, level2 = 4;
    // The 16 spare bytes keep the 0xEE fill, and the first of them is checked below to catch a
    // write past the last level.
    std::vector<uint8_t> chain(level0 + level1 + level2 + 16, 0xEE);
    std::memset(chain.data(), 10, 64);
    std::memset(chain.data() + 64, 21, 64);
    CreateMipMap(chain.data(), 4, 4, 2, kTexFormatRGBA32);
    for (int i = 0; i < level1; ++i)
        EXPECT_EQ(15, chain[level0 + i]) << i; // (10 + 21) >> 1
    for (int i = 0; i < level2; ++i)
        EXPECT_EQ(15, chain[level0 + level1 + i]);
    EXPECT_EQ(0xEE, chain[level0 + level1 + level2]);

    // A 2D chain: a 2 × 2 picture halves to its bilinear average.
    std::vector<uint8_t> flat = {0, 0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0, 100, 100, 100, 100, 0xEE, 0xEE, 0xEE, 0xEE};
    // Level 1 starts at byte 16, after 2 × 2 × 4 bytes, and (0 + 100 + 0 + 100) / 4 = 50.
    CreateMipMap(flat.data(), 2, 2, 1, kTexFormatRGBA32);
    EXPECT_EQ(50, flat[16]);

    std::vector<uint8_t> dxt(8 + 8, 0x5A);
    CreateMipMap(dxt.data(), 4, 4, 1, kTexFormatDXT1);
    EXPECT_EQ(std::vector<uint8_t>(16, 0x5A), dxt);
}

TEST(ImagePixelFormat, RecordsOfTheEngineFormats)
{
    prcore::PixelFormat a8 = GetProphecyPixelFormat(kTexFormatAlpha8);
    EXPECT_EQ(0x88000008u, a8.type);
    EXPECT_EQ(0xFFu, a8.GetAlphaMask());
    EXPECT_EQ(255, a8.highbit[0]);
    EXPECT_EQ(0, a8.highbit[1]);
    EXPECT_EQ(0, a8.highbit[2]);
    prcore::PixelFormat argbf = GetProphecyPixelFormat(kTexFormatARGBFloat);
    EXPECT_EQ(0x30000080u, argbf.type);
    // For float formats a mask marks the channel's place in the pixel, not its bits: alpha first
    // gives 1 << 0 = 1, red second gives 1 << 1 = 2. In RGBAHalf alpha comes fourth, giving 1 << 3
    // = 8.
    EXPECT_EQ(2u, argbf.GetRedMask());
    EXPECT_EQ(1u, argbf.GetAlphaMask());
    EXPECT_EQ(1, argbf.highbit[2]); // red position
    prcore::PixelFormat half = GetProphecyPixelFormat(kTexFormatRGBAHalf);
    EXPECT_EQ(0x50000040u, half.type);
    EXPECT_EQ(8u, half.GetAlphaMask());
    prcore::PixelFormat rgb565 = GetProphecyPixelFormat(kTexFormatRGB565);
    EXPECT_EQ(5, rgb565.size[2]);
    EXPECT_EQ(15, rgb565.highbit[2]);
    EXPECT_EQ(0u, GetProphecyPixelFormat(kTexFormatDXT1).type);
}
