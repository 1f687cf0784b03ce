/*
 * Describes packed pixel formats by their channel masks and supplies the two lookup tables the
 * blitter shares, the standard formats and the intensity weights. Each table is built on first use
 * and only read afterwards. FindStdFormat turns a format into an index into the first, and the
 * blitter uses that index to select its dedicated loops.
 */
#include "External/ProphecySDK/src/prcore/pixelformat.h"

namespace prcore
{
int HighestBit(uint32_t value)
{
    // __builtin_clz is undefined for 0, so an empty mask is answered with -1.
    return value ? 31 - __builtin_clz(value) : -1;
}

// The size spans from the lowest to the highest set bit, so gaps in a mask would count too. For
// 0x07E0 the highest bit is 10, the lowest 5 and the size 6. An empty mask gets size 0 and 255 as
// a highbit that no real mask can have.
void PixelFormat::ComputeMask(uint32_t m, uint8_t& outSize, uint8_t& outHighbit)
{
    if (m == 0)
    {
        outSize = 0;
        outHighbit = 255;
        return;
    }
    int high = HighestBit(m);
    int low = __builtin_ctz(m);
    outHighbit = uint8_t(high);
    outSize = uint8_t(high - low + 1);
}

PixelFormat::PixelFormat(uint32_t t, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
    : type(t)
{
    mask[CHANNEL_RED] = red;
    mask[CHANNEL_GREEN] = green;
    mask[CHANNEL_BLUE] = blue;
    mask[CHANNEL_ALPHA] = alpha;
    // size and highbit run blue, green, red, alpha.
    ComputeMask(blue, size[0], highbit[0]);
    ComputeMask(green, size[1], highbit[1]);
    ComputeMask(red, size[2], highbit[2]);
    ComputeMask(alpha, size[3], highbit[3]);
}

bool operator==(const PixelFormat& a, const PixelFormat& b)
{
    // size and highbit are derived from the masks and need no comparison.
    return a.type == b.type && a.mask[0] == b.mask[0] && a.mask[1] == b.mask[1] &&
           a.mask[2] == b.mask[2] && a.mask[3] == b.mask[3];
}

namespace
{
struct StdFormatTable
{
    PixelFormat formats[STDFORMAT_COUNT];
    StdFormatTable()
    {
        const uint32_t rgba = PIXELFORMAT_INTEGER | PIXELFORMAT_RGBA;
        formats[STDFORMAT_I8] = PixelFormat(PIXELFORMAT_INTEGER | PIXELFORMAT_IA | 8, 0, 0, 0xFF, 0);
        formats[STDFORMAT_RGB332] = PixelFormat(rgba | 8, 0xE0, 0x1C, 0x03, 0);
        formats[STDFORMAT_RGB565] = PixelFormat(rgba | 16, 0xF800, 0x07E0, 0x001F, 0);
        formats[STDFORMAT_RGB888] = PixelFormat(rgba | 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
        formats[STDFORMAT_ARGB1555] = PixelFormat(rgba | 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
        formats[STDFORMAT_ARGB4444] = PixelFormat(rgba | 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        formats[STDFORMAT_ARGB8888] = PixelFormat(rgba | 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000);
    }
};

// The entries w[0], w[1] and w[2] weigh blue, green and red. Each product is truncated by itself,
// so entry 255 holds 29, 149 and 76, which add up to 254.
struct PalMonoTable
{
    MonoWeights entries[256];
    PalMonoTable()
    {
        for (int v = 0; v < 256; ++v)
        {
            // Single-precision products truncated toward zero.
            entries[v].w[0] = uint8_t(float(v) * 0.114f);
            entries[v].w[1] = uint8_t(float(v) * 0.587f);
            entries[v].w[2] = uint8_t(float(v) * 0.299f);
            entries[v].w[3] = 0;
        }
    }
};
} // namespace

// Function-local statics: the language guarantees one construction even when
// the main thread and the render thread blit for the first time together.
const PixelFormat* GetStdFormats()
{
    static const StdFormatTable table;
    return table.formats;
}

// Type and all four masks must match exactly; a format with the same masks but another type gives
// -1.
int FindStdFormat(const PixelFormat& format)
{
    const PixelFormat* formats = GetStdFormats();
    for (int i = 0; i < STDFORMAT_COUNT; ++i)
        if (formats[i] == format)
            return i;
    return -1;
}

const PixelFormat& GetPalFormat()
{
    return GetStdFormats()[STDFORMAT_ARGB8888];
}

const MonoWeights* GetPalMono()
{
    static const PalMonoTable table;
    return table.entries;
}
} // namespace prcore
