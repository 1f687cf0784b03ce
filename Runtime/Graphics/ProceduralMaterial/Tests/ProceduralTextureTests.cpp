// Procedural textures on the recording device: the placeholder, the baked
// image, generated images and their upload flags, readable copies, the
// stored format clamp and reading pixels back.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Math/Color.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// Follows an output texture through its states on a device that records calls: placeholder, baked
// image, generated image and unloaded. Bake fills the stored image and Record describes a
// generated one, so most tests need no package and no generation. The exact call lines show when a
// device texture is made, reused or deleted. The later tests read pixels back through the owning
// material's settings and alter stored bytes to check how formats are read.
class ProceduralTextureUpload : public ProceduralTest
{
protected:
    std::string Id(const ProceduralTexture& texture) const { return std::to_string(texture.GetTextureID().m_ID); }
    // An RGBA32 (format 4) baked image of width x height, byte i of pixel p = p * 4 + i.
    void Bake(ProceduralTexture& texture, int width, int height, int format = kTexFormatRGBA32)
    {
        // Four bytes per texel whatever format is passed: 4 x 2 gives 32 bytes. Byte values wrap
        // after 255.
        texture.GetBakedData().resize(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < texture.GetBakedData().size(); ++i)
            texture.GetBakedData()[i] = uint8_t(i);
        texture.GetBakedParameters() = {width, height, 1, format};
    }
    SubstanceTextureRecord Record(int width, int height, int mips, std::vector<uint8_t>& pixels)
    {
        // A count of 0 asks for the full chain, so the buffer is sized for 20 levels, more than
        // these images have, while the record still says 0. The record points into the caller's
        // vector: filling that vector again ends the use of any earlier record.
        pixels.assign(size_t(CalculateMipMapOffset(width, height, kTexFormatRGBA32, mips == 0 ? 20 : mips)), 0x5A);
        SubstanceTextureRecord record = {};
        record.buffer = pixels.data();
        record.width = uint16_t(width);
        record.height = uint16_t(height);
        record.mipmapCount = uint8_t(mips);
        return record;
    }
};
} // namespace

TEST_F(ProceduralTextureUpload, WithoutABakedImageThePlaceholderIsShown)
{
    ProceduralTexture* texture = MakeTexture(201);
    EXPECT_TRUE(texture->HasMipMap()); // nothing uploaded: count 0
    device.ClearCalls();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    // After the ID and a 2 come the byte count, width, height, format, level count, a flag for a
    // new device texture and the master limit: here 4 bytes for one texel of format 5.
    EXPECT_EQ(std::vector<std::string>{"UploadTexture2D " + Id(*texture) + " 2 4 1 1 5 1 1 0"}, Calls("UploadTexture2D"));
    EXPECT_EQ(ProceduralTexture::kUploadPlaceholder, texture->GetUploadState());
    EXPECT_EQ(texture, Tovix::Texture::FindTextureByID(texture->GetTextureID()));
    // A second awakening keeps the placeholder.
    texture->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1u, Calls("UploadTexture2D").size());
}

TEST_F(ProceduralTextureUpload, ABakedImageIsUploadedOnceAndDropped)
{
    ProceduralTexture* texture = MakeTexture(201);
    Bake(*texture, 4, 2);
    EXPECT_TRUE(texture->IsBaked());
    device.ClearCalls();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(std::vector<std::string>{"UploadTexture2D " + Id(*texture) + " 2 32 4 2 4 1 1 0"}, Calls("UploadTexture2D"));
    EXPECT_EQ(ProceduralTexture::kUploadBaked, texture->GetUploadState());
    // The pixels are released once they are on the device, but the size of 4 x 2 is still
    // reported.
    EXPECT_FALSE(texture->IsBaked());
    EXPECT_EQ(4, texture->GetDataWidth());
    EXPECT_EQ(2, texture->GetDataHeight());
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(8, texture->GetStorageMemorySize());

    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(std::vector<std::string>{"DeleteTexture " + Id(*texture)}, Calls("DeleteTexture"));
    EXPECT_EQ(ProceduralTexture::kUploadNothing, texture->GetUploadState());
}

TEST_F(ProceduralTextureUpload, GeneratedImagesReuseTheDeviceTextureWhileTheirShapeStays)
{
    ProceduralTexture* texture = MakeTexture(201);
    // Gives the texture a placeholder to replace. Its upload is cleared from the record below, but
    // its deletion counts later.
    texture->UploadWaitingTexture();
    std::vector<uint8_t> pixels;
    device.ClearCalls();

    SubstanceTextureRecord record = Record(8, 4, 0, pixels);
    texture->UploadSubstanceTexture(record);
    // The upload writes the resolved count back into the record: 8 x 4, 4 x 2, 2 x 1 and 1 x 1
    // make four levels.
    EXPECT_EQ(4, record.mipmapCount); // the full chain of 8 x 4
    const int chain = CalculateMipMapOffset(8, 4, kTexFormatRGBA32, 4);
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());

    record = Record(8, 4, 4, pixels);
    texture->UploadSubstanceTexture(record);
    // The limit is not part of the shape, so the device texture is reused and only the last number
    // of the call changes.
    Tovix::Texture::SetMasterTextureLimit(2, false);
    record = Record(8, 4, 4, pixels);
    texture->UploadSubstanceTexture(record);
    // Beyond what two levels allow: the limit passed on is cut to 1, so that one level remains.
    Tovix::Texture::SetMasterTextureLimit(9, false);
    record = Record(8, 4, 2, pixels);
    texture->UploadSubstanceTexture(record);

    const std::string id = Id(*texture);
    // The second and third uploads keep size and level count, so their new-texture flag is 0. The
    // last has two levels, 32 + 8 texels of 4 bytes, which is 160 bytes and a new texture.
    EXPECT_EQ((std::vector<std::string>{"UploadTexture2D " + id + " 2 " + std::to_string(chain) + " 8 4 4 4 1 0",
                                        "UploadTexture2D " + id + " 2 " + std::to_string(chain) + " 8 4 4 4 0 0",
                                        "UploadTexture2D " + id + " 2 " + std::to_string(chain) + " 8 4 4 4 0 2",
                                        "UploadTexture2D " + id + " 2 160 8 4 4 2 1 1"}),
              Calls("UploadTexture2D"));
    // The placeholder and the chain of four levels were deleted, not the equal ones.
    EXPECT_EQ(2u, Calls("DeleteTexture").size());

    // A record of another format than the texture's is refused: its bytes are fewer.
    device.ClearCalls();
    record = Record(8, 4, 1, pixels);
    // In DXT5 an 8 x 4 image is two blocks of 16 bytes, 32 in all, whereas an RGBA32 upload would
    // read 128.
    record.pixelFormat = kSubstancePixelDXT5;
    LogMessageCapture log;
    texture->UploadSubstanceTexture(record);
    EXPECT_TRUE(log.Contains("Substance output does not match the format of its texture", kLogTypeError));
    EXPECT_TRUE(Calls("UploadTexture2D").empty());
}

TEST_F(ProceduralTextureUpload, ReadableMaterialsKeepTheGeneratedPixelsAndReadRectanglesOfThem)
{
    using namespace SubstanceFixture;
    ProceduralTexture* texture = MakeTexture(kNoise, 1);
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {texture}, "Tiles", kProceduralReadable);
    material->SetName("Rock");
    // The texture finds the readable setting through its owner, so nothing below holds without
    // this link.
    ASSERT_EQ(material, texture->GetOwner());

    std::vector<uint8_t> pixels(4 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    SubstanceTextureRecord record = {};
    record.buffer = pixels.data();
    record.width = 4;
    record.height = 2;
    record.mipmapCount = 1;
    texture->UploadSubstanceTexture(record);
    // For a readable material the upload stores the generated pixels as baked data, and
    // GetPixels32 reads from there.
    EXPECT_EQ(pixels, texture->GetBakedData());
    EXPECT_EQ(kTexFormatRGBA32, texture->GetBakedParameters().textureFormat);

    // A 3 x 2 rectangle from (2, 1): only (2, 1) and (3, 1) exist; the rest
    // of the caller's array is left as it was.
    std::vector<ColorRGBA32> colors(6, ColorRGBA32(9, 9, 9, 9));
    ASSERT_TRUE(texture->GetPixels32(2, 1, 3, 2, colors.data()));
    // Row 1, column 2 of an image 4 wide, 4 bytes per texel: (4 + 2) * 4 = 24. The first color is
    // therefore 24 to 27 and its neighbour 28 to 31.
    const uint8_t p = (1 * 4 + 2) * 4;
    EXPECT_EQ(ColorRGBA32(p, p + 1, p + 2, p + 3).GetUInt32(), colors[0].GetUInt32());
    EXPECT_EQ(ColorRGBA32(p + 4, p + 5, p + 6, p + 7).GetUInt32(), colors[1].GetUInt32());
    // Index 2 would be x = 4, and 3 to 5 would be row 2; both lie outside the 4 x 2 image.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(ColorRGBA32(9, 9, 9, 9).GetUInt32(), colors[i].GetUInt32()) << i;
    // Left of and above the image.
    std::vector<ColorRGBA32> corner(4, ColorRGBA32(9, 9, 9, 9));
    // Of the 2 x 2 rectangle only its last texel, index 3, falls on (0, 0). Negative corners are
    // cut off rather than refused.
    ASSERT_TRUE(texture->GetPixels32(-1, -1, 2, 2, corner.data()));
    EXPECT_EQ(ColorRGBA32(0, 1, 2, 3).GetUInt32(), corner[3].GetUInt32());
    EXPECT_EQ(ColorRGBA32(9, 9, 9, 9).GetUInt32(), corner[0].GetUInt32());

    // Stored parameters larger than the stored pixels read nothing.
    texture->GetBakedParameters().height = 50;
    // 4 x 50 texels would need 800 bytes and 32 are stored, so the call refuses instead of reading
    // past the end.
    EXPECT_FALSE(texture->GetPixels32(0, 0, 4, 50, std::vector<ColorRGBA32>(200).data()));
}

TEST_F(ProceduralTextureUpload, ReadingPixelsNeedsRawOutputsOfAReadableMaterial)
{
    using namespace SubstanceFixture;
    ProceduralTexture* compressed = MakeTexture(kNoise, 3);
    ProceduralTexture* raw = MakeTexture(kGradient, 1);
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {compressed, raw});
    material->SetName("Rock");
    // Format 3 runs as RGBA32 here, yet the read below is refused: the check goes by the stored
    // format, not the runtime one.
    EXPECT_EQ(kTexFormatRGBA32, compressed->GetRuntimeFormat());
    ColorRGBA32 color;
    LogMessageCapture log;
    // The material is not readable either, but the format is checked first and gives the message.
    EXPECT_FALSE(compressed->GetPixels32(0, 0, 1, 1, &color));
    EXPECT_TRUE(log.Contains("Substance Rock should be set to RAW in order to use GetPixels32 on its texture outputs.", kLogTypeWarning));
    // Format 1 passes that check, so the missing readable flag is what stops this read.
    EXPECT_FALSE(raw->GetPixels32(0, 0, 1, 1, &color));
    EXPECT_TRUE(log.Contains("The isReadable property of Substance Rock should be set to true in order to use GetPixels32 on its "
                             "texture outputs.",
                             kLogTypeWarning));
}

TEST_F(ProceduralTextureUpload, StoredFormatsOutsideTheFourReadAsTheFirst)
{
    ProceduralTexture* texture = MakeTexture(201);
    texture->SetSubstanceTextureUID(0x0000012300000456ull);
    texture->SetUsageMode(TextureUsageMode(4));
    // The 3 is part of the byte pattern searched for below; changing it here means changing it
    // there.
    texture->SetMipmapCountRequested(3);
    Bake(*texture, 2, 2);
    Bytes bytes = WriteStreamed(*texture);

    TypeTree tree;
    ProxyTransfer proxy(tree, 0, texture, int(sizeof(ProceduralTexture)));
    texture->VirtualRedirectTransfer(proxy);
    // The stored order of the fields. The byte search and the position of "Format" depend on it.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_SubstanceMaterial", "m_SubstanceTextureUID", "Type", "AlphaSource",
                                        "m_AlphaSourceUID", "AlphaSourceIsGrayscale", "m_Mipmaps", "Format",
                                        "m_TextureSettings", "m_BakedData", "m_BakedParameters", "m_LightmapFormat",
                                        "m_ColorSpace"}),
              FieldNames(tree));

    // "Format" sits right after "m_Mipmaps": store 7 there.
    std::vector<uint8_t> mipmapsAndFormat = {3, 0, 0, 0, 1, 0, 0, 0};
    // Two little-endian 32-bit integers, the level count 3 and Format 1. Offset 4 is the low byte
    // of Format, so writing 7 there changes the value and not the length.
    auto at = std::search(bytes.begin(), bytes.end(), mipmapsAndFormat.begin(), mipmapsAndFormat.end());
    // Fatal, because the write below would otherwise go through the end iterator.
    ASSERT_NE(bytes.end(), at);
    at[4] = 7;
    ProceduralTexture* read = Make<ProceduralTexture>();
    ReadStreamed(*read, bytes);
    // An unknown format falls back to 0, not to the nearest valid one, which would be 3.
    EXPECT_EQ(0, read->GetSubstanceFormat());
    EXPECT_EQ(0x0000012300000456ull, read->GetSubstanceTextureUID());
    read->FixNormalUsageAndFormatAtRuntime();
    EXPECT_EQ(kTexFormatDXT5, read->GetRuntimeFormat());
    // Format 2 (DXT1) of a normal map of usage 3 or 4 becomes DXT5.
    read->SetSubstanceFormat(2);
    // Usage 4 came in with the stored bytes, so the normal map rule applies to this texture.
    read->FixNormalUsageAndFormatAtRuntime();
    EXPECT_EQ(kTexFormatDXT5, read->GetRuntimeFormat());
    read->SetUsageMode(kTexUsageNone);
    // The runtime format is not updated by the setters. Only after this call does clearing the
    // usage let format 2 show as DXT1.
    read->FixNormalUsageAndFormatAtRuntime();
    EXPECT_EQ(kTexFormatDXT1, read->GetRuntimeFormat());
}
