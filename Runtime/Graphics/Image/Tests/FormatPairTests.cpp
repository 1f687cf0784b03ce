// Every ordered pair of the engine's pixel formats through the kit, against a
// short reference written from the generic transform rule: each channel moves
// by the difference of the masks' top bits (narrowed by dropping low bits,
// widened with zero low bits), a source without alpha gives full alpha, and
// float components convert by × 0.003921569 and (v × 255 + 0.5). The one
// exception is the dedicated argb4444 → argb8888 loop, which widens alpha by
// replication.

#include "Runtime/Graphics/Image/Image.h"

#include "External/ProphecySDK/src/prcore/pixelformat.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// The first test pairs each of these 11 formats with all of them, itself included, which makes 121
// pairs. A format added here joins all three tests, and IntToInt's expectation about intensity
// formats must hold for it too.
const int kFormats[] = {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24,     kTexFormatRGBA32,
                        kTexFormatARGB32, kTexFormatARGBFloat, kTexFormatRGB565,   kTexFormatBGR24,
                        kTexFormatRGBA4444, kTexFormatBGRA32,  kTexFormatRGBAHalf};

// Index of the highest set bit: 0xF800 gives 15. The mask must not be zero, because __builtin_clz
// has no defined result for it, so callers handle absent channels first.
int TopBit(uint32_t m) { return 31 - __builtin_clz(m); }

uint32_t Move(uint32_t p, uint32_t s, uint32_t d)
{
    // A channel missing on either side contributes no bits, and TopBit never sees a zero mask
    // here.
    if (!s || !d)
        return 0;
    // Aligning top bits keeps the most significant part of the channel. Red from 0xF800 to
    // 0xFF0000 shifts left by 23 - 15 = 8, so 0xF800 becomes 0xF80000. Green from 0xFF00 to 0x07E0
    // shifts right by 5 to 0x07F8, and the final mask cuts that to 0x07E0.
    const int shift = TopBit(d) - TopBit(s);
    return (shift > 0 ? (p & s) << shift : (p & s) >> -shift) & d;
}

uint32_t ReadInt(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    // Starts at the last byte, so the first byte in memory ends up lowest: 11 22 33 reads as
    // 0x332211, whatever the byte order of the host.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void WriteInt(uint8_t* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = uint8_t(v);
}

// Integer pixel to integer pixel by the generic rule.
uint32_t IntToInt(uint32_t p, const prcore::PixelFormat& s, const prcore::PixelFormat& d)
{
    if (s == d)
        return p;
    uint32_t src[4] = {s.mask[0], s.mask[1], s.mask[2], s.mask[3]};
    // An intensity format has one mask for all three colours, so that mask stands in for red,
    // green and blue. If it is zero, Move returns 0 and the colours come out black.
    if (s.IsIA())
        src[0] = src[1] = src[2] = s.GetIntensityMask();
    uint32_t out = 0;
    EXPECT_TRUE(!d.IsIA() || d.GetIntensityMask() == 0); // the only IA engine format is Alpha8
    // An intensity destination takes no colour here, so only the alpha step below writes to it.
    // The expectation above fails if a format with a real intensity mask ever reaches this point.
    for (int k = 0; k < 3 && !d.IsIA(); ++k)
        out |= Move(p, src[k], d.mask[k]);
    // Without source alpha the whole destination alpha mask is set. If the destination has no
    // alpha either, that mask is 0 and nothing is added.
    out |= src[3] ? Move(p, src[3], d.mask[3]) : d.mask[3];
    const prcore::PixelFormat& argb4444 = prcore::GetStdFormats()[prcore::STDFORMAT_ARGB4444];
    const prcore::PixelFormat& argb8888 = prcore::GetStdFormats()[prcore::STDFORMAT_ARGB8888];
    // Alpha 0x8 becomes 0x88 here where the generic rule gives 0x80; the colours keep their zero
    // low bits. ReferencePixel also comes through here when it widens argb4444 on the way to a
    // float format.
    if (s == argb4444 && d == argb8888)
        out = (out & 0x00FFFFFF) | (((p >> 12) & 0xF) * 0x11u << 24);
    return out;
}

// Accepts only layouts whose channels fill whole bytes, since ReferencePixel then addresses a
// channel as byte TopBit(mask) / 8. Other integer layouts take a detour through argb8888.
bool IsDirect(const prcore::PixelFormat& f)
{
    using prcore::PixelFormat;
    const uint32_t rgba = prcore::PIXELFORMAT_INTEGER | prcore::PIXELFORMAT_RGBA;
    return f == PixelFormat(rgba | 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000) ||
           f == PixelFormat(rgba | 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF) ||
           f == PixelFormat(rgba | 24, 0xFF0000, 0xFF00, 0xFF, 0) ||
           f == PixelFormat(rgba | 24, 0xFF, 0xFF00, 0xFF0000, 0) ||
           f == PixelFormat(prcore::PIXELFORMAT_INTEGER | prcore::PIXELFORMAT_IA | 8, 0, 0, 0xFF, 0);
}

float LoadComponent(const uint8_t* p, const prcore::PixelFormat& f, int k)
{
    // In float formats a mask marks a component's place, not bits of a value: mask 0x4 has top bit
    // 2, so the component starts at byte 8 for floats and byte 4 for halves. The memcpy calls
    // avoid any need for alignment.
    const int pos = TopBit(f.mask[k]);
    if (f.IsHalf())
    {
        Imath::half h;
        uint16_t bits;
        std::memcpy(&bits, p + pos * 2, 2);
        h.setBits(bits);
        return float(h);
    }
    float v;
    std::memcpy(&v, p + pos * 4, 4);
    return v;
}

void StoreComponent(uint8_t* p, const prcore::PixelFormat& f, int k, float v)
{
    const int pos = TopBit(f.mask[k]);
    if (f.IsHalf())
    {
        // Going to half rounds the value, so the reference has to store the bits Imath produces
        // and not the float itself.
        const uint16_t bits = Imath::half(v).bits();
        std::memcpy(p + pos * 2, &bits, 2);
    }
    else
        std::memcpy(p + pos * 4, &v, 4);
}

uint8_t ToByte(float v)
{
    if (v < 0.0f)
        return 0;
    // Clamping comes before the cast, so 1.25 gives 255 and cannot wrap. Adding 0.5 before the
    // truncation rounds: 0.5 becomes 127.5 + 0.5 = 128.
    return uint8_t(int((v > 1.0f ? 255.0f : v * 255.0f) + 0.5f));
}

// Chooses one of four paths by whether source and destination are integer or float. It writes only
// the d.GetBytes() bytes of one pixel, so the callers can compare everything around it as
// untouched.
void ReferencePixel(const uint8_t* sp, const prcore::PixelFormat& s, uint8_t* dp, const prcore::PixelFormat& d)
{
    const int sb = s.GetBytes(), db = d.GetBytes();
    const prcore::PixelFormat& argb8888 = prcore::GetStdFormats()[prcore::STDFORMAT_ARGB8888];
    if (s.IsInteger() && d.IsInteger())
    {
        WriteInt(dp, db, IntToInt(ReadInt(sp, sb), s, d));
        return;
    }
    if (s.IsInteger())
    {
        // Direct layouts read bytes in place; the others go through argb8888.
        uint8_t temp[4];
        const uint8_t* bytes = sp;
        prcore::PixelFormat layout = s;
        if (!IsDirect(s))
        {
            WriteInt(temp, 4, IntToInt(ReadInt(sp, sb), s, argb8888));
            bytes = temp;
            // Bytes and layout must change together: from here on the masks describe temp, no
            // longer the source pixel.
            layout = argb8888;
        }
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t m = layout.IsIA() && k < 3 ? layout.GetIntensityMask() : layout.mask[k];
            // Mask 0xFF0000 selects byte 23 / 8 = 2. Any channel without a mask becomes 1.0, which
            // makes sources without alpha opaque.
            StoreComponent(dp, d, k, m ? float(bytes[TopBit(m) / 8]) * 0.003921569f : 1.0f);
        }
        return;
    }
    if (d.IsInteger())
    {
        uint8_t c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = ToByte(LoadComponent(sp, s, k));
        if (IsDirect(d))
        {
            // Channels the destination lacks are skipped, so alpha is dropped for 24-bit layouts.
            for (int k = 0; k < 4; ++k)
                if (d.mask[k])
                    dp[TopBit(d.mask[k]) / 8] = c[k];
            return;
        }
        // Values are rounded to 8 bits first and then cut by the generic rule, so 0.5 becomes 0x80
        // and then 0x10 in a 5-bit channel. Rounding straight to 5 bits could give other results.
        const uint32_t p8 = (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
        WriteInt(dp, db, IntToInt(p8, argb8888, d));
        return;
    }
    // No clamping between float formats: values below 0 or above 1 pass through, and only the
    // component order and precision change.
    for (int k = 0; k < 4; ++k)
        StoreComponent(dp, d, k, LoadComponent(sp, s, k));
}

void FillRandom(std::vector<uint8_t>& bytes, int format, std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    // Float formats get numbers instead of random bytes, because random bits can form NaN, which
    // ToByte cannot cast to int. The range goes past 0 and 1 on both sides so that both clamps are
    // used.
    std::uniform_real_distribution<float> value(-0.25f, 1.25f);
    if (format == kTexFormatARGBFloat)
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        {
            const float v = value(rng);
            std::memcpy(&bytes[i], &v, 4);
        }
    else if (format == kTexFormatRGBAHalf)
        for (size_t i = 0; i + 2 <= bytes.size(); i += 2)
        {
            const uint16_t h = Imath::half(value(rng)).bits();
            std::memcpy(&bytes[i], &h, 2);
        }
    else
        for (uint8_t& b : bytes)
            b = uint8_t(byte(rng));
}
} // namespace

TEST(FormatPairs, EveryPairMatchesTheGenericRule)
{
    std::mt19937 rng(1234);
    const int w = 7, h = 5, padding = 12; // odd sizes and padded rows
    for (int sf : kFormats)
        for (int df : kFormats)
        {
            const prcore::PixelFormat s = GetProphecyPixelFormat(sf), d = GetProphecyPixelFormat(df);
            const int sPitch = w * s.GetBytes() + padding, dPitch = w * d.GetBytes() + padding;
            std::vector<uint8_t> src(size_t(sPitch) * h + 16), dst(size_t(dPitch) * h + 16), ref;
            FillRandom(src, sf, rng);
            FillRandom(dst, df, rng);
            // The reference starts as a copy of the random destination. Row padding and the 16
            // bytes after the last row must therefore keep their values, and a blit that writes
            // outside its pixels shows up as a mismatch.
            ref = dst;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ReferencePixel(&src[size_t(y) * sPitch + x * s.GetBytes()], s, &ref[size_t(y) * dPitch + x * d.GetBytes()], d);

            ImageReference source(w, h, sPitch, sf, src.data());
            ImageReference dest(w, h, dPitch, df, dst.data());
            dest.BlitImage(source, ImageReference::BLIT_COPY);

            int mismatches = 0;
            // Stops after three bytes per pair to keep the log readable; the failures do not end
            // the test, so the remaining pairs still run.
            for (size_t i = 0; i < dst.size() && mismatches < 3; ++i)
                if (dst[i] != ref[i])
                {
                    ++mismatches;
                    ADD_FAILURE() << "format " << sf << " -> " << df << ": byte " << i << " (row " << i / dPitch
                                  << ", offset " << i % dPitch << ") is " << int(dst[i]) << ", reference " << int(ref[i]);
                }
        }
}

TEST(FormatPairs, ScalingSamplesTheSamePixelsInEveryIntegerPair)
{
    // Nearest scaling: destination pixel i reads source pixel ((i × step) + step / 2) >> 16.
    std::mt19937 rng(99);
    // Width shrinks from 9 to 4 while height grows from 6 to 11, so a single blit covers both
    // directions.
    const int sw = 9, sh = 6, dw = 4, dh = 11;
    for (int sf : kFormats)
        for (int df : kFormats)
        {
            const prcore::PixelFormat s = GetProphecyPixelFormat(sf), d = GetProphecyPixelFormat(df);
            if (!s.IsInteger() || !d.IsInteger())
                continue;
            std::vector<uint8_t> src(size_t(sw) * sh * s.GetBytes() + 16), dst(size_t(dw) * dh * d.GetBytes() + 16), ref;
            FillRandom(src, sf, rng);
            ref = dst;
            // The horizontal step is 589824 / 4 = 147456, or 2.25 pixels. Adding half a step picks
            // source columns 1, 3, 5 and 7.
            const uint32_t us = (sw << 16) / dw, vs = (sh << 16) / dh;
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x)
                {
                    const int sx = int((x * us + (us >> 1)) >> 16), sy = int((y * vs + (vs >> 1)) >> 16);
                    ReferencePixel(&src[(size_t(sy) * sw + sx) * s.GetBytes()], s, &ref[(size_t(y) * dw + x) * d.GetBytes()], d);
                }
            ImageReference dest(dw, dh, dw * d.GetBytes(), df, dst.data());
            dest.BlitImage(ImageReference(sw, sh, sw * s.GetBytes(), sf, src.data()), ImageReference::BLIT_SCALE);
            EXPECT_EQ(ref, dst) << "format " << sf << " -> " << df;
        }
}

namespace
{
// 16.16 steps of bilinear scaling: shrinking samples pixel centres,
// enlarging maps the end pixels onto the end pixels.
void Steps(int s, int d, uint32_t& step, uint32_t& start)
{
    if (d < s)
    {
        step = uint32_t((s << 16) / d);
        // Going from 9 to 5 the step is 1.8 and the start 0.9 - 0.5 = 0.4, which is the first
        // destination centre in source pixels.
        start = (step >> 1) - 0x8000;
    }
    else
    {
        // From 6 to 11 the step is exactly 0.5 and the last position is 5. Rounding down keeps the
        // last position at or before the final pixel, and the guard avoids dividing by zero for a
        // single pixel.
        step = uint32_t(((s << 16) - 0x10000) / (d == 1 ? 1 : d - 1));
        start = 0;
    }
}

// One channel of four taps. Standard formats blend in the channel's own
// width with coarse weights; the others widen to 8 bits with 16-bit weights.
uint32_t BlendChannel(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t m, uint32_t u, uint32_t vfrac,
                      int weightBits)
{
    if (weightBits)
    {
        const int low = __builtin_ctz(m);
        // Weights are the top bits of the fraction: 0x8000 with 5 bits gives 16 of 32. Blending 31
        // with 0 then gives 496 >> 5 = 15. Each stage drops its remainder, so horizontal must come
        // before vertical to match bit for bit.
        const uint32_t one = 1u << weightBits, fx = (u >> (16 - weightBits)) & (one - 1), fy = vfrac >> (16 - weightBits);
        auto c = [&](uint32_t p) { return (p & m) >> low; };
        const uint32_t top = (c(p00) * (one - fx) + c(p01) * fx) >> weightBits;
        const uint32_t bottom = (c(p10) * (one - fx) + c(p11) * fx) >> weightBits;
        return (((top * (one - fy) + bottom * fy) >> weightBits) << low) & m;
    }
    const int shift = 7 - TopBit(m);
    // Brings the channel's top bit to bit 7 with zero low bits: nibble 0xF becomes 0xF0. Halfway
    // to zero that is 0x78, which the return line cuts back to nibble 7.
    auto widen = [&](uint32_t p) { return (shift > 0 ? (p & m) << shift : (p & m) >> -shift) & 0xFF; };
    const uint32_t fx = u & 0xFFFF;
    const uint32_t top = (widen(p00) * (65536 - fx) + widen(p01) * fx) >> 16;
    const uint32_t bottom = (widen(p10) * (65536 - fx) + widen(p11) * fx) >> 16;
    const uint32_t v = uint32_t((uint64_t(top) * (65536 - vfrac) + uint64_t(bottom) * vfrac) >> 16);
    return (shift > 0 ? v >> shift : v << -shift) & m;
}
} // namespace

TEST(FormatPairs, BilinearScalingOfEveryIntegerFormat)
{
    std::mt19937 rng(77);
    struct Size { int sw, sh, dw, dh; };
    // The sizes shrink one axis while enlarging the other, shrink both, and reduce two rows to
    // one. In the last case v starts at 0x8000, halfway between the rows.
    const Size sizes[] = {{9, 6, 5, 11}, {4, 4, 2, 2}, {3, 2, 8, 1}};
    for (int f : kFormats)
        for (const Size& z : sizes)
        {
            const prcore::PixelFormat fmt = GetProphecyPixelFormat(f);
            if (!fmt.IsInteger())
                continue;
            const int std = prcore::FindStdFormat(fmt);
            const int weightBits = std == prcore::STDFORMAT_ARGB8888 || std == prcore::STDFORMAT_RGB888 ? 8
                                   : std == prcore::STDFORMAT_RGB565 || std == prcore::STDFORMAT_ARGB1555 ? 5
                                   : std == prcore::STDFORMAT_ARGB4444 ? 4 : 0;
            const int bpp = fmt.GetBytes();
            std::vector<uint8_t> src(size_t(z.sw) * z.sh * bpp + 16), dst(size_t(z.dw) * z.dh * bpp + 16, 0), ref = dst;
            FillRandom(src, f, rng);
            uint32_t ustep, ustart, vstep, v;
            Steps(z.sw, z.dw, ustep, ustart);
            Steps(z.sh, z.dh, vstep, v);
            for (int y = 0; y < z.dh; ++y, v += vstep)
            {
                // The bottom row has no row below it and blends with itself.
                const int row = int(v >> 16), row2 = row + 1 < z.sh ? row + 1 : row;
                uint32_t u = ustart;
                for (int x = 0; x < z.dw; ++x, u += ustep)
                {
                    // With a zero fraction the right neighbour has no weight, so it is not read.
                    // This matters when enlarging ends exactly on the last column, where sx + 1
                    // would lie outside the row.
                    const int sx = int(u >> 16), sx1 = (u & 0xFFFF) ? sx + 1 : sx;
                    auto px = [&](int r, int c) { return ReadInt(&src[(size_t(r) * z.sw + c) * bpp], bpp); };
                    const uint32_t p00 = px(row, sx), p01 = px(row, sx1), p10 = px(row2, sx), p11 = px(row2, sx1);
                    uint32_t out = 0;
                    for (int k = 0; k < 4; ++k)
                        if (fmt.mask[k])
                            out |= BlendChannel(p00, p01, p10, p11, fmt.mask[k], u, v & 0xFFFF, weightBits);
                    WriteInt(&ref[(size_t(y) * z.dw + x) * bpp], bpp, out);
                }
            }
            ImageReference dest(z.dw, z.dh, z.dw * bpp, f, dst.data());
            dest.BlitImage(ImageReference(z.sw, z.sh, z.sw * bpp, f, src.data()), ImageReference::BLIT_BILINEAR_SCALE);
            EXPECT_EQ(ref, dst) << "format " << f << " " << z.sw << "x" << z.sh << " -> " << z.dw << "x" << z.dh;
        }
}
