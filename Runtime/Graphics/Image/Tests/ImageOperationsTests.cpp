/*
 * Feeds small hand-built pixel buffers to the image operations and compares the results with
 * values worked out by hand. The accessor tests cover reads and writes of one pixel, bilinear
 * samples and rectangles, with wrap mode 0 repeating and 1 clamping out-of-range coordinates. The
 * utility tests cover conversions that rewrite a buffer in place, compressed block copies and
 * border padding. Where an operation must refuse its input, a log capture in scope around the call
 * lets the test check the message as well as the fallback result. The tests share no state, but
 * within a test later steps often work on the bytes left by earlier ones.
 */
#include "Runtime/Graphics/Image/ImageOperations.h"

#include "External/ProphecySDK/src/prcore/pixelformat.h"
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Stores the low byte first, the order in which the tests expect 16-bit pixels in memory: 0x0800
// becomes {0x00, 0x08}.
std::vector<uint8_t> Pixel16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// Compares whole colours, so that a mismatch prints all four channels at once.
testing::AssertionResult Same(const ColorRGBA32& e, const ColorRGBA32& a)
{
    if (e == a)
        return testing::AssertionSuccess();
    // The channels are cast to int because a byte-sized channel would be streamed as a character,
    // not a number.
    return testing::AssertionFailure() << "expected (" << int(e.r) << ", " << int(e.g) << ", " << int(e.b) << ", " << int(e.a)
                                       << ") got (" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ", " << int(a.a) << ")";
}
} // namespace

TEST(PixelAccess, AddressingRepeatsOrClamps)
{
    // A 4 × 4 RGBA32 image whose red byte is x and green byte y.
    std::vector<uint8_t> px(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // With the position stored in the pixel itself, the colour read back tells which texel
            // the wrapped coordinates reached.
            px[(y * 4 + x) * 4 + 0] = uint8_t(x);
            px[(y * 4 + x) * 4 + 1] = uint8_t(y);
        }
    // ex and ey are the column and row that the wrapped x and y must land on.
    struct Case { int wrap, x, y, ex, ey; };
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Repeat must give a non-negative remainder: -1 goes to 3, and 9 to 1. The extreme values
    // check that wrapping doesn't overflow: the lowest int is a multiple of 4 and so lands on 0,
    // while the highest leaves 3. Clamp sends the same two extremes to 0 and 3.
    const Case cases[] = {{0, -1, -1, 3, 3}, {0, 4, 9, 0, 1},     {1, -1, -1, 0, 0},        {1, 4, 9, 3, 3},
                          {0, -4, 2, 0, 2},  {0, 2, 2, 2, 2},     {0, lo, lo + 1, 0, 1},    {0, hi, lo + 2, 3, 2},
                          {1, lo, hi, 0, 3}};
    for (const Case& c : cases)
    {
        const ColorRGBA32 p = GetImagePixel(px.data(), 4, 4, kTexFormatRGBA32, c.wrap, c.x, c.y);
        EXPECT_EQ(c.ex, p.r) << c.wrap << ": " << c.x << "," << c.y;
        EXPECT_EQ(c.ey, p.g) << c.wrap << ": " << c.x << "," << c.y;
    }
}

TEST(PixelAccess, GetPixelPerFormat)
{
    struct Case { int format; std::vector<uint8_t> bytes; ColorRGBA32 expected; };
    // Formats without alpha read as opaque, and Alpha8 reads as white with the stored alpha.
    // Narrow channels are widened to 8 bits: 0x0800 in RGB565 is a red field of 1, which becomes
    // 8, while a full field becomes 255. The four-byte cases use different values per byte, so a
    // swapped channel shows.
    const Case cases[] = {
        {kTexFormatAlpha8, {0x40}, ColorRGBA32(255, 255, 255, 64)},
        {kTexFormatARGB4444, Pixel16(0xF0F0), ColorRGBA32(0, 255, 0, 255)},
        {kTexFormatRGBA4444, Pixel16(0x000F), ColorRGBA32(0, 0, 0, 255)},
        {kTexFormatRGB565, Pixel16(0xFFFF), ColorRGBA32(255, 255, 255, 255)},
        {kTexFormatRGB565, Pixel16(0x0800), ColorRGBA32(8, 0, 0, 255)},
        {kTexFormatRGB24, {1, 2, 3}, ColorRGBA32(1, 2, 3, 255)},
        {kTexFormatRGBA32, {1, 2, 3, 4}, ColorRGBA32(1, 2, 3, 4)},
        {kTexFormatARGB32, {1, 2, 3, 4}, ColorRGBA32(2, 3, 4, 1)},
        {kTexFormatBGRA32, {1, 2, 3, 4}, ColorRGBA32(3, 2, 1, 4)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Same(c.expected, GetImagePixel(c.bytes.data(), 1, 1, c.format, 1, 0, 0))) << c.format;

    for (int format : {kTexFormatBGR24, kTexFormatPVRTC_RGB4, kTexFormatARGBFloat})
    {
        // A new capture for each format, so a message logged for an earlier one can't satisfy this
        // check.
        LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
        // The buffer is all zero, so the white result can only be the fallback and not data read
        // from it.
        std::vector<uint8_t> bytes(64, 0);
        EXPECT_TRUE(Same(ColorRGBA32(255, 255, 255, 255), GetImagePixel(bytes.data(), 1, 1, format, 1, 0, 0)));
        EXPECT_TRUE(log.Contains(kUnsupportedGetPixelOpFormatMessage, kLogTypeError)) << format;
    }
}

TEST(PixelAccess, GetPixelOfDXTFindsItsBlock)
{
    // A 6 × 6 DXT1 level (a mip of 12 × 12) has 2 blocks per row; x = 5 is
    // in the second block.
    const uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, blue[8] = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    std::vector<uint8_t> level;
    // Blocks are stored row by row: red, blue, then blue, red. A width of 6 must round up to 2
    // blocks per row. Rounding down to 1 would make (5, 5) look up block 1 * 1 + 1 = 2, which is
    // blue, instead of block 1 * 2 + 1 = 3, which is red.
    for (const uint8_t* b : {red, blue, blue, red})
        level.insert(level.end(), b, b + 8);
    EXPECT_TRUE(Same(ColorRGBA32(0, 0, 255, 255), GetImagePixel(level.data(), 6, 6, kTexFormatDXT1, 1, 5, 0)));
    EXPECT_TRUE(Same(ColorRGBA32(255, 0, 0, 255), GetImagePixel(level.data(), 6, 6, kTexFormatDXT1, 1, 3, 3)));
    EXPECT_TRUE(Same(ColorRGBA32(255, 0, 0, 255), GetImagePixel(level.data(), 6, 6, kTexFormatDXT1, 1, 5, 5)));
}

TEST(PixelAccess, SetPixelConvertsAndRounds)
{
    Image rgb(2, 2, kTexFormatRGB24);
    // Channels are clamped to 0..1 before scaling, so 1.2 gives 255 and -0.5 gives 0. 0.5 * 255 =
    // 127.5 rounds up to 128. The pixel at x = 1 starts 3 bytes into its row.
    SetImagePixel(rgb, 1, 1, 1, ColorRGBAf(1.2f, -0.5f, 0.5f, 1.0f));
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 128}), std::vector<uint8_t>(rgb.GetRowPtr(1) + 3, rgb.GetRowPtr(1) + 6));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SetImagePixel(rgb, 0, 0, 1, ColorRGBAf(nan, 1.0f, nan, 1.0f)); // NaN writes as 0
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0}), std::vector<uint8_t>(rgb.GetRowPtr(0), rgb.GetRowPtr(0) + 3));
    Image argb(1, 1, kTexFormatARGB32);
    SetImagePixel(argb, 5, 5, 0, ColorRGBAf(0.0f, 1.0f, 0.0f, 0.2f)); // repeat brings (5, 5) to (0, 0)
    // Alpha comes first in memory, and 0.2 * 255 = 51.
    EXPECT_EQ((std::vector<uint8_t>{51, 0, 255, 0}), std::vector<uint8_t>(argb.GetImageData(), argb.GetImageData() + 4));
    Image rgb565(1, 1, kTexFormatRGB565);
    SetImagePixel(rgb565, 0, 0, 1, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    // Green has 6 bits, so 0.5 * 63 = 31.5 rounds to 32 and sits above the 5 blue bits. Full red
    // fills the top 5 bits, 0xF800.
    EXPECT_EQ(0xF800 | (32 << 5), rgb565.GetImageData()[0] | (rgb565.GetImageData()[1] << 8));

    LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
    Image bgra(1, 1, kTexFormatBGRA32);
    // A marker value: the refused write below must leave it as it is.
    bgra.GetImageData()[0] = 7;
    SetImagePixel(bgra, 0, 0, 1, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(7, bgra.GetImageData()[0]);
    EXPECT_TRUE(log.Contains(kUnsupportedSetPixelOpFormatMessage, kLogTypeError));
}

TEST(PixelAccess, BilinearSampling)
{
    // 2 × 2 RGBA32: red 0 and 200 in row 0, 100 and 100 in row 1.
    std::vector<uint8_t> px = {0, 0, 0, 255, 200, 0, 0, 255, 100, 0, 0, 255, 100, 0, 0, 255};
    EXPECT_FLOAT_EQ(0.0f, GetImagePixelBilinear(px.data(), 2, 2, kTexFormatRGBA32, 1, 0.0f, 0.0f).r);
    // Sample positions are u * width with no half-texel shift: 0.25 * 2 = 0.5 lies midway between
    // red 0 and 200, giving 100.
    EXPECT_FLOAT_EQ(100.0f / 255.0f, GetImagePixelBilinear(px.data(), 2, 2, kTexFormatRGBA32, 1, 0.25f, 0.0f).r);
    EXPECT_FLOAT_EQ(0.0f, GetImagePixelBilinear(px.data(), 2, 2, kTexFormatRGBA32, 1, -1.0f, 0.0f).r); // clamp: column 0
    // 0.75 * 2 = 1.5 lies between column 1 (200) and column 2, which repeats to column 0 (0), so
    // the result is again 100.
    EXPECT_FLOAT_EQ(100.0f / 255.0f, GetImagePixelBilinear(px.data(), 2, 2, kTexFormatRGBA32, 0, 0.75f, 0.0f).r); // repeat wraps
    // Alpha is 255 in all four texels, so any position must give exactly 1; weights that don't add
    // up to 1 would show here.
    EXPECT_FLOAT_EQ(1.0f, GetImagePixelBilinear(px.data(), 2, 2, kTexFormatRGBA32, 1, 0.3f, 0.6f).a);

    // DXT: a 4 × 4 block of one colour samples to that colour inside and at the edge.
    const uint8_t green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(1.0f, GetImagePixelBilinear(green, 4, 4, kTexFormatDXT1, 1, 0.3f, 0.3f).g);
    // 0.95 * 4 = 3.8, so the right and lower neighbours are at index 4 and must wrap back into the
    // block instead of reading past its 8 bytes.
    EXPECT_FLOAT_EQ(1.0f, GetImagePixelBilinear(green, 4, 4, kTexFormatDXT1, 0, 0.95f, 0.95f).g);

    // Far coordinates: the texel index must not leave the int range. A 4 × 1
    // row, red 0, 255, 0, 255.
    const std::vector<uint8_t> row = {0, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Here u * 4 is the column position. 0.125 gives 0.5, midway between 0 and 1, and 0.6 gives
    // 2.4, which is 0.4 of the way from column 2 to column 3. 1e9 gives 4e9, beyond the int range:
    // repeat brings it to column 0 and clamp to column 3. A NaN in either coordinate gives red 1,
    // even with u = 0, where the row itself holds 0.
    const struct
    {
        float u, v;
        TextureWrapMode wrap;
        float red;
    } far[] = {
        {0.125f, 0.0f, 0, 0.5f},  {-3.0f, 0.0f, 0, 0.0f},     {1e9f, 0.0f, 0, 0.0f},   {-1e9f, 0.0f, 0, 0.0f},
        {1e9f, 0.0f, 1, 1.0f},    {-1e9f, 0.0f, 1, 0.0f},     {FLT_MAX, 0.0f, 0, 0.0f}, {0.6f, 1e9f, 0, 0.4f},
        {nan, 0.0f, 0, 1.0f},     {0.0f, nan, 1, 1.0f},       {INFINITY, 0.0f, 1, 1.0f},
    };
    for (const auto& c : far)
        EXPECT_NEAR(c.red, GetImagePixelBilinear(row.data(), 4, 1, kTexFormatRGBA32, c.wrap, c.u, c.v).r, 1e-5f)
            << c.u << ", " << c.v << " wrap " << c.wrap;

    LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
    // Bilinear sampling accepts fewer formats than single-pixel reads: RGB565 works in
    // GetImagePixel but gives opaque white and an error here.
    const ColorRGBAf white = GetImagePixelBilinear(px.data(), 2, 2, kTexFormatRGB565, 1, 0.5f, 0.5f);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), white);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), GetImagePixelBilinear(px.data(), 2, 2, kTexFormatETC2_RGB, 1, 0.5f, 0.5f));
    EXPECT_TRUE(log.Contains(kUnsupportedGetPixelOpFormatMessage, kLogTypeError));
}

TEST(PixelAccess, GetPixelBlockChecks)
{
    std::vector<uint8_t> px(8 * 8 * 4, 0);
    ColorRGBAf out[64];
    {
        LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
        // The bounds message carries the comparison that failed, with its actual numbers, so the
        // exact text is compared.
        EXPECT_FALSE(GetImagePixelBlock(px.data(), 8, 8, kTexFormatRGBA32, -1, -1, 2, 2, out));
        EXPECT_EQ("Texture rectangle is out of bounds (-1 < 0)", log.Last());
    }
    {
        LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
        // The start is inside the image but the end is not: 6 + 4 = 10 exceeds the width of 8.
        EXPECT_FALSE(GetImagePixelBlock(px.data(), 8, 8, kTexFormatRGBA32, 6, 0, 4, 1, out));
        EXPECT_EQ("Texture rectangle is out of bounds (6 + 4 > 8)", log.Last());
    }
    {
        LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
        EXPECT_FALSE(GetImagePixelBlock(px.data(), 8, 8, kTexFormatRGBA32, 0, 0, 0, 1, out));
        EXPECT_TRUE(log.Contains("Width and height must be positive", kLogTypeError));
        // RGBA4444 can be read one pixel at a time, but the block read refuses it.
        EXPECT_FALSE(GetImagePixelBlock(px.data(), 8, 8, kTexFormatRGBA4444, 0, 0, 1, 1, out));
        EXPECT_TRUE(log.Contains(kUnsupportedGetPixelOpFormatMessage, kLogTypeError));
    }
}

TEST(PixelAccess, GetPixelBlockOfDXTMatchesSinglePixels)
{
    // A random 12 × 8 picture compressed to DXT5; any rectangle equals the
    // single-pixel reads (small ones stay on the stack, large ones not).
    std::vector<uint8_t> rgba(12 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 37 + (i >> 3));
    // 12 × 8 pixels make 3 × 2 blocks of 16 bytes each.
    std::vector<uint8_t> blocks(3 * 2 * 16);
    FastCompressImage(12, 8, rgba.data(), blocks.data(), true, false);
    struct Rect { int x, y, w, h; };
    // The first rectangle stays inside one block. The second covers columns 3 to 8 and rows 2 to
    // 6, so it starts and ends partway through blocks and touches all six. The last is the whole
    // picture.
    for (const Rect& r : {Rect{5, 5, 1, 1}, Rect{3, 2, 6, 5}, Rect{0, 0, 12, 8}})
    {
        std::vector<ColorRGBAf> out(size_t(r.w) * r.h);
        ASSERT_TRUE(GetImagePixelBlock(blocks.data(), 12, 8, kTexFormatDXT5, r.x, r.y, r.w, r.h, out.data()));
        for (int j = 0; j < r.h; ++j)
            for (int i = 0; i < r.w; ++i)
            {
                const ColorRGBA32 p = GetImagePixel(blocks.data(), 12, 8, kTexFormatDXT5, 1, r.x + i, r.y + j);
                // The output is packed to the rectangle's own width, so the row step is r.w and
                // not 12. Single reads return bytes, which are divided by 255 to match the float
                // result.
                EXPECT_FLOAT_EQ(p.r / 255.0f, out[j * r.w + i].r);
                EXPECT_FLOAT_EQ(p.a / 255.0f, out[j * r.w + i].a);
            }
    }
}

TEST(PixelAccess, SetPixelBlockChecksInOrder)
{
    std::vector<uint8_t> px(8 * 8 * 4, 0);
    const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 0)};
    struct Case { int format, x, y, w, h, count; const char* message; };
    // The first case also has a zero size, yet the format message is expected, so compressed
    // formats are refused before the size is looked at. The fourth has enough colours and fails
    // only because 7 + 2 = 9 exceeds 8. The last has a valid rectangle and count, leaving just the
    // format to refuse.
    const Case cases[] = {
        {kTexFormatDXT1, 0, 0, 0, 0, 0, kUnsupportedSetPixelOpFormatMessage},
        {kTexFormatRGBA32, 0, 0, 0, 2, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 7, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 2, 2, 4, kUnsupportedSetPixelOpFormatMessage},
    };
    for (const Case& c : cases)
    {
        LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
        EXPECT_FALSE(SetImagePixelBlock(px.data(), 8, 8, c.format, c.x, c.y, c.w, c.h, c.count, colors));
        EXPECT_TRUE(log.Contains(c.message, kLogTypeError)) << c.message;
    }
    // A refused call must write nothing, not even part of the rectangle.
    EXPECT_EQ(std::vector<uint8_t>(8 * 8 * 4, 0), px);

    std::vector<uint8_t> rgb565(8 * 2, 0);
    ASSERT_TRUE(SetImagePixelBlock(rgb565.data(), 8, 1, kTexFormatRGB565, 3, 0, 1, 1, 1, colors));
    // Pixel 3 takes bytes 6 and 7, and red is 0xF800 with its low byte first. The other bytes must
    // stay 0, which shows that a one-pixel write doesn't spill over.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i == 6 ? 0x00 : i == 7 ? 0xF8 : 0, rgb565[i]) << i;

    // The rectangle ends exactly at the image's last row and column, which is still in bounds.
    // Colours are taken row by row, so colors[0] goes to (6, 6) and colors[3], white with alpha 0,
    // to (7, 7).
    ASSERT_TRUE(SetImagePixelBlock(px.data(), 8, 8, kTexFormatARGB32, 6, 6, 2, 2, 4, colors));
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 0}), std::vector<uint8_t>(&px[(6 * 8 + 6) * 4], &px[(6 * 8 + 6) * 4 + 4]));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 255, 255}), std::vector<uint8_t>(&px[(7 * 8 + 7) * 4], &px[(7 * 8 + 7) * 4 + 4]));
}

TEST(PixelUtilities, RGBMAlphaAndPremultiply)
{
    const prcore::PixelFormat rgba = GetProphecyPixelFormat(kTexFormatRGBA32);
    std::vector<uint8_t> px = {255, 128, 0, 255, 64, 64, 64, 32};
    // The expected bytes fit colour * alpha / 255 * 4, cut off at 255: 64 * 32 / 255 * 4 is about
    // 32, while 128 * 4 saturates. Alpha is used up by the decoding and becomes 255.
    DecodeRGBM(2, 1, px.data(), 8, rgba);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 255, 32, 32, 32, 255}), px);

    const prcore::PixelFormat argb = GetProphecyPixelFormat(kTexFormatARGB32);
    std::vector<uint8_t> a = {1, 2, 3, 4, 5, 6, 7, 8};
    // The pixel format decides which byte is alpha: for ARGB32 it is byte 0 of each pixel. The
    // image is 1 wide and 2 high, so the second pixel is reached through the row size of 4.
    SetAlphaChannel(1, 2, a.data(), 4, argb, 200);
    EXPECT_EQ((std::vector<uint8_t>{200, 2, 3, 4, 200, 6, 7, 8}), a);
    // Works on the result above: red is byte 1 here, so 2 and 6 replace the two 200s.
    SetAlphaToRedChannel(2, 1, a.data(), 8, argb);
    EXPECT_EQ((std::vector<uint8_t>{2, 2, 3, 4, 6, 6, 7, 8}), a);

    std::vector<uint8_t> x = {0, 64, 255, 77};
    XenonToNormalSRGBTexture(1, 1, x.data(), 4, rgba);
    EXPECT_EQ(0, x[0]);
    EXPECT_EQ(254, x[2]); // 1.055 − 0.055 falls just short of 1 in single precision
    EXPECT_EQ(77, x[3]);
    EXPECT_GT(x[1], 0);

    Image image(1, 1, kTexFormatRGBA32);
    const uint8_t value[4] = {200, 100, 50, 128};
    std::memcpy(image.GetImageData(), value, 4);
    // Each colour is scaled by alpha / 255: 200 * 128 / 255 = 100.4 is stored as 100. Alpha itself
    // stays 128.
    Premultiply(image);
    EXPECT_EQ((std::vector<uint8_t>{100, 50, 25, 128}), std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 4));
    LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
    Image rgb(1, 1, kTexFormatRGB24);
    Premultiply(rgb);
    EXPECT_TRUE(log.Contains("Unsupported", kLogTypeError));
}

TEST(PixelUtilities, Swizzles)
{
    std::vector<uint8_t> p = {1, 2, 3, 4, 5, 6, 7, 8};
    // The length is in bytes, not pixels: 8 covers both pixels. Going from ARGB to BGRA reverses
    // the four bytes.
    SwizzleARGB32ToBGRA32(p.data(), p.size());
    EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}), p);
    // A length of 4 limits the change to the first pixel. Only bytes 0 and 2 trade places, so the
    // opposite swizzle below restores the pixel.
    SwizzleRGBA32ToBGRA32(p.data(), 4);
    EXPECT_EQ((std::vector<uint8_t>{2, 3, 4, 1, 8, 7, 6, 5}), p);
    SwizzleBGRAToRGBA32(p.data(), 4);
    EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}), p);
    std::vector<uint8_t> q = {1, 2, 3, 4, 5, 6};
    SwizzleRGB24ToBGR24(q.data(), q.size());
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 6, 5, 4}), q);
}

TEST(PixelUtilities, CompressedBlockCopies)
{
    // A DXT1 block takes 8 bytes, so the 4 × 4 source is one block and the 16 × 8 destination 4 ×
    // 2 blocks.
    std::vector<uint8_t> src(8, 0x11), dst(4 * 8 * 2, 0x77);
    // The last argument asks for the uncovered blocks to be zeroed; with false, as in the next
    // copy, they keep their old bytes.
    BlitCopyCompressedImage(kTexFormatDXT1, src.data(), 4, 4, dst.data(), 16, 8, true);
    for (size_t i = 0; i < dst.size(); ++i)
        EXPECT_EQ(i < 8 ? 0x11 : 0, dst[i]) << i;

    std::vector<uint8_t> keep(4 * 8 * 2, 0x77);
    BlitCopyCompressedImage(kTexFormatDXT1, src.data(), 4, 4, keep.data(), 16, 8, false);
    EXPECT_EQ(0x77, keep[8]);

    // A source wider and taller than the destination fills only the
    // destination's blocks: an 8 × 8 level (2 × 2 blocks) into a 4 × 4 one,
    // with a guard after it.
    std::vector<uint8_t> wide(8 * 4);
    // Different values in every byte show which source block was copied.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = uint8_t(i);
    std::vector<uint8_t> small(8 + 32, 0x55);
    BlitCopyCompressedImage(kTexFormatDXT1, wide.data(), 8, 8, small.data(), 4, 4, true);
    EXPECT_EQ(std::vector<uint8_t>(wide.begin(), wide.begin() + 8), std::vector<uint8_t>(small.begin(), small.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(32, 0x55), std::vector<uint8_t>(small.begin() + 8, small.end())) << "nothing past the destination";

    // An 8 × 8 DXT5 level has 2 × 2 blocks of 16 bytes, and the 8 × 4 source fills only the upper
    // two.
    std::vector<uint8_t> dxt5(16 * 2 * 2, 0x33);
    std::vector<uint8_t> two = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    BlitCopyCompressedDXT1ToDXT5(two.data(), 8, 4, dxt5.data(), 8, 8);
    // Each DXT1 block becomes 8 bytes of alpha followed by its unchanged colour bytes. Alpha bytes
    // of 0xFF mean both endpoints are 255 and every index is 7, which decodes to opaque. The
    // second block's colours therefore start at 16 + 8 = 24.
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), std::vector<uint8_t>(dxt5.begin(), dxt5.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(two.begin(), two.begin() + 8), std::vector<uint8_t>(dxt5.begin() + 8, dxt5.begin() + 16));
    EXPECT_EQ(9, dxt5[24]);
    EXPECT_EQ(0x33, dxt5[32]); // nothing cleared
}

TEST(PixelUtilities, PadImageBorder)
{
    Image image(4, 3, kTexFormatAlpha8);
    const uint8_t rows[3][4] = {{1, 2, 0, 0}, {3, 4, 0, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        std::memcpy(image.GetRowPtr(y), rows[y], 4);
    // The used area is the top left 2 × 2 pixels. Columns to its right repeat the last used
    // column, and the row below repeats the last used row with its padding, so the corner takes
    // the 4 from (1, 1).
    PadImageBorder(image, 2, 2);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}), std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 12));

    std::vector<uint8_t> before(image.GetImageData(), image.GetImageData() + 12);
    // With the whole image in use there is no border left, so nothing may change.
    PadImageBorder(image, 4, 3);
    EXPECT_EQ(before, std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 12));
    PadImageBorder(image, 9, 9); // a used area past the image is cut to it
    EXPECT_EQ(before, std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 12));
}
