#pragma once
// Texture format numbers and their per-pixel sizes: the table shared by the
// image code, the graphics device and textures. It sits below the device so
// that the device never links the texture library. Numbers are stored in
// files: never renumber. Extend the table here when a new user needs more.

#include <cstddef>

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6, // four 32-bit floats a, r, g, b
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17, // four 16-bit half floats r, g, b, a

    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatDXT1Second = 38, // a second DXT1 entry of the table; stores nothing
    kTexFormatRGBA_JPG = 39,
    kTexFormatRGB_JPG = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
};

// Bytes of one pixel; 0 for every block-compressed or unknown format.
int GetBytesFromTextureFormat(int format);

// width × bytes per pixel (0 for compressed formats).
int GetRowBytesFromWidthAndFormat(int width, int format);

// The largest pixel of any format, in bytes: the slack that image buffers
// keep after their last pixel. The format argument is ignored.
inline int GetMaxBytesPerPixel(int /*format*/) { return 16; }

// Bytes of the unit that a stored pixel is byte-swapped by when a file of the
// other byte order is read: 2 for the 16-bit and half-float formats, 4 for
// float pixels, 1 (nothing to swap) for the rest.
int GetTextureFormatSwapUnit(int format);
// Reverses every whole unit of the format in the bytes.
void SwapTexturePixelBytes(unsigned char* data, size_t bytes, int format);

// DXT1/3/5, PVRTC, ETC, ATC, EAC, ETC2, ASTC and the JPG/second-DXT1 entries:
// every valid format without a per-pixel size.
bool IsAnyCompressedTextureFormat(int format);

// 1 to 14, 17, 30 to 36 and 38 to 59.
bool IsValidTextureFormat(int format);
// What a texture's width and height are padded to: 4 for the 4 × 4 block
// formats that need whole blocks, 1 otherwise (PVRTC and ASTC included).
int GetTextureSizeAllowedMultiple(int format);
int GetMinimumTextureMipSizeForFormat(int format);
bool IsAlphaOnlyTextureFormat(int format);
bool HasAlphaTextureFormat(int format);
// The format with alpha that holds the same kind of data; others unchanged.
int ConvertToAlphaTextureFormat(int format);
// Display name; "Unsupported" for numbers that are no formats and for 17.
const char* GetTextureFormatString(int format);
const char* GetCompressionTypeString(int format);

// Colour space of stored pixels: 0 linear, 1 sRGB, 2 the console sRGB.
const char* GetTextureColorSpaceString(int colorSpace);
// 0 when the project's colour space is not gamma (0); else 2 for the build
// target 11 and 1 for any other.
int ColorSpaceToTextureColorSpace(int platform, int colorSpace);
