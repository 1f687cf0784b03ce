#pragma once
// The integer blitter: converts and scales rows of packed integer pixels.
//
// Surface::BlitImage builds one Blitter per blit; its constructor takes every
// decision that does not change along a row (which inner loop, the shift and
// mask of each channel), and the row driver calls `func` once per
// destination row. The six common formats (rgb332, rgb565, rgb888, argb1555,
// argb4444, argb8888) have dedicated loops with literal shifts; every other
// pair goes through generic loops by bytes per pixel.

#include "External/ProphecySDK/src/prcore/pixelformat.h"

namespace prcore
{
enum BlitterMode
{
    BLITTER_STRETCH = 1,
    BLITTER_REMAP = 2,
    BLITTER_BILINEAR = 4
};

// ((p >> right) << left) & mask; all zeros contributes nothing.
struct ChannelTransform
{
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t mask = 0;
    uint32_t Apply(uint32_t p) const { return ((p >> right) << left) & mask; }
};

// One destination row.
struct InnerInfo
{
    uint8_t* dest = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* source2 = nullptr; // next source row (bilinear only)
    int count = 0;                    // destination pixels to produce
    uint32_t ustart = 0;              // 16.16 source column of the first pixel
    int ustep = 0;                    // 16.16 source columns per pixel
    uint32_t vfrac = 0;               // 0..65535 from source to source2
};

class Blitter;
typedef void (*InnerFunc)(const Blitter& blitter, const InnerInfo& info);

class Blitter
{
public:
    // func stays null when no loop applies (more than 32 bits per pixel, or
    // a mode not listed in BlitterMode combinations 1, 2, 3, 5).
    Blitter(const PixelFormat& dest, const PixelFormat& source, int mode);

    // Remap: per destination channel. Bilinear: per channel of the format
    // (blue is the intensity of an IA format), widening to 8 bits.
    ChannelTransform red, green, blue, alpha;
    ChannelTransform intensity; // 8-bit intensity into an IA destination
    uint32_t alphafill = 0;     // ORed into every converted pixel
    PixelFormat dest;
    PixelFormat source;
    int mode = 0;
    InnerFunc func = nullptr;

private:
    void BuildRemapTransforms();
    void BuildBilinearTransforms();
};
} // namespace prcore
