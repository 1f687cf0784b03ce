#pragma once
// Software decoding of block-compressed texture data into RGBA32 pixels
// (bytes r, g, b, a), for read-back, extraction and devices that cannot take
// a compressed format. Source blocks run left to right, block row by block
// row; block row 0 holds image rows 0 to 3.
//
// DXT loops write whole 4 × 4 blocks: the destination must be at least
// 4 × ⌈width / 4⌉ pixels wide (its width is the row pitch) with
// 4 × ⌈height / 4⌉ rows. ETC2 loops write only the part inside the
// destination.

#include <cstdint>

struct Color8888
{
    uint8_t r, g, b, a;
};

// 8 bytes: two RGB565 colours, then one byte of 2-bit indices per row.
struct DXTColBlock
{
    uint8_t col0[2];
    uint8_t col1[2];
    uint8_t row[4];
};

// 8 bytes: two alpha endpoints, then 48 bits of 3-bit indices.
struct DXTAlphaBlock3BitLinear
{
    uint8_t alpha0;
    uint8_t alpha1;
    uint8_t stuff[6];
};

// Formats DXT1, DXT3, DXT5, ETC2 RGB, ETC2 RGB A1 and ETC2 RGBA: true (also
// for empty sizes, writing nothing). Every other format: false, nothing
// written. An ETC2 level reads only the bytes its stored size has (a 6 × 6
// level is 18 bytes); pixels of blocks past those bytes decode as if the
// missing bytes were 0.
bool DecompressNativeTextureFormat(int format, int width, int height, const uint32_t* source,
                                   int destWidth, int destHeight, uint32_t* dest);
// The same; the mip level is not used.
bool DecompressNativeTextureFormatWithMipLevel(int format, int width, int height, int mipLevel,
                                               const uint32_t* source, int destWidth, int destHeight,
                                               uint32_t* dest);

void DecompressDXT1(int blocksX, int blocksY, int destWidth, const uint32_t* source, uint32_t* dest);
void DecompressDXT3(int blocksX, int blocksY, int destWidth, const uint32_t* source, uint32_t* dest);
void DecompressDXT5(int blocksX, int blocksY, int destWidth, const uint32_t* source, uint32_t* dest);

// Palette of a colour block. With alwaysFourColors false (DXT1), a block
// whose colour 0 ≤ colour 1 has the three-colour palette with transparent
// black last; DXT3 and DXT5 always use four colours, as the GPU does.
void GetColorBlockColors(const DXTColBlock* block, Color8888 colors[4], bool alwaysFourColors = false);
void DecodeColorBlock(uint32_t* dest, const DXTColBlock* block, int destWidth, const Color8888 colors[4]);
// Replaces the bits outside keepMask of 4 × 4 words with the palette alpha.
void DecodeAlpha3BitLinear(uint32_t* dest, const DXTAlphaBlock3BitLinear* block, int destWidth, uint32_t keepMask);
