/*
 * Decodes ETC2 images in three kinds, RGB, RGB with one-bit alpha and RGBA with an EAC alpha
 * block, into 32-bit pixels. The shared loop reads each block, turns its colour half into a
 * big-endian 64-bit word and passes it to DecompressETC2Block, which picks the mode from the bits
 * and fills 4 × 4 arrays of colour and alpha. For RGBA the EAC decoder then replaces the alpha.
 * The part of the block inside the destination is finally packed row by row. The tables are
 * constant and no other state is kept.
 */
#include "Runtime/Graphics/Image/ETC2Decompression.h"

#include <algorithm>
#include <cstring>

namespace
{
// The row comes from a sub-block's 3-bit table number, the column from the low bit of the pixel
// index; the high bit supplies the sign.
const int kModifierTable[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kDistanceTable[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row is the low nibble of the second alpha byte, the column the pixel's 3-bit index.
const int kAlphaModifierTable[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }
// Both ends are inclusive, numbered from the least significant bit: Bits(v, 63, 60) is the top
// nibble.
inline unsigned Bits(uint64_t v, int high, int low) { return unsigned((v >> low) & ((1ull << (high - low + 1)) - 1)); }
// The Extend functions repeat the top bits in the freed low ones, so 0 stays 0 and the maximum
// becomes 255: 4-bit 10 gives 170, 5-bit 31 gives 248 | 7 = 255.
inline int Extend4(unsigned v) { return int((v << 4) | v); }
inline int Extend5(unsigned v) { return int((v << 3) | (v >> 2)); }
inline int Extend6(unsigned v) { return int((v << 2) | (v >> 4)); }
inline int Extend7(unsigned v) { return int((v << 1) | (v >> 6)); }
// Two's complement in 3 bits: 3 stays 3, 5 becomes -3 and 7 becomes -1.
inline int SignExtend3(unsigned v) { return v & 4 ? int(v) - 8 : int(v); }

// Pixel i of the standard runs down the columns: x = i / 4, y = i mod 4.
inline unsigned PixelIndex(uint64_t block, int i)
{
    // The two index bits lie 16 apart: pixel 5 (x 1, y 1) takes its high bit from bit 21 and its
    // low bit from bit 5.
    return unsigned(((block >> (16 + i)) & 1) << 1 | ((block >> i) & 1));
}

// Signed ints, because paint colours may leave 0..255 until they are clamped on writing.
struct RGB
{
    int r, g, b;
};

// Shared by the T and H modes, where each pixel picks one of four finished colours. Alpha is
// written only for transparent pixels, so the caller must have set it to 255 beforehand.
void PaintMode(uint64_t block, const RGB paint[4], bool punchThrough, bool opaque, uint8_t rgb[4][4][3], uint8_t alpha[4][4])
{
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        const unsigned index = PixelIndex(block, i);
        if (punchThrough && !opaque && index == 2)
        {
            rgb[y][x][0] = rgb[y][x][1] = rgb[y][x][2] = 0;
            alpha[y][x] = 0;
            continue;
        }
        rgb[y][x][0] = Clamp255(paint[index].r);
        rgb[y][x][1] = Clamp255(paint[index].g);
        rgb[y][x][2] = Clamp255(paint[index].b);
    }
}
} // namespace

void DecompressETC2Block(uint64_t block, bool punchThrough, uint8_t rgb[4][4][3], uint8_t alpha[4][4])
{
    std::memset(alpha, 255, 16);
    const bool diffBit = Bits(block, 33, 33) != 0;
    // In the punch-through format this bit tells whether the block is opaque, so it no longer
    // selects individual mode; such blocks go straight to the differential branch below.
    const bool opaque = punchThrough ? diffBit : true;
    const bool flip = Bits(block, 32, 32) != 0;

    RGB base[2];
    if (!punchThrough && !diffBit)
    {
        // Individual mode: two independent colours with 4 bits per channel.
        base[0] = {Extend4(Bits(block, 63, 60)), Extend4(Bits(block, 55, 52)), Extend4(Bits(block, 47, 44))};
        base[1] = {Extend4(Bits(block, 59, 56)), Extend4(Bits(block, 51, 48)), Extend4(Bits(block, 43, 40))};
    }
    else
    {
        const int r = int(Bits(block, 63, 59)), g = int(Bits(block, 55, 51)), b = int(Bits(block, 47, 43));
        // The second colour is a 5-bit base plus a delta of -4..3. A sum outside 0..31 is no
        // colour but the sign of another mode: 30 + 3 = 33 in red selects T. Red is tested first,
        // then green, then blue, and that order must stay, since a block may overflow in more than
        // one channel.
        const int r2 = r + SignExtend3(Bits(block, 58, 56));
        const int g2 = g + SignExtend3(Bits(block, 50, 48));
        const int b2 = b + SignExtend3(Bits(block, 42, 40));
        if (r2 < 0 || r2 > 31)
        {
            // T mode.
            const RGB c1 = {Extend4((Bits(block, 60, 59) << 2) | Bits(block, 57, 56)), Extend4(Bits(block, 55, 52)), Extend4(Bits(block, 51, 48))};
            const RGB c2 = {Extend4(Bits(block, 47, 44)), Extend4(Bits(block, 43, 40)), Extend4(Bits(block, 39, 36))};
            // Bits 35 and 34 holding 2 and bit 32 holding 1 give index 5, a distance of 32.
            const int d = kDistanceTable[(Bits(block, 35, 34) << 1) | Bits(block, 32, 32)];
            // One colour stands alone and the other comes in three brightnesses; the order matters
            // because the pixel index selects directly from it.
            const RGB paint[4] = {c1, {c2.r + d, c2.g + d, c2.b + d}, c2, {c2.r - d, c2.g - d, c2.b - d}};
            PaintMode(block, paint, punchThrough, opaque, rgb, alpha);
            return;
        }
        if (g2 < 0 || g2 > 31)
        {
            // H mode.
            const RGB c1 = {Extend4(Bits(block, 62, 59)), Extend4((Bits(block, 58, 56) << 1) | Bits(block, 52, 52)),
                            Extend4((Bits(block, 51, 51) << 3) | Bits(block, 49, 47))};
            const RGB c2 = {Extend4(Bits(block, 46, 43)), Extend4(Bits(block, 42, 39)), Extend4(Bits(block, 38, 35))};
            // Only two bits of the distance index are stored. The third is carried by the order of
            // the two colours: stored bits 1 and 0 give 4, and c1 >= c2 raises that to 5.
            unsigned di = (Bits(block, 34, 34) << 2) | (Bits(block, 32, 32) << 1);
            if ((c1.r << 16 | c1.g << 8 | c1.b) >= (c2.r << 16 | c2.g << 8 | c2.b))
                di |= 1;
            const int d = kDistanceTable[di];
            const RGB paint[4] = {{c1.r + d, c1.g + d, c1.b + d}, {c1.r - d, c1.g - d, c1.b - d},
                                  {c2.r + d, c2.g + d, c2.b + d}, {c2.r - d, c2.g - d, c2.b - d}};
            PaintMode(block, paint, punchThrough, opaque, rgb, alpha);
            return;
        }
        if (b2 < 0 || b2 > 31)
        {
            // Planar mode: always opaque.
            const RGB o = {Extend6(Bits(block, 62, 57)), Extend7((Bits(block, 56, 56) << 6) | Bits(block, 54, 49)),
                           Extend6((Bits(block, 48, 48) << 5) | (Bits(block, 44, 43) << 3) | Bits(block, 41, 39))};
            const RGB h = {Extend6((Bits(block, 38, 34) << 1) | Bits(block, 32, 32)), Extend7(Bits(block, 31, 25)),
                           Extend6(Bits(block, 24, 19))};
            const RGB v = {Extend6(Bits(block, 18, 13)), Extend7(Bits(block, 12, 6)), Extend6(Bits(block, 5, 0))};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    // Interpolates from the origin colour o towards h at x = 4 and v at y = 4,
                    // both just outside the block; the + 2 rounds. With o 100, h 120, v 80 at x 3,
                    // y 1: (60 - 20 + 400 + 2) >> 2 = 110.
                    rgb[y][x][0] = Clamp255((x * (h.r - o.r) + y * (v.r - o.r) + 4 * o.r + 2) >> 2);
                    rgb[y][x][1] = Clamp255((x * (h.g - o.g) + y * (v.g - o.g) + 4 * o.g + 2) >> 2);
                    rgb[y][x][2] = Clamp255((x * (h.b - o.b) + y * (v.b - o.b) + 4 * o.b + 2) >> 2);
                }
            return;
        }
        // Reached only when all three sums are in 0..31, so the casts to unsigned lose nothing.
        base[0] = {Extend5(unsigned(r)), Extend5(unsigned(g)), Extend5(unsigned(b))};
        base[1] = {Extend5(unsigned(r2)), Extend5(unsigned(g2)), Extend5(unsigned(b2))};
    }

    // Individual and differential modes: two sub-blocks, side by side or
    // (flip) one above the other.
    const unsigned table[2] = {Bits(block, 39, 37), Bits(block, 36, 34)};
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        // Flip splits the block into upper and lower halves, otherwise into left and right ones.
        const int sub = flip ? (y >= 2) : (x >= 2);
        const unsigned index = PixelIndex(block, i);
        // With table 0, indices 0, 1, 2 and 3 give +2, +8, -2 and -8.
        int modifier = kModifierTable[table[sub]][index & 1];
        if (index & 2)
            modifier = -modifier;
        // In a non-opaque block index 2 means transparent black and index 0 the unmodified base
        // colour; only 1 and 3 still use the table.
        if (punchThrough && !opaque)
        {
            if (index == 2)
            {
                rgb[y][x][0] = rgb[y][x][1] = rgb[y][x][2] = 0;
                alpha[y][x] = 0;
                continue;
            }
            if (index == 0)
                modifier = 0;
        }
        rgb[y][x][0] = Clamp255(base[sub].r + modifier);
        rgb[y][x][1] = Clamp255(base[sub].g + modifier);
        rgb[y][x][2] = Clamp255(base[sub].b + modifier);
    }
}

namespace
{
enum Etc2Kind { kRGB8, kRGB8A1, kRGBA8 };

// Assembled byte by byte, so the first byte lands in bits 63..56 on any host, as the bit positions
// above require.
inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Each pixel is base + table entry × multiplier, clamped. With base 128, multiplier 2 and row 0,
// index 7 gives 128 + 28 = 156 and index 3 gives 128 - 30 = 98. A multiplier of 0 makes the block
// uniform.
void DecodeEACAlpha(const uint8_t* p, uint8_t alpha[4][4])
{
    const int base = p[0], multiplier = p[1] >> 4;
    const int* table = kAlphaModifierTable[p[1] & 0xF];
    uint64_t bits = 0;
    for (int i = 2; i < 8; ++i)
        bits = (bits << 8) | p[i];
    // Sixteen 3-bit indices fill the 48 bits from the top: pixel 0 at bit 45, pixel 15 at bit 0,
    // running down the columns as in the colour block.
    for (int i = 0; i < 16; ++i)
        alpha[i % 4][i / 4] = Clamp255(base + table[(bits >> (45 - 3 * i)) & 7] * multiplier);
}

void DecompressETC2(Etc2Kind kind, uint32_t* dest, const uint8_t* source, size_t sourceBytes, int width, int height,
                    int destWidth, int destHeight)
{
    const size_t blockBytes = kind == kRGBA8 ? 16 : 8;
    // Rounded up to whole blocks: a width of 6 takes 2.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    size_t offset = 0;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx, offset += blockBytes)
        {
            // A level smaller than its whole blocks: read only what exists.
            uint8_t block[16] = {};
            // The test also keeps the unsigned subtraction from wrapping. Bytes that do not exist
            // stay 0 from the initialiser.
            if (offset < sourceBytes)
                std::memcpy(block, source + offset, std::min(blockBytes, sourceBytes - offset));

            // Clips to the destination: at a destination width of 6, the second block writes 2
            // columns.
            const int cols = std::min(4, destWidth - 4 * bx), rows = std::min(4, destHeight - 4 * by);
            // The block is skipped, yet offset still advances in the loop header, so later blocks
            // are read from the right place.
            if (cols <= 0 || rows <= 0)
                continue;
            uint8_t rgb[4][4][3];
            uint8_t alpha[4][4];
            // An RGBA block holds its alpha in the first 8 bytes and its colour in the last 8.
            const uint8_t* colour = kind == kRGBA8 ? block + 8 : block;
            DecompressETC2Block(ReadBigEndian64(colour), kind == kRGB8A1, rgb, alpha);
            // Must follow the colour decoding, which fills alpha with 255.
            if (kind == kRGBA8)
                DecodeEACAlpha(block, alpha);
            for (int y = 0; y < rows; ++y)
            {
                // Rows are destWidth pixels apart without padding, and block row 0 goes to the
                // start of dest. Red lands in the lowest byte of each pixel, alpha in the highest.
                uint32_t* out = dest + size_t(4 * by + y) * destWidth + 4 * bx;
                for (int x = 0; x < cols; ++x)
                    out[x] = uint32_t(rgb[y][x][0]) | (uint32_t(rgb[y][x][1]) << 8) | (uint32_t(rgb[y][x][2]) << 16) |
                             (uint32_t(kind == kRGB8 ? 255 : alpha[y][x]) << 24);
            }
        }
}
} // namespace

void DecompressETC2_RGB8(uint32_t* dest, const uint8_t* source, size_t sourceBytes, int width, int height,
                         int destWidth, int destHeight)
{
    DecompressETC2(kRGB8, dest, source, sourceBytes, width, height, destWidth, destHeight);
}

void DecompressETC2_RGB8_A1(uint32_t* dest, const uint8_t* source, size_t sourceBytes, int width, int height,
                            int destWidth, int destHeight)
{
    DecompressETC2(kRGB8A1, dest, source, sourceBytes, width, height, destWidth, destHeight);
}

void DecompressETC2_RGBA8(uint32_t* dest, const uint8_t* source, size_t sourceBytes, int width, int height,
                          int destWidth, int destHeight)
{
    DecompressETC2(kRGBA8, dest, source, sourceBytes, width, height, destWidth, destHeight);
}
