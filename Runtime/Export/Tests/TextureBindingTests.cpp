// Scripts that make, read, write, load, encode and pack textures, on the
// recording device: what they get back and what the engine textures hold.
#include <gtest/gtest.h>
#include <png.h>
#include <climits>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Export/Tests/TextureBindingTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/SparseTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

namespace
{
// The message contains the texture's name, so a test that compares against it must first name its
// texture "Locked".
const std::string kNotReadable = "TovixEngine.TovixException: Texture 'Locked' is not readable, the texture memory can not be "
                                 "accessed from scripts. You can make the texture readable in the Texture Import Settings.";

// Runs each test against a recording device in place of the real one. The device pointers and the
// capability table are process-wide, so they are saved before they are changed and put back
// afterwards. Textures made through Keep are destroyed by the fixture.
class TextureBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedCaps = gGraphicsCaps;
        savedDevice = GetUncheckedGfxDevice();
        savedRealDevice = GetUncheckedRealGfxDevice();
        // These capabilities are forced on so that the results do not depend on the machine: the
        // DXT5 and sparse texture tests need them.
        gGraphicsCaps.hasS3TCCompression = true;
        gGraphicsCaps.hasSparseTextures = 1;
        gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA32] = true;
        gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5] = true;
        // The tests count on this tile size: "128x128" in the creation test, and 128 * 128 * 4
        // bytes for one tile's upload.
        device.SetSparseTileSize(128, 128);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // Textures are destroyed while the recording device is still installed, so their release
        // does not reach the saved one. Looking up the ID skips a texture that its test has
        // already destroyed.
        for (int id : made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        // The globals point at a member of this fixture, so they must be put back before it goes
        // away.
        SetGfxDevice(savedDevice);
        SetRealGfxDevice(savedRealDevice);
        gGraphicsCaps = savedCaps;
    }

    // A texture as a script makes it, destroyed after the test.
    template<class T>
    T& Keep(const std::string& outcome)
    {
        T* object = MadeObject<T>(outcome);
        if (object == nullptr)
        {
            ADD_FAILURE() << outcome;
            static T* none = nullptr;
            return *none;
        }
        // The instance ID is kept and not the pointer, because a test may destroy the object
        // itself and a stored pointer would then dangle.
        made.push_back(object->GetInstanceID());
        return *object;
    }
    Texture2D& NewTexture(int width, int height, int format = kTexFormatRGBA32, bool mipmap = false, bool linear = false)
    {
        // Value arguments travel as addresses, here of the parameters, which live until the call
        // returns.
        return Keep<Texture2D>(CallProbeText("CreateTexture2D", {&width, &height, &format, &mipmap, &linear}));
    }

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    GfxDevice* savedDevice = nullptr;
    GfxDevice* savedRealDevice = nullptr;
    std::vector<int> made;
};

MonoArray* Colors32(const std::vector<ColorRGBA32>& colors)
{
    return ManagedArray(GetScriptingManager().GetCommonClasses().color32, colors);
}

// The rows of a PNG as RGBA, top row first.
std::vector<ColorRGBA32> DecodePNG(const std::vector<uint8_t>& file, int* width, int* height)
{
    // libpng's simplified reader needs a zeroed structure with its version filled in before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    // The format is set after the header is read and before the pixels are: it asks libpng to
    // convert to four 8-bit channels, and PNG_IMAGE_SIZE below depends on it.
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE counts bytes, four to a pixel. On failure the function returns an empty list
    // and leaves width and height untouched, so callers start them at 0 and test them before
    // indexing.
    std::vector<ColorRGBA32> pixels(PNG_IMAGE_SIZE(image) / 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = int(image.width);
    *height = int(image.height);
    return pixels;
}

bool SameColour(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

TEST_F(TextureBindingTest, ScriptsCreateTexturesAndFailedCreationsLeaveNothingBehind)
{
    Texture2D& linear = NewTexture(16, 4, kTexFormatRGBA32, true, true);
    EXPECT_EQ(linear.GetStoredColorSpace(), kTexColorSpaceLinear);
    // The levels are 16x4, 8x2, 4x1, 2x1 and 1x1: the count follows the longer side, and the
    // shorter one stops at 1.
    EXPECT_EQ(linear.CountDataMipmaps(), 5);
    EXPECT_EQ(NewTexture(16, 4).GetStoredColorSpace(), kTexColorSpaceSRGB);
    // The cases below capture these by reference and pass their addresses to the probes, so they
    // must stay alive and unchanged until the loop has run.
    int size = 64, format = kTexFormatRGBA32, width = 8, height = 8, depth = 8, mips = -1;
    bool mipmap = false;
    EXPECT_EQ(Keep<Cubemap>(CallProbeText("CreateCubemap", {&size, &format, &mipmap})).GetImageCount(), 6);
    EXPECT_EQ(Keep<Texture3D>(CallProbeText("CreateTexture3D", {&width, &height, &depth, &format, &mipmap})).GetDepth(), 8);
    EXPECT_EQ(CallProbeText("TileSize", {WrapperOf(&Keep<SparseTexture>(CallProbeText("CreateSparseTexture", {&size, &size, &format, &mips})))}),
              "128x128 True");

    const std::string invalid = "TovixEngine.TovixException: Failed to create texture because of invalid parameters.";
    // One bad size for each kind of failure: 20000 is far too large, while 48 and 6 are even but
    // not powers of two.
    int huge = 20000, odd = 48, six = 6;
    struct Case
    {
        const char* what;
        std::function<std::string()> create;
        std::function<int()> count;
        std::string outcome;
    };
    // Each row pairs a failing creation with the counter for its own type, so a leftover of that
    // type shows up. The other sizes in a row are ones that worked above.
    const Case cases[] = {
        {"Texture2D", [&] { bool linearFlag = false; return CallProbeText("CreateTexture2D", {&huge, &height, &format, &mipmap, &linearFlag}); },
         LiveObjectCount<Texture2D>, invalid},
        {"Cubemap", [&] { return CallProbeText("CreateCubemap", {&odd, &format, &mipmap}); }, LiveObjectCount<Cubemap>, invalid},
        {"Texture3D", [&] { return CallProbeText("CreateTexture3D", {&six, &height, &depth, &format, &mipmap}); },
         LiveObjectCount<Texture3D>, invalid},
        {"SparseTexture", [&] { return CallProbeText("CreateSparseTexture", {&huge, &size, &format, &mips}); },
         LiveObjectCount<SparseTexture>, "TovixEngine.TovixException: Failed to create sparse texture because of invalid parameters."},
    };
    for (const Case& c : cases)
    {
        LogCollector log;
        // Counted just before the call, because the textures made earlier in the test are still
        // alive.
        const int before = c.count();
        EXPECT_EQ(c.create(), c.outcome) << c.what;
        EXPECT_EQ(c.count(), before) << c.what << ": the half-made texture is destroyed";
        // One failed creation must log exactly once, besides raising its exception.
        EXPECT_EQ(log.Count(), 1) << log.Text();
    }
}

TEST_F(TextureBindingTest, CallsFromAnotherThreadRaiseTheMainThreadExceptionAndMakeNothing)
{
    Texture2D& texture = NewTexture(4, 4);
    // Taken after the test's own texture exists, so an equal count at the end means the refused
    // create call added none.
    const int before = LiveObjectCount<Texture2D>();
    std::string outcome;
    {
        LogCollector log;
        outcome = CallProbeText("TextureCallsOnOtherThread", {WrapperOf(&texture)});
        // Three calls are refused on the other thread, and each leaves one log entry.
        EXPECT_EQ(log.Count(), 3) << log.Text();
    }
    size_t start = 0;
    // The probe returns three outcomes joined by "~~", and the names must stand in the order in
    // which it makes the calls.
    for (const char* member : {"Internal_Create", "GetPixels32", "GetTemporary"})
    {
        const size_t end = outcome.find("~~", start);
        // The last outcome has no separator after it, so find gives npos and the rest of the text
        // is taken.
        const std::string line = outcome.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_EQ(line.rfind("System.ArgumentException: " + std::string(member) + " can only be called from the main thread.", 0), 0u)
            << line;
        start = end + 2;
    }
    EXPECT_EQ(LiveObjectCount<Texture2D>(), before);
}

TEST_F(TextureBindingTest, EncodeToPNGGivesBackTheScriptsPixels)
{
    const int width = 16, height = 4;
    // No two pixels are alike: red and blue depend on x, green and alpha on y, and no value passes
    // 255 (240, 180, 255 and 214 at most). A flipped, transposed or channel-swapped picture would
    // therefore differ.
    std::vector<ColorRGBA32> colors;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colors.push_back(ColorRGBA32(uint8_t(x * 16), uint8_t(y * 60), uint8_t(255 - x), uint8_t(64 + y * 50)));
    int w = width, h = height;
    const std::vector<uint8_t> png = ArrayElements<uint8_t>(CallProbe("EncodePicture", {&w, &h, Colors32(colors)}));
    int decodedWidth = 0, decodedHeight = 0;
    const std::vector<ColorRGBA32> decoded = DecodePNG(png, &decodedWidth, &decodedHeight);
    // The sizes must be right before the loop indexes both lists. File row 0 is compared with
    // colour row 3, and file row 3 with colour row 0.
    ASSERT_EQ(decodedWidth, width);
    ASSERT_EQ(decodedHeight, height);
    // The file's top row is the texture's last.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            EXPECT_TRUE(SameColour(decoded[size_t(row * width + x)], colors[size_t((height - 1 - row) * width + x)])) << x << "," << row;
}

TEST_F(TextureBindingTest, EncodeToJPGClampsTheQuality)
{
    Texture2D& texture = NewTexture(16, 16);
    // Busy content makes the quality matter, where a flat picture might encode alike at any level.
    // The casts wrap modulo 256, so i = 7 gives red 259 - 256 = 3.
    std::vector<ColorRGBA32> noise;
    for (int i = 0; i < 256; ++i)
        noise.push_back(ColorRGBA32(uint8_t(i * 37), uint8_t(i * 11), uint8_t(i * 5), 255));
    int level = 0;
    CallProbe("SetPixels32", {WrapperOf(&texture), Colors32(noise), &level});
    auto encode = [&](int quality) { return ArrayElements<uint8_t>(CallProbe("EncodeJPG", {WrapperOf(&texture), &quality})); };
    // Each pair holds the quality asked for and the one it must be clamped to; equal files show
    // that the clamp took place.
    const struct
    {
        int asked, used;
    } cases[] = {{150, 100}, {-5, 0}, {101, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(encode(c.asked), encode(c.used)) << c.asked;
    // Without this, an encoder that ignored the quality would pass the loop above.
    EXPECT_NE(encode(100), encode(0));
    EXPECT_FALSE(encode(50).empty());
}

TEST_F(TextureBindingTest, GetPixelsFillsRowByRowAndRefusesSizesNoArrayHolds)
{
    Texture2D& texture = NewTexture(8, 4);
    std::vector<ColorRGBA32> colors;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            colors.push_back(ColorRGBA32(uint8_t(x * 30), uint8_t(y * 80), 0, 255));
    int level = 0;
    CallProbe("SetPixels32", {WrapperOf(&texture), Colors32(colors), &level});

    // The block covers columns 2 to 5 and rows 1 to 2, off the origin on both axes, so an ignored
    // offset would show.
    int x = 2, y = 1, w = 4, h = 2;
    const std::vector<ColorRGBAf> block = ArrayElements<ColorRGBAf>(CallProbe("PixelBlock", {WrapperOf(&texture), &x, &y, &w, &h, &level}));
    ASSERT_EQ(block.size(), 8u);
    for (size_t i = 0; i < block.size(); ++i)
    {
        // The index runs along a row first. For i = 5 the column is 2 + 1 = 3 and the row 1 + 1 =
        // 2, which gives red 90 / 255 and green 160 / 255.
        EXPECT_FLOAT_EQ(block[i].r, float((2 + i % 4) * 30) / 255.0f) << i;
        EXPECT_FLOAT_EQ(block[i].g, float((1 + i / 4) * 80) / 255.0f) << i;
    }

    // Products that wrap in 32 bits (to a negative size, or to exactly 0), and a negative side.
    const struct
    {
        int width, height;
    } refused[] = {{65536, 32768}, {65536, 65536}, {-4, 2}, {-4, -2}};
    // -4 by -2 is the case a test on the product alone would miss, since it multiplies to a
    // harmless-looking 8. Each side has to be tested by itself.
    for (const auto& c : refused)
    {
        LogCollector log;
        int zero = 0, bw = c.width, bh = c.height;
        EXPECT_EQ(CallProbe("PixelBlock", {WrapperOf(&texture), &zero, &zero, &bw, &bh, &zero}), nullptr) << c.width << "x" << c.height;
        EXPECT_NE(log.Text().find("GetPixels failed"), std::string::npos) << log.Text();
    }
    // A corner whose far side passes INT_MAX stays outside the texture, for reads and writes.
    for (const auto& corner : {std::pair<int, int>{INT_MAX, 0}, std::pair<int, int>{0, INT_MAX - 1}})
    {
        LogCollector log;
        // Adding 2 to either corner passes INT_MAX and would wrap to a negative number in 32 bits,
        // which a simple far-side comparison would take to be inside.
        int cx = corner.first, cy = corner.second, two = 2, zero = 0;
        // A read outside the texture still returns an array of the size asked for, 2 * 2 = 4
        // colours, and reports the problem in the log only.
        EXPECT_EQ(ArrayElements<ColorRGBAf>(CallProbe("PixelBlock", {WrapperOf(&texture), &cx, &cy, &two, &two, &zero})).size(), 4u);
        CallProbe("SetPixelBlock", {WrapperOf(&texture), &cx, &cy, &two, &two});
        // One entry comes from the read and one from the write.
        EXPECT_EQ(log.Count(), 2) << log.Text();
        EXPECT_NE(log.Text().find("Texture rectangle is out of bounds"), std::string::npos) << log.Text();
    }
    int zero = 0, four = 4;
    MonoObject* empty = CallProbe("PixelBlock", {WrapperOf(&texture), &zero, &zero, &zero, &four, &zero});
    // An empty size gives an empty array and not null. This needs its own check, because
    // ArrayElements returns an empty list for null too.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ArrayElements<ColorRGBAf>(empty).size(), 0u);
}

TEST_F(TextureBindingTest, Pixels32CountTheLevelAndNameTheMipCountOnABadLevel)
{
    Texture2D& texture = NewTexture(16, 4, kTexFormatRGBA32, true);
    // For 16x4, level 2 is 4x1 and so has 4 pixels, and level 4 is the last with a single one.
    // Halving 4 twice gives 1, and the height stays there.
    const struct
    {
        int level, count;
    } levels[] = {{0, 64}, {2, 4}, {4, 1}};
    for (const auto& c : levels)
    {
        int level = c.level;
        EXPECT_EQ(ArrayElements<ColorRGBA32>(CallProbe("Pixels32", {WrapperOf(&texture), &level})).size(), size_t(c.count)) << c.level;
    }
    // The valid levels are 0 to 4, so 5 is the first one past the end. The message names the mip
    // count, not the highest level.
    for (int level : {-1, 5})
    {
        LogCollector log;
        EXPECT_EQ(CallProbe("Pixels32", {WrapperOf(&texture), &level}), nullptr);
        EXPECT_EQ(log.Text(), "GetPixels32 failed: invalid miplevel, must be between 0 and 5\n");
    }
    LogCollector log;
    int bad = -1;
    // 64 colours are right for level 0, which leaves the level as the only thing wrong with the
    // call.
    CallProbe("SetPixels32", {WrapperOf(&texture), Colors32(std::vector<ColorRGBA32>(64)), &bad});
    EXPECT_EQ(log.Text(), "SetPixels32 failed: invalid miplevel, must be between 0 and 5\n");
}

TEST_F(TextureBindingTest, LoadRawTextureDataNeedsTheWholeImage)
{
    Texture2D& texture = NewTexture(4, 4);
    // 4 * 4 pixels of 4 bytes; the byte lists below are sized from this, so it must hold first.
    ASSERT_EQ(texture.GetCompleteImageSize(), 64);
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 3 + 1);
    EXPECT_EQ(CallProbeText("LoadRaw", {WrapperOf(&texture), ManagedBytes(bytes)}), "ok");
    // Reads the native storage directly, so it does not rely on a script read to confirm a script
    // write.
    EXPECT_EQ(std::vector<uint8_t>(texture.GetPixelDataForTests(), texture.GetPixelDataForTests() + 64), bytes);

    // One byte short is the closest refusal. The filler 0xEE (238) is not among the bytes loaded
    // before, whose highest is 63 * 3 + 1 = 190, so even a partial copy would be seen.
    std::vector<uint8_t> shorter(63, 0xEE);
    EXPECT_EQ(CallProbeText("LoadRaw", {WrapperOf(&texture), ManagedBytes(shorter)}),
              "TovixEngine.TovixException: LoadRawTextureData: not enough data provided (will result in overread).");
    EXPECT_EQ(std::vector<uint8_t>(texture.GetPixelDataForTests(), texture.GetPixelDataForTests() + 64), bytes) << "unchanged";
}

TEST_F(TextureBindingTest, AnUnreadableTextureRaisesNamingItWhileItsDescriptionStillReads)
{
    Texture2D& texture = NewTexture(16, 4);
    texture.SetName("Locked");
    texture.SetIsReadable(false);
    std::string expected;
    // Eight pixel calls each give the same message and a separator. The format and size that
    // follow need no pixel access and still come back.
    for (int i = 0; i < 8; ++i)
        expected += kNotReadable + "|";
    EXPECT_EQ(CallProbeText("PixelCalls", {WrapperOf(&texture)}), expected + "RGBA32|16x4");

    // A texture that is gone is missing, not unreadable.
    MonoObject* wrapper = WrapperOf(&texture);
    // The wrapper is fetched before this, because afterwards there is no native object to ask for
    // it.
    DestroySingleObject(&texture);
    EXPECT_EQ(CallProbeText("GetPixelOutcome", {wrapper}).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(TextureBindingTest, SamplingSettingsAndSizesRoundTrip)
{
    Texture2D& texture = NewTexture(16, 4);
    // The last two numbers are the size of one texel: 1 / 16 = 0.0625 and 1 / 4 = 0.25.
    EXPECT_EQ(CallProbeText("SamplingRoundTrip", {WrapperOf(&texture)}), "16x4 Point Clamp 3 0.5 0.0625 0.25");
    // The script's Point and Clamp are stored as 0 and 1, so this ties the script's names to the
    // native values.
    EXPECT_EQ(texture.GetSettings().m_FilterMode, 0);
    EXPECT_EQ(texture.GetSettings().m_WrapMode, 1);

    int size = 8, format = kTexFormatRGBA32;
    bool mipmap = true;
    Texture3D& volume = Keep<Texture3D>(CallProbeText("CreateTexture3D", {&size, &size, &size, &format, &mipmap}));
    EXPECT_EQ(CallProbeText("SamplingRoundTrip", {WrapperOf(&volume)}), "8x8 Point Clamp 3 0.5 0.125 0.125");
    // All three sides of a volume shrink together, so levels 0, 1 and 3 hold 512, 64 and 1 pixels.
    for (int level : {0, 1, 3})
        EXPECT_EQ(CallProbeValue<int>("VolumePixelCount", {WrapperOf(&volume), &level}), (8 >> level) * (8 >> level) * (8 >> level)) << level;

    int limit = 1;
    // The limit is shared by all textures. The probe returns the old value as it sets the new one,
    // and that value is put back below.
    const int old = CallProbeValue<int>("SwapMasterTextureLimit", {&limit});
    EXPECT_EQ(Tovix::Texture::GetMasterTextureLimit(), 1);
    int restore = old;
    CallProbe("SwapMasterTextureLimit", {&restore});
    EXPECT_EQ(Tovix::Texture::GetMasterTextureLimit(), old);
}

TEST_F(TextureBindingTest, LoadImageCompressesIntoDXTAndReportsUndecodableBytes)
{
    int w = 4, h = 4;
    std::vector<ColorRGBA32> colors(16, ColorRGBA32(200, 100, 50, 128));
    const std::vector<uint8_t> png = ArrayElements<uint8_t>(CallProbe("EncodePicture", {&w, &h, Colors32(colors)}));

    // The texture starts at 8x8 and the picture is 4x4, so a width of 4 afterwards shows that the
    // picture's size has replaced the texture's.
    Texture2D& plain = NewTexture(8, 8);
    EXPECT_TRUE(CallProbeBool("LoadImage", {WrapperOf(&plain), ManagedBytes(png)}));
    EXPECT_FALSE(IsAnyCompressedTextureFormat(plain.GetTextureFormat())) << plain.GetTextureFormat();
    EXPECT_EQ(plain.GetDataWidth(), 4);

    Texture2D& dxt = NewTexture(8, 8, kTexFormatDXT5);
    EXPECT_TRUE(CallProbeBool("LoadImage", {WrapperOf(&dxt), ManagedBytes(png)}));
    const int format = dxt.GetTextureFormat();
    // Either DXT format is accepted; what counts is that a texture that was compressed stays so
    // after loading.
    EXPECT_TRUE(format == kTexFormatDXT1 || format == kTexFormatDXT5) << format;

    // Bytes that are no picture: the placeholder, and the script learns it.
    Texture2D& target = NewTexture(8, 8);
    LogCollector log;
    EXPECT_FALSE(CallProbeBool("LoadImage", {WrapperOf(&target), ManagedBytes({1, 2, 3, 4})}));
    // The placeholder is as wide as the texture was, so the width alone proves little. The change
    // from RGBA32 to RGB24 shows that it was put in.
    EXPECT_EQ(target.GetDataWidth(), 8);
    EXPECT_EQ(target.GetTextureFormat(), kTexFormatRGB24);
    EXPECT_FALSE(CallProbeBool("LoadImage", {WrapperOf(&target), nullptr}));
}

TEST_F(TextureBindingTest, PackTexturesGivesEmptyRectanglesToMissingAndUnreadableTextures)
{
    Texture2D& atlas = NewTexture(8, 8);
    Texture2D& readable = NewTexture(8, 8);
    Texture2D& unreadable = NewTexture(8, 8);
    unreadable.SetIsReadable(false);
    LogCollector log;
    const std::vector<Rectf> rects = ArrayElements<Rectf>(CallProbe("Pack", {WrapperOf(&atlas), WrapperOf(&readable), WrapperOf(&unreadable)}));
    // The loop below indexes entries 1 and 2, so the length is asserted first. Textures that
    // cannot be packed keep a place in the result, which keeps the later entries in step with the
    // input.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_GT(rects[0].width, 0.0f);
    for (size_t i : {1u, 2u})
    {
        EXPECT_EQ(rects[i].x, 0.0f) << i;
        EXPECT_EQ(rects[i].y, 0.0f) << i;
        EXPECT_EQ(rects[i].width, 0.0f) << i;
        EXPECT_EQ(rects[i].height, 0.0f) << i;
    }
    // Two textures are left out but only one message appears: it concerns the unreadable one, and
    // a missing texture is passed over silently.
    EXPECT_EQ(log.Count(), 1) << log.Text();
    EXPECT_EQ(log.Text(), "Texture atlas needs textures to have Readable flag set!\n");
}

TEST_F(TextureBindingTest, CubemapFacesReadAndWriteAtTheirLevelSize)
{
    int size = 64, format = kTexFormatRGBA32;
    bool mipmap = true;
    Cubemap& cubemap = Keep<Cubemap>(CallProbeText("CreateCubemap", {&size, &format, &mipmap}));
    // A level's side is 64 >> level: 32 at level 1, and 1 at level 6, the last one.
    const struct
    {
        int face, level, count;
    } cases[] = {{2, 1, 32 * 32}, {0, 0, 64 * 64}, {5, 6, 1}};
    for (const auto& c : cases)
    {
        int face = c.face, level = c.level;
        EXPECT_EQ(CallProbeValue<int>("CubemapPixelCount", {WrapperOf(&cubemap), &face, &level}), c.count) << c.face << " " << c.level;
    }
    std::vector<ColorRGBAf> colors(64 * 64, ColorRGBAf(0, 0, 0, 1));
    // Pixels are stored row by row, so x = 5, y = 6 is index 6 * 64 + 5 = 389. The two coordinates
    // differ so that swapping them lands on a black pixel, which is checked below.
    colors[6 * 64 + 5] = ColorRGBAf(1, 0, 0, 1);
    int face = 3, other = 2, x = 5, y = 6;
    // Read before the write, since the test makes no assumption about what a new face contains.
    const float otherBefore = CallProbeValue<ColorRGBAf>("CubemapPixel", {WrapperOf(&cubemap), &other, &x, &y}).r;
    CallProbe("SetCubemapFace", {WrapperOf(&cubemap), ManagedArray(GetScriptingManager().GetCommonClasses().color, colors), &face});
    const ColorRGBAf written = CallProbeValue<ColorRGBAf>("CubemapPixel", {WrapperOf(&cubemap), &face, &x, &y});
    EXPECT_EQ(written.r, 1.0f);
    EXPECT_EQ(CallProbeValue<ColorRGBAf>("CubemapPixel", {WrapperOf(&cubemap), &face, &y, &x}).r, 0.0f);
    EXPECT_EQ(CallProbeValue<ColorRGBAf>("CubemapPixel", {WrapperOf(&cubemap), &other, &x, &y}).r, otherBefore) << "one face only";
}

TEST_F(TextureBindingTest, SparseTileUploadsWithoutDataUnloadTheTile)
{
    int size = 512, format = kTexFormatRGBA32, mips = -1;
    SparseTexture& texture = Keep<SparseTexture>(CallProbeText("CreateSparseTexture", {&size, &size, &format, &mips}));
    const int id = texture.GetTextureID().m_ID;
    int x = 1, y = 2, level = 0;
    // Creating the texture may have made device calls of its own, so the record is cleared to hold
    // just the three tile calls.
    device.ClearCalls();
    CallProbe("UpdateTileRaw", {WrapperOf(&texture), &x, &y, &level, nullptr});
    CallProbe("UnloadTile", {WrapperOf(&texture), &x, &y, &level});
    // One full tile: 128 * 128 pixels of 4 bytes is 65536 bytes, and a row of it is 128 * 4 = 512,
    // the last number in the recorded call.
    CallProbe("UpdateTileRaw", {WrapperOf(&texture), &x, &y, &level, ManagedBytes(std::vector<uint8_t>(128 * 128 * 4, 7))});
    const std::string unload = "UploadSparseTextureTile " + std::to_string(id) + " 1 2 0 null 0 512";
    // The first two entries are the same text: an upload with null data reaches the device exactly
    // as UnloadTile does.
    EXPECT_EQ(device.GetCalls(),
              (std::vector<std::string>{unload, unload, "UploadSparseTextureTile " + std::to_string(id) + " 1 2 0 data 65536 512"}));
}

TEST_F(TextureBindingTest, ReadPixelsIsRefusedOnceScreenReadsAreForbidden)
{
    Texture2D& texture = NewTexture(4, 4, kTexFormatARGB32);
    // The flag is static and outlives the test, so it is set back straight after the call and
    // before the outcome is checked.
    Texture2D::s_ScreenReadAllowed = false;
    const std::string outcome = CallProbeText("ReadScreen", {WrapperOf(&texture)});
    Texture2D::s_ScreenReadAllowed = true;
    EXPECT_EQ(outcome, "System.Security.SecurityException: Reading from the screen is not allowed when you have used a downloaded "
                       "texture without proper crossdomain.xml authorization");
    texture.SetName("Locked");
    texture.SetIsReadable(false);
    EXPECT_EQ(CallProbeText("ReadScreen", {WrapperOf(&texture)}), kNotReadable) << "readability is tested first";
}
