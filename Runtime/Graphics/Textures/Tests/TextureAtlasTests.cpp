// Atlas packing: sizes, growth, formats by the inputs, pixels copied into
// place, repeated and null inputs, non-overlapping leaves, atlases opened as
// needed, and the failures that leave the atlas untouched.

#include "Runtime/Graphics/Textures/TextureAtlas.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include "Runtime/Math/Color.h"

#include <random>

using TextureAtlasPacking::Node;

namespace
{
class TextureAtlasTest : public TextureTest
{
protected:
    // Fills the whole storage, mips included, with one byte value. A test can then recognise a
    // texture's data in the atlas from any single byte, whatever the channel order or block
    // layout.
    Texture2D* Solid(int width, int height, int format, int flags, uint8_t value)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, 0));
        std::memset(texture->GetRawImageData(), value, size_t(texture->GetStorageMemorySize()));
        return texture;
    }
};
} // namespace

TEST_F(TextureAtlasTest, FourSquaresMakeAQuarterEach)
{
    Texture2D* atlas = Make<Texture2D>();
    std::vector<Texture2D*> textures;
    // The values 40 to 43 tell the four textures apart in the packed result.
    for (uint8_t i = 0; i < 4; ++i)
        textures.push_back(Solid(64, 64, kTexFormatARGB32, 0, uint8_t(40 + i)));
    std::vector<Rectf> rects(4);
    // Four 64 × 64 squares without padding fill 128 × 128 exactly, so no space is left over and
    // each rectangle is half the atlas on both axes.
    ASSERT_TRUE(PackTextureAtlas(atlas, 2048, 4, textures.data(), rects.data(), 0, 0));
    EXPECT_EQ(128, atlas->GetDataWidth());
    EXPECT_EQ(128, atlas->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(0.5f, rects[i].width);
        EXPECT_FLOAT_EQ(0.5f, rects[i].height);
        // Each texture's bytes land inside its rectangle.
        const int x = int(rects[i].x * 128) + 10, y = int(rects[i].y * 128) + 20;
        // The rectangles are fractions of the atlas, so times 128 they give pixels, and the
        // offsets of 10 and 20 stay well inside a 64-pixel square. For a rectangle at (0.5, 0) the
        // pixel is (74, 20), and the byte read is (20 × 128 + 74) × 4 + 1 = 10537.
        EXPECT_EQ(40 + int(i), atlas->GetPixelDataForTests()[(size_t(y) * 128 + size_t(x)) * 4 + 1]) << i;
    }
}

TEST_F(TextureAtlasTest, AWideTextureGrowsTheAtlasUntilItFits)
{
    Texture2D* atlas = Make<Texture2D>();
    Texture2D* wide = Solid(300, 20, kTexFormatARGB32, 0, 9);
    Rectf rect;
    ASSERT_TRUE(PackTextureAtlas(atlas, 2048, 1, &wide, &rect, 0, 0));
    // The sides double in turn, so the first size with a width of at least 300 is 512 × 512,
    // although the texture is only 20 high.
    EXPECT_EQ(512, atlas->GetDataWidth()); // 128 × 64, 128², 128 × 256, 256², 256 × 512, 512²
    EXPECT_EQ(512, atlas->GetDataHeight());
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(0.0f, rect.y);
    EXPECT_FLOAT_EQ(300.0f / 512.0f, rect.width);
}

TEST_F(TextureAtlasTest, FormatFollowsTheInputs)
{
    Texture2D* dxt1 = Solid(16, 16, kTexFormatDXT1, Texture2D::kMipmapMask, 0x21);
    Texture2D* dxt5 = Solid(16, 16, kTexFormatDXT5, Texture2D::kMipmapMask, 0x35);
    Texture2D* plain = Solid(16, 16, kTexFormatDXT1, 0, 0x21);
    std::vector<Rectf> rects(3);

    Texture2D* compressed = Make<Texture2D>();
    Texture2D* pair[] = {dxt1, dxt5};
    // Both inputs are compressed and have mips, so the atlas can stay compressed; DXT5 wins over
    // DXT1.
    ASSERT_TRUE(PackTextureAtlas(compressed, 2048, 2, pair, rects.data(), 0, 0));
    EXPECT_EQ(kTexFormatDXT5, compressed->GetTextureFormat());
    EXPECT_TRUE(compressed->HasMipMap());
    // The DXT5 texture's first block is copied as it is into its place.
    const int bx = int(rects[1].x * float(compressed->GetDataWidth())) / 4;
    const int by = int(rects[1].y * float(compressed->GetDataHeight())) / 4;
    // Compressed data is addressed in 4 × 4 blocks of 16 bytes, with a quarter of the width in
    // each row. A texture at pixel (16, 0) starts at block 4, byte 64.
    const uint8_t* block = compressed->GetPixelDataForTests() + (size_t(by) * size_t(compressed->GetDataWidth() / 4) + size_t(bx)) * 16;
    EXPECT_EQ(0x35, block[0]);
    EXPECT_EQ(0x35, block[15]);

    Texture2D* mixed = Make<Texture2D>();
    // One DXT1 input without mips is enough to turn the atlas into ARGB32, while the mips of the
    // others still give it a chain.
    Texture2D* three[] = {dxt1, dxt5, plain};
    ASSERT_TRUE(PackTextureAtlas(mixed, 2048, 3, three, rects.data(), 0, 0));
    EXPECT_EQ(kTexFormatARGB32, mixed->GetTextureFormat());
    EXPECT_TRUE(mixed->HasMipMap());
}

TEST_F(TextureAtlasTest, RepeatedInputsShareARectangleAndNullsGetNone)
{
    gGraphicsCaps.maxTextureSize = 2048;
    Texture2D* a = Solid(32, 32, kTexFormatARGB32, 0, 1);
    Texture2D* b = Solid(16, 16, kTexFormatARGB32, 0, 2);
    Texture2D* inputs[] = {a, nullptr, b, a};
    // The rectangles start at 9 so that the zero one expected for the null input proves its slot
    // was written, not skipped.
    std::vector<Rectf> rects(4, Rectf(9, 9, 9, 9));
    Texture2D* atlas = Make<Texture2D>();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 4, inputs, rects.data(), 0, false, false));
    EXPECT_EQ(rects[0], rects[3]);
    EXPECT_EQ(Rectf(0, 0, 0, 0), rects[1]);
    EXPECT_NE(rects[0], rects[2]);
    // With both final flags false the atlas is packed in memory only.
    EXPECT_FALSE(atlas->IsUploaded());
}

TEST_F(TextureAtlasTest, LeavesNeverOverlap)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(77);
    for (int round = 0; round < 20; ++round)
    {
        Node root(0, 0, 512, 512);
        // Padding runs through 0, 1 and 2, and alignment is on in odd rounds, so the rounds mix
        // both settings.
        const float padding = float(random() % 3);
        const bool align = round % 2 == 1;
        std::vector<Rectf> placed;
        for (int i = 0; i < 60; ++i)
        {
            const float w = float(1 + random() % 90), h = float(1 + random() % 90);
            // Insert returns null once a rectangle no longer fits; it is left out and smaller ones
            // may still be placed.
            if (Node* leaf = root.Insert(w, h, padding, align))
                placed.push_back(Rectf(leaf->x, leaf->y, w, h));
        }
        // Without this check a tree that placed nothing would pass the loops below.
        ASSERT_FALSE(placed.empty());
        for (size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_LE(placed[i].GetXMax(), 512.0f);
            EXPECT_LE(placed[i].GetYMax(), 512.0f);
            // Starting at i + 1 compares each pair once and no rectangle with itself.
            for (size_t j = i + 1; j < placed.size(); ++j)
            {
                const Rectf& p = placed[i];
                const Rectf& q = placed[j];
                // Two rectangles are apart if one ends before the other begins on either axis;
                // touching edges are allowed.
                const bool apart = p.GetXMax() <= q.x || q.GetXMax() <= p.x || p.GetYMax() <= q.y || q.GetYMax() <= p.y;
                EXPECT_TRUE(apart) << "round " << round << ": " << i << " and " << j;
            }
        }
    }
}

TEST_F(TextureAtlasTest, PackAtlasesOpensAtlasesAsNeeded)
{
    std::vector<Vector2f> sizes = {Vector2f(60, 60), Vector2f(60, 60), Vector2f(30, 30), Vector2f(200, 100)};
    std::vector<Vector2f> positions;
    std::vector<int> indices;
    int count = 0;
    PackAtlases(sizes, 100, 0.0f, positions, indices, count);
    EXPECT_EQ(3, count);
    // Two 60-wide squares need 120 of the 100 available, so the second opens atlas 1. The 30
    // square still fits atlas 0, since 60 + 30 = 90. The last one, scaled to 100 × 50, needs the
    // full width and opens atlas 2.
    EXPECT_EQ((std::vector<int>{0, 1, 0, 2}), indices);
    // The sum accepts either (60, 0) or (0, 60), so the test doesn't fix which side is filled
    // first.
    EXPECT_EQ(60.0f, positions[2].x + positions[2].y); // beside the first square
    // The sizes are changed in place: 200 × 100 is halved to 100 × 50.
    EXPECT_EQ(100.0f, sizes[3].x); // scaled down to fit, keeping its aspect
    EXPECT_EQ(50.0f, sizes[3].y);
}

TEST_F(TextureAtlasTest, AnAtlasThatWouldPassTheLargestTextureFailsUntouched)
{
    // A maximum that is not a power of two lets the sides grow past it; a
    // padding only a 32768-wide atlas fits takes them past what a texture
    // can be.
    Texture2D* atlas = Solid(4, 4, kTexFormatARGB32, 0, 0x77);
    Texture2D* small = Solid(8, 8, kTexFormatARGB32, 0, 1);
    // Four different values make any write to the rectangle visible.
    Rectf rect(1, 2, 3, 4);
    LogMessageCapture logged;
    // 8 pixels plus a padding of 20000 don't fit 16384, so the sides would have to double once
    // more to 32768. The refusal has to come before the atlas or the rectangle is written.
    EXPECT_FALSE(PackTextureAtlas(atlas, 1000, 1, &small, &rect, 20000, 0));
    EXPECT_EQ(4, atlas->GetDataWidth());
    EXPECT_EQ(0x77, atlas->GetPixelDataForTests()[0]);
    EXPECT_EQ(Rectf(1, 2, 3, 4), rect);
    EXPECT_EQ(1u, logged.Count());
}

TEST_F(TextureAtlasTest, AnAtlasMadeNoLongerReadableSurvivesADeviceRebuild)
{
    gGraphicsCaps.maxTextureSize = 2048;
    Texture2D* a = Solid(32, 32, kTexFormatARGB32, 0, 1);
    Texture2D* atlas = Make<Texture2D>();
    Rectf rect;
    // The two final flags upload the atlas and then give up its readability, which leaves it as
    // device copy only.
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 1, &a, &rect, 0, true, true));
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_TRUE(atlas->IsDeviceCopyOnly());

    // The first call takes the textures off the device. The recorded calls are cleared before the
    // second, so uploads made while packing can't satisfy the search below.
    Tovix::Texture::ReloadAll(true, false, true);
    device.ClearCalls();
    Tovix::Texture::ReloadAll(false, true, false);
    EXPECT_TRUE(atlas->IsUploaded());
    bool atlasUploaded = false;
    // The source texture may be uploaded again as well, so the loop looks for the atlas by id. The
    // trailing space keeps id 1 from matching id 12.
    for (const std::string& call : Calls("UploadTexture2D"))
        atlasUploaded = atlasUploaded || call.find("UploadTexture2D " + std::to_string(atlas->GetTextureID().m_ID) + " ") == 0;
    EXPECT_TRUE(atlasUploaded);
}
