#pragma once
// The pixel kit's description of one pixel layout.
//
// A pixel of an integer format is a little-endian unsigned integer of 1 to 4
// bytes; each channel's bits are `pixel & mask`. Half and float formats hold
// one 16- or 32-bit component per channel, and each mask is a single bit
// whose index is the component's position in the pixel. Formats of the kind
// PIXELFORMAT_IA keep intensity in the blue slot and alpha in the alpha slot.

#include <cstddef>
#include <cstdint>

namespace prcore
{
enum PixelFormatKind : uint32_t
{
    PIXELFORMAT_INTEGER = 0x80000000u,
    PIXELFORMAT_HALF = 0x40000000u,
    PIXELFORMAT_FLOAT = 0x20000000u,
    PIXELFORMAT_RGBA = 0x10000000u,
    PIXELFORMAT_IA = 0x08000000u,
};

enum { CHANNEL_RED = 0, CHANNEL_GREEN = 1, CHANNEL_BLUE = 2, CHANNEL_ALPHA = 3 };

// A plain 28-byte record, copied by value; the default is all zeros.
struct PixelFormat
{
    uint32_t type = 0;           // bits 0-15 bits per pixel, 27-31 kind flags
    uint32_t mask[4] = {};       // red, green, blue (intensity), alpha
    uint8_t size[4] = {};        // channel widths, order blue, green, red, alpha
    uint8_t highbit[4] = {};     // top set bit, same order; 255 when absent

    PixelFormat() = default;
    // Integer formats: sizes and top bits follow from the masks.
    PixelFormat(uint32_t type, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

    // highbit = index of the top set bit, size = top − bottom + 1; mask 0
    // gives size 0 and highbit 255.
    static void ComputeMask(uint32_t mask, uint8_t& size, uint8_t& highbit);

    int GetBits() const { return int(type & 0xFFFF); }
    int GetBytes() const { return int((type & 0xFFFF) >> 3); }
    bool IsInteger() const { return (type & PIXELFORMAT_INTEGER) != 0; }
    bool IsHalf() const { return (type & PIXELFORMAT_HALF) != 0; }
    bool IsFloat() const { return (type & PIXELFORMAT_FLOAT) != 0; }
    bool IsIA() const { return (type & PIXELFORMAT_IA) != 0; }
    uint32_t GetRedMask() const { return mask[CHANNEL_RED]; }
    uint32_t GetGreenMask() const { return mask[CHANNEL_GREEN]; }
    uint32_t GetBlueMask() const { return mask[CHANNEL_BLUE]; }
    uint32_t GetIntensityMask() const { return mask[CHANNEL_BLUE]; }
    uint32_t GetAlphaMask() const { return mask[CHANNEL_ALPHA]; }
};

// Same for blitting: type and the four masks (sizes and top bits ignored).
bool operator==(const PixelFormat& a, const PixelFormat& b);
inline bool operator!=(const PixelFormat& a, const PixelFormat& b) { return !(a == b); }

// Index of the highest set bit; -1 for 0.
int HighestBit(uint32_t value);

// Memory order blue, green, red, alpha (alpha in bits 24-31 of the word).
struct color32
{
    uint8_t b, g, r, a;
};

// The standard integer formats that the integer blitter has dedicated loops
// for. Built once, on first use, safely against concurrent first use.
enum StandardFormat
{
    STDFORMAT_I8 = 0,
    STDFORMAT_RGB332,
    STDFORMAT_RGB565,
    STDFORMAT_RGB888,
    STDFORMAT_ARGB1555,
    STDFORMAT_ARGB4444,
    STDFORMAT_ARGB8888,
    STDFORMAT_COUNT
};
const PixelFormat* GetStdFormats();
// Index in the standard table, or -1.
int FindStdFormat(const PixelFormat& format);
// argb8888: the layout of color32.
const PixelFormat& GetPalFormat();

// Grey weights: entry v holds v × 0.114, v × 0.587, v × 0.299 (truncated) in
// bytes 0..2. Intensity of (r, g, b) = [r].byte2 + [g].byte1 + [b].byte0,
// 0 to 254. Built once, safely against concurrent first use.
struct MonoWeights
{
    uint8_t w[4];
};
const MonoWeights* GetPalMono();
inline uint32_t MonoIntensity(const MonoWeights* mono, uint32_t r, uint32_t g, uint32_t b)
{
    return uint32_t(mono[r].w[2]) + mono[g].w[1] + mono[b].w[0];
}
} // namespace prcore
