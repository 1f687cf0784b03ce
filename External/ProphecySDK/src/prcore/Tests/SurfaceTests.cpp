/*
 * Checks the integer side of the pixel kit: mask and grey arithmetic, rectangles, copies and
 * scales between integer formats, clears, flips, owning bitmaps, and what misuse logs. Many tests
 * wrap a vector in a Surface through View, run a call and compare the vector, since the surface
 * writes into that memory. Destinations start with a marker value where a test must show that
 * pixels were left alone. The two-thread test depends on the state of the process, as it needs
 * tables that no earlier call has built.
 */
#include "External/ProphecySDK/src/prcore/bitmap.h"
#include "External/ProphecySDK/src/prcore/blitter_integer.h"
#include "External/ProphecySDK/src/prcore/rect.h"
#include "External/ProphecySDK/src/prcore/surface.h"

#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace prcore;

namespace
{
const PixelFormat& StdFormat(int i) { return GetStdFormats()[i]; }

// Rows are packed: the pitch comes from the format's pixel size, not from T, so a byte vector can
// hold 32-bit pixels. The vector must stay alive and keep its size while the surface is used.
template<class T>
Surface View(std::vector<T>& pixels, int w, int h, const PixelFormat& f)
{
    return Surface(w, h, w * f.GetBytes(), f, pixels.data());
}
} // namespace

TEST(PixelFormat, ComputeMaskGivesSizeAndTopBit)
{
    struct Case { uint32_t mask; int size, high; };
    // 0x07E0 covers bits 5 to 10, hence size 6 and top bit 10. An empty mask gives size 0 and 255
    // as its top bit.
    const Case cases[] = {{0xF800, 5, 15}, {0x07E0, 6, 10}, {0xFF000000, 8, 31}, {0x8000, 1, 15}, {0, 0, 255}, {0x03E0, 5, 9}};
    for (const Case& c : cases)
    {
        uint8_t size, high;
        PixelFormat::ComputeMask(c.mask, size, high);
        EXPECT_EQ(c.size, size) << std::hex << c.mask;
        EXPECT_EQ(c.high, high) << std::hex << c.mask;
    }
}

TEST(PixelFormat, GreyWeightsOfWhiteSumTo254)
{
    // ClearImageModes expects the same 254 when it clears an i8 surface to white.
    EXPECT_EQ(254u, MonoIntensity(GetPalMono(), 255, 255, 255));
    EXPECT_EQ(0u, MonoIntensity(GetPalMono(), 0, 0, 0));
}

TEST(Rect, IntersectAndPointInside)
{
    Rect r(9, 9, 9, 9);
    // The first rectangle ends at x = 4, where the second begins. The right edge is exclusive, so
    // touching is no overlap.
    EXPECT_FALSE(r.Intersect(Rect(0, 0, 4, 4), Rect(4, 0, 2, 2)));
    EXPECT_EQ(9, r.x); // unchanged on failure
    ASSERT_TRUE(r.Intersect(Rect(0, 0, 4, 4), Rect(2, 2, 4, 4)));
    EXPECT_EQ(2, r.x);
    EXPECT_EQ(2, r.y);
    EXPECT_EQ(2, r.width);
    EXPECT_EQ(2, r.height);
    EXPECT_FALSE(r.PointInside(r.x + r.width, r.y));
    EXPECT_TRUE(r.PointInside(r.x, r.y));
    EXPECT_FLOAT_EQ(2.0f, Rect(0, 0, 4, 2).GetAspect());
}

TEST(IntegerBlitter, DedicatedPairExamples)
{
    struct Case { int src, dst; uint32_t in, out; };
    // Channels of 5 and 6 bits widen with zeros below (31 becomes 0xF8), while a 4-bit 5 is
    // doubled to 0x55. A source without alpha gives a set alpha bit, and a one-bit alpha widens to
    // full. Narrowing keeps the top bits: 0x80FF8040 gives 8, F, 8, 4.
    const Case cases[] = {
        {STDFORMAT_RGB565, STDFORMAT_ARGB8888, 0xFFFF, 0xFFF8FCF8},
        {STDFORMAT_ARGB8888, STDFORMAT_ARGB4444, 0x80FF8040, 0x8F84},
        {STDFORMAT_ARGB1555, STDFORMAT_ARGB4444, 0x8000, 0xF000},
        {STDFORMAT_ARGB1555, STDFORMAT_ARGB8888, 0x8000, 0xFF000000},
        {STDFORMAT_ARGB4444, STDFORMAT_ARGB8888, 0x5000, 0x55000000},
        {STDFORMAT_RGB888, STDFORMAT_ARGB1555, 0xFFFFFF, 0xFFFF},
        {STDFORMAT_ARGB8888, STDFORMAT_RGB332, 0x00FF00FF, 0xE3},
    };
    for (const Case& c : cases)
        for (int stretch = 0; stretch < 2; ++stretch)
        {
            // Stretch 1 → 2 pixels exercises the stretch-and-remap loop too.
            std::vector<uint8_t> src(8), dst(16, 0);
            // Copies the low bytes of the value, which relies on little-endian order; a 16-bit
            // format takes two of the four.
            std::memcpy(src.data(), &c.in, StdFormat(c.src).GetBytes());
            Surface s = View(src, 1, 1, StdFormat(c.src));
            Surface d = View(dst, stretch ? 2 : 1, 1, StdFormat(c.dst));
            d.BlitImage(s, stretch ? Surface::BLIT_SCALE : Surface::BLIT_COPY);
            uint32_t out = 0;
            std::memcpy(&out, dst.data(), StdFormat(c.dst).GetBytes());
            EXPECT_EQ(c.out, out) << c.src << " -> " << c.dst << " stretch " << stretch;
        }
}

TEST(IntegerBlitter, CopyBetweenDifferentSizesTouchesOnlyTheOverlap)
{
    const PixelFormat& f = StdFormat(STDFORMAT_ARGB8888);
    std::vector<uint32_t> src(16), dst(16, 0xDEADBEEF);
    for (int i = 0; i < 16; ++i)
        src[i] = i;
    Surface d = View(dst, 8, 2, f);
    d.BlitImage(View(src, 4, 4, f), Surface::BLIT_COPY);
    // The overlap is 4 wide and 2 high: pixel (3, 1) is source 7, while columns 4 to 7 keep the
    // marker.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(x < 4 ? uint32_t(y * 4 + x) : 0xDEADBEEFu, dst[y * 8 + x]) << x << "," << y;
}

TEST(IntegerBlitter, EmptySurfacesChangeNothing)
{
    const PixelFormat& f = StdFormat(STDFORMAT_ARGB8888);
    std::vector<uint32_t> a(4, 1), b(4, 2);
    Surface empty;
    Surface d = View(a, 2, 2, f);
    d.BlitImage(empty, Surface::BLIT_COPY);
    EXPECT_EQ(1u, a[0]);
    // Has a size but no memory, so a null image has to be caught apart from the size.
    Surface noImage(2, 2, 8, f, nullptr);
    d.BlitImage(noImage, Surface::BLIT_SCALE);
    empty.BlitImage(View(b, 2, 2, f), Surface::BLIT_COPY);
    EXPECT_EQ(1u, a[0]);

    // A negative size is empty as well, on either side.
    for (int w : {-1, -4})
    {
        Surface negative(w, 2, 8, f, a.data());
        negative.BlitImage(View(b, 2, 2, f), Surface::BLIT_COPY);
        d.BlitImage(Surface(w, 2, 8, f, b.data()), Surface::BLIT_COPY);
        EXPECT_EQ(1u, a[0]) << w;
    }
}

TEST(IntegerBlitter, ScaledSourcesBeyondTheFixedPointRangeAreLeftAlone)
{
    const PixelFormat& f = StdFormat(STDFORMAT_ARGB8888);
    // Scaling puts a width in 16.16 fixed point: 32768 << 16 is 2^31, one more than a signed
    // 32-bit integer holds, while 32767 still fits.
    std::vector<uint32_t> wide(32768, 5), dst(2, 7);
    Surface d = View(dst, 2, 1, f);
    for (Surface::BlitMode mode : {Surface::BLIT_SCALE, Surface::BLIT_BILINEAR_SCALE})
    {
        d.BlitImage(View(wide, 32768, 1, f), mode);
        EXPECT_EQ((std::vector<uint32_t>{7, 7}), dst) << mode;
    }
    std::vector<uint32_t> narrow(32767, 5);
    d.BlitImage(View(narrow, 32767, 1, f), Surface::BLIT_SCALE);
    EXPECT_EQ((std::vector<uint32_t>{5, 5}), dst) << "below the limit it scales";
}

TEST(IntegerBlitter, BilinearBetweenDifferentFormatsSamplesNearest)
{
    // 8 × 8 rgb565, each pixel a distinct value of red; halving by nearest
    // picks odd source columns and rows ((2i + 1) with ustart = step / 2).
    std::vector<uint16_t> src(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src[y * 8 + x] = uint16_t(((x + y * 4) & 31) << 11);
    std::vector<uint32_t> dst(16);
    Surface d = View(dst, 4, 4, StdFormat(STDFORMAT_ARGB8888));
    d.BlitImage(View(src, 8, 8, StdFormat(STDFORMAT_RGB565)), Surface::BLIT_BILINEAR_SCALE);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // For x = y = 1 this is source pixel (3, 3) with red 3 + 12 = 15. Five bits widen by a
            // shift of 3 and red starts at bit 16, hence the shift by 19.
            const uint32_t r5 = ((2 * x + 1) + (2 * y + 1) * 4) & 31;
            EXPECT_EQ(0xFF000000u | (r5 << 19), dst[y * 4 + x]) << x << "," << y;
        }
}

TEST(IntegerBlitter, BilinearEnlargeHitsBothEnds)
{
    // 2 × 1 → 3 × 1 argb8888: ends land on the source pixels, middle blends.
    std::vector<uint32_t> src = {0xFF000000, 0xFF0000FE}, dst(3);
    Surface d = View(dst, 3, 1, StdFormat(STDFORMAT_ARGB8888));
    d.BlitImage(View(src, 2, 1, StdFormat(STDFORMAT_ARGB8888)), Surface::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(0xFF000000u, dst[0]);
    // The middle sample lies halfway, and half of 0xFE is exactly 0x7F, so no rounding enters
    // here.
    EXPECT_EQ(0xFF00007Fu, dst[1]);
    EXPECT_EQ(0xFF0000FEu, dst[2]);
}

TEST(Surface, PositionedBlitClips)
{
    const PixelFormat& f = StdFormat(STDFORMAT_ARGB8888);
    std::vector<uint32_t> src(16), dst(16, 0);
    for (int i = 0; i < 16; ++i)
        src[i] = 100 + i;
    Surface d = View(dst, 4, 4, f);
    d.BlitImage(-2, -2, View(src, 4, 4, f));
    // The source starts two pixels up and left, so its lower right quarter lands in the upper
    // left: dst (0, 0) is source (2, 2), which holds 110.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(x < 2 && y < 2 ? uint32_t(100 + (y + 2) * 4 + x + 2) : 0u, dst[y * 4 + x]);
    std::vector<uint32_t> before = dst;
    d.BlitImage(4, 0, View(src, 4, 4, f));
    EXPECT_EQ(before, dst);
}

TEST(Surface, ClearImageModes)
{
    // The fields are in the order blue, green, red, alpha, so 255 is red and 128 is alpha.
    color32 red = {0, 0, 255, 128};
    std::vector<uint16_t> p16(4, 0x1234);
    Surface argb4444 = View(p16, 2, 2, StdFormat(STDFORMAT_ARGB4444));
    argb4444.ClearImage(red, Surface::CLEAR_COLOR_ALPHA);
    EXPECT_EQ(0x8F00, p16[3]);

    std::vector<uint16_t> p565(4, 0x1234);
    Surface rgb565 = View(p565, 2, 2, StdFormat(STDFORMAT_RGB565));
    rgb565.ClearImage(red, Surface::CLEAR_ALPHA);
    EXPECT_EQ(0x1234, p565[0]);

    std::vector<uint32_t> p32(4, 0x7F000000);
    Surface argb8888 = View(p32, 2, 2, StdFormat(STDFORMAT_ARGB8888));
    argb8888.ClearImage(red, Surface::CLEAR_COLOR);
    EXPECT_EQ(0x7FFF0000u, p32[2]);

    std::vector<uint8_t> p8(4, 0);
    Surface i8 = View(p8, 2, 2, StdFormat(STDFORMAT_I8));
    i8.ClearImage(color32{255, 255, 255, 255}, Surface::CLEAR_COLOR_ALPHA);
    EXPECT_EQ(254, p8[1]);

    std::vector<uint8_t> p24(6 * 2, 0);
    Surface rgb888(2, 2, 6, StdFormat(STDFORMAT_RGB888), p24.data());
    rgb888.ClearImage(color32{1, 2, 3, 4}, Surface::CLEAR_COLOR_ALPHA);
    // Memory order is blue, green, red; the colour's alpha has no place in this format.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}), p24);
}

TEST(Surface, FlipImageY)
{
    std::vector<uint8_t> p = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Surface three(1, 3, 3, StdFormat(STDFORMAT_RGB888), p.data());
    three.FlipImageY();
    EXPECT_EQ((std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}), p);
    Surface one(1, 1, 3, StdFormat(STDFORMAT_RGB888), p.data());
    one.FlipImageY();
    EXPECT_EQ(7, p[0]);
}

TEST(Bitmap, AssignmentKeepsMemoryWhenShapeMatches)
{
    const PixelFormat& f = StdFormat(STDFORMAT_ARGB8888);
    Bitmap a(4, 4, f), b(4, 4, f);
    std::memset(a.image, 0x5A, 64);
    uint8_t* before = b.image;
    b = a;
    // Equal pitch and height mean an equal byte count, so the block is kept and pointers to it
    // stay valid.
    EXPECT_EQ(before, b.image);
    EXPECT_EQ(0x5A, b.image[63]);
    Bitmap c(a);
    // A copy needs its own block, as each destructor deletes its image.
    EXPECT_NE(a.image, c.image);
    EXPECT_EQ(0, std::memcmp(a.image, c.image, 64));

    std::vector<uint8_t> padded(3 * 8, 7);
    Bitmap packed(Surface(2, 3, 8, StdFormat(STDFORMAT_RGB888), padded.data()));
    EXPECT_EQ(6, packed.pitch);
}

TEST(PixelKit, FirstBlitsOnTwoThreadsAtOnceSeeTheSameTables)
{
    // Each test runs in its own process, so the tables are not built yet:
    // both threads race to build them with their first blit (a conversion to
    // grey, which reads the grey weights).
    std::vector<uint32_t> src(64 * 64);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint32_t(i * 2654435761u);
    std::vector<uint8_t> a(64 * 64), b(64 * 64);
    // The first kit calls of this test are in this lambda, so no call made before the threads
    // start can build the tables. Each thread writes its own vector, and the shared source is just
    // read.
    auto blit = [&](std::vector<uint8_t>* out) {
        Surface d(64, 64, 64, StdFormat(STDFORMAT_I8), out->data());
        d.BlitImage(Surface(64, 64, 256, StdFormat(STDFORMAT_ARGB8888), src.data()), Surface::BLIT_COPY);
    };
    std::thread t1(blit, &a), t2(blit, &b);
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    // Comparing a with b would pass if both were wrong alike, so one pixel is also checked against
    // the weights themselves.
    EXPECT_EQ(MonoIntensity(GetPalMono(), (src[5] >> 16) & 0xFF, (src[5] >> 8) & 0xFF, src[5] & 0xFF), a[5]);
}

TEST(PixelKit, MisuseIsAnAssertionAndTheKitCarriesOn)
{
    LogMessageCapture log(LogMessageCapture::kMainThreadOnly);
    Surface empty(0, 4, 0, StdFormat(STDFORMAT_ARGB8888), nullptr);
    std::vector<uint32_t> px(4, 7);
    Surface d(2, 2, 8, StdFormat(STDFORMAT_ARGB8888), px.data());
    d.BlitImage(1, 1, Surface());
    Bitmap none(0, 3, StdFormat(STDFORMAT_RGB565));
    // The whole list is compared, so the order of the messages counts and a fourth one would fail
    // the test; the default Surface() logs nothing.
    EXPECT_EQ((std::vector<std::string>{"width <= 0 || height <= 0", "!image || !source.image", "w <= 0 || h <= 0"}),
              log.MessagesOfType(kLogTypeAssert));
    EXPECT_EQ(0, empty.width);
    EXPECT_EQ(4, empty.height); // the values are kept
    EXPECT_EQ(7u, px[3]);
    EXPECT_EQ(nullptr, none.image);
}
