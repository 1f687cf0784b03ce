// Sparse textures on the recording device with sparse capabilities: creation
// checks, mip counts, tile grids per level, uploads and the stored form.

#include "Runtime/Graphics/Textures/SparseTexture.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Color.h"

namespace
{
// The base fixture's setup runs first, so the sparse capabilities and the tile size are laid over
// whatever it prepared. The tests then change the same global capabilities and device to provoke
// refusals.
class SparseTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        gGraphicsCaps.hasSparseTextures = 1;
        gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5] = true;
        // The tile numbers in the tests below rest on this size: a full RGBA32 tile is 128 × 128 ×
        // 4 = 65536 bytes.
        device.SetSparseTileSize(128, 128);
    }
    // The default of -1 mips asks for the full chain. The check is an EXPECT because googletest's
    // ASSERT macros can't be used in a function that returns a value.
    SparseTexture* MakeSparse(int width, int height, int format = kTexFormatRGBA32, int mips = -1)
    {
        SparseTexture* texture = Make<SparseTexture>();
        EXPECT_TRUE(texture->InitTexture(width, height, format, mips, true));
        return texture;
    }
};
} // namespace

TEST_F(SparseTextureTest, InitTextureChecksAndMipCounts)
{
    LogMessageCapture logged;
    SparseTexture* texture = Make<SparseTexture>();
    // Each refused call logs exactly one message, and the list below compares them in call order.
    EXPECT_FALSE(texture->InitTexture(64, 64, 15, 1, true));
    EXPECT_FALSE(texture->InitTexture(20000, 16, kTexFormatRGBA32, 1, true));
    gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA32] = false;
    EXPECT_FALSE(texture->InitTexture(64, 64, kTexFormatRGBA32, 1, true));
    // Support has to come back here, since the remaining cases create RGBA32 textures again.
    gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA32] = true;
    EXPECT_EQ((std::vector<std::string>{"Invalid texture format for SparseTexture", "SparseTexture has out of range width / height",
                                        "SparseTexture format is not supported on this platform"}),
              logged.Messages());
    EXPECT_FALSE(texture->IsCreated());

    struct Case
    {
        int requested, expected;
    };
    // The longer side sets the full chain: 1024 halves to 1 in ten steps, which makes 11 levels. A
    // request of 20 is cut to 11, while 0 and -7 become a single level, so not every negative
    // value means the full chain.
    for (const Case& c : {Case{-1, 11}, Case{20, 11}, Case{0, 1}, Case{-7, 1}, Case{3, 3}})
    {
        ASSERT_TRUE(texture->InitTexture(1024, 512, kTexFormatRGBA32, c.requested, true));
        EXPECT_EQ(c.expected, texture->CountMipmaps());
    }
    // 16384 a side is accepted where 20000 was refused above. Passing false as the last argument
    // is what gives the sRGB colour space.
    EXPECT_TRUE(texture->InitTexture(16384, 16384, kTexFormatRGBA32, 1, false));
    EXPECT_EQ(kTexColorSpaceSRGB, texture->GetStoredColorSpace());
    EXPECT_EQ(128, texture->GetTileWidth());
    EXPECT_EQ(texture, Tovix::Texture::FindTextureByID(texture->GetTextureID()));
}

TEST_F(SparseTextureTest, EachLevelChecksTilesAgainstItsOwnGrid)
{
    SparseTexture* texture = MakeSparse(1000, 300);
    // Partly covered tiles count: 1000 / 128 is 7.8 and gives 8 columns, 300 / 128 is 2.3 and
    // gives 3 rows.
    EXPECT_EQ(8, texture->GetTileCountX(0));
    EXPECT_EQ(3, texture->GetTileCountY(0));
    int width, height;
    // Level 3 is 1000 >> 3 = 125 by 300 >> 3 = 37 pixels. That is smaller than a tile, so the
    // upload size is cut to the level.
    texture->GetUploadTileSize(3, width, height);
    EXPECT_EQ(125, width);
    EXPECT_EQ(37, height);

    LogMessageCapture logged;
    EXPECT_TRUE(texture->TileUploadErrorCheck(7, 2, 0));
    // Mip 3 is 125 × 37: a single tile. (7, 2) used to pass and reach the device.
    EXPECT_FALSE(texture->TileUploadErrorCheck(7, 2, 3));
    // X is in range here, so the Y message appears. The (7, 2) call before it is wrong in both and
    // logs only the X message, so X is checked first and ends the check.
    EXPECT_FALSE(texture->TileUploadErrorCheck(0, 1, 3));
    EXPECT_TRUE(texture->TileUploadErrorCheck(0, 0, 3));
    // A width of 1000 gives levels 0 to 9, which makes 10 the first invalid one.
    EXPECT_FALSE(texture->TileUploadErrorCheck(0, 0, 10));
    EXPECT_FALSE(texture->TileUploadErrorCheck(-1, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"Invalid tile X index for sparse texture tile upload",
                                        "Invalid tile Y index for sparse texture tile upload",
                                        "Invalid mip level for sparse texture tile upload",
                                        "Invalid tile X index for sparse texture tile upload"}),
              logged.Messages());
}

TEST_F(SparseTextureTest, UploadsCheckTheirDataAndNullReleasesTheTile)
{
    SparseTexture* texture = MakeSparse(1000, 300);
    const int id = texture->GetTextureID().m_ID;
    std::vector<ColorRGBA32> colors(128 * 128);
    LogMessageCapture logged;
    // One colour short of a full tile is refused before anything reaches the device.
    texture->UploadTileColor32(7, 2, 0, colors.data(), 128 * 128 - 1);
    EXPECT_EQ("Not enough data passed for sparse texture tile upload", logged.Last());
    EXPECT_TRUE(Calls("UploadSparseTextureTile").empty());
    texture->UploadTileColor32(7, 2, 0, colors.data(), int(colors.size()));
    // Null with size 0 passes the data check and is sent on as a release of the tile.
    texture->UploadTileColor32(0, 0, 3, nullptr, 0);
    std::vector<uint8_t> bytes(125 * 37 * 4);
    texture->UploadTile(0, 0, 3, bytes.data(), int(bytes.size()));
    const std::string prefix = "UploadSparseTextureTile " + std::to_string(id);
    // The last two numbers are the byte size and the row pitch. Tile (7, 2) is sent as a full 128
    // × 128 tile, although the level covers only 104 × 44 pixels of it. The level 3 tile has 125 ×
    // 4 = 500 bytes a row and 37 rows, and its pitch is passed even with null data.
    EXPECT_EQ((std::vector<std::string>{prefix + " 7 2 0 data 65536 512", prefix + " 0 0 3 null 0 500",
                                        prefix + " 0 0 3 data 18500 500"}),
              Calls("UploadSparseTextureTile"));

    // Other formats are converted into the texture's own layout.
    SparseTexture* rgb = MakeSparse(256, 256, kTexFormatRGB24, 1);
    device.ClearCalls();
    rgb->UploadTileColor32(1, 1, 0, colors.data(), int(colors.size()));
    // Three bytes a pixel make 128 × 3 = 384 bytes a row and 49152 in all, from the same four-byte
    // colours.
    EXPECT_EQ(1u, Calls("UploadSparseTextureTile " + std::to_string(rgb->GetTextureID().m_ID) + " 1 1 0 data 49152 384").size());

    SparseTexture* dxt = MakeSparse(256, 256, kTexFormatDXT5, 1);
    texture->DeleteGfxTexture();
    logged.Clear();
    dxt->UploadTileColor32(0, 0, 0, colors.data(), int(colors.size()));
    texture->UploadTile(0, 0, 0, nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{"Can't upload color data into a compressed sparse texture",
                                        "Uploading sparse texture tile before the texture is initialized!"}),
              logged.Messages());
}

TEST_F(SparseTextureTest, WithoutDeviceSupportOnlyInitTextureSpeaks)
{
    // The texture must be made before the capability is cleared, or InitTexture would refuse it.
    SparseTexture* texture = MakeSparse(256, 256);
    gGraphicsCaps.hasSparseTextures = 0;
    LogMessageCapture logged;
    std::vector<ColorRGBA32> colors(128 * 128);
    texture->UploadTileColor32(0, 0, 0, colors.data(), int(colors.size()));
    texture->UploadTile(0, 0, 0, nullptr, 0);
    // Both uploads return silently; the message below comes from InitTexture alone.
    EXPECT_TRUE(logged.Empty());
    SparseTexture* other = Make<SparseTexture>();
    EXPECT_FALSE(other->InitTexture(64, 64, kTexFormatRGBA32, 1, true));
    EXPECT_EQ((std::vector<std::string>{"Sparse textures are not supported"}), logged.Messages());
}

TEST_F(SparseTextureTest, StoredFormHoldsTheDescriptionAndLoadedValuesAreChecked)
{
    SparseTexture* texture = MakeSparse(512, 256, kTexFormatRGBA32, 4);
    const Bytes stored = WriteStored(*texture);
    Bytes golden;
    // Each value is a 32-bit little-endian word, so the width of 512 is stored as the bytes 00 02
    // 00 00.
    for (uint32_t v : {0u, 512u, 256u, 4u, 4u, 0u, 1u, 1u, 0u, 0u})
        PutLE(golden, v);
    EXPECT_EQ(golden, stored);

    SparseTexture* read = Make<SparseTexture>();
    ReadStored<false>(*read, stored);
    EXPECT_EQ(512, read->GetDataWidth());
    EXPECT_EQ(4, read->CountMipmaps());
    // Reading fills in the description but creates nothing on the device.
    EXPECT_FALSE(read->IsCreated());

    Bytes broken;
    for (uint32_t v : {0u, 20000u, 256u, 30u, 99u, 0u, 1u, 1u, 0u, 0u})
        PutLE(broken, v);
    LogMessageCapture logged;
    ReadStored<false>(*read, broken);
    // The object still held 512 × 256 from the first read. The height of 256 is valid by itself,
    // yet it is cleared together with the refused width.
    EXPECT_EQ(0, read->GetDataWidth());
    EXPECT_EQ(0, read->GetDataHeight());
    EXPECT_EQ(int(kTexFormatARGB32), read->GetFormat());
    EXPECT_EQ(1, read->CountMipmaps());
    EXPECT_EQ(3u, logged.Count());
}
