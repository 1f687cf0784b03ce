/*
 * Works out how large output images are and turns RGBA8 pixels into smaller levels and DXT blocks.
 * The size functions and the pixel functions have to agree: callers allocate by ChainBytes, then
 * step from level to level by LevelBytes while DownsampleRGBA8 and CompressDXT fill exactly that
 * many bytes.
 */
#include "External/Substance/SubstanceEncode.h"

#include "External/Substance/SubstanceKit.h"

#include <algorithm>
#include <cstring> // stb_dxt's implementation uses memcpy and memset
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

namespace substancekit
{
bool IsOutputFormatCode(uint32_t code)
{
    return code == kSubstancePixelRGBA8 || code == kSubstancePixelDXT1 || code == kSubstancePixelDXT5;
}

int FullMipmapCount(int width, int height)
{
    // 512 x 256 gives 10 levels, from 512 down to 1 on the larger side.
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

int OutputMipmapCount(int width, int height, uint32_t requested)
{
    const int full = FullMipmapCount(width, height);
    // Too many levels are cut to the full chain: 12 requested for 512 x 512 gives 10.
    return requested == 0 || requested > uint32_t(full) ? full : int(requested);
}

size_t LevelBytes(uint32_t pixelFormat, int width, int height)
{
    // Rounds up, so a 1 x 1 level still takes one whole block.
    const size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
    switch (pixelFormat)
    {
        case kSubstancePixelDXT1: return blocks * 8;
        case kSubstancePixelDXT3:
        case kSubstancePixelDXT5: return blocks * 16;
        default: return size_t(width) * size_t(height) * 4;
    }
}

size_t ChainBytes(uint32_t pixelFormat, int width, int height, int levels)
{
    size_t total = 0;
    // A full 4 x 4 chain takes 64 + 16 + 4 = 84 bytes as RGBA8, but 3 x 8 = 24 as DXT1.
    for (int k = 0; k < levels; ++k)
        total += LevelBytes(pixelFormat, std::max(1, width >> k), std::max(1, height >> k));
    return total;
}

void DownsampleRGBA8(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination)
{
    const int width = std::max(1, sourceWidth >> 1), height = std::max(1, sourceHeight >> 1);
    const size_t rowBytes = size_t(sourceWidth) * 4;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row0 = source + size_t(2 * y) * rowBytes;
        // The clamp matters for a side of one pixel, where the same row or column is read twice.
        // The + 2 below rounds to nearest: 1, 1, 1, 0 gives 5 >> 2 = 1.
        const uint8_t* row1 = source + size_t(std::min(2 * y + 1, sourceHeight - 1)) * rowBytes;
        uint8_t* out = destination + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            const size_t x0 = size_t(2 * x) * 4, x1 = size_t(std::min(2 * x + 1, sourceWidth - 1)) * 4;
            for (int c = 0; c < 4; ++c)
                out[size_t(x) * 4 + size_t(c)] = uint8_t((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) >> 2);
        }
    }
}

void CompressDXT(const uint8_t* rgba, int width, int height, bool dxt5, uint8_t* destination)
{
    const size_t rowBytes = size_t(width) * 4;
    const size_t blockBytes = dxt5 ? 16 : 8;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4)
        {
            uint8_t block[64];
            // Whole blocks copy four rows at once; others clamp each pixel, so a 2 x 2 level fills
            // its block with repeats of its last row and column.
            if (x + 4 <= width && y + 4 <= height)
                for (int r = 0; r < 4; ++r)
                    std::memcpy(block + r * 16, rgba + size_t(y + r) * rowBytes + size_t(x) * 4, 16);
            else
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        std::memcpy(block + r * 16 + c * 4,
                                    rgba + size_t(std::min(y + r, height - 1)) * rowBytes + size_t(std::min(x + c, width - 1)) * 4, 4);
            stb_compress_dxt_block(destination, block, dxt5 ? 1 : 0, STB_DXT_NORMAL);
            destination += blockBytes;
        }
}
} // namespace substancekit
