#include "Runtime/Graphics/Image/DXTCompression.h"

#include <cstring> // stb_dxt's implementation uses memcpy and memset
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

void FastCompressDXTBlock(uint8_t* dest, const uint8_t* source, bool alpha, bool dither)
{
    // One refinement pass: the high-quality mode is not used.
    stb_compress_dxt_block(dest, source, alpha ? 1 : 0, dither ? STB_DXT_DITHER : STB_DXT_NORMAL);
}

void FastCompressImage(int width, int height, const uint8_t* source, uint8_t* dest, bool dxt5, bool dither)
{
    if (height < 1)
        return;
    const size_t blockBytes = dxt5 ? 16 : 8;
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; y += 4)
    {
        const int rows = y + 3 < height ? 4 : height - y;
        for (int x = 0; x < width; x += 4)
        {
            const int cols = x + 3 < width ? 4 : width - x;
            uint8_t block[4][4][4];
            for (int r = 0; r < rows; ++r)
            {
                std::memcpy(block[r], source + size_t(y + r) * rowBytes + size_t(x) * 4, size_t(cols) * 4);
                // Column padding: c = 3 repeats pixel 1; c = 2 repeats 0, 1;
                // c = 1 repeats pixel 0.
                for (int c = cols; c < 4; ++c)
                    std::memcpy(block[r][c], block[r][cols == 3 ? 1 : c % cols], 4);
            }
            // Row padding repeats rows 0, 1, ... in turn.
            for (int r = rows; r < 4; ++r)
                std::memcpy(block[r], block[r - rows], 16);
            FastCompressDXTBlock(dest, &block[0][0][0], dxt5, dither);
            dest += blockBytes;
        }
    }
}
