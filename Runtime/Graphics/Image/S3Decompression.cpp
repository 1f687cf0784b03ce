#include "Runtime/Graphics/Image/S3Decompression.h"

#include "Runtime/Graphics/Image/ETC2Decompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
inline uint32_t Pack(const Color8888& c)
{
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | (uint32_t(c.a) << 24);
}

inline Color8888 Widen565(unsigned v)
{
    const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return Color8888{uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255};
}

// Four packed palette words of a colour block.
inline void ColorWords(const DXTColBlock* block, uint32_t words[4], bool alwaysFourColors)
{
    Color8888 c[4];
    GetColorBlockColors(block, c, alwaysFourColors);
    for (int i = 0; i < 4; ++i)
        words[i] = Pack(c[i]);
}

inline void WriteColorBlock(uint32_t* dest, const uint8_t* rows, int destWidth, const uint32_t words[4])
{
    for (int y = 0; y < 4; ++y, dest += destWidth)
    {
        const unsigned bits = rows[y];
        dest[0] = words[bits & 3];
        dest[1] = words[(bits >> 2) & 3];
        dest[2] = words[(bits >> 4) & 3];
        dest[3] = words[(bits >> 6) & 3];
    }
}

void DecodeDXT3Alpha(uint32_t* dest, const uint8_t* alpha, int destWidth)
{
    for (int y = 0; y < 4; ++y, dest += destWidth)
    {
        const unsigned word = unsigned(alpha[2 * y]) | (unsigned(alpha[2 * y + 1]) << 8);
        for (int x = 0; x < 4; ++x)
            dest[x] = (dest[x] & 0x00FFFFFFu) | ((((word >> (4 * x)) & 0xF) * 17u) << 24);
    }
}
} // namespace

void GetColorBlockColors(const DXTColBlock* block, Color8888 colors[4], bool alwaysFourColors)
{
    const unsigned c0 = unsigned(block->col0[0]) | (unsigned(block->col0[1]) << 8);
    const unsigned c1 = unsigned(block->col1[0]) | (unsigned(block->col1[1]) << 8);
    colors[0] = Widen565(c0);
    colors[1] = Widen565(c1);
    const Color8888& a = colors[0];
    const Color8888& b = colors[1];
    if (c0 > c1 || alwaysFourColors)
    {
        colors[2] = Color8888{uint8_t((2 * a.r + b.r) / 3), uint8_t((2 * a.g + b.g) / 3), uint8_t((2 * a.b + b.b) / 3), 255};
        colors[3] = Color8888{uint8_t((a.r + 2 * b.r) / 3), uint8_t((a.g + 2 * b.g) / 3), uint8_t((a.b + 2 * b.b) / 3), 255};
    }
    else
    {
        colors[2] = Color8888{uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2), 255};
        colors[3] = Color8888{0, 0, 0, 0};
    }
}

void DecodeColorBlock(uint32_t* dest, const DXTColBlock* block, int destWidth, const Color8888 colors[4])
{
    uint32_t words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = Pack(colors[i]);
    WriteColorBlock(dest, block->row, destWidth, words);
}

void DecodeAlpha3BitLinear(uint32_t* dest, const DXTAlphaBlock3BitLinear* block, int destWidth, uint32_t keepMask)
{
    const unsigned a0 = block->alpha0, a1 = block->alpha1;
    uint32_t alpha[8];
    alpha[0] = a0;
    alpha[1] = a1;
    if (a0 > a1)
    {
        for (unsigned i = 1; i <= 6; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        for (unsigned i = 1; i <= 4; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 5; i >= 0; --i)
        bits = (bits << 8) | block->stuff[i];
    for (int y = 0; y < 4; ++y, dest += destWidth)
        for (int x = 0; x < 4; ++x, bits >>= 3)
            dest[x] = (dest[x] & keepMask) | (alpha[bits & 7] << 24);
}

void DecompressDXT1(int blocksX, int blocksY, int destWidth, const uint32_t* source, uint32_t* dest)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    for (int by = 0; by < blocksY; ++by)
    {
        uint32_t* row = dest + size_t(by) * 4 * destWidth;
        for (int bx = 0; bx < blocksX; ++bx, s += 8)
        {
            const DXTColBlock* block = reinterpret_cast<const DXTColBlock*>(s);
            uint32_t words[4];
            ColorWords(block, words, false);
            WriteColorBlock(row + bx * 4, block->row, destWidth, words);
        }
    }
}

void DecompressDXT3(int blocksX, int blocksY, int destWidth, const uint32_t* source, uint32_t* dest)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    for (int by = 0; by < blocksY; ++by)
    {
        uint32_t* row = dest + size_t(by) * 4 * destWidth;
        for (int bx = 0; bx < blocksX; ++bx, s += 16)
        {
            const DXTColBlock* block = reinterpret_cast<const DXTColBlock*>(s + 8);
            uint32_t words[4];
            ColorWords(block, words, true);
            WriteColorBlock(row + bx * 4, block->row, destWidth, words);
            DecodeDXT3Alpha(row + bx * 4, s, destWidth);
        }
    }
}

void DecompressDXT5(int blocksX, int blocksY, int destWidth, const uint32_t* source, uint32_t* dest)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    for (int by = 0; by < blocksY; ++by)
    {
        uint32_t* row = dest + size_t(by) * 4 * destWidth;
        for (int bx = 0; bx < blocksX; ++bx, s += 16)
        {
            const DXTColBlock* block = reinterpret_cast<const DXTColBlock*>(s + 8);
            uint32_t words[4];
            ColorWords(block, words, true);
            WriteColorBlock(row + bx * 4, block->row, destWidth, words);
            DecodeAlpha3BitLinear(row + bx * 4, reinterpret_cast<const DXTAlphaBlock3BitLinear*>(s), destWidth, 0x00FFFFFFu);
        }
    }
}

bool DecompressNativeTextureFormat(int format, int width, int height, const uint32_t* source,
                                   int destWidth, int destHeight, uint32_t* dest)
{
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC2_RGBA8:
            break;
        default:
            return false;
    }
    if (width < 1 || height < 1)
        return true;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    switch (format)
    {
        case kTexFormatDXT1: DecompressDXT1(blocksX, blocksY, destWidth, source, dest); break;
        case kTexFormatDXT3: DecompressDXT3(blocksX, blocksY, destWidth, source, dest); break;
        case kTexFormatDXT5: DecompressDXT5(blocksX, blocksY, destWidth, source, dest); break;
        default:
        {
            const size_t levelBytes = size_t(CalculateImageSize(width, height, format));
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
            if (format == kTexFormatETC2_RGB)
                DecompressETC2_RGB8(dest, bytes, levelBytes, width, height, destWidth, destHeight);
            else if (format == kTexFormatETC2_RGBA1)
                DecompressETC2_RGB8_A1(dest, bytes, levelBytes, width, height, destWidth, destHeight);
            else
                DecompressETC2_RGBA8(dest, bytes, levelBytes, width, height, destWidth, destHeight);
            break;
        }
    }
    return true;
}

bool DecompressNativeTextureFormatWithMipLevel(int format, int width, int height, int /*mipLevel*/,
                                               const uint32_t* source, int destWidth, int destHeight,
                                               uint32_t* dest)
{
    return DecompressNativeTextureFormat(format, width, height, source, destWidth, destHeight, dest);
}
