/*
 * Uploads generated bytes through the GL device and reads the levels back from GL to compare them
 * with the source or with a software decoder's output. Pattern and ChainSize build the mip chains,
 * stored largest level first without gaps, and the same size arithmetic finds each level again.
 * Other tests look at the size decision alone, at refused requests, at the driver memory figure
 * and at sparse textures. Several tests write to the global caps to force a path, so these must be
 * set before the upload they are meant to steer.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/RGBMDecodeGL.h"
#include "Runtime/GfxDevice/opengl/SparseTexturesGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/S3Decompression.h"

#include <cstring>

namespace
{
// Deterministic bytes that differ from texel to texel and level to level.
std::vector<uint8_t> Pattern(size_t bytes, uint32_t seed)
{
    std::vector<uint8_t> data(bytes);
    // The arithmetic is unsigned and wraps by definition, so a given seed yields the same bytes on
    // every platform.
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : data)
    {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after very few steps.
        b = uint8_t(x >> 24);
    }
    return data;
}

// Adds up the bytes of the first levels of a chain, halving each side down to 1. For 8 × 4 RGBA32
// and three levels that is 128 + 32 + 8 = 168. Zero levels give 0, so the result also serves as
// the offset of the level that follows.
size_t ChainSize(int width, int height, int format, int levels)
{
    size_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        total += size_t(CalculateImageSize(width, height, format));
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total;
}

// The tests read 0 as "no GL texture exists for this id".
GLuint NameOf(TextureID id)
{
    return GLuint(TextureIdMap::QueryNativeTexture(id));
}

void BindTexture(GLenum target, TextureID id)
{
    glBindTexture(target, NameOf(id));
}

// The caller must pass the full size of the level, since GL is not told how large the buffer is.
// The 0xCD fill makes bytes that GL did not write show up in a comparison instead of passing as
// zeros.
std::vector<uint8_t> ReadLevel(GLenum target, int level, GLenum format, GLenum type, size_t bytes)
{
    std::vector<uint8_t> out(bytes, 0xCD);
    // Rows must be packed tightly to match the source data: a row of two RGB24 texels is 6 bytes,
    // but would take 8 with GL's default alignment of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(target, level, format, type, out.data());
    return out;
}

std::vector<uint8_t> ReadCompressedLevel(int level, size_t bytes)
{
    typedef void (*GetCompressedTexImage)(GLenum, GLint, void*);
    // Looked up once, on the first call, so a GL context must be current by then.
    static GetCompressedTexImage get = reinterpret_cast<GetCompressedTexImage>(GLGetProcAddress("glGetCompressedTexImage"));
    std::vector<uint8_t> out(bytes, 0xCD);
    get(GL_TEXTURE_2D, level, out.data());
    return out;
}

int LevelParameter(GLenum target, int level, GLenum name)
{
    // Stays -1 if GL rejects the query, which no expected value here equals.
    GLint value = -1;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

// Produces the reference pixels for a compressed level, as tightly packed RGBA32. The decoder
// writes whole 4 × 4 blocks, so it works in a padded buffer from which only the real texels are
// copied.
std::vector<uint8_t> Decompressed(int format, int width, int height, const uint8_t* blocks)
{
    // Rounds up to a multiple of 4: 2 becomes 4, and 8 stays 8.
    const int paddedWidth = (width + 3) & ~3, paddedHeight = (height + 3) & ~3;
    std::vector<uint32_t> padded(size_t(paddedWidth) * paddedHeight);
    DecompressNativeTextureFormat(format, width, height, reinterpret_cast<const uint32_t*>(blocks), paddedWidth,
                                  paddedHeight, padded.data());
    std::vector<uint8_t> packed(size_t(width) * height * 4);
    // For a 2 × 2 level this takes the first 8 bytes of the first two padded rows, each 16 bytes
    // long.
    for (int y = 0; y < height; ++y)
        memcpy(&packed[size_t(y) * width * 4], &padded[size_t(y) * paddedWidth], size_t(width) * 4);
    return packed;
}

class TextureUploadGL : public GLDeviceTest
{
protected:
    // Passes the vector's own size as the data size, so the chain has to be complete for the mip
    // count given. Note that limit comes before flags here, while the device call takes them the
    // other way round.
    void Upload2D(TextureID id, const std::vector<uint8_t>& data, int width, int height, int format, int mips,
                  int limit = 0, uint32_t flags = 0, TextureColorSpace colorSpace = kTexColorSpaceLinear)
    {
        Device().UploadTexture2D(id, kTexDim2D, const_cast<uint8_t*>(data.data()), int(data.size()), width, height,
                                 format, mips, flags, limit, kTexUsageNone, colorSpace);
    }
};
} // namespace

// Uncompressed formats go up as stored and come back byte for byte, every level.
TEST_F(TextureUploadGL, UncompressedFormatsReadBackByteExact)
{
    const int formats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGB24, kTexFormatAlpha8};
    int id = 1000;
    for (int format : formats)
    {
        SCOPED_TRACE(format);
        const TextureID texture(++id);
        // The levels are 8 × 4, 4 × 2 and 2 × 1, so narrow rows are covered as well.
        const int width = 8, height = 4, mips = 3;
        const std::vector<uint8_t> data = Pattern(ChainSize(width, height, format, mips), uint32_t(format));
        Upload2D(texture, data, width, height, format, mips);
        ASSERT_NE(0u, NameOf(texture));
        BindTexture(GL_TEXTURE_2D, texture);
        // Reading with the format and type from the engine's own table returns the components in
        // the order they are stored, so no swizzling is needed before comparing.
        const TextureFormatGL& gl = kTextureFormatTable[format];
        // Walks the source chain in step with the GL levels. For the four-byte formats the levels
        // start at 0, 128 and 160.
        size_t offset = 0;
        for (int level = 0, w = width, h = height; level < mips; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2))
        {
            const size_t bytes = size_t(CalculateImageSize(w, h, format));
            const std::vector<uint8_t> expected(data.begin() + offset, data.begin() + offset + bytes);
            EXPECT_EQ(expected, ReadLevel(GL_TEXTURE_2D, level, gl.format, gl.type, bytes)) << "level " << level;
            offset += bytes;
        }
        Device().DeleteTexture(texture);
        // Deleting must drop the id's mapping as well as the texture.
        EXPECT_EQ(0u, NameOf(texture));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(TextureUploadGL, DXT1GoesUpCompressedAndReadsBackAsStored)
{
    if (!gGraphicsCaps.hasS3TCCompression)
    {
        GTEST_SKIP() << "the driver has no S3TC";
    }
    const TextureID texture(1100);
    const int mips = 4; // 8x8, 4x4, 2x2, 1x1
    // The chain takes 32 + 8 + 8 + 8 = 56 bytes, because a level smaller than a block still
    // occupies a whole one.
    const std::vector<uint8_t> data = Pattern(ChainSize(8, 8, kTexFormatDXT1, mips), 7);
    // A second upload replaces the levels; those below 4 × 4 are specified anew.
    for (int pass = 0; pass < 2; ++pass)
    {
        Upload2D(texture, data, 8, 8, kTexFormatDXT1, mips);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << "pass " << pass;
    }
    BindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT));
    // An 8 × 8 level is four blocks of 8 bytes.
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 32), ReadCompressedLevel(0, 32));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 32, data.begin() + 40), ReadCompressedLevel(1, 8));
    // The 1 × 1 level is the last block of the chain and is kept whole, including the texels that
    // lie outside the level.
    EXPECT_EQ(std::vector<uint8_t>(data.end() - 8, data.end()), ReadCompressedLevel(3, 8));
}

// Formats GL is not given compressed arrive as RGBA32 pixels decoded by the
// engine's own decoder; levels smaller than a block keep their own size.
TEST_F(TextureUploadGL, DecompressedFormatsMatchTheSoftwareDecoder)
{
    struct Case
    {
        int format;
        // The DXT rows switch S3TC off to force decoding. The ETC2 rows leave it on, and must be
        // decoded all the same.
        bool withoutS3TC;
    };
    const Case cases[] = {{kTexFormatDXT1, true}, {kTexFormatDXT5, true}, {kTexFormatETC2_RGB, false},
                          {kTexFormatETC2_RGBA8, false}};
    int id = 1200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Set before the upload, which is where the choice between compressed and decoded is made.
        gGraphicsCaps.hasS3TCCompression = !c.withoutS3TC;
        const TextureID texture(++id);
        const int mips = 3; // 8x8, 4x4, 2x2
        const std::vector<uint8_t> data = Pattern(ChainSize(8, 8, c.format, mips), uint32_t(c.format));
        Upload2D(texture, data, 8, 8, c.format, mips);
        BindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(GL_RGBA8, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT));
        size_t offset = 0;
        // The source offset advances by compressed bytes while the comparison uses decoded ones.
        // The 2 × 2 level consumes a whole block but is compared as 16 bytes.
        for (int level = 0, size = 8; level < mips; ++level, size /= 2)
        {
            const std::vector<uint8_t> expected = Decompressed(c.format, size, size, data.data() + offset);
            EXPECT_EQ(expected, ReadLevel(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, expected.size()))
                << "level " << level;
            offset += size_t(CalculateImageSize(size, size, c.format));
        }
    }
    // Decoding in software is a normal path and must not log anything.
    EXPECT_TRUE(console.Empty());
}

// There are no reference pixels for this format, so only the internal format, the size and the
// logged message are checked, not the contents.
TEST_F(TextureUploadGL, UndecodableFormatsArriveAsRGBA32OfTheSameSize)
{
    const TextureID texture(1300);
    const std::vector<uint8_t> data = Pattern(size_t(CalculateImageSize(16, 8, kTexFormatPVRTC_RGBA4)), 3);
    Upload2D(texture, data, 16, 8, kTexFormatPVRTC_RGBA4, 1);
    BindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(GL_RGBA8, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT));
    EXPECT_EQ(16, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH));
    EXPECT_EQ(8, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT));
    EXPECT_TRUE(console.Contains("cannot be decompressed"));
}

TEST_F(TextureUploadGL, MasterTextureLimitSkipsTopLevels)
{
    const TextureID texture(1400);
    const int mips = 5; // 16, 8, 4, 2, 1
    const std::vector<uint8_t> data = Pattern(ChainSize(16, 16, kTexFormatRGBA32, mips), 11);
    // A limit of 2 drops the 16 and 8 levels. GL numbering starts again at 0, so the 4 × 4 level
    // becomes level 0 and the 1 × 1 level becomes level 2.
    Upload2D(texture, data, 16, 16, kTexFormatRGBA32, mips, 2);
    BindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(4, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH));
    EXPECT_EQ(1, LevelParameter(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH));
    // 1024 + 256 = 1280 bytes are passed over, and the next 64 are the 4 × 4 level.
    const size_t skipped = ChainSize(16, 16, kTexFormatRGBA32, 2);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + skipped, data.begin() + skipped + 64),
              ReadLevel(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 64));
}

// Calls the size decision directly, without uploading, so large textures and small memory budgets
// can be tried without allocating them.
TEST_F(TextureUploadGL, SizeDecisionTable)
{
    struct Case
    {
        const char* name;
        int format, size, mips, limit;
        float videoMB;
        int usedKB, maxSize;
        // The column reduced holds the expected return value, which is set when memory or the
        // hardware limit shrinks the texture but not when the master limit alone does. The column
        // wontFitLines counts one log line per halving.
        int firstLevel, uploadSize, reduced, wontFitLines;
    };
    // In the second row a limit of 10 stops at 9, since 2048 >> 9 is 4. In the third, three levels
    // allow at most 2 to be skipped, giving 64 >> 2 = 16. The memory row has a single level, so
    // firstLevel stays 0 although the size halves to 1024. The hardware row has smaller levels to
    // use, so two halvings to 256 also move firstLevel to 2.
    const Case cases[] = {
        {"limit 2 on DXT5", kTexFormatDXT5, 2048, 12, 2, 1024, 0, 8192, 2, 512, 0, 0},
        {"compressed limit keeps 4x4", kTexFormatDXT5, 2048, 12, 10, 1024, 0, 8192, 9, 4, 0, 0},
        {"limit past the chain", kTexFormatRGBA32, 64, 3, 8, 1024, 0, 8192, 2, 16, 0, 0},
        {"memory: reduced once", kTexFormatRGBA32, 2048, 1, 0, 100, 80 * 1024, 8192, 0, 1024, 1, 1},
        {"hardware size limit", kTexFormatRGBA32, 1024, 3, 0, 1024, 0, 256, 2, 256, 1, 2},
        {"alpha 8 ignores memory", kTexFormatAlpha8, 4096, 1, 0, 1, 0, 8192, 0, 4096, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.Clear();
        TextureUploadSizeGL size;
        size.sourceFormat = size.uploadFormat = c.format;
        size.width = size.height = c.size;
        size.mipCount = c.mips;
        size.compressedUpload = IsAnyCompressedTextureFormat(c.format);
        size.videoMemoryMB = c.videoMB;
        size.usedMemoryKB = c.usedKB;
        size.maxTextureSize = c.maxSize;
        EXPECT_EQ(c.reduced != 0, SkipLevelsForMasterTextureLimit(c.limit, size));
        EXPECT_EQ(c.firstLevel, size.firstLevel);
        // Skipping moves only the start of the range; the last level keeps its index in the source
        // chain.
        EXPECT_EQ(c.mips - 1, size.lastLevel);
        EXPECT_EQ(c.uploadSize, size.uploadWidth);
        // The offset is the size of the levels skipped: for the first row 4194304 + 1048576 =
        // 5242880 bytes. It stays 0 in the memory row, where the top level is still the source.
        EXPECT_EQ(int64_t(ChainSize(c.size, c.size, c.format, c.firstLevel)), size.sourceOffset);
        EXPECT_EQ(c.wontFitLines, console.CountContaining("won't fit, reducing size"));
        // Picks out the memory row, the only one with memory in use. Its needed figure is 2048 ×
        // 2048 × 4 bytes = 16384 KB; halved once it needs 4096 KB, which fits.
        if (c.usedKB != 0) // 100 MB with 80 MB in use allows 8192 KB
        {
            EXPECT_TRUE(console.Contains("Texture2D 2048x2048 won't fit, reducing size (needed mem=16384 used mem=81920 "
                                    "allowedmem=8192)"));
        }
    }
}

// Bad requests log an error and touch nothing: no GL name, no read past the data.
TEST_F(TextureUploadGL, BadUploadsAreRefused)
{
    // Exactly one 4 × 4 RGBA32 level. A size of 63 is therefore one byte short, and a chain of two
    // levels would need 64 + 16 = 80. The 65536 × 65536 row would need 2^34 bytes, more than an
    // int can hold.
    const std::vector<uint8_t> data(64);
    struct Case
    {
        const char* name;
        TextureDimension dim;
        int size;
        int width, height, format, mips;
        const char* error;
    };
    const Case cases[] = {
        {"cube through the 2D call", kTexDimCUBE, 64, 4, 4, kTexFormatRGBA32, 1, "Incorrect texture dimension!"},
        {"data shorter than the level", kTexDim2D, 63, 4, 4, kTexFormatRGBA32, 1, "source data too small"},
        {"data shorter than the chain", kTexDim2D, 64, 4, 4, kTexFormatRGBA32, 2, "source data too small"},
        {"negative width", kTexDim2D, 64, -4, 4, kTexFormatRGBA32, 1, "invalid size"},
        {"no mip level", kTexDim2D, 64, 4, 4, kTexFormatRGBA32, 0, "invalid size"},
        {"level bytes beyond an int", kTexDim2D, 64, 65536, 65536, kTexFormatRGBA32, 1, "invalid size"},
        {"unknown format", kTexDim2D, 64, 4, 4, 200, 1, "cannot be uploaded"},
    };
    int id = 1500;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.Clear();
        // A fresh id for each row, so a name left by one row cannot hide or cause a failure in the
        // next.
        const TextureID texture(++id);
        Device().UploadTexture2D(texture, c.dim, const_cast<uint8_t*>(data.data()), c.size, c.width, c.height, c.format,
                                 c.mips, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        EXPECT_EQ(0u, NameOf(texture));
        EXPECT_TRUE(console.Contains(c.error));
    }
    console.Clear();
    // A null pointer is reported like short data, even though the size passed with it would be
    // enough.
    Device().UploadTexture2D(TextureID(1599), kTexDim2D, nullptr, 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone,
                             kTexColorSpaceLinear);
    EXPECT_TRUE(console.Contains("source data too small"));
    const TextureID cube(1598);
    // The 64 bytes hold one face, while a cube needs six times that, 384.
    Device().UploadTextureCube(cube, const_cast<uint8_t*>(data.data()), 64, 64, 4, kTexFormatRGBA32, 1, 0,
                               kTexColorSpaceLinear);
    EXPECT_EQ(0u, NameOf(cube));
}

TEST_F(TextureUploadGL, MemoryIsReportedPerTextureAndReleasedOnDelete)
{
    // The counter is global, so the checks are made relative to its value before the upload.
    const size_t before = MemoryManager::GetRegisteredGfxDriverMemory();
    const TextureID texture(1600);
    const std::vector<uint8_t> data = Pattern(ChainSize(8, 8, kTexFormatRGBA32, 4), 5);
    Upload2D(texture, data, 8, 8, kTexFormatRGBA32, 4);
    // The figure is the whole chain, 256 + 64 + 16 + 4 = 340 bytes, not just the top level.
    EXPECT_EQ(before + data.size(), MemoryManager::GetRegisteredGfxDriverMemory());
    // A re-upload replaces the figure rather than adding to it.
    Upload2D(texture, data, 8, 8, kTexFormatRGBA32, 4);
    EXPECT_EQ(before + data.size(), MemoryManager::GetRegisteredGfxDriverMemory());
    Device().DeleteTexture(texture);
    EXPECT_EQ(before, MemoryManager::GetRegisteredGfxDriverMemory());
    EXPECT_TRUE(console.Empty());
}

TEST_F(TextureUploadGL, SubRectangleCubeAnd3DUploads)
{
    // A 2 × 2 rectangle replaced inside a 4 × 4 texture.
    const TextureID texture(1700);
    // Starts all zero, so a texel outside the patch can be told from one inside it.
    std::vector<uint8_t> base(64, 0);
    Upload2D(texture, base, 4, 4, kTexFormatRGBA32, 1);
    const std::vector<uint8_t> patch = Pattern(16, 9);
    // Level 0, x 1, y 2, then a width and height of 2.
    Device().UploadTextureSubData2D(texture, const_cast<uint8_t*>(patch.data()), int(patch.size()), 0, 1, 2, 2, 2,
                                    kTexFormatRGBA32, kTexColorSpaceLinear);
    BindTexture(GL_TEXTURE_2D, texture);
    const std::vector<uint8_t> texels = ReadLevel(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 64);
    // The patch's first row lands at row 2, column 1, which is byte 36; its second row lands one
    // texture row further on, at byte 52. Each row is 8 bytes.
    EXPECT_EQ(0, memcmp(&texels[(2 * 4 + 1) * 4], &patch[0], 8));
    EXPECT_EQ(0, memcmp(&texels[(3 * 4 + 1) * 4], &patch[8], 8));
    EXPECT_EQ(0, texels[0]);

    // Six faces of two levels, each face its own bytes.
    const TextureID cube(1701);
    // Each face stores its own chain, 64 + 16 = 80 bytes, before the next face begins. The faces
    // are not interleaved by level.
    const int faceBytes = int(ChainSize(4, 4, kTexFormatARGB32, 2));
    const std::vector<uint8_t> faces = Pattern(size_t(faceBytes) * 6, 13);
    Device().UploadTextureCube(cube, const_cast<uint8_t*>(faces.data()), int(faces.size()), faceBytes, 4,
                               kTexFormatARGB32, 2, 0, kTexColorSpaceLinear);
    BindTexture(GL_TEXTURE_CUBE_MAP, cube);
    const TextureFormatGL& argb = kTextureFormatTable[kTexFormatARGB32];
    // Face 3 starts at byte 240. GL orders the faces +X, -X, +Y, -Y, +Z, -Z, so index 3 is
    // negative Y.
    const size_t face3 = size_t(faceBytes) * 3;
    EXPECT_EQ(std::vector<uint8_t>(faces.begin() + face3, faces.begin() + face3 + 64),
              ReadLevel(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, argb.format, argb.type, 64));
    EXPECT_EQ(std::vector<uint8_t>(faces.begin() + face3 + 64, faces.begin() + face3 + 80),
              ReadLevel(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 1, argb.format, argb.type, 16));

    // A 4 × 4 × 2 volume.
    const TextureID volume(1702);
    const std::vector<uint8_t> voxels = Pattern(4 * 4 * 2 * 4, 17);
    Device().UploadTexture3D(volume, const_cast<uint8_t*>(voxels.data()), int(voxels.size()), 4, 4, 2,
                             kTexFormatRGBA32, 1, 0);
    BindTexture(GL_TEXTURE_3D, volume);
    EXPECT_EQ(voxels, ReadLevel(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, voxels.size()));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(TextureUploadGL, SRGBTexturesKeepAlpha)
{
    const TextureID texture(1800);
    const std::vector<uint8_t> data = Pattern(64, 21);
    Upload2D(texture, data, 4, 4, kTexFormatBGRA32, 1, 0, 0, kTexColorSpaceSRGB);
    BindTexture(GL_TEXTURE_2D, texture);
    // Only the internal format is checked: it must be the sRGB one that has an alpha channel.
    EXPECT_EQ(GL_SRGB8_ALPHA8, LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT));
}

// Lightmaps in RGBM are decoded before upload where the GPU cannot decode them.
TEST_F(TextureUploadGL, RGBMIsDecodedWhereTheGPUCannot)
{
    // Four RGBA texels, with alpha values of 32, 255, 0 and 128, so the decoder meets both ends of
    // the range.
    const std::vector<uint8_t> rgbm = {255, 128, 64, 32, 10, 20, 30, 255, 0, 0, 0, 0, 200, 100, 50, 128};
    std::vector<uint8_t> decoded = rgbm;
    // The image refers to the vector's memory with rows of 8 bytes, so decoding rewrites decoded
    // in place and leaves rgbm as it was.
    ImageReference expected(2, 2, 8, kTexFormatRGBA32, decoded.data());
    DecodeRGBMImage(expected);
    // If decoding changed nothing, both cases below would expect the same bytes and the test could
    // not tell them apart.
    ASSERT_NE(rgbm, decoded);
    struct Case
    {
        bool gpuDecodes;
        const std::vector<uint8_t>* result;
    };
    const Case cases[] = {{true, &rgbm}, {false, &decoded}};
    int id = 1900;
    for (const Case& c : cases)
    {
        gGraphicsCaps.supportsRGBM = c.gpuDecodes;
        // Fixed for both passes, so that supportsRGBM is the only cap that differs between them.
        gGraphicsCaps.maxTexUnits = 8;
        const TextureID texture(++id);
        Device().UploadTexture2D(texture, kTexDim2D, const_cast<uint8_t*>(rgbm.data()), int(rgbm.size()), 2, 2,
                                 kTexFormatRGBA32, 1, 0, 0, kTexUsageLightmapRGBM, kTexColorSpaceLinear);
        BindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(*c.result, ReadLevel(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, 16)) << c.gpuDecodes;
    }
}

TEST_F(TextureUploadGL, SparseTexturesRefuseAlpha8AndIgnoreUnknownTiles)
{
    const TextureID texture(2000);
    const GfxSparseTileSize tile = Device().CreateSparseTexture(texture, 256, 256, kTexFormatAlpha8, 1, kTexColorSpaceLinear);
    // A refused texture reports a tile of 1 × 1 rather than 0, so dividing by the tile size stays
    // defined.
    EXPECT_EQ(1, tile.width);
    EXPECT_EQ(1, tile.height);
    EXPECT_TRUE(console.Contains("Sparse textures on OpenGL can't use Alpha8 format"));
    EXPECT_FALSE(HasSparseTextureGL(texture));
    // No record: nothing is read or uploaded.
    const uint8_t tileData[4] = {};
    // The id has no sparse record, so the call must return without causing a GL error.
    Device().UploadSparseTextureTile(texture, 0, 0, 0, tileData, 4, 4);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
