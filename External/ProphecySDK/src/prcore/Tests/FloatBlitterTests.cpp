/*
 * Checks blits and clears on surfaces whose pixels are floats or halves, by running them on a few
 * pixels and comparing exact values. The surfaces wrap local arrays, so a test reads the result
 * straight from its array after the call. Scales that are refused are judged by the error text
 * that ErrorOf collects, and in one case also by a destination that keeps its old contents.
 */
#include "External/ProphecySDK/src/prcore/surface.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Support/LogMessageCapture.h"

using namespace prcore;

namespace
{
// The (last) error text logged while running f.
template<class F>
std::string ErrorOf(F f)
{
    LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
    f();
    const std::vector<std::string> errors = log.MessagesOfType(kLogTypeError);
    return errors.empty() ? std::string() : errors.back();
}
} // namespace

namespace
{
// Four floats alpha, red, green, blue; four halves red, green, blue, alpha.
const PixelFormat kARGBFloat(PIXELFORMAT_FLOAT | PIXELFORMAT_RGBA | 128, 2, 4, 8, 1);
// A mask bit stands for a component's position, not for bits in the pixel: 8 is bit 3, so alpha is
// the fourth half.
const PixelFormat kRGBAHalf(PIXELFORMAT_HALF | PIXELFORMAT_RGBA | 64, 1, 2, 4, 8);
const PixelFormat kIAHalf(PIXELFORMAT_HALF | PIXELFORMAT_IA | 32, 0, 0, 1, 2); // intensity, alpha
const PixelFormat& Std(int i) { return GetStdFormats()[i]; }
} // namespace

TEST(FloatBlitter, IntegerToFloatMultipliesByNearestReciprocal)
{
    uint32_t src = 0xFF8040C0; // a, r, g, b
    float dst[4];
    Surface d(1, 1, 16, kARGBFloat, dst);
    d.BlitImage(Surface(1, 1, 4, Std(STDFORMAT_ARGB8888), &src), Surface::BLIT_COPY);
    EXPECT_EQ(1.0f, dst[0]);
    EXPECT_EQ(0.50196081f, dst[1]);
    EXPECT_EQ(0.25098041f, dst[2]);
    EXPECT_EQ(0.75294125f, dst[3]);

    uint8_t rgb[4] = {1, 2, 3, 0};
    d.BlitImage(Surface(1, 1, 3, Std(STDFORMAT_RGB888), rgb), Surface::BLIT_COPY);
    EXPECT_EQ(1.0f, dst[0]); // a source without alpha is opaque
}

TEST(FloatBlitter, FloatToIntegerClampsAndRounds)
{
    float src[4] = {0.998f, 1.5f, -0.2f, 0.5f}; // a, r, g, b
    uint32_t dst = 0;
    Surface d(1, 1, 4, Std(STDFORMAT_ARGB8888), &dst);
    d.BlitImage(Surface(1, 1, 16, kARGBFloat, src), Surface::BLIT_COPY);
    // 0.998 * 255 + 0.5 is 254.99 and truncates to 0xFE, 1.5 clamps to 0xFF, -0.2 clamps to 0, and
    // 0.5 gives 128.
    EXPECT_EQ(0xFEFF0080u, dst);

    // Through a temporary: rgb565 is not one of the direct layouts.
    uint16_t d565 = 0;
    Surface(1, 1, 2, Std(STDFORMAT_RGB565), &d565).BlitImage(Surface(1, 1, 16, kARGBFloat, src), Surface::BLIT_COPY);
    // Red 0xFF becomes 31 << 11 and blue 0x80 becomes 16: the rounding to 8 bits comes before the
    // cut to five.
    EXPECT_EQ(0xF810, d565);
}

TEST(FloatBlitter, BilinearFloatEnlarges)
{
    float src[8] = {0, 0, 0, 0, 1, 1, 1, 1}, dst[12];
    Surface d(3, 1, 48, kARGBFloat, dst);
    d.BlitImage(Surface(2, 1, 32, kARGBFloat, src), Surface::BLIT_BILINEAR_SCALE);
    // Indices 1, 5 and 9 are red of the three pixels; u steps by 0x8000, so they sample at 0, 0.5
    // and 1.
    EXPECT_EQ(0.0f, dst[1]);
    EXPECT_EQ(0.5f, dst[5]);
    EXPECT_EQ(1.0f, dst[9]);
}

TEST(FloatBlitter, UnsupportedScalesLeaveDestinationUnchanged)
{
    std::vector<uint32_t> src(4, 0xFFFFFFFF);
    std::vector<uint16_t> dst(8 * 4, 0x1234);
    // Four rows against the source's two make this a scale, which a half destination refuses.
    Surface d(2, 4, 16, kRGBAHalf, dst.data());
    std::string log = ErrorOf([&] { d.BlitImage(Surface(2, 2, 8, Std(STDFORMAT_ARGB8888), src.data()), Surface::BLIT_SCALE); });
    EXPECT_NE(std::string::npos, log.find("Bilinear floating-point blitter is only supported for RGBA float formats"));
    EXPECT_EQ(std::vector<uint16_t>(8 * 4, 0x1234), dst);

    std::vector<float> f(16);
    log = ErrorOf([&] { Surface(2, 2, 32, kARGBFloat, f.data()).BlitImage(d, Surface::BLIT_SCALE); });
    EXPECT_NE(std::string::npos, log.find("not supported for different pixel formats"));

    // The same conversion without scaling works.
    Surface same(2, 2, 16, kRGBAHalf, dst.data());
    same.BlitImage(Surface(2, 2, 8, Std(STDFORMAT_ARGB8888), src.data()), Surface::BLIT_COPY);
    EXPECT_EQ(Imath::half(1.0f).bits(), dst[0]);
}

TEST(FloatBlitter, CopyToIntensityHalfWeighsColours)
{
    float src[4] = {1.0f, 0.0f, 0.0f, 1.0f}; // a, r, g, b: pure blue
    uint16_t dst[2] = {};
    Surface(1, 1, 4, kIAHalf, dst).BlitImage(Surface(1, 1, 16, kARGBFloat, src), Surface::BLIT_COPY);
    EXPECT_EQ(Imath::half(0.114f).bits(), dst[0]);
    EXPECT_EQ(Imath::half(1.0f).bits(), dst[1]);
}

TEST(FloatBlitter, ClearImageFloatModes)
{
    float px[8] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    Surface s(2, 1, 32, kARGBFloat, px);
    s.ClearImage(color32{0, 0, 255, 255}, Surface::CLEAR_ALPHA);
    EXPECT_EQ(1.0f, px[0]);
    EXPECT_EQ(0.25f, px[1]);
    EXPECT_EQ(1.0f, px[4]);
    // Mode 0 matches no clear mode, so alpha keeps 1 although the colour has alpha 0.
    s.ClearImage(color32{0, 0, 255, 0}, 0);
    EXPECT_EQ(1.0f, px[0]);
    s.ClearImage(color32{0, 0, 255, 0}, Surface::CLEAR_COLOR);
    EXPECT_EQ(1.0f, px[5]);
    EXPECT_EQ(0.0f, px[6]);
    EXPECT_EQ(1.0f, px[4]);
}
