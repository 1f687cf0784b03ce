// The video pixel buffer on a recording device: sizes with and without
// non-power-of-two support, the edge repeated before each upload, the size
// overflow refusals, the BT.601 tables, and the 4:2:0 walk over odd sizes.

#include "Runtime/Video/Tests/VideoTestSupport.h"

#include "Tests/Support/LogMessageCapture.h"

#include <climits>

namespace
{
class VideoBuffer : public VideoTest
{
};

// A planar picture of one luma and one chroma value, with a margin so
// reads of odd sizes stay inside the planes.
struct FlatPlanes
{
    // A 5 x 3 picture gets a luma stride of 21 and 105 luma bytes, and a chroma stride of 10 with
    // 30 bytes a plane.
    FlatPlanes(int w, int h, int luma, int cb, int cr)
        : yStride(w + 16), uvStride((w + 16) / 2), y(size_t(yStride) * (h + 2), std::uint8_t(luma)),
          u(size_t(uvStride) * (h / 2 + 2), std::uint8_t(cb)), v(size_t(uvStride) * (h / 2 + 2), std::uint8_t(cr))
    {
        // The frame points into this object's own vectors, so it is valid only while the object
        // lives, and a copied FlatPlanes would still point at the original's planes.
        frame = {y.data(), u.data(), v.data(), w, h, yStride, uvStride, 0, 0, 1};
    }
    // Declared before the vectors because their initialisers use the strides, and members are
    // initialised in order of declaration.
    int yStride, uvStride;
    std::vector<std::uint8_t> y, u, v;
    YuvFrame frame;
};
} // namespace

TEST_F(VideoBuffer, SizesFollowNonPowerOfTwoSupport)
{
    struct Row
    {
        int npot, width, height;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    };
    // Without support the texture sides round up to powers of two, and the padded size is one more
    // than the picture where the texture has room: 320 becomes 321 within 512, while 64 fills its
    // texture and stays 64. The UV scale is picture over texture, 320 / 512 = 0.625.
    const Row rows[] = {
        {0, 320, 240, 512, 256, 321, 241, 0.625f, 0.9375f},
        {1, 320, 240, 320, 240, 320, 240, 1.0f, 1.0f},
        {0, 64, 48, 64, 64, 64, 49, 1.0f, 0.75f},
        {0, 63, 47, 64, 64, 64, 48, 63.0f / 64.0f, 47.0f / 64.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " npot " << row.npot);
        // Set before InitVideoMemory, which chooses the sizes by it.
        gGraphicsCaps.npot = row.npot;
        MovieTexture* texture = Make<MovieTexture>();
        device.ClearCalls();
        texture->InitVideoMemory(row.width, row.height);
        EXPECT_EQ(row.textureWidth, texture->GetTextureWidth());
        EXPECT_EQ(row.textureHeight, texture->GetTextureHeight());
        EXPECT_EQ(row.paddedWidth, texture->GetPaddedWidth());
        EXPECT_EQ(row.paddedHeight, texture->GetPaddedHeight());
        EXPECT_FLOAT_EQ(row.uvX, texture->GetUVScaleX());
        EXPECT_FLOAT_EQ(row.uvY, texture->GetUVScaleY());
        // The whole texture once (ARGB32, one level), black with alpha 255.
        const std::vector<std::string> uploads = Calls("UploadTexture2D");
        ASSERT_EQ(1u, uploads.size());
        EXPECT_NE(std::string::npos, uploads[0].find(" " + std::to_string(row.textureWidth) + " " + std::to_string(row.textureHeight) + " 5 1"));
        ASSERT_NE(nullptr, texture->GetImageBuffer());
        // Alpha sits in the low eight bits of a pixel, so 255 is opaque black. The last padded
        // pixel is read to show that the fill reaches the far corner.
        EXPECT_EQ(255u, texture->BufferRow(row.paddedHeight - 1)[row.paddedWidth - 1]);
        // Creating the texture already counts as an update for this frame.
        EXPECT_TRUE(texture->DidUpdateThisFrame());
    }
}

TEST_F(VideoBuffer, UploadRepeatsTheLastColumnAndTopRow)
{
    gGraphicsCaps.npot = 0;
    MovieTexture* texture = Make<MovieTexture>();
    texture->InitVideoMemory(320, 240);
    // Since x stays below 1000 the values are distinct, such as 2005 for row 2, column 5, and a
    // copy taken from the wrong place shows.
    for (int row = 0; row < 240; ++row)
        for (int x = 0; x < 320; ++x)
            texture->BufferRow(row)[x] = std::uint32_t(row * 1000 + x) << 8 | 0xFF;
    device.ClearCalls();
    texture->UploadTextureData();
    // Column 320 lies just outside the picture; with the edge repeated, texture filtering there
    // meets the same colour and not leftover pixels.
    for (int row = 0; row < 240; ++row)
        EXPECT_EQ(texture->BufferRow(row)[319], texture->BufferRow(row)[320]) << row;
    // Running to 320 takes in the corner, which must also hold a copied pixel.
    for (int x = 0; x < 321; ++x)
        EXPECT_EQ(texture->BufferRow(239)[x], texture->BufferRow(240)[x]) << x;
    // Only the padded area is sent, 321 * 241 * 4 = 309444 bytes, not the full 512 x 256 texture.
    EXPECT_EQ(1u, Calls("UploadTextureSubData2D " + std::to_string(texture->GetTextureID().m_ID) + " " + std::to_string(321 * 241 * 4) +
                        " 0 0 0 321 241 5")
                      .size());
}

TEST_F(VideoBuffer, AbsurdSizesMakeNoBufferAndNoTexture)
{
    struct Row
    {
        int width, height;
        const char* message;
    };
    gGraphicsCaps.npot = 2;
    // 65536 * 65536 is 2^32 pixels, too many for 32 bits. 0x40000 * 0x1000 is 2^30 pixels, which
    // still fits, but at four bytes each it is 2^32 bytes, so the byte count has to be checked
    // too.
    const Row rows[] = {{INT_MAX, INT_MAX, "integer overflow in addition"}, {65536, 65536, "integer overflow in multiplication"},
                        {0x40000, 0x1000, "integer overflow in multiplication"}};
    for (const Row& row : rows)
    {
        MovieTexture* texture = Make<MovieTexture>();
        device.ClearCalls();
        LogMessageCapture log;
        texture->InitVideoMemory(row.width, row.height);
        EXPECT_TRUE(log.Contains(row.message, kLogTypeError)) << row.width;
        // After a refusal the buffer pointer is null, which code that uses the buffer has to allow
        // for.
        EXPECT_EQ(nullptr, texture->GetImageBuffer());
        EXPECT_TRUE(Calls("UploadTexture2D").empty());
    }
}

TEST_F(VideoBuffer, LumaTableDoesNotRound)
{
    struct Row
    {
        int y, cb, cr, r, g, b;
    };
    // With the usual BT.601 luma factor 1.164, 235 gives 219 * 1.164 = 254.9, cut to 254, and 236
    // gives 256.08, clamped to 255. Luma 0 would come out negative and is clamped to 0.
    const Row rows[] = {{16, 128, 128, 0, 0, 0},     {235, 128, 128, 254, 254, 254}, {236, 128, 128, 255, 255, 255},
                        {0, 128, 128, 0, 0, 0},       {255, 128, 128, 255, 255, 255}, {81, 90, 240, 255, 0, 0},
                        {145, 54, 34, 0, 255, 0},     {41, 240, 110, 0, 0, 255}};
    for (const Row& row : rows)
    {
        std::uint8_t r, g, b;
        BaseVideoTexture::ConvertPixel(row.y, row.cb, row.cr, r, g, b);
        // Saturated primaries land within a step of full or empty.
        EXPECT_NEAR(row.r, r, row.y == 81 || row.y == 145 || row.y == 41 ? 2 : 0) << row.y;
        EXPECT_NEAR(row.g, g, row.y == 81 || row.y == 145 || row.y == 41 ? 2 : 0) << row.y;
        EXPECT_NEAR(row.b, b, row.y == 81 || row.y == 145 || row.y == 41 ? 2 : 0) << row.y;
    }
}

TEST_F(VideoBuffer, OddPictureWritesTheSpareColumnAndRow)
{
    gGraphicsCaps.npot = 0;
    MovieTexture* texture = Make<MovieTexture>();
    // The texture becomes 8 x 4, which leaves room for one spare column and one spare row.
    texture->InitVideoMemory(5, 3);
    ASSERT_EQ(6, texture->GetPaddedWidth());
    ASSERT_EQ(4, texture->GetPaddedHeight());
    FlatPlanes planes(5, 3, 235, 128, 128);
    texture->YuvToRgb(&planes.frame);
    // 3 x 2 blocks: columns 0-5 of buffer rows 2, 1, 0 and the spare row -1.
    for (int row = -1; row < 3; ++row)
        for (int x = 0; x < 6; ++x)
        {
            const Argb p = PixelOf(texture->BufferRow(row)[x]);
            EXPECT_EQ(254, p.r) << row << "," << x;
            EXPECT_EQ(255, p.a) << row << "," << x;
        }
    // Row 3 (above the picture) is not written by the conversion.
    EXPECT_EQ(255u, texture->BufferRow(3)[0]);
}

TEST_F(VideoBuffer, OddWidthWithNonPowerOfTwoSupportStaysInItsRow)
{
    gGraphicsCaps.npot = 2;
    MovieTexture* texture = Make<MovieTexture>();
    // Here the rows have no spare column, yet three blocks cover six pixels. The sixth pixel of a
    // row is, in memory, the first pixel of the row above it.
    texture->InitVideoMemory(5, 4);
    ASSERT_EQ(5, texture->GetPaddedWidth());
    // Mark each row's first pixel: the last block of the row below must not reach it.
    for (int row = 0; row < 4; ++row)
        texture->BufferRow(row)[0] = 0x12345678u;
    FlatPlanes planes(5, 4, 16, 128, 128);
    // This pixel alone is bright. Were the dark sixth pixel of buffer row 2 written out, it would
    // land here and turn the 254 into 0.
    planes.y[0] = 235; // picture row 0, column 0 (buffer row 3)
    texture->YuvToRgb(&planes.frame);
    EXPECT_EQ(254, PixelOf(texture->BufferRow(3)[0]).r);
    // A mark left standing would not read as 0, so this also shows that the first column was
    // converted.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(0, PixelOf(texture->BufferRow(row)[0]).r) << row;
}

TEST_F(VideoBuffer, PackedYuyvConvertsWholePixels)
{
    gGraphicsCaps.npot = 2;
    MovieTexture* texture = Make<MovieTexture>();
    texture->InitVideoMemory(3, 2);
    // Two rows of one pair (the odd third pixel is left alone): Y0 Cb Y1 Cr.
    const std::uint8_t source[] = {16, 128, 235, 128, 0, 0, 236, 128, 16, 128, 0, 0};
    // A marker in the unpaired third pixel, which must survive the conversion.
    texture->BufferRow(1)[2] = 7;
    texture->YUYVToRGBA(reinterpret_cast<const std::uint16_t*>(source), 3);
    EXPECT_EQ(0, PixelOf(texture->BufferRow(1)[0]).r);
    EXPECT_EQ(254, PixelOf(texture->BufferRow(1)[1]).g);
    EXPECT_EQ(255, PixelOf(texture->BufferRow(0)[0]).b);
    EXPECT_EQ(255, PixelOf(texture->BufferRow(0)[0]).a);
    EXPECT_EQ(7u, texture->BufferRow(1)[2]);
}

TEST_F(VideoBuffer, VideoListUpdatesOnlyPlayingTextures)
{
    MovieTexture* a = Make<MovieTexture>();
    MovieTexture* b = Make<MovieTexture>();
    // A reference to the live list, so the removal of b is seen through it below.
    const std::vector<BaseVideoTexture*>& list = BaseVideoTexture::GetVideoList();
    const auto at = std::find(list.begin(), list.end(), a);
    ASSERT_NE(list.end(), at);
    ASSERT_EQ(b, *(at + 1)); // creation order
    a->InitVideoMemory(4, 4);
    ASSERT_TRUE(a->DidUpdateThisFrame());
    // The movie a is not playing, so this update brings it no picture and just ends its updated
    // state.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(a->DidUpdateThisFrame());
    DestroySingleObject(b);
    // The texture b was the last one made, so its pointer is the one to drop before the fixture
    // cleans up.
    made.pop_back();
    // A destroyed texture has to leave the list, or the next UpdateVideoTextures would call into a
    // dead object.
    EXPECT_EQ(list.end(), std::find(list.begin(), list.end(), static_cast<BaseVideoTexture*>(b)));
}

TEST_F(VideoBuffer, WholeBlocksConvertAsTheTablesDo)
{
    // Random planes at odd offsets and strides: every pixel equals the
    // tables' conversion of its luma and its block's chroma.
    gGraphicsCaps.npot = 2;
    for (const auto& size : {std::make_pair(37, 21), std::make_pair(64, 48), std::make_pair(130, 9)})
    {
        // Odd offsets and strides wider than the picture show up code that assumes tightly packed
        // planes or a start at 0, 0.
        const int w = size.first, h = size.second, yStride = w + 13, uvStride = w / 2 + 9, ox = 3, oy = 5;
        std::vector<std::uint8_t> y(size_t(yStride) * (h + oy + 2)), u(size_t(uvStride) * (h / 2 + oy + 2)), v(u.size());
        std::uint32_t seed = 7;
        // The fixed seed gives the same planes on every run. The top byte is taken because the low
        // bits of such a generator repeat after a short cycle.
        auto next = [&seed]() { return std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24); };
        for (auto& b : y)
            b = next();
        for (size_t i = 0; i < u.size(); ++i)
        {
            u[i] = next();
            v[i] = next();
        }
        MovieTexture* texture = Make<MovieTexture>();
        texture->InitVideoMemory(w, h);
        const YuvFrame frame = {y.data(), u.data(), v.data(), w, h, yStride, uvStride, ox, oy, 1};
        texture->YuvToRgb(&frame);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
            {
                // Blocks are counted from the picture's corner and not the plane's, so the offset
                // is halved apart from x. At w = 64 the chroma stride is 41, and pixel x = 7, r =
                // 5 uses 2 * 41 + 1 + (4 * 41) / 2 + 3 = 168.
                const size_t c = size_t(oy / 2) * uvStride + ox / 2 + (size_t(r & ~1) * uvStride) / 2 + x / 2;
                std::uint8_t er, eg, eb;
                BaseVideoTexture::ConvertPixel(y[size_t(oy + r) * yStride + ox + x], u[c], v[c], er, eg, eb);
                // Picture row 0 is the top, which is buffer row h - 1.
                const Argb p = PixelOf(texture->BufferRow(h - 1 - r)[x]);
                // Comparing the four channels together prints them all on a mismatch, and the
                // fatal check stops at the first wrong pixel.
                ASSERT_EQ((std::vector<int>{255, er, eg, eb}), (std::vector<int>{p.a, p.r, p.g, p.b})) << w << ": " << x << "," << r;
            }
    }
}
