/*
 * Checks the DXT and ETC2 decoders and the DXT compressor against fixed numbers, libsquish and
 * each other. Decode runs the public entry point on a buffer filled with a marker value, and At
 * splits a decoded word into channels for comparison. Compress and RandomPixels do the same
 * service for the compressor tests. Random input comes from generators with fixed seeds, so a
 * failing block turns up again on the next run. One test places its source against an unreadable
 * page to catch reads past the end.
 */
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/ETC2Decompression.h"
#include "Runtime/Graphics/Image/S3Decompression.h"

#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
struct RGBA
{
    int r, g, b, a;
};

RGBA At(const uint32_t* pixels, int width, int x, int y)
{
    const uint32_t p = pixels[y * width + x];
    return RGBA{int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
}

// Returns an assertion result rather than a bool so that a failure prints both colours as numbers,
// and the caller can still stream more text after the macro.
testing::AssertionResult SameRGBA(const RGBA& e, const RGBA& a)
{
    if (e.r == a.r && e.g == a.g && e.b == a.b && e.a == a.a)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected (" << e.r << ", " << e.g << ", " << e.b << ", " << e.a << ") got ("
                                       << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ")";
}
// A braced RGBA holds commas that the preprocessor would take as argument separators, so callers
// wrap it in an extra pair of parentheses.
#define EXPECT_RGBA(expected, actual) EXPECT_TRUE(SameRGBA(expected, actual))

std::vector<uint32_t> Decode(int format, int w, int h, const void* blocks, int dw, int dh)
{
    // The buffer holds exactly dw × dh pixels. For DXT formats dw and dh must cover whole blocks,
    // because those decoders write all 16 pixels of a block even when w or h is smaller.
    std::vector<uint32_t> out(size_t(dw) * dh, 0xDEADBEEF);
    // EXPECT and not ASSERT: a fatal assertion returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(DecompressNativeTextureFormat(format, w, h, static_cast<const uint32_t*>(blocks), dw, dh, out.data()));
    return out;
}

// A colour block: c0, c1, then index rows (row 0 first).
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, uint8_t row0)
{
    // Both colours are stored low byte first. Index rows 1 to 3 are zero, so every pixel below row
    // 0 takes colour 0.
    return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), row0, 0, 0, 0};
}
} // namespace

TEST(DXTDecode, ColourPalettes)
{
    const uint8_t row0 = 0 | (1 << 2) | (2 << 4) | (3 << 6); // indices 0, 1, 2, 3 along row 0
    // Red, 0xF800, is the larger number and comes first, which selects four colours. Index 2 is
    // two parts red to one part blue: (2 × 255 + 0) / 3 = 170 red and 85 blue.
    std::vector<uint8_t> four = ColourBlock(0xF800, 0x001F, row0);
    std::vector<uint32_t> px = Decode(kTexFormatDXT1, 4, 4, four.data(), 4, 4);
    EXPECT_RGBA((RGBA{255, 0, 0, 255}), At(px.data(), 4, 0, 0));
    EXPECT_RGBA((RGBA{0, 0, 255, 255}), At(px.data(), 4, 1, 0));
    EXPECT_RGBA((RGBA{170, 0, 85, 255}), At(px.data(), 4, 2, 0));
    EXPECT_RGBA((RGBA{85, 0, 170, 255}), At(px.data(), 4, 3, 0));

    // The same colours swapped make colour 0 the smaller one, so DXT1 changes to three colours:
    // the average rounds down to 127, and index 3 is transparent black.
    std::vector<uint8_t> three = ColourBlock(0x001F, 0xF800, row0);
    px = Decode(kTexFormatDXT1, 4, 4, three.data(), 4, 4);
    EXPECT_RGBA((RGBA{127, 0, 127, 255}), At(px.data(), 4, 2, 0));
    EXPECT_RGBA((RGBA{0, 0, 0, 0}), At(px.data(), 4, 3, 0));

    // DXT3 and DXT5 colour blocks always have four colours, also when
    // colour 0 ≤ colour 1, as the GPU decodes them.
    for (int format : {kTexFormatDXT3, kTexFormatDXT5})
    {
        // The same eight bytes are opaque in both formats. DXT3 reads sixteen nibbles of 15, while
        // DXT5 has equal endpoints, takes the six-value palette and finds the fixed 255 at index
        // 7.
        std::vector<uint8_t> block(8, 0xFF); // opaque alpha (DXT5: endpoints 255, indices 7)
        block.insert(block.end(), three.begin(), three.end());
        px = Decode(format, 4, 4, block.data(), 4, 4);
        // Colour 0 is blue here, so index 2 leans to blue: red 85, blue 170. The three-colour
        // palette would have given 127 for both.
        EXPECT_RGBA((RGBA{85, 0, 170, 255}), At(px.data(), 4, 2, 0)) << format;
        EXPECT_RGBA((RGBA{170, 0, 85, 255}), At(px.data(), 4, 3, 0)) << format;
    }
}

TEST(DXTDecode, AlphaBlocks)
{
    // DXT5: index 2 at pixel 0, index 7 at pixel 1, index 6 at pixel 2.
    const uint64_t indices = 2 | (7 << 3) | (6 << 6);
    // Endpoint 0 is the larger, so there are six steps in between: index 2 is (6 × 255 + 3) / 7 =
    // 219 and index 7 is (255 + 3) / 7 = 36.
    std::vector<uint8_t> block = {255, 0};
    for (int i = 0; i < 6; ++i)
        block.push_back(uint8_t(indices >> (8 * i)));
    std::vector<uint8_t> colour = ColourBlock(0xFFFF, 0xFFFF, 0);
    block.insert(block.end(), colour.begin(), colour.end());
    std::vector<uint32_t> px = Decode(kTexFormatDXT5, 4, 4, block.data(), 4, 4);
    EXPECT_EQ(219, At(px.data(), 4, 0, 0).a);
    EXPECT_EQ(36, At(px.data(), 4, 1, 0).a);
    // Swapping the endpoints but not the indices turns index 6 into the fixed 0 and index 7 into
    // the fixed 255.
    block[0] = 0;
    block[1] = 255;
    px = Decode(kTexFormatDXT5, 4, 4, block.data(), 4, 4);
    EXPECT_EQ(255, At(px.data(), 4, 1, 0).a);
    EXPECT_EQ(0, At(px.data(), 4, 2, 0).a);
    // The colour block is white, so this shows that the alpha pass leaves the colour bytes as they
    // were.
    EXPECT_EQ(255, At(px.data(), 4, 0, 0).r);

    // The low nibble of the first byte is pixel 0 and the high one pixel 1: 1 × 17 = 17 and 15 ×
    // 17 = 255. The remaining nibbles are 0.
    std::vector<uint8_t> dxt3 = {0xF1, 0, 0, 0, 0, 0, 0, 0};
    dxt3.insert(dxt3.end(), colour.begin(), colour.end());
    px = Decode(kTexFormatDXT3, 4, 4, dxt3.data(), 4, 4);
    EXPECT_EQ(17, At(px.data(), 4, 0, 0).a);
    EXPECT_EQ(255, At(px.data(), 4, 1, 0).a);
    EXPECT_EQ(0, At(px.data(), 4, 2, 0).a);
}

TEST(DXTDecode, MatchesLibsquishBitForBit)
{
    // The standard fixes the output of mt19937 for a given seed, so the blocks are the same on
    // every platform.
    std::mt19937 rng(7);
    const int blocks = 4096;
    for (int format : {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5})
    {
        const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        const int flags = format == kTexFormatDXT1 ? squish::kDxt1 : format == kTexFormatDXT3 ? squish::kDxt3 : squish::kDxt5;
        std::vector<uint8_t> data(size_t(blocks) * blockBytes);
        for (uint8_t& b : data)
            b = uint8_t(rng());
        // One block row of `blocks` blocks.
        std::vector<uint32_t> ours = Decode(format, blocks * 4, 4, data.data(), blocks * 4, 4);
        int mismatches = 0;
        // Stops at the first block boundary after five mismatches, so a broken decoder does not
        // flood the log.
        for (int i = 0; i < blocks && mismatches < 5; ++i)
        {
            uint8_t theirs[64];
            squish::Decompress(theirs, data.data() + size_t(i) * blockBytes, flags);
            for (int p = 0; p < 16; ++p)
            {
                uint8_t mine[4];
                // Our output is one wide image, while libsquish returns each block alone. Pixel p
                // of block i sits in row p / 4 at column i × 4 + p % 4: block 2, pixel 6 is row 1,
                // column 10.
                std::memcpy(mine, &ours[size_t(p / 4) * blocks * 4 + i * 4 + p % 4], 4);
                // libsquish rounds DXT5 alpha interpolation down; compare colour only there.
                const int channels = format == kTexFormatDXT5 ? 3 : 4;
                // The counter grows only when the bytes differ, because && evaluates the
                // comparison first. Within one block it may pass five, but no more than five
                // failures are reported.
                if (std::memcmp(mine, theirs + 4 * p, size_t(channels)) != 0 && mismatches++ < 5)
                {
                    ADD_FAILURE() << "format " << format << " block " << i << " pixel " << p;
                }
            }
        }
    }
}

TEST(DXTDecode, WholeBlocksAndUnsupportedFormats)
{
    // Equal colours select the three-colour palette, yet all indices are 0, so the block is solid
    // opaque red in either mode.
    std::vector<uint8_t> block = ColourBlock(0xF800, 0xF800, 0);
    // Asks for 2 × 2 pixels but supplies room for 4 × 4, since the decoder fills the whole block.
    // Pixel 15 is the far corner, well outside the requested area.
    std::vector<uint32_t> px = Decode(kTexFormatDXT1, 2, 2, block.data(), 4, 4);
    EXPECT_EQ(0xFF0000FFu, px[15]); // the whole 4 × 4 block is written

    uint32_t untouched[16];
    std::memset(untouched, 0xAB, sizeof(untouched));
    // These formats must be refused without a write; the 0xAB filling shows that the first pixel
    // was left alone.
    for (int format : {kTexFormatETC_RGB4, kTexFormatEAC_R, kTexFormatASTC_RGB_4x4, kTexFormatPVRTC_RGB4, kTexFormatRGBA32})
    {
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, reinterpret_cast<const uint32_t*>(block.data()), 4, 4, untouched));
        EXPECT_EQ(0xABABABABu, untouched[0]);
    }
    // A width of 0 succeeds with a null source, which proves that the size is tested before any
    // read.
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT1, 0, 4, nullptr, 4, 4, untouched));
    EXPECT_EQ(0xABABABABu, untouched[0]);
}

// ---------------------------------------------------------------------------
// ETC2, against blocks decoded by hand from the format's definition.

TEST(ETC2Decode, HandDecodedBlocks)
{
    // Each case is one 8-byte block and four of its pixels. The pixels are picked to reach both
    // sub-blocks, or all four paint colours, or both gradient directions.
    struct Case
    {
        const char* mode;
        uint8_t bytes[8];
        struct { int x, y; RGBA c; } pixels[4];
    };
    // ETC2 numbers pixels down the columns, so pixel 1 is (0, 1) and pixel 5 is (1, 1). Bytes 4
    // and 5 hold the high index bits, bytes 6 and 7 the low ones, with pixel 0 in the lowest bit.
    // In the first case pixel 0 has both bits set and takes −8, giving 255 − 8 = 247 in red, while
    // green and blue clamp at 0.
    const Case cases[] = {
        // R1=F G1=0 B1=0 | R2=0 G2=F B2=0, tables 0, side by side; pixel 0 index 3, pixel 5 index 1.
        {"individual", {0xF0, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x21},
         {{0, 0, {247, 0, 0, 255}}, {1, 1, {255, 8, 8, 255}}, {1, 3, {255, 2, 2, 255}}, {2, 0, {2, 255, 2, 255}}}},
        // The same colours with the flip bit: sub-blocks one above the other.
        {"individual flipped", {0xF0, 0x0F, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
         {{3, 0, {255, 2, 2, 255}}, {3, 1, {255, 2, 2, 255}}, {0, 2, {2, 255, 2, 255}}, {3, 3, {2, 255, 2, 255}}}},
        // R 16 + 1, G 0 + 0, B 31 − 1; tables 1 and 7.
        {"differential", {0x81, 0x00, 0xFF, 0x3E, 0x00, 0x00, 0x00, 0x00},
         {{0, 0, {137, 5, 255, 255}}, {1, 3, {137, 5, 255, 255}}, {2, 0, {187, 47, 255, 255}}, {3, 3, {187, 47, 255, 255}}}},
        // R 31 + 1 overflows: C1 = (D, 0, 0), C2 = (8, 8, 8), distance 6; indices 0..3 down column 0.
        {"T", {0xF9, 0x00, 0x88, 0x83, 0x00, 0x0C, 0x00, 0x0A},
         {{0, 0, {221, 0, 0, 255}}, {0, 1, {142, 142, 142, 255}}, {0, 2, {136, 136, 136, 255}}, {0, 3, {130, 130, 130, 255}}}},
        // G 31 + 1 overflows: C1 = (0, 1, A), C2 = (F, 0, 0), distance index 4 (23).
        {"H", {0x00, 0xF9, 0x78, 0x06, 0x00, 0x0C, 0x00, 0x0A},
         {{0, 0, {23, 40, 193, 255}}, {0, 1, {0, 0, 147, 255}}, {0, 2, {255, 23, 23, 255}}, {0, 3, {232, 0, 0, 255}}}},
        // B 0 − 4 overflows: O = 0, H red = 63, V blue = 63.
        {"planar", {0x00, 0x00, 0x04, 0x7F, 0x00, 0x00, 0x00, 0x3F},
         {{0, 0, {0, 0, 0, 255}}, {1, 0, {64, 0, 0, 255}}, {3, 2, {191, 0, 128, 255}}, {2, 3, {128, 0, 191, 255}}}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> px = Decode(kTexFormatETC2_RGB, 4, 4, c.bytes, 4, 4);
        for (const auto& p : c.pixels)
        {
            EXPECT_RGBA(p.c, At(px.data(), 4, p.x, p.y)) << c.mode << " at " << p.x << "," << p.y;
        }
        // Only column 0 has index bits set in this case. The other twelve pixels have index 0 and
        // so show the first colour without any distance added.
        if (std::string(c.mode) == "T")
        {
            for (int y = 0; y < 4; ++y)
                for (int x = 1; x < 4; ++x)
                {
                    EXPECT_RGBA((RGBA{221, 0, 0, 255}), At(px.data(), 4, x, y));
                }
        }
    }
}

TEST(ETC2Decode, PunchThroughAlpha)
{
    // Differential block with the opaque bit clear: index 0 takes modifier
    // 0, index 2 is transparent black.
    const uint8_t clear[8] = {0x81, 0x00, 0xFF, 0x3C, 0x00, 0x01, 0x00, 0x00};
    std::vector<uint32_t> px = Decode(kTexFormatETC2_RGBA1, 4, 4, clear, 4, 4);
    EXPECT_RGBA((RGBA{0, 0, 0, 0}), At(px.data(), 4, 0, 0));
    EXPECT_RGBA((RGBA{132, 0, 255, 255}), At(px.data(), 4, 1, 0));
    EXPECT_RGBA((RGBA{140, 0, 247, 255}), At(px.data(), 4, 2, 0));

    // T mode, opaque bit clear: index 2 is transparent.
    const uint8_t tclear[8] = {0xF9, 0x00, 0x88, 0x81, 0x00, 0x0C, 0x00, 0x0A};
    // Paint index 2 is the transparent one here too, and it sits at pixel 2, the third one down
    // column 0. Index 0 keeps its opaque colour.
    px = Decode(kTexFormatETC2_RGBA1, 4, 4, tclear, 4, 4);
    EXPECT_RGBA((RGBA{0, 0, 0, 0}), At(px.data(), 4, 0, 2));
    EXPECT_RGBA((RGBA{221, 0, 0, 255}), At(px.data(), 4, 0, 0));

    // With the opaque bit set, punch-through decodes like RGB8.
    std::mt19937 rng(3);
    for (int n = 0; n < 200; ++n)
    {
        uint8_t block[8];
        for (uint8_t& b : block)
            b = uint8_t(rng());
        // Bit 1 of byte 3 is the opaque bit in one format and the differential bit in the other.
        // Once it is set, both formats read the block in the same mode, so all 16 words must
        // match. RGB blocks in individual mode are therefore not covered by this loop.
        block[3] |= 2;
        std::vector<uint32_t> a1 = Decode(kTexFormatETC2_RGBA1, 4, 4, block, 4, 4);
        std::vector<uint32_t> rgb = Decode(kTexFormatETC2_RGB, 4, 4, block, 4, 4);
        ASSERT_EQ(rgb, a1) << n;
    }
}

TEST(ETC2Decode, EACAlpha)
{
    // Builds a 16-byte block: base, multiplier and table, 48 index bits, then a fixed colour
    // block. Indices run from the top bits down, so index 0 is shifted by 45 and index 15 by 0,
    // and the bytes are pushed highest first. This is the reverse of the DXT5 alpha order.
    auto alphaBlock = [](int base, int multiplier, int table, const int (&indices)[16]) {
        std::vector<uint8_t> b = {uint8_t(base), uint8_t((multiplier << 4) | table)};
        uint64_t bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= uint64_t(indices[i]) << (45 - 3 * i);
        for (int i = 5; i >= 0; --i)
            b.push_back(uint8_t(bits >> (8 * i)));
        const uint8_t colour[8] = {0xF0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        b.insert(b.end(), colour, colour + 8);
        return b;
    };
    // Entry i is pixel i counted down the columns: index 0 goes to (0, 0) and index 7 to (0, 1).
    // Index 4 adds 2 × 2, hence 132 in the far corner.
    const int indices[16] = {0, 7, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    std::vector<uint8_t> block = alphaBlock(128, 2, 0, indices);
    std::vector<uint32_t> px = Decode(kTexFormatETC2_RGBA8, 4, 4, block.data(), 4, 4);
    EXPECT_EQ(122, At(px.data(), 4, 0, 0).a); // 128 − 3 × 2
    EXPECT_EQ(156, At(px.data(), 4, 0, 1).a); // 128 + 14 × 2 (pixel 1 is below pixel 0)
    EXPECT_EQ(132, At(px.data(), 4, 3, 3).a);
    EXPECT_RGBA((RGBA{255, 2, 2, 122}), At(px.data(), 4, 0, 0));

    // Index 7 would give 250 + 14 × 15 = 460 and has to clamp to 255. Index 3 gives 250 − 15 × 15
    // = 25, which needs no clamping.
    const int clampIdx[16] = {7, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    block = alphaBlock(250, 15, 0, clampIdx);
    px = Decode(kTexFormatETC2_RGBA8, 4, 4, block.data(), 4, 4);
    EXPECT_EQ(255, At(px.data(), 4, 0, 0).a);
    EXPECT_EQ(25, At(px.data(), 4, 0, 1).a);
    // With a multiplier of 0 the table has no effect, so every index yields the base alpha, 77.
    block = alphaBlock(77, 0, 5, clampIdx);
    px = Decode(kTexFormatETC2_RGBA8, 4, 4, block.data(), 4, 4);
    EXPECT_EQ(77, At(px.data(), 4, 0, 0).a);
    EXPECT_EQ(77, At(px.data(), 4, 0, 1).a);
}

TEST(ETC2Decode, WritesOnlyInsideTheDestination)
{
    const uint8_t block[8] = {0xF0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // One word more than the 2 × 2 destination needs. The fifth keeps its marker only if the
    // decoder cuts the block to the destination; Decode has no such spare word, so the entry point
    // is called directly.
    std::vector<uint32_t> px(5, 0xDEADBEEF);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 2, 2, reinterpret_cast<const uint32_t*>(block), 2, 2, px.data()));
    // Pixel 3 is (1, 1), still in the left sub-block: red 255 with green and blue lifted by 2.
    EXPECT_EQ(0xFF0202FFu, px[3]);
    EXPECT_EQ(0xDEADBEEFu, px[4]);

    // 8 × 4 RGBA8 reads two blocks of 16 bytes.
    std::vector<uint8_t> two(32, 0);
    // All other bytes are zero, including the multiplier, so each block has one flat alpha equal
    // to its base. Pixel (4, 0) is the first one of the second block and shows that the source
    // advanced by 16 bytes.
    two[0] = 10; // alpha base of block 0
    two[16] = 20;
    px = Decode(kTexFormatETC2_RGBA8, 8, 4, two.data(), 8, 4);
    EXPECT_EQ(10, At(px.data(), 8, 3, 3).a);
    EXPECT_EQ(20, At(px.data(), 8, 4, 0).a);
}

TEST(ETC2Decode, LevelSmallerThanItsBlocksStaysInsideItsBytes)
{
    // A 6 × 6 ETC2 RGB level stores 18 bytes, not 32. Put them right before
    // an unreadable page: reading a byte past the level faults.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Two pages are mapped and the second is then made unreadable, so the border between them acts
    // as the end of the level.
    uint8_t* map = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, map);
    ASSERT_EQ(0, mprotect(map + page, page, PROT_NONE));
    // The 18 bytes end exactly at the border: 6 × 6 pixels at 4 bits each are 144 bits.
    uint8_t* level = map + page - 18;
    const uint8_t individual[8] = {0xF0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(level, individual, 8);
    std::memcpy(level + 8, individual, 8);
    // These are the only two nonzero bytes of the full block, so reading zeros for the missing six
    // gives the same block again.
    level[16] = 0xF0;
    level[17] = 0x0F;

    std::vector<uint32_t> px(36, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 6, 6, reinterpret_cast<const uint32_t*>(level), 6, 6, px.data()));
    EXPECT_RGBA((RGBA{255, 2, 2, 255}), At(px.data(), 6, 0, 0));
    EXPECT_RGBA((RGBA{255, 2, 2, 255}), At(px.data(), 6, 5, 3)); // second block, left half
    // The third block has two of its bytes; the rest read as 0, so it
    // decodes exactly like the first block.
    EXPECT_RGBA((RGBA{255, 2, 2, 255}), At(px.data(), 6, 0, 5));
    // The fourth block has none: all-zero bits decode to (2, 2, 2).
    EXPECT_RGBA((RGBA{2, 2, 2, 255}), At(px.data(), 6, 5, 5));

    // 6 × 6 RGBA8 stores 36 bytes: two whole blocks and 4 bytes of the third.
    uint8_t* rgba = map + page - 36;
    // No pixel is compared for this format. The check is that decoding succeeds without touching
    // the unreadable page.
    std::memset(rgba, 0, 36);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, 6, 6, reinterpret_cast<const uint32_t*>(rgba), 6, 6, px.data()));
    munmap(map, 2 * page);
}

// ---------------------------------------------------------------------------
// DXT compression

namespace
{
std::vector<uint8_t> Compress(int w, int h, const std::vector<uint8_t>& rgba, bool dxt5)
{
    // The size rounds up to whole blocks, so 6 × 6 in DXT1 takes 4 × 8 = 32 bytes. Another 16
    // bytes of 0xCD follow and take part whenever two results are compared.
    std::vector<uint8_t> out(size_t((w + 3) / 4) * ((h + 3) / 4) * (dxt5 ? 16 : 8) + 16, 0xCD);
    FastCompressImage(w, h, rgba.data(), out.data(), dxt5, false);
    return out;
}

// The generator is passed by reference, so successive calls continue its sequence and give
// different images.
std::vector<uint8_t> RandomPixels(int w, int h, std::mt19937& rng)
{
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (uint8_t& b : p)
        b = uint8_t(rng());
    return p;
}
} // namespace

TEST(DXTCompress, EdgeBlocksRepeatValidColumnsAndRows)
{
    std::mt19937 rng(11);
    // Source column of padded column c for a width of w (within the last block).
    struct Case { int size; int padCol[8]; int padRow[8]; };
    // Each entry names the source column or row that a padded position repeats. Rows and columns
    // need separate tables because they differ when three are valid: at size 7 padded column 7
    // repeats column 5, but padded row 7 repeats row 4. Size 1 repeats its single pixel
    // everywhere.
    const Case cases[] = {
        {1, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {6, {0, 1, 2, 3, 4, 5, 4, 5}, {0, 1, 2, 3, 4, 5, 4, 5}},
        {7, {0, 1, 2, 3, 4, 5, 6, 5}, {0, 1, 2, 3, 4, 5, 6, 4}},
    };
    for (const Case& c : cases)
        for (bool dxt5 : {false, true})
        {
            // Rounds up to a multiple of 4: sizes 6 and 7 both become 8, and 1 becomes 4.
            const int n = c.size, padded = (n + 3) / 4 * 4;
            std::vector<uint8_t> src = RandomPixels(n, n, rng);
            std::vector<uint8_t> explicitPad(size_t(padded) * padded * 4);
            for (int y = 0; y < padded; ++y)
                for (int x = 0; x < padded; ++x)
                    std::memcpy(&explicitPad[(size_t(y) * padded + x) * 4], &src[(size_t(c.padRow[y]) * n + c.padCol[x]) * 4], 4);
            // The padded copy has no partial blocks, so equal bytes prove that the compressor
            // fills partial blocks in just the pattern of the tables.
            EXPECT_EQ(Compress(padded, padded, explicitPad, dxt5), Compress(n, n, src, dxt5)) << n << " dxt5 " << dxt5;
        }
}

TEST(DXTCompress, AlphaHandlingAndEmptySizes)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> a = RandomPixels(8, 4, rng), b = a;
    // Starts at byte 3 and steps by 4, so only alpha changes: a becomes fully opaque, b gets
    // random alpha, and their colours stay equal.
    for (size_t i = 3; i < b.size(); i += 4)
        a[i] = 255, b[i] = uint8_t(rng());
    EXPECT_EQ(Compress(8, 4, a, false), Compress(8, 4, b, false)); // DXT1 ignores alpha
    // 8 × 4 pixels make two blocks of 16 bytes. An opaque image must store 255 in both alpha
    // endpoints of each, at bytes 0 and 1 and at bytes 16 and 17.
    std::vector<uint8_t> dxt5 = Compress(8, 4, a, true);
    EXPECT_EQ(255, dxt5[0]);
    EXPECT_EQ(255, dxt5[1]);
    EXPECT_EQ(255, dxt5[16]);
    EXPECT_EQ(255, dxt5[17]);

    std::vector<uint8_t> out(32, 0xCD);
    // An empty width or height must leave the output alone; the two calls also cover both values
    // of the last flag.
    FastCompressImage(0, 4, a.data(), out.data(), false, false);
    FastCompressImage(4, 0, a.data(), out.data(), false, true);
    EXPECT_EQ(std::vector<uint8_t>(32, 0xCD), out);
}

TEST(DXTCompress, RoundTripStaysClose)
{
    // A gradient along one colour line survives DXT1 closely.
    std::vector<uint8_t> src(16 * 16 * 4);
    // Within a block red rises by 16 per column while green falls by 16. Columns 0 to 3 have red
    // 0, 16, 32 and 48, which is two endpoints and the two points at thirds between them, just
    // what a four-colour palette offers.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* p = &src[(y * 16 + x) * 4];
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(255 - x * 16); // colours on one line, as DXT can hold them
            p[2] = 128;
            p[3] = 255;
        }
    std::vector<uint8_t> blocks = Compress(16, 16, src, false);
    std::vector<uint32_t> px = Decode(kTexFormatDXT1, 16, 16, blocks.data(), 16, 16);
    // Endpoints keep only 5 or 6 bits per channel, so exact equality cannot be expected; 8 is
    // about one step of a 5-bit channel. Alpha is not compared.
    for (int i = 0; i < 256; ++i)
    {
        const RGBA c = At(px.data(), 16, i % 16, i / 16);
        EXPECT_NEAR(src[i * 4 + 0], c.r, 8);
        EXPECT_NEAR(src[i * 4 + 1], c.g, 8);
        EXPECT_NEAR(src[i * 4 + 2], c.b, 8);
    }
}
