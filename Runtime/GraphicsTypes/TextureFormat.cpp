#include "Runtime/GraphicsTypes/TextureFormat.h"

int GetBytesFromTextureFormat(int format)
{
    switch (format)
    {
        case kTexFormatAlpha8: return 1;
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatAlpha16:
        case kTexFormatRGBA4444: return 2;
        case kTexFormatRGB24:
        case kTexFormatBGR24: return 3;
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32: return 4;
        case kTexFormatARGBFloat: return 16;
        case kTexFormatRGBAHalf: return 8;
        default: return 0;
    }
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsAnyCompressedTextureFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatASTC_RGBA_12x12 && format != 37);
}
