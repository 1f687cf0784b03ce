// Cubemaps (creation rules, the cube upload, the edge fix-up) and volume
// textures (creation rules, sizes, pixel access, stored-form checks).

#include "Runtime/Graphics/Textures/CubemapProcessor.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Math/Color.h"

#include <cmath>
#include <vector>

TEST_F(TextureTest, CubemapCreationRules)
{
    // Captures the expected errors so that their text and order can be compared.
    LogMessageCapture logged;
    Cubemap* cube = Make<Cubemap>();
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatARGB32, 0, 6, 0));
    // The sides are equal here, so the power-of-two rule is what refuses the size.
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatARGB32, 0, 6, 0));
    EXPECT_EQ((std::vector<std::string>{"Cubemap faces must be square", "Texture has non-power of two size"}), logged.Messages());
    // One image is requested, yet the cubemap must end up with six, because it sets the face count
    // itself.
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatARGB32, 0, 1, 0));
    EXPECT_EQ(6, cube->GetImageCount());

    // A different wrap mode is set on purpose: the upload is expected to change it to 1.
    cube->GetSettings().m_WrapMode = 0;
    device.ClearCalls();
    cube->UploadTexture(false);
    // A face is 4 * 4 texels of 4 bytes, 64 bytes, and six faces make the 384. The next numbers
    // are the side, 4, and the format, 5.
    EXPECT_EQ((std::vector<std::string>{"UploadTextureCube " + std::to_string(cube->GetTextureID().m_ID) + " 384 64 4 5 1"}),
              Calls("UploadTextureCube"));
    EXPECT_EQ(1, cube->GetSettings().m_WrapMode);
}

TEST_F(TextureTest, CubemapWithFewerFacesIsNotUploaded)
{
    // Six faces declared, one stored: the device must not read six.
    Cubemap* cube = Make<Cubemap>();
    // The qualified call goes past the cubemap's own InitTexture, which would have made six
    // images.
    ASSERT_TRUE(cube->Texture2D::InitTexture(4, 4, kTexFormatARGB32, 0, 1, 0));
    LogMessageCapture logged;
    device.ClearCalls();
    cube->UploadTexture(false);
    EXPECT_TRUE(Calls("UploadTextureCube").empty());
    EXPECT_EQ((std::vector<std::string>{"GetGLWidth() != GetGLHeight() || m_ImageCount != 6"}), logged.Messages());
}

TEST_F(TextureTest, CubemapEdgeFixupMakesSharedEdgesAgree)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatARGB32, Texture2D::kMipmapMask, 6, 0));
    // Each face its own grey level, so every seam differs before the fix-up.
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < cube->CountDataMipmaps(); ++level)
        {
            ImageReference view;
            ASSERT_TRUE(cube->GetWriteImageReference(&view, face, level));
            // The faces get 20, 60, 100, 140, 180 and 220, which all fit in a byte. Every byte of
            // a texel is the same, so any channel can be compared later.
            std::memset(view.GetImageData(), 20 + 40 * face, size_t(view.GetRowBytes()) * size_t(view.GetHeight()));
        }
    cube->FixupEdges(1);
    ImageReference views[6];
    for (int face = 0; face < 6; ++face)
        ASSERT_TRUE(cube->GetWriteImageReference(&views[face], face, 0));
    // Reads one channel of the texel at position p along an edge. Edges 0 and 1 are the columns x
    // = 0 and x = 7, edges 2 and 3 the rows y = 0 and y = 7.
    auto at = [&](int face, int edge, int p) {
        const int x = edge == 0 ? 0 : edge == 1 ? 7 : p;
        const int y = edge == 2 ? 0 : edge == 3 ? 7 : p;
        return views[face].GetImageData()[y * views[face].GetRowBytes() + x * 4 + 1];
    };
    for (int face = 0; face < 6; ++face)
        for (int edge = 0; edge < 4; ++edge)
        {
            const CubeEdge other = sg_CubeNgh[face][edge];
            // Two faces may run along their shared edge in opposite directions. That is so when
            // the edge numbers are equal or add up to 3: for edges 0 and 3, p = 2 on one face
            // meets 7 - 2 = 5 on the other.
            const bool reversed = edge == other.edge || edge + other.edge == 3;
            // Positions 0 and 7 are left out because they are corners, where three faces meet
            // rather than two.
            for (int p = 1; p <= 6; ++p)
                EXPECT_EQ(at(face, edge, p), at(other.face, other.edge, reversed ? 7 - p : p))
                    << "face " << face << " edge " << edge << " p " << p;
        }
    // An inner pixel keeps its own face's value with width 1.
    EXPECT_EQ(20, views[0].GetImageData()[3 * views[0].GetRowBytes() + 3 * 4 + 1]);
}

// On a 1 x 1 level the single texel belongs to all four edges of its face, so the expected result
// is one common value, (0 + 1 + 2 + 3 + 4 + 5) / 6 = 2.5. The surfaces point at the local arrays,
// which the fix-up changes in place.
TEST_F(TextureTest, CubeFixupOfSingleTexelLevelsAverages)
{
    float values[6][4];
    CImageSurface faces[6];
    for (int f = 0; f < 6; ++f)
    {
        for (float& v : values[f])
            v = float(f);
        faces[f].width = faces[f].height = 1;
        faces[f].pixels = values[f];
    }
    FixupCubeEdges(faces, 4, 1);
    for (int f = 0; f < 6; ++f)
        EXPECT_FLOAT_EQ(2.5f, values[f][0]);
}

TEST_F(TextureTest, VolumeCreationRulesAndSizes)
{
    LogMessageCapture logged;
    Texture3D* volume = Make<Texture3D>();
    // Each of the three calls breaks a different rule: a depth of 12, an invalid format, and a
    // width of 2048, which is a power of two but too large.
    EXPECT_FALSE(volume->InitTexture(16, 16, 12, kTexFormatARGB32, false));
    EXPECT_FALSE(volume->InitTexture(16, 16, 16, 10, false));
    EXPECT_FALSE(volume->InitTexture(2048, 1, 1, kTexFormatARGB32, false));
    EXPECT_EQ((std::vector<std::string>{"Texture3D has non-power of two size", "Invalid texture format for Texture3D",
                                        "Texture3D has out of range width / height / depth"}),
              logged.Messages());
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatARGB32, true));
    EXPECT_EQ(3, volume->CountMipmaps());
    // The levels hold 64, 8 and 1 texels, and 73 texels of 4 bytes are 292.
    EXPECT_EQ(292, volume->GetStorageMemorySize());

    std::vector<ColorRGBAf> colors(1, ColorRGBAf(1, 0, 0, 1));
    // The levels are 0 to 2, so 3 is the first invalid one.
    volume->SetPixels(colors.data(), 1, 3);
    EXPECT_EQ("Invalid mip level", logged.Messages().back());

    gGraphicsCaps.has3DTexture = true;
    volume->UpdateImageData(true);
    EXPECT_EQ(1u, Calls("UploadTexture3D").size());
    device.ClearCalls();
    volume->UnloadFromGfxDevice(false);
    EXPECT_EQ(1u, Calls("DeleteTexture").size());
    std::vector<ColorRGBAf> out(64);
    EXPECT_TRUE(volume->GetPixels(out.data(), 0)); // pixels stay in main memory
}

TEST_F(TextureTest, VolumeStoredFormRoundTripsAndRefusesMismatches)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, kTexFormatAlpha8, false));
    const Bytes stored = WriteStored(*volume);
    Texture3D* read = Make<Texture3D>();
    // The reader returns how many bytes it consumed; equality means that nothing was left over.
    EXPECT_EQ(stored.size(), ReadStored<false>(*read, stored));
    EXPECT_EQ(8, read->GetStorageMemorySize());
    EXPECT_EQ(stored, WriteStored(*read));

    // The depth says 4: the 8 stored bytes no longer cover the volume.
    Bytes broken = stored;
    const size_t depthOffset = 4 + 0 + 4 + 4; // name length, no name, width, height
    // Changes the low byte of the little-endian depth from 2 to 4, so the header describes 2 * 2 *
    // 4 = 16 bytes against 8 stored.
    broken[depthOffset] = 4;
    LogMessageCapture logged;
    Texture3D* refused = Make<Texture3D>();
    ReadStored<false>(*refused, broken);
    // The mismatch drops the pixels and sets all three dimensions to 0, so no size remains that
    // promises missing data.
    EXPECT_EQ(nullptr, refused->GetPixelDataForTests());
    EXPECT_EQ((std::vector<int>{0, 0, 0}),
              (std::vector<int>{refused->GetDataWidth(), refused->GetDataHeight(), refused->GetDepth()}));
    EXPECT_EQ(1u, logged.Count());
}

namespace
{
// The stored form of an unnamed 2 × 1 × 1 volume without mips, pixels 0, 1, 2, ...
Bytes StoredVolume(int format, int bytesPerPixel, bool bigEndian)
{
    Bytes b;
    // Only the header numbers follow the chosen byte order. The pixel bytes are appended as they
    // are, which lets the caller see how the reader swaps them.
    auto Put = [bigEndian](Bytes& out, uint32_t v) { bigEndian ? PutBE(out, v) : PutLE(out, v); };
    const uint32_t dataSize = uint32_t(2 * bytesPerPixel);
    Put(b, 0); // name
    Put(b, 2);
    Put(b, 1);
    Put(b, 1);
    Put(b, uint32_t(format));
    b.insert(b.end(), {0, 0, 0, 0}); // no mips, aligned
    Put(b, dataSize);
    Put(b, 1); // filter
    Put(b, 1); // aniso
    Put(b, 0); // mip bias
    Put(b, 0); // wrap
    // The size appears twice: above as a field of the description, here as the length in front of
    // the pixel bytes.
    Put(b, dataSize);
    for (uint32_t i = 0; i < dataSize; ++i)
        b.push_back(uint8_t(i));
    return b;
}
} // namespace

TEST_F(TextureTest, VolumeStoredFormIsByteExactAndSwapsMultiByteFormats)
{
    Texture3D* written = Make<Texture3D>();
    ASSERT_TRUE(written->InitTexture(2, 1, 1, kTexFormatARGB32, false));
    ColorRGBAf pixels[2] = {ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0)};
    written->SetPixels(pixels, 2, 0);
    Bytes golden = StoredVolume(kTexFormatARGB32, 4, false);
    // The last 8 bytes are the two 4-byte pixels; the counting pattern is replaced by the zeros
    // written above.
    std::fill(golden.end() - 8, golden.end(), 0);
    EXPECT_EQ(golden, WriteStored(*written));

    // The stored pixels count 0, 1, 2, 3. Two-byte formats swap within pairs, giving 1, 0, 3, 2;
    // float channels reverse four bytes, giving 3, 2, 1, 0; RGBA32 is a sequence of single bytes
    // and stays as it is.
    struct Case { int format, bytesPerPixel; Bytes firstBytes; };
    const Case cases[] = {
        {kTexFormatAlpha16, 2, {1, 0, 3, 2}},
        {kTexFormatARGB4444, 2, {1, 0, 3, 2}},
        {kTexFormatRGB565, 2, {1, 0, 3, 2}},
        {kTexFormatARGBFloat, 16, {3, 2, 1, 0}},
        {kTexFormatRGBA32, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        Texture3D* read = Make<Texture3D>();
        const Bytes stored = StoredVolume(c.format, c.bytesPerPixel, true);
        EXPECT_EQ(stored.size(), ReadStored<true>(*read, stored)) << c.format;
        ASSERT_NE(nullptr, read->GetPixelDataForTests()) << c.format;
        EXPECT_EQ(c.firstBytes, Bytes(read->GetPixelDataForTests(), read->GetPixelDataForTests() + 4)) << c.format;
    }
}

TEST_F(TextureTest, CubemapStoredFormIsByteExact)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(1, 1, kTexFormatARGB32, 0, 6, 0));
    for (int face = 0; face < 6; ++face)
    {
        ImageReference view;
        ASSERT_TRUE(cube->GetWriteImageReference(&view, face, 0));
        // Each face is filled with its own index, so faces stored in the wrong order would show.
        std::memset(view.GetImageData(), face, 4);
    }
    Bytes golden;
    for (uint32_t v : {0u, 1u, 1u, 4u, 5u})
        PutLE(golden, v); // name, width, height, one face's bytes, format
    golden.insert(golden.end(), {0, 1, 1, 0}); // no mips, readable, read allowed, aligned
    // The data size at the end is six faces of one 4-byte texel, 24.
    for (uint32_t v : {6u, 2u, 1u, 1u, 0u, 0u, 0u, 0u, 24u})
        PutLE(golden, v); // images, dimension, filter, aniso, bias, wrap, usage, colour space, data size
    for (int face = 0; face < 6; ++face)
        golden.insert(golden.end(), 4, uint8_t(face));
    PutLE(golden, 6); // source textures: six null references
    // A null reference takes two 32-bit zeros, so six of them take twelve.
    for (int i = 0; i < 12; ++i)
        PutLE(golden, 0);
    EXPECT_EQ(golden, WriteStored(*cube));

    Cubemap* read = Make<Cubemap>();
    EXPECT_EQ(golden.size(), ReadStored<false>(*read, golden));
    // Writing the loaded cubemap again shows that the fields survived the reading, not only that
    // the right number of bytes was consumed.
    EXPECT_EQ(golden, WriteStored(*read));
}
