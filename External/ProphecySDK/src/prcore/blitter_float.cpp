// Blits and clears in which a surface has half or float components. Half
// values convert through the OpenEXR-style `half` type (its rounding float
// constructor and its lookup table back to float).

#include "External/ProphecySDK/src/prcore/bitmap.h"
#include "External/ProphecySDK/src/prcore/surface.h"

#include "Runtime/Utilities/LogAssert.h"

#include <Imath/half.h>

#include <algorithm>
#include <cstring>

namespace prcore
{
namespace
{
const char* const kDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";
const char* const kOnlyRGBAFloat = "Bilinear floating-point blitter is only supported for RGBA float formats";

const float kByteToFloat = 0.003921569f; // nearest single to 1/255, multiplied

uint8_t FloatToByte(float v)
{
    if (v < 0.0f)
        return 0;
    return uint8_t(int((v > 1.0f ? 255.0f : v * 255.0f) + 0.5f));
}

// The weights add up to 1, so a grey keeps its level up to rounding.
float Intensity(float r, float g, float b)
{
    return 0.299f * r + (0.587f * g + 0.114f * b);
}

// Where each channel's component sits in a half or float pixel. Pixels step
// by the pixel size and rows by the pitch, so padded rows work too.
struct ComponentLayout
{
    int offset[4]; // red, green, blue (intensity), alpha; -1 when absent
    bool half;
    bool ia;

    explicit ComponentLayout(const PixelFormat& f) : half(f.IsHalf()), ia(f.IsIA())
    {
        const int size = half ? 2 : 4;
        // Mask bit n means component n: mask 8 is bit 3, which is byte 12 in a float pixel and
        // byte 6 in a half pixel.
        for (int k = 0; k < 4; ++k)
            offset[k] = f.mask[k] ? HighestBit(f.mask[k]) * size : -1;
    }
    bool Has(int k) const { return offset[k] >= 0; }
    // Needs Has(k), as does Store: an absent channel has offset -1, which would point in front of
    // the pixel. memcpy makes no demand on the pointer's alignment.
    float Load(const uint8_t* pixel, int k) const
    {
        if (half)
        {
            Imath::half h;
            unsigned short bits;
            std::memcpy(&bits, pixel + offset[k], 2);
            h.setBits(bits);
            return float(h);
        }
        float v;
        std::memcpy(&v, pixel + offset[k], 4);
        return v;
    }
    // Missing components read as 1.
    float LoadOr1(const uint8_t* pixel, int k) const { return Has(k) ? Load(pixel, k) : 1.0f; }
    void Store(uint8_t* pixel, int k, float v) const
    {
        if (half)
        {
            const unsigned short bits = Imath::half(v).bits();
            std::memcpy(pixel + offset[k], &bits, 2);
        }
        else
            std::memcpy(pixel + offset[k], &v, 4);
    }
};

// The five 8-bit-per-channel integer layouts converted without a temporary;
// a channel is the byte at highbit / 8.
bool IsDirectLayout(const PixelFormat& f)
{
    static const PixelFormat direct[5] = {
        PixelFormat(PIXELFORMAT_INTEGER | PIXELFORMAT_RGBA | 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
        PixelFormat(PIXELFORMAT_INTEGER | PIXELFORMAT_RGBA | 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF),
        PixelFormat(PIXELFORMAT_INTEGER | PIXELFORMAT_RGBA | 24, 0xFF0000, 0xFF00, 0xFF, 0),
        PixelFormat(PIXELFORMAT_INTEGER | PIXELFORMAT_RGBA | 24, 0xFF, 0xFF00, 0xFF0000, 0),
        PixelFormat(PIXELFORMAT_INTEGER | PIXELFORMAT_IA | 8, 0, 0, 0xFF, 0),
    };
    for (const PixelFormat& d : direct)
        if (d == f)
            return true;
    return false;
}

// 0xFF0000 has top bit 23 and gives byte 2, counted in little-endian order; an absent channel
// gives -1. This fits channels that fill a whole byte, so the callers' wrappers test
// IsDirectLayout first.
int ByteOffset(uint32_t mask)
{
    return mask ? HighestBit(mask) / 8 : -1;
}

// Source channels must be whole bytes. Writes the overlap of the two surfaces and leaves the rest
// of dest alone.
void BlitIntegerToFloat(Surface& dest, const Surface& source)
{
    const ComponentLayout d(dest.format);
    int so[4];
    for (int k = 0; k < 4; ++k)
        so[k] = ByteOffset(source.format.mask[k]);
    // Grey sources feed their one byte to red, green and blue, so the loop below needs no case for
    // them.
    if (source.format.IsIA())
        so[0] = so[1] = so[2] = ByteOffset(source.format.GetIntensityMask());
    const int sb = source.format.GetBytes(), db = dest.format.GetBytes();
    const int w = std::min(dest.width, source.width), h = std::min(dest.height, source.height);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* s = source.image + ptrdiff_t(y) * source.pitch;
        uint8_t* o = dest.image + ptrdiff_t(y) * dest.pitch;
        for (int x = 0; x < w; ++x, s += sb, o += db)
        {
            if (!d.ia)
            {
                for (int k = 0; k < 4; ++k)
                    if (d.Has(k))
                        d.Store(o, k, so[k] >= 0 ? float(s[so[k]]) * kByteToFloat : 1.0f);
                continue;
            }
            // 255 stands in for a missing channel and becomes 1 after the division. This branch
            // divides by 255, while the one above multiplies by the rounded reciprocal, so the
            // last bit can differ.
            auto byteOf = [&](int k) { return so[k] >= 0 ? float(s[so[k]]) : 255.0f; };
            if (d.Has(CHANNEL_BLUE))
                d.Store(o, CHANNEL_BLUE,
                        Intensity(byteOf(0) / 255.0f, byteOf(1) / 255.0f, byteOf(2) / 255.0f));
            if (d.Has(CHANNEL_ALPHA))
                d.Store(o, CHANNEL_ALPHA, byteOf(3) / 255.0f);
        }
    }
}

// Destination channels must be whole bytes: either a direct layout or the temporary of
// BlitFloatToIntegerInternal.
void BlitFloatToInteger(Surface& dest, const Surface& source)
{
    const ComponentLayout s(source.format);
    int doff[4];
    for (int k = 0; k < 4; ++k)
        doff[k] = ByteOffset(dest.format.mask[k]);
    const bool destIA = dest.format.IsIA();
    const int sb = source.format.GetBytes(), db = dest.format.GetBytes();
    const int w = std::min(dest.width, source.width), h = std::min(dest.height, source.height);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* p = source.image + ptrdiff_t(y) * source.pitch;
        uint8_t* o = dest.image + ptrdiff_t(y) * dest.pitch;
        for (int x = 0; x < w; ++x, p += sb, o += db)
        {
            uint8_t c[4];
            if (!s.ia)
            {
                const float rf = s.LoadOr1(p, 0), gf = s.LoadOr1(p, 1), bf = s.LoadOr1(p, 2);
                if (destIA)
                {
                    // Weighing works on the unclamped floats, and the result is clamped and
                    // rounded once.
                    c[0] = c[1] = c[2] = FloatToByte(Intensity(rf, gf, bf));
                }
                else
                {
                    c[0] = FloatToByte(rf);
                    c[1] = FloatToByte(gf);
                    c[2] = FloatToByte(bf);
                }
            }
            else
                c[0] = c[1] = c[2] = FloatToByte(s.LoadOr1(p, CHANNEL_BLUE));
            c[3] = FloatToByte(s.LoadOr1(p, CHANNEL_ALPHA));
            // The 8-bit grey layout has an offset for the blue slot alone, so one of the three
            // equal values is stored.
            for (int k = 0; k < 4; ++k)
                if (doff[k] >= 0)
                    o[doff[k]] = c[k];
        }
    }
}

void BlitIntegerToFloatInternal(Surface& dest, const Surface& source)
{
    if (IsDirectLayout(source.format))
    {
        BlitIntegerToFloat(dest, source);
        return;
    }
    // The temporary has the source's size and is freed on return. GetPalFormat has to be a layout
    // with one byte per channel, since the second step reads it through ByteOffset.
    Bitmap temp(source.width, source.height, GetPalFormat());
    temp.BlitImage(source, Surface::BLIT_COPY);
    BlitIntegerToFloat(dest, temp);
}

void BlitFloatToIntegerInternal(Surface& dest, const Surface& source)
{
    if (IsDirectLayout(dest.format))
    {
        BlitFloatToInteger(dest, source);
        return;
    }
    // Rounding to bytes comes first and the cut to the final bits second: 0.5 becomes 128 and then
    // 16 in a five-bit channel.
    Bitmap temp(dest.width, dest.height, GetPalFormat());
    BlitFloatToInteger(temp, source);
    dest.BlitImage(temp, Surface::BLIT_COPY);
}

// Copies between half and float layouts by way of four floats in the order red, green, blue,
// alpha, so channel order and component size may differ on the two sides. Equal formats take the
// same way.
void BlitCopyFloat(Surface& dest, const Surface& source)
{
    const ComponentLayout d(dest.format), s(source.format);
    const int sb = source.format.GetBytes(), db = dest.format.GetBytes();
    const int w = std::min(dest.width, source.width), h = std::min(dest.height, source.height);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* p = source.image + ptrdiff_t(y) * source.pitch;
        uint8_t* o = dest.image + ptrdiff_t(y) * dest.pitch;
        for (int x = 0; x < w; ++x, p += sb, o += db)
        {
            float c[4];
            if (s.ia)
                c[0] = c[1] = c[2] = s.LoadOr1(p, CHANNEL_BLUE); // COPY_FRGB_FI
            else
                for (int k = 0; k < 3; ++k)
                    c[k] = s.LoadOr1(p, k);
            c[3] = s.LoadOr1(p, CHANNEL_ALPHA);
            // Intensity lives in the blue slot, so just c[2] changes. Between two grey formats it
            // passes through unweighed.
            if (d.ia && !s.ia)
                c[2] = Intensity(c[0], c[1], c[2]); // COPY_FI_FRGB
            for (int k = 0; k < 4; ++k)
                if (d.Has(k))
                    d.Store(o, k, c[k]); // COPY_FLOAT_FLOAT
        }
    }
}

// Gives step and start in 16.16 fixed point for sampling s source pixels at d places. Shrinking 4
// to 2 gives step 0x20000 and start 0x8000, so the samples fall at 0.5 and 2.5, the middle of each
// pair. d must be at least 1, and s must be below 32768 for the shift to fit an int.
void BilinearFloatSteps(int s, int d, int& step, uint32_t& start)
{
    if (d < s)
    {
        step = (s << 16) / d;
        start = uint32_t(step / 2 - 0x8000);
    }
    else
    {
        // Spreads the samples from the first source pixel to the last: 2 to 3 gives 0x8000, thus
        // 0, 0.5 and 1. With d == 1 the divisor would be 0, so 1 is used; a source of one pixel
        // then gives step 0.
        step = ((s << 16) - 0x10000) / (d == 1 ? 1 : d - 1);
        start = 0;
    }
}

// Needs equal formats of four floats. The four components blend alike, so their order does not
// matter. On a refusal dest keeps its contents.
void BlitBilinearFloat(Surface& dest, const Surface& source)
{
    if (dest.format != source.format)
    {
        ErrorString(kDifferentFormats);
        return;
    }
    if (source.format.GetBits() != 128)
    {
        ErrorString(kOnlyRGBAFloat);
        return;
    }
    const int sw = source.width, sh = source.height, dw = dest.width, dh = dest.height;
    int ustep, vstep;
    uint32_t ustart, v;
    BilinearFloatSteps(sw, dw, ustep, ustart);
    BilinearFloatSteps(sh, dh, vstep, v);
    const float kInv = 1.0f / 65536.0f;
    // The high 16 bits of v pick the source row, and the low 16 bits are the weight of the row
    // below it.
    for (int r = 0; r < dh; ++r, v += uint32_t(vstep))
    {
        const int row = int(v >> 16);
        const float* top = reinterpret_cast<const float*>(source.image + ptrdiff_t(row) * source.pitch);
        // At the last row the row below is the row itself, which keeps the read inside the image;
        // x1 does the same for columns.
        const float* bottom = row + 1 < sh ? reinterpret_cast<const float*>(source.image + ptrdiff_t(row + 1) * source.pitch) : top;
        const float fy = float(v & 0xFFFF) * kInv;
        float* out = reinterpret_cast<float*>(dest.image + ptrdiff_t(r) * dest.pitch);
        uint32_t u = ustart;
        for (int i = 0; i < dw; ++i, u += uint32_t(ustep))
        {
            const int x = int(u >> 16);
            const float fx = float(u & 0xFFFF) * kInv;
            const int x1 = x + 1 < sw ? x + 1 : x;
            for (int c = 0; c < 4; ++c)
            {
                const float p00 = top[x * 4 + c], p01 = top[x1 * 4 + c];
                const float p10 = bottom[x * 4 + c], p11 = bottom[x1 * 4 + c];
                out[i * 4 + c] = (p00 * (1.0f - fx) + p01 * fx) * (1.0f - fy) + (p10 * (1.0f - fx) + p11 * fx) * fy;
            }
        }
    }
}
} // namespace

// At least one side must be half or float, since two integer formats would end in BlitCopyFloat,
// which reads components as floats. Without a scaling mode the sizes may differ and the overlap is
// copied. BLIT_SCALE filters just like BLIT_BILINEAR_SCALE here.
void Surface::BlitImageFloat(const Surface& source, BlitMode mode)
{
    const bool scale = (width != source.width || height != source.height) &&
                       (mode == BLIT_SCALE || mode == BLIT_BILINEAR_SCALE);
    const bool sourceInt = source.format.IsInteger(), destInt = format.IsInteger();

    if (sourceInt && !destInt)
    {
        if (!scale)
            BlitIntegerToFloatInternal(*this, source);
        else if (format.IsFloat())
        {
            // Converts at the source's size and scales afterwards; the temporary has this
            // surface's format so that BlitBilinearFloat finds equal formats.
            Bitmap temp(source.width, source.height, format);
            BlitIntegerToFloatInternal(temp, source);
            BlitBilinearFloat(*this, temp);
        }
        else
            ErrorString(kOnlyRGBAFloat);
        return;
    }
    if (!sourceInt && destInt)
    {
        if (!scale)
            BlitFloatToIntegerInternal(*this, source);
        else if (source.format.IsFloat())
        {
            // Here the scaling comes first, so blending works on floats and rounding to bytes
            // waits until the end.
            Bitmap temp(width, height, source.format);
            BlitBilinearFloat(temp, source);
            BlitFloatToIntegerInternal(*this, temp);
        }
        else
            ErrorString(kOnlyRGBAFloat);
        return;
    }
    if (!scale)
    {
        BlitCopyFloat(*this, source);
        return;
    }
    if (format.IsFloat() && source.format.IsFloat())
        BlitBilinearFloat(*this, source);
    else if (format.IsHalf() && source.format.IsHalf() && format == source.format)
        ErrorString(kOnlyRGBAFloat);
    else
        ErrorString(kDifferentFormats);
}

void Surface::ClearImageFloat(const color32& color, int mode)
{
    if (!width || !height || !image)
        return;
    const ComponentLayout d(format);
    float c[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    // Rounds to half before weighing, so an intensity is built from values a half can hold; the
    // result is rounded again below.
    if (d.half)
        for (float& v : c)
            v = float(Imath::half(v));
    if (d.ia)
        c[2] = Intensity(c[0], c[1], c[2]);
    if (d.half)
        c[2] = float(Imath::half(c[2]));

    // A mode outside the three below returns without writing.
    bool writeColor = false, writeAlpha = false;
    switch (mode)
    {
        case CLEAR_COLOR_ALPHA: writeColor = writeAlpha = true; break;
        case CLEAR_ALPHA: writeAlpha = true; break;
        case CLEAR_COLOR: writeColor = true; break;
        default: return;
    }
    const int bytes = format.GetBytes();
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image + ptrdiff_t(y) * pitch;
        for (int x = 0; x < width; ++x, p += bytes)
        {
            // In a grey format red and green are absent, so this loop stores just the intensity
            // from c[2].
            for (int k = 0; k < 3; ++k)
                if (writeColor && d.Has(k))
                    d.Store(p, k, c[k]);
            if (writeAlpha && d.Has(CHANNEL_ALPHA))
                d.Store(p, CHANNEL_ALPHA, c[3]);
        }
    }
}
} // namespace prcore
