// PNG and JPEG through the engine's loaders and encoders. The fixtures are
// made by ImageMagick from a pattern written here, into the build's test
// folder, when the suite starts; the references are libpng's simplified API
// and libjpeg's default decoding (what djpeg prints).

#include "Runtime/Graphics/Image/ImageConversion.h"

#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/S3Decompression.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace
{
// A plain texture in memory with the layout of the engine's 2D textures.
class FakeTexture : public ImageLoadTarget
{
public:
    // Public so that tests can set the device's abilities before a load and read the outcome after
    // it.
    int width = 0, height = 0, format = 0;
    bool mips = false, dxtSupported = true, nonReadable = false;
    // Two counters, because the loader's choice between the two update calls is itself under test:
    // one for an ordinary update, one for an update that leaves the mip levels as the loader wrote
    // them.
    int updates = 0, updatesKeepingMips = 0;
    std::vector<uint8_t> data;

    // A virtual call made in a constructor stays in this class, so a derived texture's InitTexture
    // override does not see this initial size.
    FakeTexture(int w = 2, int h = 2, int f = kTexFormatARGB32, bool m = false) { InitTexture(w, h, f, m ? 1 : 0, 1); }

    bool InitTexture(int w, int h, int f, int flags, int) override
    {
        // A refused size returns before any member changes, so the texture keeps its former size,
        // format and data.
        if (w < 1 || h < 1 || w > 10000 || h > 10000 || CalculateImageSize(w, h, f) <= 0)
            return false;
        width = w;
        height = h;
        format = f;
        mips = (flags & 1) != 0;
        // The 0xCD fill makes pixels the loader never wrote differ from zeroed ones. Reassigning
        // may move the buffer, so image references taken earlier are no longer valid afterwards.
        data.assign(size_t(mips ? CalculateImageMipMapSize(w, h, f) : CalculateImageSize(w, h, f)), 0xCD);
        return true;
    }
    bool GetWriteImageReference(ImageReference* image, int, int mip) override
    {
        // Block-compressed data has no rows of single pixels to point at, so the caller has to use
        // GetRawImageData instead.
        if (IsAnyCompressedTextureFormat(format))
            return false;
        // Each level halves the size, rounds down and stops at 1: 13 x 7, 6 x 3, 3 x 1, 1 x 1.
        const int w = std::max(width >> mip, 1), h = std::max(height >> mip, 1);
        *image = ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                data.data() + CalculateMipMapOffset(width, height, format, mip));
        return true;
    }
    bool HasMipMap() const override { return mips; }
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetTextureFormat() const override { return format; }
    int CountDataMipmaps() const override { return mips ? CalculateMipMapCount3D(width, height, 1) : 1; }
    uint8_t* GetRawImageData() override { return data.data(); }
    void UpdateImageData() override { ++updates; }
    void UpdateImageDataDontTouchMipmap() override { ++updatesKeepingMips; }
    void MakeNonReadable() override { nonReadable = true; }
    bool IsDXTSupported() const override { return dxtSupported; }
};

const std::string kDir = TOVIX_IMAGE_TEST_DIR;
const int kW = 13, kH = 7; // odd sizes catch row-order and stride mistakes

// A file that cannot be opened gives an empty vector and no error, so a failed fixture appears as
// an empty image in the test that uses it.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pattern's top row first, as files store it: RGBA with a few alpha levels.
void WritePattern(const std::string& path, bool binaryAlpha)
{
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << kW << "\nHEIGHT " << kH << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            // With binaryAlpha every third diagonal is transparent, including pixel (0, 0), which
            // the palette check in PngDecodesLikeTheSimplifiedApi relies on. Otherwise alpha
            // varies from pixel to pixel and wraps: x = 12, y = 6 gives 258 % 256 = 2.
            const int a = binaryAlpha ? ((x + y) % 3 ? 255 : 0) : (x * 20 + y * 3) % 256;
            const char px[4] = {char(x * 19), char(y * 36), char((x * y * 7) & 0xFF), char(a)};
            out.write(px, 4);
        }
}

void RunTool(const std::string& command)
{
    // A failing ASSERT only leaves this function. The test is marked as failed, but its caller
    // carries on.
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// CTest runs every test in its own process, in parallel: each process makes
// the fixtures it uses, in a folder of its own.
std::string ProcessDir()
{
    static const std::string dir = kDir + "/" + std::to_string(getpid());
    return dir;
}

// ImageMagick commands that make each fixture from the two patterns.
std::string FixtureCommand(const std::string& name)
{
    // Leaves out gamma, colour profile and background chunks, so the decoders under comparison
    // have none of them to apply. The trailing space matters, as the commands are built by plain
    // concatenation.
    const std::string png = "convert -define png:exclude-chunk=gAMA,cHRM,sRGB,bKGD,date,tIME,iCCP,tEXt,zTXt,pHYs,vpAg,oFFs ";
    const std::string p = ProcessDir() + "/pattern.pam ", b = ProcessDir() + "/binary.pam ";
    const std::string out = ProcessDir() + "/" + name;
    if (name == "rgba.png") return png + p + "PNG32:" + out;
    if (name == "rgb.png") return png + p + "-alpha off PNG24:" + out;
    if (name == "palette.png") return png + b + "PNG8:" + out;
    if (name == "rgba16.png") return png + p + "-depth 16 PNG64:" + out;
    if (name == "interlaced.png") return png + p + "-interlace PNG PNG32:" + out;
    if (name == "grey.png") return png + p + "-alpha off -colorspace Gray -depth 8 PNG:" + out;
    if (name == "grey2.png") return png + p + "-alpha off -colorspace Gray -depth 2 PNG:" + out;
    if (name == "rgb.jpg") return "convert " + p + "-alpha off -quality 90 " + out;
    // The exclamation mark makes ImageMagick ignore the aspect ratio, so the result is exactly 3 x
    // 2. At three bytes per pixel a row is 9 bytes, which is not a multiple of four.
    if (name == "grey.jpg") return "convert " + p + "-alpha off -colorspace Gray -resize 3x2! " + out;
    if (name == "big.jpg") return "convert " + p + "-alpha off -resize 96x64! " + out;
    if (name == "cmyk.jpg") return "convert " + p + "-alpha off -colorspace CMYK " + out;
    // Flat pictures compress close to what the formats allow at most.
    if (name == "flat.png") return png + "-size 1024x1024 xc:white PNG24:" + out;
    if (name == "flat1.png") return png + "-size 1024x1024 xc:black -colorspace Gray -depth 1 PNG:" + out;
    if (name == "flat.jpg") return "convert -size 1024x1024 xc:white -quality 90 " + out;
    // For an unknown name the shell command "false" fails, and RunTool reports the mistake.
    return "false";
}

class ImageConversion : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The parent folder comes first because mkdir makes one level only. The results are
        // ignored, since another test process may already have made the parent. Both patterns must
        // exist before File runs any fixture command.
        mkdir(kDir.c_str(), 0755);
        mkdir(ProcessDir().c_str(), 0755);
        WritePattern(ProcessDir() + "/pattern.pam", false);
        WritePattern(ProcessDir() + "/binary.pam", true);
    }
    // Removes this process's folder only; the shared parent stays for tests running in parallel.
    static void TearDownTestSuite() { RunTool("rm -rf " + ProcessDir()); }

    static std::vector<uint8_t> File(const char* name)
    {
        const std::string path = ProcessDir() + "/" + name;
        struct stat st;
        // A fixture is made on first use and reused by later tests in the same process.
        if (stat(path.c_str(), &st) != 0)
            RunTool(FixtureCommand(name));
        return ReadFile(path);
    }
};

// libpng's simplified API, rows flipped to bottom first, as ARGB bytes.
std::vector<uint8_t> SimplifiedARGB(const std::vector<uint8_t>& file, int& w, int& h)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    // Set between the two calls on purpose: beginning the read fills in the file's own format, and
    // replacing it requests conversion to ARGB. PNG_IMAGE_SIZE depends on this format, so the
    // buffer is sized only afterwards.
    image.format = PNG_FORMAT_ARGB;
    w = int(image.width);
    h = int(image.height);
    std::vector<uint8_t> top(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, top.data(), 0, nullptr));
    std::vector<uint8_t> bottom(top.size());
    // File row 0 goes to the last row of the result, the order in which the engine stores images.
    for (int y = 0; y < h; ++y)
        std::memcpy(&bottom[size_t(y) * w * 4], &top[size_t(h - 1 - y) * w * 4], size_t(w) * 4);
    return bottom;
}

// libjpeg's default decode (as djpeg does it), rows flipped, RGB.
std::vector<uint8_t> DefaultJpegRGB(const std::vector<uint8_t>& file, int& w, int& h)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error handler ends the process on a fatal error, so this helper is only for
    // files that are expected to decode.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size and component count are read only after jpeg_start_decompress, which settles
    // them.
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    const int c = cinfo.output_components;
    std::vector<uint8_t> rgb(size_t(w) * h * 3), row(size_t(w) * c);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        const int k = int(cinfo.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        // A greyscale file has one component, which is copied to red, green and blue because the
        // loader also produces RGB for it.
        for (int x = 0; x < w; ++x)
            for (int i = 0; i < 3; ++i)
                rgb[(size_t(h - 1 - k) * w + x) * 3 + i] = row[size_t(x) * c + (c == 1 ? 0 : i)];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

void ExpectPlaceholder(const FakeTexture& t)
{
    // The size and format are asserted before any pixel is read, so a texture of another size
    // cannot cause a read outside its data. A failure leaves only this helper.
    ASSERT_EQ(8, t.width);
    ASSERT_EQ(8, t.height);
    ASSERT_EQ(kTexFormatRGB24, t.format);
    // Stored row 7: W W R R R R W W.
    const char* row7 = "WWRRRRWW";
    for (int x = 0; x < 8; ++x)
    {
        // Red and white both have 255 in the first byte, so only green and blue tell them apart.
        const uint8_t* p = &t.data[(7 * 8 + x) * 3];
        EXPECT_EQ(255, p[0]);
        EXPECT_EQ(row7[x] == 'R' ? 0 : 255, p[1]) << x;
        EXPECT_EQ(row7[x] == 'R' ? 0 : 255, p[2]) << x;
    }
}
} // namespace

TEST_F(ImageConversion, UndecodableBytesGiveThePlaceholder)
{
    // One byte short of the 8-byte PNG signature, so the format cannot be recognised in full.
    const uint8_t signature7[7] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A};
    std::vector<uint8_t> cmyk = File("cmyk.jpg");
    std::vector<uint8_t> rgba = File("rgba.png");
    std::vector<uint8_t> cutPng(rgba.begin(), rgba.begin() + rgba.size() / 2);
    struct Case { const char* name; const void* data; size_t size; };
    const Case cases[] = {
        {"empty", nullptr, 0},
        {"7-byte PNG signature", signature7, sizeof(signature7)},
        {"CMYK JPEG", cmyk.data(), cmyk.size()},
        {"PNG cut in its data", cutPng.data(), cutPng.size()},
    };
    for (const Case& c : cases)
    {
        // Starts with a size and format unlike the placeholder's 8 x 8 RGB24, which proves that
        // the loader replaced them. A failed load must still update the texture exactly once.
        FakeTexture t(4, 4, kTexFormatARGB32);
        EXPECT_FALSE(LoadMemoryBufferIntoTexture(t, c.data, c.size, kNoCompression)) << c.name;
        ExpectPlaceholder(t);
        EXPECT_EQ(1, t.updates) << c.name;
    }
}

namespace
{
// Records the largest size the loaders ask the texture to take.
class SizeRecordingTexture : public FakeTexture
{
public:
    uint64_t largestRequest = 0;
    bool InitTexture(int w, int h, int f, int flags, int images) override
    {
        // Recorded before the base class decides, so a request that it refuses counts as well.
        largestRequest = std::max(largestRequest, uint64_t(w) * uint64_t(h));
        return FakeTexture::InitTexture(w, h, f, flags, images);
    }
};

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// The signature, a header for the declared size and the start of the image
// data: payload bytes of a data chunk that claims them, nothing after.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType, size_t payload)
{
    // payload must be at least 2, since the two zlib header bytes written at the end are part of
    // it. The file stops without a checksum for the data chunk and without an end chunk.
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr = {'I', 'H', 'D', 'R'};
    PutBigEndian32(ihdr, width);
    PutBigEndian32(ihdr, height);
    ihdr.insert(ihdr.end(), {bitDepth, colorType, 0, 0, 0});
    // The length counts the 13 data bytes (4 + 4 + 5) and not the chunk's name, whereas the
    // checksum covers both. It has to be right, or the header would be rejected for another reason
    // than the one under test.
    PutBigEndian32(file, 13);
    file.insert(file.end(), ihdr.begin(), ihdr.end());
    PutBigEndian32(file, uint32_t(crc32(0, ihdr.data(), uInt(ihdr.size()))));
    PutBigEndian32(file, uint32_t(payload));
    file.insert(file.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
    file.resize(file.size() + payload - 2, 0);
    return file;
}

// A real JPEG's markers with another size in its frame header, cut after
// the scan header and followed by padding bytes of scan data.
std::vector<uint8_t> JpegHeader(std::vector<uint8_t> file, uint16_t width, uint16_t height, size_t padding)
{
    size_t sof = 0, sos = 0;
    // Looks for a baseline frame header (0xFFC0) before the first scan header (0xFFDA). A
    // progressive file uses another frame marker and would fail the expectation below.
    for (size_t i = 0; i + 1 < file.size() && !sos; ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0)
            sof = i;
        else if (file[i] == 0xFF && file[i + 1] == 0xDA)
            sos = i;
    EXPECT_TRUE(sof && sos);
    // After the marker come two length bytes and one precision byte, so height sits at offsets 5
    // and 6 and width at 7 and 8, high byte first.
    file[sof + 5] = uint8_t(height >> 8);
    file[sof + 6] = uint8_t(height);
    file[sof + 7] = uint8_t(width >> 8);
    file[sof + 8] = uint8_t(width);
    // The scan header's stored length does not include its two marker bytes, hence the extra 2.
    file.resize(sos + 2 + ((size_t(file[sos + 2]) << 8) | file[sos + 3]));
    file.resize(file.size() + padding, 0);
    return file;
}
} // namespace

TEST_F(ImageConversion, DeclaredSizesTheDataCannotCarryAreRefusedBeforeAllocating)
{
    const char* kTooLarge = "pixels an image may have";
    const char* kTooLittleData = "bytes of data can hold";
    const std::vector<uint8_t> jpeg = File("rgb.jpg");
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    // Two separate limits are tested. 18000 x 18000 is 324 million pixels, over the pixel limit;
    // 9000 x 9000 is 81 million, which passes that limit but is far more than 16 bytes of data can
    // describe. The message shows which limit refused the file.
    const Case cases[] = {
        {"header-only PNG of 18000 x 18000", PngHeader(18000, 18000, 8, 6, 16), kTooLarge},
        {"header-only PNG of 9000 x 9000", PngHeader(9000, 9000, 8, 2, 16), kTooLittleData},
        // Enough bytes to inflate to 17000 x 17000 one-bit pixels, still too many pixels.
        {"1-bit PNG of 17000 x 17000 with data", PngHeader(17000, 17000, 1, 0, 40000), kTooLarge},
        {"header-only JPEG of 18000 x 18000", JpegHeader(jpeg, 18000, 18000, 0), kTooLarge},
        {"header-only JPEG of 9000 x 9000", JpegHeader(jpeg, 9000, 9000, 16), kTooLittleData},
        {"JPEG of 17000 x 17000 with scan data", JpegHeader(jpeg, 17000, 17000, 600000), kTooLarge},
    };
    for (LoadImageCompression compression : {kNoCompression, kCompressDithered})
        for (const Case& c : cases)
        {
            // A new capture for each case, made before the load, so the count below belongs to
            // this file alone.
            ConsoleLineCapture console;
            SizeRecordingTexture t;
            EXPECT_FALSE(LoadMemoryBufferIntoTexture(t, c.file.data(), c.file.size(), compression)) << c.what;
            ExpectPlaceholder(t);
            // Only the placeholder's size was ever asked for.
            EXPECT_EQ(64u, t.largestRequest) << c.what;
            EXPECT_EQ(1, console.CountContaining(c.message)) << c.what;
        }
}

// The counterpart to the refusal test: if the estimate of what the data can hold were too strict,
// these highly compressed but valid files would be turned away.
TEST_F(ImageConversion, FlatImagesNearTheFormatsBestRatioStillLoad)
{
    for (const char* name : {"flat.png", "flat1.png", "flat.jpg"})
    {
        std::vector<uint8_t> file = File(name);
        ConsoleLineCapture console;
        FakeTexture t;
        ASSERT_TRUE(LoadMemoryBufferIntoTexture(t, file.data(), file.size(), kNoCompression));
        EXPECT_EQ(1024, t.width) << name << " of " << file.size() << " bytes";
        EXPECT_EQ(1024, t.height) << name;
        EXPECT_FALSE(console.Contains("data can hold")) << name;
    }
}

TEST_F(ImageConversion, JpegDecodesLikeLibjpegWithRowsFlipped)
{
    for (const char* name : {"rgb.jpg", "grey.jpg"})
    {
        std::vector<uint8_t> file = File(name);
        int w, h;
        std::vector<uint8_t> expected = DefaultJpegRGB(file, w, h);
        FakeTexture t;
        ASSERT_TRUE(LoadMemoryBufferIntoTexture(t, file.data(), file.size(), kNoCompression));
        ASSERT_EQ(kTexFormatRGB24, t.format) << name;
        ASSERT_EQ(w, t.width);
        ASSERT_EQ(h, t.height);
        // Exact equality is possible because the reference uses libjpeg with its default settings.
        // A different decoding option in the loader would show up here.
        EXPECT_EQ(expected, std::vector<uint8_t>(t.data.begin(), t.data.begin() + expected.size())) << name;
    }
    FakeTexture grey;
    std::vector<uint8_t> file = File("grey.jpg");
    LoadMemoryBufferIntoTexture(grey, file.data(), file.size(), kNoCompression);
    EXPECT_EQ(3, grey.width);
    EXPECT_EQ(2, grey.height);
    EXPECT_EQ(grey.data[0], grey.data[1]);
    EXPECT_EQ(grey.data[1], grey.data[2]);
}

TEST_F(ImageConversion, TruncatedJpegStillDecodesAsJpeg)
{
    // Cut half-way through the scan data (after the start-of-scan marker).
    std::vector<uint8_t> file = File("big.jpg");
    size_t sos = 0;
    for (size_t i = 0; i + 1 < file.size() && !sos; ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            sos = i;
    ASSERT_GT(sos, 0u);
    // Keeps the first half of everything from the scan marker on. libjpeg only warns when data
    // ends early and fills in the rest, so the load succeeds; the size check rules out the
    // placeholder, and pixel values are not compared.
    file.resize(sos + (file.size() - sos) / 2);
    FakeTexture t;
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(t, file.data(), file.size(), kNoCompression));
    EXPECT_EQ(96, t.width);
    EXPECT_EQ(64, t.height);
    EXPECT_EQ(kTexFormatRGB24, t.format);
}

TEST_F(ImageConversion, PngDecodesLikeTheSimplifiedApi)
{
    struct Case { const char* name; int tolerance; };
    const Case cases[] = {{"rgba.png", 0}, {"rgb.png", 0}, {"palette.png", 0}, {"grey.png", 0}, {"grey2.png", 0},
                          {"interlaced.png", 0}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> file = File(c.name);
        int w, h;
        std::vector<uint8_t> expected = SimplifiedARGB(file, w, h);
        FakeTexture t;
        ASSERT_TRUE(LoadMemoryBufferIntoTexture(t, file.data(), file.size(), kNoCompression));
        // Each file type ends up as ARGB32, including grey, palette and RGB files without alpha,
        // so one reference layout serves all cases.
        ASSERT_EQ(kTexFormatARGB32, t.format) << c.name;
        ASSERT_EQ(w, t.width);
        ASSERT_EQ(h, t.height);
        int bad = 0;
        for (size_t i = 0; i < expected.size() && bad < 5; ++i)
            if (std::abs(int(expected[i]) - int(t.data[i])) > c.tolerance)
            {
                ++bad;
                ADD_FAILURE() << c.name << " byte " << i << ": " << int(t.data[i]) << " vs " << int(expected[i]);
            }
    }
    // The interlaced file and the 16-bit one (samples cut to 8 bits) decode
    // to the same pixels as their 8-bit twin. (The simplified API takes
    // 16-bit files without gamma as linear, so it is no reference there.)
    FakeTexture a, b, c;
    std::vector<uint8_t> f1 = File("rgba.png"), f2 = File("interlaced.png"), f16 = File("rgba16.png");
    LoadMemoryBufferIntoTexture(a, f1.data(), f1.size(), kNoCompression);
    LoadMemoryBufferIntoTexture(b, f2.data(), f2.size(), kNoCompression);
    LoadMemoryBufferIntoTexture(c, f16.data(), f16.size(), kNoCompression);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.data, c.data);
    // Palette alpha lands in byte 0; an RGB file is opaque.
    FakeTexture palette, rgb;
    std::vector<uint8_t> f3 = File("palette.png"), f4 = File("rgb.png");
    LoadMemoryBufferIntoTexture(palette, f3.data(), f3.size(), kNoCompression);
    LoadMemoryBufferIntoTexture(rgb, f4.data(), f4.size(), kNoCompression);
    // File row 0 is stored last, so its first pixel starts at byte 6 x 13 x 4 = 312, and alpha is
    // the first byte of a pixel.
    EXPECT_EQ(0, palette.data[size_t(kH - 1) * kW * 4]); // file pixel (0, 0) is transparent
    for (size_t i = 0; i < size_t(kW) * kH; ++i)
        ASSERT_EQ(255, rgb.data[i * 4]) << i;
}

TEST_F(ImageConversion, CompressingPngGivesOpaqueDXT5)
{
    std::vector<uint8_t> file = File("rgb.png");
    // The texture starts as DXT1, yet a PNG must end as DXT5, even when the file has no alpha
    // channel of its own.
    FakeTexture t(4, 4, kTexFormatDXT1);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(t, file.data(), file.size(), kCompressDithered, true));
    ASSERT_EQ(kTexFormatDXT5, t.format);
    EXPECT_EQ(1, t.updatesKeepingMips);
    EXPECT_TRUE(t.nonReadable);
    // DXT works in 4 x 4 blocks, so 13 x 7 is padded to 16 x 8. The loop below checks alpha in the
    // padding pixels too.
    std::vector<uint32_t> px(16 * 8);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatDXT5, kW, kH, reinterpret_cast<const uint32_t*>(t.data.data()), 16, 8, px.data()));
    for (uint32_t p : px)
        ASSERT_EQ(255u, p >> 24);

    // Without device support for DXT nothing is compressed.
    FakeTexture plain(4, 4, kTexFormatDXT1);
    // Has to be set before the load, which then keeps the plain ARGB32 decode although compression
    // was requested.
    plain.dxtSupported = false;
    LoadMemoryBufferIntoTexture(plain, file.data(), file.size(), kCompressDithered);
    EXPECT_EQ(kTexFormatARGB32, plain.format);
}

TEST_F(ImageConversion, CompressingJpegWithMipsCompressesEveryLevelOfTheBilinearChain)
{
    std::vector<uint8_t> file = File("rgb.jpg");
    // Starts as DXT5 with mips: a JPEG has no alpha and must change the format to DXT1, but the
    // mip setting has to survive the load.
    FakeTexture t(4, 4, kTexFormatDXT5, true);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(t, file.data(), file.size(), kCompressNormal));
    ASSERT_EQ(kTexFormatDXT1, t.format);
    ASSERT_TRUE(t.mips);

    // The same chain built by hand from the plain decode.
    FakeTexture plain;
    LoadMemoryBufferIntoTexture(plain, file.data(), file.size(), kNoCompression);
    std::vector<uint8_t> chain(size_t(CalculateImageMipMapSize(kW, kH, kTexFormatRGBA32)));
    ImageReference level0(kW, kH, kW * 4, kTexFormatRGBA32, chain.data());
    // Level 0 must be filled before CreateMipMap runs, because the smaller levels are computed
    // from it in the same buffer.
    level0.BlitImage(ImageReference(kW, kH, kW * 3, kTexFormatRGB24, plain.data.data()));
    CreateMipMap(chain.data(), kW, kH, 1, kTexFormatRGBA32);
    const int levels = CalculateMipMapCount3D(kW, kH, 1);
    for (int i = 0; i < levels; ++i)
    {
        const int w = std::max(kW >> i, 1), h = std::max(kH >> i, 1);
        std::vector<uint8_t> expected(size_t(CalculateImageSize(w, h, kTexFormatDXT1)));
        FastCompressImage(w, h, chain.data() + CalculateMipMapOffset(kW, kH, kTexFormatRGBA32, i), expected.data(), false, false);
        // The offset is computed again for DXT1, since the levels of compressed data lie at other
        // places than those of the RGBA32 chain.
        const size_t offset = size_t(CalculateMipMapOffset(kW, kH, kTexFormatDXT1, i));
        EXPECT_EQ(expected, std::vector<uint8_t>(t.data.begin() + offset, t.data.begin() + offset + expected.size())) << "level " << i;
    }
}

TEST_F(ImageConversion, PngEncodingFlipsRowsAndPicksChannels)
{
    // Alpha8 → RGB with alpha; RGB565 → RGB. The first PNG row is the image's last.
    Image alpha(3, 2, kTexFormatAlpha8);
    const uint8_t a[6] = {10, 20, 30, 40, 50, 60};
    std::memcpy(alpha.GetImageData(), a, 6);
    // Starts with three bytes to show that the encoder appends to the buffer and leaves its
    // earlier contents alone.
    std::vector<uint8_t> out = {1, 2, 3};
    ASSERT_TRUE(ConvertImageToPNGBuffer(alpha, out));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), std::vector<uint8_t>(out.begin(), out.begin() + 3));
    std::vector<uint8_t> png(out.begin() + 3, out.end());
    // Skips the 8-byte signature, the 8 bytes of chunk length and name, then width, height and bit
    // depth (4 + 4 + 1), which leads to byte 25.
    EXPECT_EQ(PNG_COLOR_TYPE_RGB_ALPHA, png[8 + 8 + 9]); // IHDR colour type
    int w, h;
    std::vector<uint8_t> argb = SimplifiedARGB(png, w, h); // flipped back to bottom first
    ASSERT_EQ(3, w);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a[i], argb[i * 4]) << i;

    Image rgb565(2, 2, kTexFormatRGB565);
    std::memset(rgb565.GetImageData(), 0xFF, 8);
    rgb565.GetImageData()[0] = 0;
    // Little-endian bytes 00 F8 form 0xF800, red at its maximum. Widened with zero low bits, 31
    // becomes 31 << 3 = 248, not 255.
    rgb565.GetImageData()[1] = 0xF8; // pixel (0, 0) red
    std::vector<uint8_t> out2;
    ASSERT_TRUE(ConvertImageToPNGBuffer(rgb565, out2));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, out2[8 + 8 + 9]);
    argb = SimplifiedARGB(out2, w, h);
    // Red 0x1F narrows by the kit's shift rule to 0xF8.
    EXPECT_EQ((std::vector<uint8_t>{255, 248, 0, 0}), std::vector<uint8_t>(argb.begin(), argb.begin() + 4));

    std::vector<uint8_t> none;
    // Block-compressed input cannot be encoded and must give false.
    EXPECT_FALSE(ConvertImageToPNGBuffer(Image(4, 4, kTexFormatDXT1), none));
}

TEST_F(ImageConversion, JpegEncoding)
{
    Image image(kW, kH, kTexFormatRGBA32);
    for (int i = 0; i < kW * kH * 4; ++i)
        image.GetImageData()[i] = uint8_t(i * 13);
    // The two ends of the quality range; both must give a complete file that decodes to the
    // original size.
    for (int quality : {100, 1})
    {
        std::vector<uint8_t> out;
        ASSERT_TRUE(ConvertImageToJPGBuffer(image, out, quality));
        ASSERT_GT(out.size(), 2u);
        EXPECT_EQ(0xFF, out[0]);
        EXPECT_EQ(0xD8, out[1]);
        int w, h;
        DefaultJpegRGB(out, w, h);
        EXPECT_EQ(kW, w);
        EXPECT_EQ(kH, h);
    }
    // A large picture spans several output chunks; a smooth one survives.
    Image big(1200, 700, kTexFormatRGB24);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1200; ++x)
        {
            uint8_t* p = big.GetRowPtr(y) + x * 3;
            // Red is constant and green depends only on x, so both survive compression well and
            // can be checked. The uneven blue pushes the file past 65535 bytes and is not compared
            // afterwards.
            p[0] = 200, p[1] = uint8_t(x / 5), p[2] = uint8_t(y / 3 + ((x * 7 + y * 13) & 31)); // texture in blue
        }
    std::vector<uint8_t> out;
    ASSERT_TRUE(ConvertImageToJPGBuffer(big, out, 100));
    EXPECT_GT(out.size(), 65535u);
    int w, h;
    std::vector<uint8_t> back = DefaultJpegRGB(out, w, h);
    EXPECT_EQ(1200, w);
    EXPECT_NEAR(200, back[size_t(350) * 1200 * 3 + 600 * 3], 4);
    // Green at x = 600 is 600 / 5 = 120. Neither checked channel depends on y, so the row flip
    // does not affect the result; the tolerance of 4 allows for JPEG loss.
    EXPECT_NEAR(120, back[size_t(350) * 1200 * 3 + 600 * 3 + 1], 4);
}

TEST_F(ImageConversion, JpegEncoderErrorsReturnFalseInsteadOfEndingTheProcess)
{
    // Wider than the library allows: its error handler would call exit.
    Image wide(70000, 1, kTexFormatRGB24);
    std::memset(wide.GetImageData(), 0, 70000 * 3);
    std::vector<uint8_t> out;
    EXPECT_FALSE(ConvertImageToJPGBuffer(wide, out, 75));
    EXPECT_FALSE(ConvertImageToJPGBuffer(ImageReference(0, 0, kTexFormatRGB24), out, 75));
}

TEST_F(ImageConversion, PngFileIsWrittenAndHandedToTheTool)
{
    // Static, because the lambda has no captures and can only reach a variable with static
    // storage.
    static std::string transferred;
    SetImageFileTransferFunc([](const char* path, const uint8_t*, size_t size) { transferred = std::string(path) + ":" + std::to_string(size); });
    Image image(4, 4, kTexFormatRGB24);
    std::memset(image.GetImageData(), 90, 48);
    const std::string path = ProcessDir() + "/written.png";
    ASSERT_TRUE(ConvertImageToPNGFile(image, path.c_str()));
    // Cleared so that later tests in this process do not call the lambda.
    SetImageFileTransferFunc(nullptr);
    std::vector<uint8_t> file = ReadFile(path);
    EXPECT_EQ(path + ":" + std::to_string(file.size()), transferred);
    FakeTexture t;
    LoadMemoryBufferIntoTexture(t, file.data(), file.size(), kNoCompression);
    EXPECT_EQ(4, t.width);
    // The PNG loads as ARGB32, so byte 0 is alpha and byte 1 is red.
    EXPECT_EQ(90, t.data[1]);
    EXPECT_FALSE(ConvertImageToPNGFile(image, (ProcessDir() + "/no/such/folder/x.png").c_str()));
}

TEST(ImageSizeBound, RejectsOverflowingSizes)
{
    // 65536 x 65535 is 4294901760 and still fits in 32 bits, while 65536 x 65537 does not.
    // 0xFFFFFFFD x 1 would fit as well but is refused, so the accepted limit lies a little below
    // the 32-bit maximum. An empty size is accepted.
    EXPECT_TRUE(ImageSizeBoundCheck(65536, 65535));
    EXPECT_FALSE(ImageSizeBoundCheck(65536, 65537));
    EXPECT_FALSE(ImageSizeBoundCheck(0xFFFFFFFD, 1));
    EXPECT_TRUE(ImageSizeBoundCheck(0, 0));
}
