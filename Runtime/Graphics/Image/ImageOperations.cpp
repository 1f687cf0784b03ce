/*
 * Reads, filters, writes and converts pixels directly in image memory that the caller owns,
 * keeping no state between calls. Uncompressed reads end in ReadUncompressed, while DXT reads
 * first unpack the 4 × 4 blocks that cover the request into scratch memory; bilinear sampling
 * builds on both paths. Single-pixel access and sampling wrap or clamp outside coordinates through
 * the address helpers, whereas the rectangle functions refuse a rectangle that is not wholly
 * inside. The mask-driven passes share one loop over 32-bit pixels and rewrite them in place.
 * Copies of compressed images move whole blocks and never decode them.
 */
#include "Runtime/Graphics/Image/ImageOperations.h"

#include "External/ProphecySDK/src/prcore/pixelformat.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/S3Decompression.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

const char* const kUnsupportedGetPixelOpFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kUnsupportedSetPixelOpFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

namespace
{
// The formats pixels are written in; the rest are refused with the message.
bool CheckSetPixelFormat(uint32_t format)
{
    // Both setters pass through here, so BGRA32 and the two 4444 formats, which ReadUncompressed
    // understands, can be read but not written.
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatRGB565:
            return true;
        default:
            ErrorString(kUnsupportedSetPixelOpFormatMessage);
            return false;
    }
}

bool IsDXT(int format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

// Formats 10 to 12, 30 to 36 and 38 to 59.
bool IsBlockCompressed(int format)
{
    return IsDXT(format) || (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatDXT1Second && format <= kTexFormatASTC_RGBA_12x12);
}

// Maps 0..1 to 0..max with rounding to nearest; `max` is the largest value of the target bit
// field. 0.5 gives int(127.5 + 0.5) = 128 for a byte and int(15.5 + 0.5) = 16 for a 5-bit field.
// Values outside the range saturate.
inline uint8_t FloatToByte(float v, int max = 255)
{
    if (!(v > 0.0f)) // NaN too: its conversion to int is undefined
        return 0;
    if (v > 1.0f)
        return uint8_t(max);
    return uint8_t(int(v * float(max) + 0.5f));
}

inline uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void Write16(uint8_t* p, unsigned v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

// Wrap mode 0 repeats, any other value clamps. For size 4, coordinate -5 repeats to 3 (-5 % 4 is
// -1, plus 4) and clamps to 0, while 9 repeats to 1 and clamps to 3. A size below 1 gives 0 and so
// avoids a remainder by zero.
inline int AddressOne(int c, int size, TextureWrapMode wrap)
{
    if (wrap != 0)
        return (size < 1 || c < 0) ? 0 : std::min(c, size - 1);
    if (size < 1)
        return 0;
    // The remainder first: the far ends of int have no room for a whole
    // number of sizes added.
    const int r = c % size;
    return r < 0 ? r + size : r;
}

// Only a pair with a coordinate outside the image is changed.
inline void Address(int& x, int& y, int width, int height, TextureWrapMode wrap)
{
    if (x >= 0 && x < width && y >= 0 && y < height)
        return;
    x = AddressOne(x, width, wrap);
    y = AddressOne(y, height, wrap);
}

// Address of the block that holds pixel (x, y), for coordinates that are already inside the image.
// Partial blocks at the right edge count as whole ones: a DXT5 image 10 wide has 3 blocks per row,
// so pixel (5, 6) is in block 1 * 3 + 1 = 4, at byte 64.
const uint8_t* DXTBlock(const uint8_t* data, int width, int format, int x, int y)
{
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const int blocksPerRow = (width + 3) / 4;
    return data + (size_t(y / 4) * blocksPerRow + size_t(x / 4)) * blockBytes;
}

// Decodes one pixel from tightly packed rows (no row padding is considered) and does no bounds
// check, so callers bring x and y inside first. Formats without alpha read as opaque, and Alpha8
// reads as white with that alpha. An unknown format yields opaque white with `ok` false; logging
// is left to the caller.
ColorRGBA32 ReadUncompressed(const uint8_t* data, int width, int format, int x, int y, bool& ok)
{
    ok = true;
    const uint8_t* p = data + (size_t(y) * width + x) * size_t(GetBytesFromTextureFormat(format));
    switch (format)
    {
        case kTexFormatAlpha8: return ColorRGBA32(255, 255, 255, p[0]);
        case kTexFormatARGB4444:
        {
            // Multiplying by 17 spreads 4 bits over the full byte range: 15 becomes 255 and 8
            // becomes 136.
            const unsigned v = Read16(p);
            return ColorRGBA32(uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17), uint8_t((v & 15) * 17), uint8_t((v >> 12) * 17));
        }
        case kTexFormatRGB24: return ColorRGBA32(p[0], p[1], p[2], 255);
        case kTexFormatRGBA32: return ColorRGBA32(p[0], p[1], p[2], p[3]);
        case kTexFormatARGB32: return ColorRGBA32(p[1], p[2], p[3], p[0]);
        case kTexFormatRGB565:
        {
            // The top bits of each field are repeated in the low bits, so the maximum reaches 255
            // and not 248. A red of 16 becomes 128 | 4 = 132.
            const unsigned v = Read16(p), r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            return ColorRGBA32(uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255);
        }
        case kTexFormatRGBA4444:
        {
            const unsigned v = Read16(p);
            return ColorRGBA32(uint8_t((v >> 12) * 17), uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17), uint8_t((v & 15) * 17));
        }
        case kTexFormatBGRA32: return ColorRGBA32(p[2], p[1], p[0], p[3]);
        default:
            ok = false;
            return ColorRGBA32(255, 255, 255, 255);
    }
}

inline ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Shift that brings a channel mask down to bit 0. The zero test is needed because __builtin_ctz is
// undefined for 0; a format may lack a channel, and its mask then removes whatever is shifted by
// 0.
inline uint32_t LowBit(uint32_t mask) { return mask ? uint32_t(__builtin_ctz(mask)) : 0; }

// Replaces each pixel with f(pixel), row by row. `pitch` is in bytes, and bytes between the end of
// a row's pixels and the next row stay untouched. The memcpy pair allows rows that are not 4-byte
// aligned and avoids aliasing trouble. f sees the pixel as a native-endian integer, which is what
// the channel masks are applied to.
template<class F>
void ForEachPixel32(int width, int height, uint8_t* data, int pitch, F f)
{
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = data + ptrdiff_t(y) * pitch;
        for (int x = 0; x < width; ++x)
        {
            uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            p = f(p);
            std::memcpy(row + 4 * x, &p, 4);
        }
    }
}
} // namespace

// Reads one pixel after wrapping or clamping its coordinates. For DXT the whole containing block
// is decoded for a single pixel, so a loop over many pixels is cheaper through GetImagePixelBlock.
// An unsupported format logs the message and returns opaque white.
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, int format, TextureWrapMode wrap, int x, int y)
{
    Address(x, y, width, height, wrap);
    if (IsDXT(format))
    {
        uint32_t block[16];
        DecompressNativeTextureFormat(format, 4, 4, reinterpret_cast<const uint32_t*>(DXTBlock(data, width, format, x, y)), 4, 4, block);
        // The low two bits are the position inside the block: pixel (5, 6) is entry 2 * 4 + 1 = 9.
        return ColorRGBA32(block[(y & 3) * 4 + (x & 3)]);
    }
    bool ok;
    const ColorRGBA32 c = ReadUncompressed(data, width, format, x, y, ok);
    if (!ok)
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
    return c;
}

// Writes one pixel, with outside coordinates wrapped or clamped first. An unsupported format is
// logged and an image without data is skipped silently; both leave the image unchanged.
void SetImagePixel(ImageReference& image, int x, int y, TextureWrapMode wrap, const ColorRGBAf& color)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    Address(x, y, width, height, wrap);
    const uint32_t format = image.GetFormat();
    if (!CheckSetPixelFormat(format))
        return;
    if (!image.GetImageData())
        return;
    uint8_t* p = image.GetRowPtr(y) + size_t(x) * GetBytesFromTextureFormat(format);
    const uint8_t r = FloatToByte(color.r), g = FloatToByte(color.g), b = FloatToByte(color.b), a = FloatToByte(color.a);
    switch (format)
    {
        case kTexFormatAlpha8: p[0] = a; break;
        case kTexFormatRGB24: p[0] = r; p[1] = g; p[2] = b; break;
        case kTexFormatRGBA32: p[0] = r; p[1] = g; p[2] = b; p[3] = a; break;
        case kTexFormatARGB32: p[0] = a; p[1] = r; p[2] = g; p[3] = b; break;
        case kTexFormatRGB565:
            // Each field is rounded from the float with its own maximum, not cut down from the
            // bytes computed above. Mid grey (0.5, 0.5, 0.5) gives 16, 32, 16 and so the word
            // 0x8410.
            Write16(p, (unsigned(FloatToByte(color.r, 31)) << 11) | (unsigned(FloatToByte(color.g, 63)) << 5) | FloatToByte(color.b, 31));
            break;
    }
}

namespace
{
// A normalised sample coordinate in texels, in a range whose integer part
// fits an int, without changing what it samples: repeat is periodic (reduced
// before scaling, so a huge u cannot overflow), clamp reads the edge texel
// anywhere beyond [-1, size].
float SampleCoordinateInTexels(float u, int size, TextureWrapMode wrap)
{
    // At -1 and at `size` both neighbouring texels already clamp to the same edge texel, so
    // limiting the coordinate there leaves the result as it was.
    if (wrap != 0)
        return std::clamp(float(size) * u, -1.0f, float(size));
    // fmod keeps the sign of u, so negative remainders are moved up by one period: u = -0.25 with
    // size 8 becomes 0.75 and then texel 6.
    float repeated = std::fmod(u, 1.0f);
    if (repeated < 0.0f)
        repeated += 1.0f;
    return float(size) * repeated;
}
} // namespace

// Blends the four texels around (u * width, v * height). There is no half-texel shift: u = 0.5 on
// a width of 4 lands exactly on column 2 with weight 0 for column 3. Unsupported formats log the
// message and return opaque white.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, TextureWrapMode wrap, float u, float v)
{
    // NaN or infinity would reach the float-to-int conversions below, which are undefined for
    // them; the answer is opaque white, with nothing logged.
    if (!std::isfinite(u) || !std::isfinite(v))
        return ColorRGBAf(1, 1, 1, 1);
    const float fx = SampleCoordinateInTexels(u, width, wrap), fy = SampleCoordinateInTexels(v, height, wrap);
    // The conversion to int truncates toward zero, so negative values are first moved down to act
    // as a floor. -0.5 becomes about -1.5 and then -1, which leaves a fraction of 0.5.
    const int x0 = fx >= 0.0f ? int(fx) : int(fx - 0.99999994f);
    const int y0 = fy >= 0.0f ? int(fy) : int(fy - 0.99999994f);
    const float tx = fx - float(x0), ty = fy - float(y0);

    ColorRGBAf c[4]; // (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1)
    if (IsDXT(format))
    {
        // When all four texels are inside, one rectangle read decodes each block involved once. At
        // the borders the neighbours may wrap to the opposite side, so each is addressed and read
        // separately.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height)
            GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, c);
        else
            for (int k = 0; k < 4; ++k)
                c[k] = ToFloat(GetImagePixel(data, width, height, format, wrap, x0 + (k & 1), y0 + (k >> 1)));
    }
    else if (IsBlockCompressed(format))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return ColorRGBAf(1, 1, 1, 1);
    }
    else
    {
        // The format is settled before the loop, so the `ok` result of the reads below needs no
        // test. This list is narrower than what ReadUncompressed can decode: the 16-bit formats
        // are refused here.
        switch (format)
        {
            case kTexFormatAlpha8:
            case kTexFormatRGB24:
            case kTexFormatRGBA32:
            case kTexFormatARGB32:
            case kTexFormatBGRA32:
                break;
            default:
                ErrorString(kUnsupportedGetPixelOpFormatMessage);
                return ColorRGBAf(1, 1, 1, 1);
        }
        for (int k = 0; k < 4; ++k)
        {
            // Bit 0 of k selects the column and bit 1 the row, which matches the order of c.
            int x = x0 + (k & 1), y = y0 + (k >> 1);
            Address(x, y, width, height, wrap);
            bool ok;
            c[k] = ToFloat(ReadUncompressed(data, width, format, x, y, ok));
        }
    }
    ColorRGBAf result;
    float* out = result.GetPtr();
    for (int i = 0; i < 4; ++i)
    {
        const float a = c[0].GetPtr()[i], b = c[1].GetPtr()[i], d = c[2].GetPtr()[i], e = c[3].GetPtr()[i];
        // Blends along x in both rows, then along y. With tx = 0.25 and ty = 0.5 the four weights
        // are 0.375, 0.125, 0.375 and 0.125.
        out[i] = (a * (1.0f - tx) + b * tx) * (1.0f - ty) + (d * (1.0f - tx) + e * tx) * ty;
    }
    return result;
}

// Reads a rectangle into `colors`, row by row from row y upwards, which needs room for blockWidth
// * blockHeight entries. Nothing is wrapped or clamped. Each refusal is logged, returns false and
// leaves `colors` untouched.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colors)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // In 64 bits: a far corner past INT_MAX must not wrap back inside.
    const bool beyondX = int64_t(x) + blockWidth > width, beyondY = int64_t(y) + blockHeight > height;
    if (x < 0 || y < 0 || beyondX || beyondY)
    {
        // Each check that applies overwrites the previous text.
        char message[256];
        if (x < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        if (beyondX)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
        if (beyondY)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
        ErrorString(message);
        return false;
    }

    if (IsDXT(format))
    {
        // Widens the rectangle to whole blocks. x = 5 with a width of 6 covers pixels 5 to 10, so
        // left is 4, right is 12 and the scratch rows are 8 pixels wide.
        const int left = x & ~3, right = (x + blockWidth + 3) & ~3;
        const int bottom = y & ~3, top = (y + blockHeight + 3) & ~3;
        const int scratchWidth = right - left;
        const size_t bytes = size_t(scratchWidth) * size_t(top - bottom) * 4;
        // Small reads (the 2 × 2 of bilinear sampling) stay on the stack.
        alignas(16) uint8_t stackScratch[2000];
        uint8_t* heap = bytes < sizeof(stackScratch) ? nullptr : static_cast<uint8_t*>(TOVIX_MALLOC(kMemTempAlloc, bytes + 15));
        uint32_t* scratch = reinterpret_cast<uint32_t*>(heap ? heap : stackScratch);
        // One row of blocks per call: the blocks for the next band start a full image row of
        // blocks later, not directly behind those just decoded.
        for (int band = bottom; band < top; band += 4)
            DecompressNativeTextureFormat(format, scratchWidth, 4,
                                          reinterpret_cast<const uint32_t*>(DXTBlock(data, width, format, left, band)),
                                          scratchWidth, 4, scratch + size_t(band - bottom) * scratchWidth);
        // The scratch area starts at (left, bottom), so x & 3 and y & 3 are the rectangle's offset
        // within it.
        for (int j = 0; j < blockHeight; ++j)
            for (int i = 0; i < blockWidth; ++i)
                *colors++ = ToFloat(ColorRGBA32(scratch[size_t((y & 3) + j) * scratchWidth + (x & 3) + i]));
        TOVIX_FREE(kMemTempAlloc, heap);
        return true;
    }

    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32:
        case kTexFormatRGB565:
            break;
        default:
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
            return false;
    }
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            // The switch above has already admitted the format, so `ok` is not tested.
            bool ok;
            *colors++ = ToFloat(ReadUncompressed(data, width, format, x + i, y + j, ok));
        }
    return true;
}

// Writes a rectangle from `colors`, taken row by row, into tightly packed rows. All checks come
// before the first write, so a refused call changes nothing.
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors)
{
    if (IsBlockCompressed(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is formed in 64 bits, because two large int sizes could overflow and pass the
    // test. Surplus colours are allowed and ignored.
    if (int64_t(colorCount) < int64_t(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    const int bpp = GetBytesFromTextureFormat(format);
    if (!CheckSetPixelFormat(format))
        return false;
    for (int j = 0; j < blockHeight; ++j)
    {
        // Only the destination pointer is set anew for each row; `colors` runs on through the
        // whole rectangle.
        uint8_t* p = data + (size_t(y + j) * width + x) * bpp;
        for (int i = 0; i < blockWidth; ++i, p += bpp, ++colors)
        {
            const ColorRGBAf& c = *colors;
            switch (format)
            {
                case kTexFormatAlpha8: p[0] = FloatToByte(c.a); break;
                case kTexFormatRGB24: p[0] = FloatToByte(c.r); p[1] = FloatToByte(c.g); p[2] = FloatToByte(c.b); break;
                case kTexFormatRGBA32:
                    p[0] = FloatToByte(c.r); p[1] = FloatToByte(c.g); p[2] = FloatToByte(c.b); p[3] = FloatToByte(c.a);
                    break;
                case kTexFormatARGB32:
                    p[0] = FloatToByte(c.a); p[1] = FloatToByte(c.r); p[2] = FloatToByte(c.g); p[3] = FloatToByte(c.b);
                    break;
                case kTexFormatRGB565:
                    Write16(p, (unsigned(FloatToByte(c.r, 31)) << 11) | (unsigned(FloatToByte(c.g, 63)) << 5) | FloatToByte(c.b, 31));
                    break;
            }
        }
    }
    return true;
}

// Expands colours that carry a shared multiplier in alpha, then sets alpha to its maximum. Bits
// outside the four masks are kept.
void DecodeRGBM(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format)
{
    const uint32_t masks[3] = {format.GetRedMask(), format.GetGreenMask(), format.GetBlueMask()};
    const uint32_t alphaMask = format.GetAlphaMask(), alphaLow = LowBit(alphaMask);
    ForEachPixel32(width, height, data, pitch, [&](uint32_t p) {
        const uint32_t m = ((p & alphaMask) >> alphaLow) * 8;
        uint32_t out = p & ~(masks[0] | masks[1] | masks[2] | alphaMask);
        for (uint32_t mask : masks)
        {
            const uint32_t low = LowBit(mask);
            // Together with the factor 8 this computes c * alpha * 4 / 255, cut off at 255. A
            // colour of 100 with alpha 128 gives 100 * 1024 / 510 = 200; with alpha 255 a colour
            // is multiplied by 4, so anything from 64 up saturates.
            const uint32_t c = std::min<uint32_t>(255, ((p & mask) >> low) * m / 510);
            out |= (c << low) & mask;
        }
        return out | ((255u << alphaLow) & alphaMask);
    });
}

// Gives every pixel the same alpha and keeps the other bits. The shifted value is computed once,
// outside the loop. A format with a zero alpha mask comes through unchanged.
void SetAlphaChannel(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format, uint8_t alpha)
{
    const uint32_t mask = format.GetAlphaMask();
    const uint32_t value = (uint32_t(alpha) << LowBit(mask)) & mask;
    ForEachPixel32(width, height, data, pitch, [&](uint32_t p) { return (p & ~mask) | value; });
}

// Copies red into alpha by moving it down to bit 0 and up to alpha's position. Red itself is kept,
// and a zero alpha mask leaves the pixels as they were.
void SetAlphaToRedChannel(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format)
{
    const uint32_t alphaMask = format.GetAlphaMask(), redMask = format.GetRedMask();
    const uint32_t alphaLow = LowBit(alphaMask), redLow = LowBit(redMask);
    ForEachPixel32(width, height, data, pitch, [&](uint32_t p) {
        return (p & ~alphaMask) | ((((p & redMask) >> redLow) << alphaLow) & alphaMask);
    });
}

// Re-encodes each colour channel in two steps: a piecewise linear curve takes the stored value to
// linear light, then the standard sRGB curve encodes it. Alpha is not touched.
void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int pitch, const prcore::PixelFormat& format)
{
    const uint32_t masks[3] = {format.GetRedMask(), format.GetGreenMask(), format.GetBlueMask()};
    ForEachPixel32(width, height, data, pitch, [&](uint32_t p) {
        uint32_t out = p;
        for (uint32_t mask : masks)
        {
            const uint32_t low = LowBit(mask);
            const float v = float((p & mask) >> low) / 255.0f;
            float l;
            // The segments meet at their ends: 0.25 maps to 0.0625, 0.375 to 0.125, 0.75 to 0.5
            // and 1 to 1. Changing one slope or offset means adjusting its neighbours, or a
            // visible step appears.
            if (v < 0.0f) l = 0.0f;
            else if (v < 0.25f) l = v * 0.25f;
            else if (v < 0.375f) l = (v - 0.25f) * 0.5f + 0.0625f;
            else if (v < 0.75f) l = v - 0.375f + 0.125f;
            else if (v < 1.0f) l = (v - 0.75f) * 2.0f + 0.5f;
            else l = 1.0f;
            float s;
            if (l <= 0.0f) s = 0.0f;
            else if (l <= 0.0031308f) s = l * 12.92f;
            else s = 1.055f * std::pow(l, 0.41666f) - 0.055f;
            // The result is truncated, not rounded. A stored 128 is about 0.502, becomes 0.252 in
            // linear light and 0.539 in sRGB, and is written as 137.
            const uint32_t byte = std::min<uint32_t>(255, uint32_t(int(s * 255.0f)));
            out = (out & ~mask) | ((byte << low) & mask);
        }
        return out;
    });
}

// Multiplies the colour bytes by alpha in place, rounding down: 200 with alpha 128 becomes 25600 /
// 255 = 100. Running it twice darkens translucent pixels twice. Formats other than ARGB32 and
// RGBA32 are logged and left alone.
void Premultiply(ImageReference& image)
{
    const uint32_t format = image.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatRGBA32)
    {
        ErrorString("Unsupported");
        return;
    }
    uint8_t* p = image.GetImageData();
    if (!p)
        return;
    // Counted from the row bytes, so any padding at the end of a row is processed as if it were
    // pixels, and one pointer can run through the whole image.
    const size_t pixels = size_t(image.GetHeight()) * size_t(image.GetRowBytes()) / 4;
    const int alpha = format == kTexFormatARGB32 ? 0 : 3, first = format == kTexFormatARGB32 ? 1 : 0;
    for (size_t i = 0; i < pixels; ++i, p += 4)
        for (int k = first; k < first + 3; ++k)
            p[k] = uint8_t(p[k] * p[alpha] / 255);
}

// Reverses the four bytes of each pixel: A R G B becomes B G R A. An incomplete pixel at the end
// of the buffer is left alone, as in the other swizzles.
void SwizzleARGB32ToBGRA32(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
}

void SwizzleRGBA32ToBGRA32(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4)
        std::swap(data[i], data[i + 2]);
}

// Exchanging bytes 0 and 2 is its own inverse, so the opposite conversion serves here too.
void SwizzleBGRAToRGBA32(uint8_t* data, size_t bytes)
{
    SwizzleRGBA32ToBGRA32(data, bytes);
}

void SwizzleRGB24ToBGR24(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 3 <= bytes; i += 3)
        std::swap(data[i], data[i + 2]);
}

// Copies the blocks at the image's first corner without decoding. With `clearRest`, destination
// blocks that the source does not reach are zeroed; otherwise they keep their contents. A 10 × 10
// DXT1 source in a 16 × 16 destination copies 24 of 32 bytes in 3 of 4 block rows, and clearing
// covers the other 8 bytes of each row and the whole last row.
void BlitCopyCompressedImage(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest,
                             int destWidth, int destHeight, bool clearRest)
{
    // Formats not listed below are copied as 16-byte blocks, so a new format with 8-byte blocks
    // has to be added to the switch.
    int blockBytes = 16;
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatETC_RGB4:
        case kTexFormatATC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
            blockBytes = 8;
            break;
        default:
            break;
    }
    // Row sizes are in bytes and rounded up to whole 4 × 4 blocks, so a 1 × 1 level still occupies
    // one block.
    const size_t sourceRow = size_t(blockBytes) * ((sourceWidth + 3) / 4);
    const size_t destRow = size_t(blockBytes) * ((destWidth + 3) / 4);
    const int sourceRows = (sourceHeight + 3) / 4, destRows = (destHeight + 3) / 4;
    // A source larger than the destination (a data level wider than the
    // device level it fills) is cut to the destination's blocks.
    const size_t copied = std::min(sourceRow, destRow);
    const int copiedRows = std::min(sourceRows, destRows);
    for (int r = 0; r < copiedRows; ++r)
    {
        std::memcpy(dest + r * destRow, source + r * sourceRow, copied);
        if (clearRest && destRow > copied)
            std::memset(dest + r * destRow + copied, 0, destRow - copied);
    }
    if (clearRest)
        for (int r = copiedRows; r < destRows; ++r)
            std::memset(dest + r * destRow, 0, destRow);
}

// Builds each 16-byte block from 8 bytes of alpha followed by the unchanged 8-byte colour block.
// The loop counts come from the source alone, so the destination must have at least as many blocks
// in each direction.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest,
                                  int destWidth, int destHeight)
{
    const int blocksX = (sourceWidth + 3) / 4, rows = (sourceHeight + 3) / 4;
    const size_t destRow = size_t(16) * ((destWidth + 3) / 4);
    for (int r = 0; r < rows; ++r)
    {
        // `out` restarts at each destination row and so skips the extra blocks of a wider
        // destination, while `source` simply runs on because its rows are packed.
        uint8_t* out = dest + r * destRow;
        for (int b = 0; b < blocksX; ++b, out += 16, source += 8)
        {
            // Both alpha endpoints 255 and every index 7: fully opaque.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source, 8);
        }
    }
}

// Repeats the last used column and row over the unused rest of the image, so that filtering across
// the edge of the used area meets the same colours. Does nothing for missing data, an empty used
// area or a format with no whole bytes per pixel.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* data = image.GetImageData();
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    const int width = image.GetWidth(), height = image.GetHeight();
    // A used area larger than the image would write past its rows.
    usedWidth = std::min(usedWidth, width);
    usedHeight = std::min(usedHeight, height);
    if (!data || bpp == 0 || usedWidth < 1 || usedHeight < 1)
        return;
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + size_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + size_t(x) * bpp, last, bpp);
    }
    // This must follow the column pass: the row copied here is already filled to the full width,
    // which also gives the corner its colour. With 3 × 3 used of 4 × 4, pixel (3, 3) ends up equal
    // to (2, 2).
    const uint8_t* sourceRow = image.GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), sourceRow, size_t(width) * bpp);
}
