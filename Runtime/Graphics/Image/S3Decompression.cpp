/*
 * Unpacks block-compressed levels into 32-bit words with r in the lowest byte.
 * DecompressNativeTextureFormat checks the format, then the size, and picks a decoder. The DXT
 * loops step through the source in storage order and write each block's colours with
 * DecodeColorBlockSSE; for DXT3 and DXT5 an alpha pass then replaces the top byte of the same
 * words. ETC2 levels go to the ETC2 routines together with their stored byte count.
 * GetColorBlockColors and DecodeColorBlock reach the same colours in scalar code.
 */
#include "Runtime/Graphics/Image/S3Decompression.h"

#include "Runtime/Graphics/Image/ETC2Decompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <emmintrin.h> // SSE2, part of every x86-64 CPU

#include <algorithm>
#include <cstring>

namespace
{
inline uint32_t Pack(const Color8888& c)
{
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | (uint32_t(c.a) << 24);
}

// Copies the top bits of each channel into its empty low bits, so both ends of the range are
// exact: 0 gives 0, 31 gives 255, and a red of 16 gives 128 + 4 = 132.
inline Color8888 Widen565(unsigned v)
{
    const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return Color8888{uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255};
}

inline void WriteColorBlock(uint32_t* dest, const uint8_t* rows, int destWidth, const uint32_t words[4])
{
    for (int y = 0; y < 4; ++y, dest += destWidth)
    {
        // The lowest two bits belong to the leftmost pixel, so a row byte of 0xE4 selects colours
        // 0, 1, 2, 3 from left to right.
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
        // One little-endian 16-bit word per row, leftmost pixel in the lowest nibble. Multiplying
        // by 17 spreads 0 to 15 evenly over 0 to 255: 1 gives 17, 15 gives 255.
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
    // The raw 565 values are compared, not the widened colours, and equal values take the
    // three-colour branch. Divisions round down: with channels 255 and 0 the four-colour mids are
    // 170 and 85, the three-colour average 127.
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

// The new alpha is ORed in at bit 24, so keepMask has to clear the top byte or old and new alpha
// bits would mix.
void DecodeAlpha3BitLinear(uint32_t* dest, const DXTAlphaBlock3BitLinear* block, int destWidth, uint32_t keepMask)
{
    const unsigned a0 = block->alpha0, a1 = block->alpha1;
    uint32_t alpha[8];
    alpha[0] = a0;
    alpha[1] = a1;
    if (a0 > a1)
    {
        // Adding 3 before dividing by 7 rounds to nearest: endpoints 255 and 0 give (6 × 255 + 3)
        // / 7 = 219 at index 2 and 36 at index 7.
        for (unsigned i = 1; i <= 6; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        // Only four steps lie between the endpoints here, because indices 6 and 7 are taken by
        // fixed 0 and 255. Endpoints 0 and 255 give 51 at index 2.
        for (unsigned i = 1; i <= 4; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // All 48 index bits go into one integer, last byte highest, because 3-bit indices straddle
    // byte borders. The loop below then eats them from the bottom without realigning at row ends:
    // a row uses 12 bits.
    uint64_t bits = 0;
    for (int i = 5; i >= 0; --i)
        bits = (bits << 8) | block->stuff[i];
    for (int y = 0; y < 4; ++y, dest += destWidth)
        for (int x = 0; x < 4; ++x, bits >>= 3)
            dest[x] = (dest[x] & keepMask) | (alpha[bits & 7] << 24);
}

namespace
{
// RGB565 to a packed RGBA32 word (r lowest), bits replicated, alpha 255.
inline uint32_t Widen565Packed(uint32_t c)
{
    // The shifts put the 5, 6 and 5 bits at the top of their bytes; the next line fills the low
    // bits from the top ones, and its masks keep neighbouring channels out. 0x8000 becomes 0x80,
    // then 0x84 in the red byte.
    uint32_t w = ((c & 0xF800u) >> 8) | ((c & 0x07E0u) << 5) | ((c & 0x001Fu) << 19);
    w |= ((w >> 5) & 0x00070007u) | ((w >> 6) & 0x00000300u);
    return w | 0xFF000000u;
}

// One colour block into 4 × 4 words, in SSE2 registers (part of every x86-64
// CPU): the palette in 16-bit lanes, then each row selected from it by its
// index bits and written with one 16-byte store. The numbers are those of
// GetColorBlockColors: x / 3 is mulhi(x, 21846) for x ≤ 765, exact.
inline void DecodeColorBlockSSE(const uint8_t* block, uint32_t* dest, int destWidth, bool alwaysFourColors)
{
    const uint32_t c0 = uint32_t(block[0]) | (uint32_t(block[1]) << 8);
    const uint32_t c1 = uint32_t(block[2]) | (uint32_t(block[3]) << 8);
    const __m128i ends = _mm_cvtsi64_si128(int64_t(uint64_t(Widen565Packed(c0)) | (uint64_t(Widen565Packed(c1)) << 32)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_unpacklo_epi8(ends, zero);          // c0 | c1
    // With the halves swapped, the single sum x + x + y holds 2 × c0 + c1 in the low half and c0 +
    // 2 × c1 in the high half, both middle colours at once.
    const __m128i y = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)); // c1 | c0
    const __m128i four = _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(x, x), y), _mm_set1_epi16(21846));
    // Three colours: the average, then transparent black.
    const __m128i three = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(x, y), 1), _mm_setr_epi32(-1, -1, 0, 0));
    // The mode flips unpredictably from block to block: select, do not branch.
    const __m128i useFour = _mm_set1_epi32(-int(c0 > c1 || alwaysFourColors));
    const __m128i mids = _mm_or_si128(_mm_and_si128(useFour, four), _mm_andnot_si128(useFour, three));
    // The mids never exceed 255, so the saturating pack changes no value. Only its low eight
    // bytes, colours 2 and 3, are used.
    const __m128i pal = _mm_unpacklo_epi64(ends, _mm_packus_epi16(mids, mids)); // p0, p1, p2, p3
    const __m128i p0 = _mm_shuffle_epi32(pal, 0x00), p1 = _mm_shuffle_epi32(pal, 0x55);
    const __m128i p2 = _mm_shuffle_epi32(pal, 0xAA), p3 = _mm_shuffle_epi32(pal, 0xFF);
    // XOR differences make selection cheap: p0 ^ p01 is p1, and p0 ^ 0 stays p0.
    const __m128i p01 = _mm_xor_si128(p0, p1), p23 = _mm_xor_si128(p2, p3);

    uint32_t bits;
    std::memcpy(&bits, block + 4, 4);
    const __m128i v = _mm_set1_epi32(int(bits));
    // Each lane tests its own pixel's index bits. The first mask holds the low bit and the second
    // the high bit; shifting both by 8 per row moves them to the next index byte.
    const __m128i lsb0 = _mm_setr_epi32(1 << 0, 1 << 2, 1 << 4, 1 << 6);
    const __m128i msb0 = _mm_setr_epi32(2 << 0, 2 << 2, 2 << 4, 2 << 6);
    for (int row = 0; row < 4; ++row, dest += destWidth)
    {
        const __m128i lsbBit = _mm_slli_epi32(lsb0, 8 * row), msbBit = _mm_slli_epi32(msb0, 8 * row);
        const __m128i lsb = _mm_cmpeq_epi32(_mm_and_si128(v, lsbBit), lsbBit);
        const __m128i msb = _mm_cmpeq_epi32(_mm_and_si128(v, msbBit), msbBit);
        // The low index bit chooses within each pair, the high bit between pairs: index 2 has only
        // the high bit set and ends at p2. The store is unaligned because dest may start at any
        // pixel.
        const __m128i lo = _mm_xor_si128(p0, _mm_and_si128(lsb, p01));
        const __m128i hi = _mm_xor_si128(p2, _mm_and_si128(lsb, p23));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), _mm_xor_si128(lo, _mm_and_si128(msb, _mm_xor_si128(lo, hi))));
    }
}
} // namespace

void DecompressDXT1(int blocksX, int blocksY, int destWidth, const uint32_t* source, uint32_t* dest)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    for (int by = 0; by < blocksY; ++by)
    {
        // Widened to size_t before multiplying, so large images do not overflow int.
        uint32_t* row = dest + size_t(by) * 4 * destWidth;
        for (int bx = 0; bx < blocksX; ++bx, s += 8)
            DecodeColorBlockSSE(s, row + bx * 4, destWidth, false);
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
            // The alpha half comes first in the 16 bytes but is decoded second: the colour store
            // writes whole words with alpha 255 and would erase an alpha written earlier.
            DecodeColorBlockSSE(s + 8, row + bx * 4, destWidth, true);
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
            DecodeColorBlockSSE(s + 8, row + bx * 4, destWidth, true);
            DecodeAlpha3BitLinear(row + bx * 4, reinterpret_cast<const DXTAlphaBlock3BitLinear*>(s), destWidth, 0x00FFFFFFu);
        }
    }
}

bool DecompressNativeTextureFormat(int format, int width, int height, const uint32_t* source,
                                   int destWidth, int destHeight, uint32_t* dest)
{
    // The format is checked before the size, so an unsupported format returns false even for an
    // empty image.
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
    // Returns before source is touched, so an empty level may come with a null pointer.
    if (width < 1 || height < 1)
        return true;
    // Partial blocks count as whole ones: a width of 6 gives (6 + 3) / 4 = 2 blocks.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    switch (format)
    {
        case kTexFormatDXT1: DecompressDXT1(blocksX, blocksY, destWidth, source, dest); break;
        case kTexFormatDXT3: DecompressDXT3(blocksX, blocksY, destWidth, source, dest); break;
        case kTexFormatDXT5: DecompressDXT5(blocksX, blocksY, destWidth, source, dest); break;
        default:
        {
            // The byte count bounds what the ETC2 decoders read, since a level can store fewer
            // bytes than its rounded-up block count would need.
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
