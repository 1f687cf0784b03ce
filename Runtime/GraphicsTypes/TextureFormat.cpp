/*
 * Answers questions about texture formats from one constant table indexed by format number. The
 * lookups go through a range-checked row accessor, and each supplies its own default when the
 * number is out of range. Validity is decided by explicit number ranges instead of the table,
 * because the table also has filler rows for unused numbers. The rest maps colour spaces to
 * numbers and names, and swaps the bytes of stored pixels in place.
 */
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <algorithm>

namespace
{
// Properties of one format number. The row's position is its number, so unused numbers need a
// filler row to keep the later ones in place.
struct FormatRow
{
    // Null does not prove that a number is unused: 17 is a valid format without a name.
    const char* name; // null: not a format
    const char* compression;
    // Filler rows hold 0 as well, so 0 alone does not mean compressed.
    int bytesPerPixel; // 0 for every compressed format
    bool alpha;
    // Format number to use when alpha is needed; the row's own number when there is nothing to
    // change to.
    int alphaVersion;
    int sizeMultiple;
    // Separate from sizeMultiple: the 2-bit PVRTC rows have multiple 1 but minimum 16.
    int minimumMipSize;
};

// Highest format number plus one. If it grew without new rows, the tail would be zero-filled, with
// null compression strings and a size multiple of 0.
const int kFormatRowCount = 60;

// Indexed by format number.
const FormatRow kFormatRows[kFormatRowCount] = {
    {nullptr, "Uncompressed", 0, false, 0, 1, 1},
    {"Alpha 8", "Uncompressed", 1, true, 1, 1, 1},
    {"ARGB 16 bit", "Uncompressed", 2, true, 2, 1, 1},
    {"RGB 24 bit", "Uncompressed", 3, false, 5, 1, 1},
    {"RGBA 32 bit", "Uncompressed", 4, true, 4, 1, 1},
    {"ARGB 32 bit", "Uncompressed", 4, true, 5, 1, 1},
    {"ARGB float", "Uncompressed", 16, true, 6, 1, 1},
    {"RGB 16 bit", "Uncompressed", 2, false, 2, 1, 1},
    {"BGR 24 bit", "Uncompressed", 3, false, 5, 1, 1},
    {"Alpha 16 bit", "Uncompressed", 2, true, 9, 1, 1},
    {"RGB Compressed DXT1", "DXT1", 0, false, 12, 4, 4},
    {"RGBA Compressed DXT3", "DXT3", 0, true, 11, 4, 4},
    {"RGBA Compressed DXT5", "DXT5", 0, true, 12, 4, 4},
    {"RGBA 16 bit", "Uncompressed", 2, true, 13, 1, 1},
    {"BGRA 32 bit", "Uncompressed", 4, true, 14, 1, 1},
    {nullptr, "Uncompressed", 0, false, 15, 1, 1},
    {nullptr, "Uncompressed", 0, false, 16, 1, 1},
    // Half RGBA is a format but has no display name.
    {nullptr, "Uncompressed", 8, true, 17, 1, 1},
    {nullptr, "Uncompressed", 0, false, 18, 1, 1},
    {nullptr, "Uncompressed", 0, false, 19, 1, 1},
    {nullptr, "Uncompressed", 0, false, 20, 1, 1},
    {nullptr, "Uncompressed", 0, false, 21, 1, 1},
    {nullptr, "Uncompressed", 0, false, 22, 1, 1},
    {nullptr, "Uncompressed", 0, false, 23, 1, 1},
    {nullptr, "Uncompressed", 0, false, 24, 1, 1},
    {nullptr, "Uncompressed", 0, false, 25, 1, 1},
    {nullptr, "Uncompressed", 0, false, 26, 1, 1},
    {nullptr, "Uncompressed", 0, false, 27, 1, 1},
    {nullptr, "Uncompressed", 0, false, 28, 1, 1},
    {nullptr, "Uncompressed", 0, false, 29, 1, 1},
    {"RGB Compressed PVRTC 2 bits", "PVRTC", 0, false, 31, 1, 16},
    {"RGBA Compressed PVRTC 2 bits", "PVRTC", 0, true, 31, 1, 16},
    {"RGB Compressed PVRTC 4 bits", "PVRTC", 0, false, 33, 1, 8},
    {"RGBA Compressed PVRTC 4 bits", "PVRTC", 0, true, 33, 1, 8},
    {"RGB Compressed ETC 4 bits", "ETC1", 0, false, 2, 4, 4},
    {"RGB Compressed ATC 4 bits", "ATC", 0, false, 36, 4, 4},
    {"RGBA Compressed ATC 8 bits", "ATC", 0, true, 36, 4, 4},
    {nullptr, "Uncompressed", 0, false, 37, 1, 1},
    {"RGB Compressed DXT1", "DXT1", 0, false, 39, 1, 1},
    {"RGBA JPG Compressed", "JPG", 0, true, 39, 1, 1},
    {"RGB JPG Compressed", "JPG", 0, false, 39, 1, 1},
    {"11-bit R Compressed EAC 4 bit", "EAC", 0, false, 41, 4, 4},
    {"11-bit signed R Compressed EAC 4 bit", "EAC", 0, false, 42, 4, 4},
    {"11-bit RG Compressed EAC 8 bit", "EAC", 0, false, 43, 4, 4},
    {"11-bit signed RG Compressed EAC 8 bit", "EAC", 0, false, 44, 4, 4},
    {"RGB Compressed ETC2 4 bits", "ETC2", 0, false, 47, 4, 4},
    {"RGB + 1-bit Alpha Compressed ETC2 4 bits", "ETC2", 0, true, 46, 4, 4},
    {"RGBA Compressed ETC2 8 bits", "ETC2", 0, true, 47, 4, 4},
    {"RGB Compressed ASTC 4x4 block", "ASTC", 0, false, 48, 1, 1},
    {"RGB Compressed ASTC 5x5 block", "ASTC", 0, false, 49, 1, 1},
    {"RGB Compressed ASTC 6x6 block", "ASTC", 0, false, 50, 1, 1},
    {"RGB Compressed ASTC 8x8 block", "ASTC", 0, false, 51, 1, 1},
    {"RGB Compressed ASTC 10x10 block", "ASTC", 0, false, 52, 1, 1},
    {"RGB Compressed ASTC 12x12 block", "ASTC", 0, false, 53, 1, 1},
    {"RGBA Compressed ASTC 4x4 block", "ASTC", 0, true, 54, 1, 1},
    {"RGBA Compressed ASTC 5x5 block", "ASTC", 0, true, 55, 1, 1},
    {"RGBA Compressed ASTC 6x6 block", "ASTC", 0, true, 56, 1, 1},
    {"RGBA Compressed ASTC 8x8 block", "ASTC", 0, true, 57, 1, 1},
    {"RGBA Compressed ASTC 10x10 block", "ASTC", 0, true, 58, 1, 1},
    {"RGBA Compressed ASTC 12x12 block", "ASTC", 0, true, 59, 1, 1},
};

// Null only for numbers outside the table. An unused number inside it, such as 20, still gets its
// filler row.
const FormatRow* Row(int format)
{
    return format >= 0 && format < kFormatRowCount ? &kFormatRows[format] : nullptr;
}
} // namespace

int GetBytesFromTextureFormat(int format)
{
    const FormatRow* row = Row(format);
    return row ? row->bytesPerPixel : 0;
}

// Rows are tightly packed, with no alignment padding: width 5 in format 3 gives 15 bytes.
int GetRowBytesFromWidthAndFormat(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(int format)
{
    // Leaves out 0, 15, 16, 18 to 29 and 37. A format added to the table must be added here too,
    // or it stays invalid.
    return (format >= 1 && format <= 14) || format == kTexFormatRGBAHalf || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

bool IsAnyCompressedTextureFormat(int format)
{
    // The validity test has to come along: 15 has 0 bytes per pixel but is no format. 17 is valid,
    // yet its 8 bytes make it uncompressed.
    return IsValidTextureFormat(format) && GetBytesFromTextureFormat(format) == 0;
}

int GetTextureSizeAllowedMultiple(int format)
{
    const FormatRow* row = Row(format);
    return row ? row->sizeMultiple : 1;
}

// Gives 16 for 2-bit PVRTC, 8 for 4-bit PVRTC, 4 for the formats padded to a multiple of 4, and 1
// for the rest, including unknown numbers.
int GetMinimumTextureMipSizeForFormat(int format)
{
    const FormatRow* row = Row(format);
    return row ? row->minimumMipSize : 1;
}

bool IsAlphaOnlyTextureFormat(int format)
{
    return format == kTexFormatAlpha8;
}

bool HasAlphaTextureFormat(int format)
{
    const FormatRow* row = Row(format);
    return row && row->alpha;
}

// Format 3 becomes 5, and 10 becomes 12. The result may be of another kind: 34, which is
// compressed, becomes the uncompressed 2. It may also still lack alpha, since 41 and 48 map to
// themselves.
int ConvertToAlphaTextureFormat(int format)
{
    const FormatRow* row = Row(format);
    return row ? row->alphaVersion : format;
}

const char* GetTextureFormatString(int format)
{
    const FormatRow* row = Row(format);
    return row && row->name ? row->name : "Unsupported";
}

// Unknown numbers read as "Uncompressed" here, whereas GetTextureFormatString calls them
// "Unsupported", so this string cannot serve as a validity test.
const char* GetCompressionTypeString(int format)
{
    const FormatRow* row = Row(format);
    return row ? row->compression : "Uncompressed";
}

const char* GetTextureColorSpaceString(int colorSpace)
{
    switch (colorSpace)
    {
        case 0: return "Linear";
        case 1: return "sRGB";
        case 2: return "sRGB (Xenon)";
        default: return "Unsupported";
    }
}

// The result is a number that GetTextureColorSpaceString can name.
int ColorSpaceToTextureColorSpace(int platform, int colorSpace)
{
    if (colorSpace != 0)
        return 0;
    return platform == 11 ? 2 : 1;
}

int GetTextureFormatSwapUnit(int format)
{
    // The unit is one stored value, not one pixel: an 8-byte half-float pixel is swapped as four
    // pairs, so its channels keep their order. Formats made of single-byte channels read the same
    // in either byte order.
    switch (format)
    {
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatAlpha16:
        case kTexFormatRGBA4444:
        case kTexFormatRGBAHalf: return 2;
        case kTexFormatARGBFloat: return 4;
        default: return 1;
    }
}

// Works in place, and a second call restores the data.
void SwapTexturePixelBytes(unsigned char* data, size_t bytes, int format)
{
    const size_t unit = size_t(GetTextureFormatSwapUnit(format));
    if (unit <= 1)
        return;
    // A tail shorter than one unit is left alone: 7 bytes with unit 2 swap three pairs and keep
    // the last byte.
    for (size_t i = 0; i + unit <= bytes; i += unit)
        std::reverse(data + i, data + i + unit);
}
