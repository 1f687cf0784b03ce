// 2D textures on a recording device: creation limits, device sizes, the
// master texture limit, non-readable textures and device rebuilds, and the
// stored form with its checks.

#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include "Runtime/Graphics/Image/Image.h"

#include <algorithm>
#include <climits>

namespace
{
// Recorded device calls carry the texture's id right after the call name, so expected strings are
// built from this.
std::string Id(const Tovix::Texture& texture)
{
    return std::to_string(texture.GetTextureID().m_ID);
}

// A bool takes one byte, which is why StoredBytes adds an alignment byte after writing three of
// them.
void PutBool(Bytes& out, bool v) { out.push_back(v ? 1 : 0); }

// The defaults describe a valid 2 × 2 RGBA32 image of 2 × 2 × 4 = 16 bytes, so a test changes just
// the fields it wants to differ. The declared data size and the number of bytes written are
// separate fields and must be changed together to stay consistent.
struct StoredTexture
{
    int width = 2, height = 2, completeSize = 16, format = kTexFormatRGBA32;
    bool mipMap = false;
    int imageCount = 1;
    unsigned dataSize = 16;
    unsigned dataBytes = 16; // bytes actually present
    bool bigEndian = false;
};

// Little-endian stored form of a named 2D texture with pixels 0, 1, 2, ...
Bytes StoredBytes(const StoredTexture& t)
{
    Bytes b;
    // The lambda hides the global function of the same name, so the calls below follow the chosen
    // byte order. The :: prefix is needed to reach the global functions from inside it.
    auto PutLE = [&t](Bytes& out, uint32_t v) { t.bigEndian ? ::PutBE(out, v) : ::PutLE(out, v); };
    // A string is its length, its characters and zeros up to the next multiple of four: here 4 + 1
    // + 3 bytes.
    PutLE(b, 1); // name "t"
    b.push_back('t');
    b.insert(b.end(), 3, 0);
    PutLE(b, uint32_t(t.width));
    PutLE(b, uint32_t(t.height));
    PutLE(b, uint32_t(t.completeSize));
    PutLE(b, uint32_t(t.format));
    PutBool(b, t.mipMap);
    PutBool(b, true);
    PutBool(b, true);
    b.push_back(0); // align
    PutLE(b, uint32_t(t.imageCount));
    PutLE(b, 2);                      // dimension
    PutLE(b, 1);                      // filter
    PutLE(b, 1);                      // aniso
    PutLE(b, 0);                      // mip bias 0.0f
    PutLE(b, 0);                      // wrap
    PutLE(b, 0);                      // usage
    PutLE(b, 0);                      // colour space
    PutLE(b, t.dataSize);
    for (unsigned i = 0; i < t.dataBytes; ++i)
        b.push_back(uint8_t(i));
    // The form ends on a multiple of four; 16 bytes of pixels need no padding.
    while (b.size() % 4 != 0)
        b.push_back(0);
    return b;
}
} // namespace

TEST_F(TextureTest, CreationLimits)
{
    LogMessageCapture logged;
    Texture2D* texture = Make<Texture2D>();
    EXPECT_FALSE(texture->InitTexture(10001, 4, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_FALSE(texture->InitTexture(4, 4, 37, 0, 1, 0));
    EXPECT_EQ((std::vector<std::string>{"Texture has out of range width / height", "TextureFormat is invalid!"}),
              logged.Messages());
    // 10000 is the largest side accepted, as 10001 was refused above. Alpha8 takes one byte a
    // pixel, so the storage is exactly 10000 bytes.
    EXPECT_TRUE(texture->InitTexture(10000, 1, kTexFormatAlpha8, 0, 1, 0));
    EXPECT_EQ(10000, texture->GetStorageMemorySize());
    // New pixels are filled with 0xCD, and looking at the last byte shows that the fill reaches
    // the end.
    EXPECT_EQ(0xCD, texture->GetPixelDataForTests()[9999]);
}

TEST_F(TextureTest, TotalsAboveTheIntByteCountsAreRefused)
{
    // Two 10000² ARGB-float images: 3.2 GB, past every int byte count.
    EXPECT_EQ(-1, Texture2D::CalculateStorageSize(10000, 10000, kTexFormatARGBFloat, false, 2));
    // One image is 10000 × 10000 × 16 = 1.6 billion bytes, still below the int maximum of
    // 2147483647.
    EXPECT_EQ(int64_t(1600000000), Texture2D::CalculateStorageSize(10000, 10000, kTexFormatARGBFloat, false, 1));
    LogMessageCapture logged;
    Texture2D* texture = Make<Texture2D>();
    // The texture starts valid so that the refused call has something to damage; its 4 × 4 × 4 =
    // 64 bytes must still be there afterwards.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_FALSE(texture->InitTexture(10000, 10000, kTexFormatARGBFloat, 0, 2, 0));
    EXPECT_EQ(1u, logged.Count());
    EXPECT_EQ(4, texture->GetDataWidth()); // unchanged
    EXPECT_EQ(64, texture->GetStorageMemorySize());
}

TEST_F(TextureTest, DeviceSizesOnRestrictedNPOT)
{
    gGraphicsCaps.npot = 1;
    struct Case { int width, height, format, flags; int glWidth, glHeight, wrap; };
    // Without mips 100 × 60 keeps its size but gets wrap mode 1. With mips the sides go up to the
    // next powers of two, 128 × 64, and the wrap mode stays 0. DXT5 stores 4 × 4 blocks, which 30
    // × 30 doesn't divide into, and it becomes 32 × 32.
    const Case cases[] = {
        {100, 60, kTexFormatRGBA32, 0, 100, 60, 1},
        {100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask, 128, 64, 0},
        {30, 30, kTexFormatDXT5, 0, 32, 32, 1},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, c.format, c.flags, 1, 0));
        EXPECT_EQ(c.glWidth, texture->GetGLWidth()) << c.width << "x" << c.height;
        EXPECT_EQ(c.glHeight, texture->GetGLHeight());
        EXPECT_EQ(c.wrap, texture->GetSettings().m_WrapMode);
    }
    // The argument says whether the texture has mips. At npot 1 only textures without them may
    // keep odd sizes, and at npot 0 those may not either.
    EXPECT_FALSE(IsNPOTTextureAllowed(true));
    EXPECT_TRUE(IsNPOTTextureAllowed(false));
    gGraphicsCaps.npot = 0;
    EXPECT_FALSE(IsNPOTTextureAllowed(false));
}

TEST_F(TextureTest, RescaledUploadSendsScaledAndUnscaledCopies)
{
    gGraphicsCaps.npot = 1;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    // Clearing here makes the count below cover just the explicit upload.
    device.ClearCalls();
    texture->UploadTexture(false);
    const std::vector<std::string> uploads = Calls("UploadTexture2D");
    ASSERT_EQ(2u, uploads.size());
    // The chain has 8 levels from 128 × 64 down to 1 × 1, 10923 pixels or 43692 bytes. Both copies
    // are sent at the device size, so the two calls differ only in the texture id.
    const int chain = int(Texture2D::CalculateStorageSize(128, 64, kTexFormatRGBA32, true, 1));
    EXPECT_EQ("UploadTexture2D " + Id(*texture) + " 2 " + std::to_string(chain) + " 128 64 4 8 1 0", uploads[0]);
    EXPECT_EQ("UploadTexture2D " + std::to_string(texture->GetUnscaledTextureID().m_ID) + " 2 " + std::to_string(chain) +
                  " 128 64 4 8 1 0",
              uploads[1]);
    EXPECT_NE(texture->GetTextureID().m_ID, texture->GetUnscaledTextureID().m_ID);
}

TEST_F(TextureTest, MasterLimitSkipsLevelsOnlyWithMips)
{
    Tovix::Texture::SetMasterTextureLimit(2, false);
    Texture2D* mipped = Make<Texture2D>();
    ASSERT_TRUE(mipped->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0));
    device.ClearCalls();
    mipped->UploadTexture(false);
    plain->UploadTexture(false);
    // The last number is how many levels to skip. The mipped texture still passes its whole chain,
    // (256 + 64 + 16 + 4 + 1) × 4 = 1364 bytes in 5 levels, and skips 2. The plain one has no
    // smaller level to fall back on and skips none.
    EXPECT_EQ((std::vector<std::string>{"UploadTexture2D " + Id(*mipped) + " 2 1364 16 16 4 5 1 2",
                                        "UploadTexture2D " + Id(*plain) + " 2 1024 16 16 4 1 1 0"}),
              Calls("UploadTexture2D"));
}

TEST_F(TextureTest, NonReadableTextureReleasesItsPixelsAfterUpload)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // The flag must be off before the load step, because that step uploads the pixels and then
    // frees them if they needn't stay readable.
    texture->SetIsReadable(false);
    texture->AwakeFromLoad(AwakeFromLoadMode(1));
    EXPECT_EQ(nullptr, texture->GetPixelDataForTests());
    EXPECT_EQ(0, texture->GetStorageMemorySize());

    LogMessageCapture logged;
    texture->AwakeFromLoad(AwakeFromLoadMode(4)); // nothing to upload: nothing
    EXPECT_EQ(0u, logged.Count());
    // Mode 1 asks for an upload again, but the pixels went with the first one, so it is reported
    // instead of sent.
    texture->AwakeFromLoad(AwakeFromLoadMode(1));
    EXPECT_EQ((std::vector<std::string>{"No Texture memory available to upload"}), logged.Messages());
}

TEST_F(TextureTest, DeviceCopyOnlyTextureSurvivesADeviceRebuild)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    // The second argument gives up script access, and from here on the texture counts as device
    // copy only.
    texture->Apply(true, true);
    EXPECT_TRUE(texture->IsDeviceCopyOnly());
    ImageReference view;
    EXPECT_FALSE(texture->GetWriteImageReference(&view, 0, 0)); // out of scripts' reach
    EXPECT_EQ(nullptr, texture->GetRawImageData());

    device.ClearCalls();
    // An ordinary unload must leave the device copy of such a texture alone.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(Calls("DeleteTexture").empty());

    // A rebuild takes two calls: this one deletes the device textures, and the later one with the
    // flags reversed uploads them again.
    Tovix::Texture::ReloadAll(true, false, true);
    EXPECT_EQ((std::vector<std::string>{"DeleteTexture " + Id(*texture)}), Calls("DeleteTexture"));
    EXPECT_FALSE(texture->IsUploaded());
    device.ClearCalls();
    Tovix::Texture::ReloadAll(false, true, false);
    // The 84 bytes are (16 + 4 + 1) × 4 for three levels, sent even though GetRawImageData
    // returned null above.
    EXPECT_EQ((std::vector<std::string>{"UploadTexture2D " + Id(*texture) + " 2 84 4 4 4 3 1 0"}), Calls("UploadTexture2D"));
    EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(TextureTest, StoredFormRoundTripsByteExact)
{
    Texture2D* texture = Make<Texture2D>();
    texture->SetName("t");
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
    ImageReference view;
    ASSERT_TRUE(texture->GetWriteImageReference(&view, 0, 0));
    // The pixels must count up just as StoredBytes writes them, since a new texture is filled with
    // 0xCD.
    for (int i = 0; i < 16; ++i)
        view.GetImageData()[i] = uint8_t(i);
    const Bytes golden = StoredBytes(StoredTexture());
    EXPECT_EQ(golden, WriteStored(*texture));

    Texture2D* read = Make<Texture2D>();
    // The returned size shows that the read consumed the whole form and stopped at its end.
    EXPECT_EQ(golden.size(), ReadStored<false>(*read, golden));
    EXPECT_EQ(2, read->GetDataWidth());
    EXPECT_EQ(16, read->GetStorageMemorySize());
    EXPECT_EQ(golden, WriteStored(*read));

    TypeTree tree;
    BuildTypeTree(*texture, tree);
    const std::string described = DescribeTree(tree);
    EXPECT_NE(std::string::npos, described.find("  m_TextureSettings GLTextureSettings"));
    EXPECT_NE(std::string::npos, described.find("  image data TypelessData"));
}

TEST_F(TextureTest, BrokenImageDataIsRefusedWithoutPixels)
{
    struct Case { const char* what; StoredTexture stored; };
    std::vector<Case> cases;
    Case c{"size smaller than its pixels", StoredTexture()};
    // Both sizes agree with the bytes present, but 2 × 2 RGBA32 pixels need 16 bytes, not 8.
    c.stored.dataSize = c.stored.dataBytes = 8;
    c.stored.completeSize = 8;
    cases.push_back(c);
    // Assigning a whole new case resets every field, so the previous damage doesn't carry over.
    c = {"complete size disagrees", StoredTexture()};
    c.stored.completeSize = 4;
    cases.push_back(c);
    c = {"invalid format", StoredTexture()};
    c.stored.format = 37;
    cases.push_back(c);
    c = {"out of range", StoredTexture()};
    c.stored.width = 20000;
    cases.push_back(c);
    c = {"huge", StoredTexture()};
    // Width × height × 4 comes close to 2^64 here and would overflow a signed 64-bit count, so the
    // sides have to be refused before they are multiplied.
    c.stored.width = c.stored.height = 0x7fffffff;
    cases.push_back(c);
    c = {"two images", StoredTexture()};
    // Two images of 8 bytes add up to the 16 declared, yet each one needs 16 by itself.
    c.stored.imageCount = 2;
    c.stored.completeSize = 8;
    cases.push_back(c);
    c = {"mips declared", StoredTexture()};
    // A 2 × 2 image with mips also needs its 1 × 1 level, 20 bytes instead of the 16 given.
    c.stored.mipMap = true;
    cases.push_back(c);
    for (const Case& test : cases)
    {
        // A new capture for each case lets the test demand exactly one message, which must name
        // the texture with the "t" from StoredBytes.
        LogMessageCapture logged;
        Texture2D* texture = Make<Texture2D>();
        ReadStored<false>(*texture, StoredBytes(test.stored));
        EXPECT_EQ(nullptr, texture->GetPixelDataForTests()) << test.what;
        // Empty, so no user sizes a buffer from the refused width and height.
        EXPECT_EQ(0, texture->GetDataWidth()) << test.what;
        EXPECT_EQ(0, texture->GetDataHeight()) << test.what;
        ASSERT_EQ(1u, logged.Count()) << test.what;
        EXPECT_NE(std::string::npos, logged.Messages()[0].find("Texture 't'")) << logged.Messages()[0];
        device.ClearCalls();
        texture->UploadTexture(false);
        EXPECT_TRUE(Calls("UploadTexture2D").empty()) << test.what;
    }
}

TEST_F(TextureTest, ByteSwappedReadSwapsEveryMultiByteFormat)
{
    struct Case { int format; int bytesPerPixel; Bytes expected; };
    // The stored bytes count up from 0, so the first four show the swap unit: pairs for 16-bit
    // channels, groups of four for floats, and no change for RGBA32, whose channels are single
    // bytes.
    const Case cases[] = {
        {kTexFormatRGB565, 2, {1, 0, 3, 2}},
        {kTexFormatAlpha16, 2, {1, 0, 3, 2}},
        {kTexFormatRGBAHalf, 8, {1, 0, 3, 2}},
        {kTexFormatARGBFloat, 16, {3, 2, 1, 0}},
        {kTexFormatRGBA32, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        StoredTexture stored;
        stored.format = c.format;
        // Two bytes a pixel give a width of 2. For 8 and 16 the division yields 0 and is raised to
        // 1.
        stored.width = std::max(1, 4 / c.bytesPerPixel); // at least 4 bytes of pixels
        stored.height = 1;
        // The three sizes are set to the same value, because a disagreement would get the image
        // refused before any swapping could be seen.
        stored.completeSize = int(stored.dataSize = stored.dataBytes = unsigned(stored.width * c.bytesPerPixel));
        // The header numbers must be big-endian too, as ReadStored<true> swaps them along with the
        // pixels.
        stored.bigEndian = true;
        Texture2D* read = Make<Texture2D>();
        ReadStored<true>(*read, StoredBytes(stored));
        ASSERT_NE(nullptr, read->GetPixelDataForTests()) << c.format;
        EXPECT_EQ(c.expected, Bytes(read->GetPixelDataForTests(), read->GetPixelDataForTests() + 4)) << c.format;
    }
}
