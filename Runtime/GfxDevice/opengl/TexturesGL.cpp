/*
 * Uploads 2D, cube and 3D texture data to GL, converting formats the driver cannot take. A
 * whole-texture upload checks size, format and source first, so a refusal leaves the GL texture
 * and memory report untouched. It then drops the old memory report, gets or creates the GL name,
 * binds it through the device, sends the levels and reports the new size. For 2D and cube textures
 * a LevelConverter hands SpecifyLevel pixels in the upload format; 3D and partial uploads pass the
 * source straight to GL. The 2D path alone can leave out or shrink levels.
 */
#include "Runtime/GfxDevice/opengl/TexturesGL.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/RGBMDecodeGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/S3Decompression.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Indexed by texture format. A row of zeros marks a format GL cannot take directly, and ~0u marks
// a compressed row, which has an internal format but no pixel format or type. Rows whose first two
// columns match, such as GL_ALPHA or GL_RGBA4, have no sRGB form here, so an sRGB request gets the
// linear format.
const TextureFormatGL kTextureFormatTable[kTextureFormatTableSizeGL] = {
    {0, 0, 0, 0},
    {GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_RGBA4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
    {0, 0, 0, 0},
    {GL_RGB5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB8, GL_SRGB8, GL_BGR, GL_UNSIGNED_BYTE},
    {GL_ALPHA16, GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, ~0u, ~0u},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, ~0u, ~0u},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, ~0u, ~0u},
    {GL_RGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE},
};

// On false the three outputs are 0. Compressed rows also return true, with ~0u in glFormat; a
// caller that has not ruled them out must test for that, as the partial and 3D uploads do.
bool GetUncompressedTextureFormatGL(int format, bool sRGB, uint32_t& internalFormat, uint32_t& glFormat,
                                    uint32_t& glType)
{
    internalFormat = glFormat = glType = 0;
    if (format < 0 || format >= kTextureFormatTableSizeGL || kTextureFormatTable[format].internalFormat == 0)
        return false;
    const TextureFormatGL& row = kTextureFormatTable[format];
    internalFormat = sRGB ? row.internalFormatSRGB : row.internalFormat;
    glFormat = row.format;
    glType = row.type;
    return true;
}

// -1 and -2 are the texture map's reserved keys, 0 is "no texture".
static bool IsUsableTextureID(TextureID texture)
{
    return texture.m_ID != 0 && texture.m_ID != -1 && texture.m_ID != -2;
}

// The name is stored at once so later calls find it, but glGenTextures merely reserves it: the
// texture object comes into being at the first bind. Returns 0 for an unusable id.
uint32_t TextureIdMapGL_QueryOrCreate(TextureID texture)
{
    if (!IsUsableTextureID(texture))
        return 0;
    GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
    {
        glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, intptr_t(name));
    }
    return name;
}

// The id serves as the key under which driver memory is registered, so a free names the same key
// as its allocation. It is not an address and must not be read through.
static void* MemoryKey(TextureID texture)
{
    return reinterpret_cast<void*>(intptr_t(texture.m_ID));
}

void ReportTextureMemoryFreedGL(TextureID texture)
{
    register_external_gfx_deallocation(MemoryKey(texture), __FILE__, __LINE__);
}

void ReportTextureMemoryGL(TextureID texture, int bytes)
{
    register_external_gfx_allocation(MemoryKey(texture), size_t(std::max(bytes, 0)), size_t(uint32_t(texture.m_ID)),
                                     __FILE__, __LINE__);
}

static bool IsDXTFormat(int format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

// Next mip size, never below 1: 5, 2, 1, 1.
static int Half(int size)
{
    return std::max(1, size / 2);
}

static int RoundUpTo4(int size)
{
    return (size + 3) & ~3;
}

// With GL's default alignment of 4, a 5 pixel wide RGB row of 15 bytes would be read as 16 and the
// image would shear.
static void SetUnpackDefaults()
{
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Uncompressed data goes up in its own format when GL has a row for it;
// pixel formats without one (float, half) and every decompressed format go
// up as RGBA32. 0: nothing GL can take.
static int UploadFormatFor(int format, bool uploadCompressed)
{
    if (uploadCompressed || IsAnyCompressedTextureFormat(format))
        return uploadCompressed ? format : int(kTexFormatRGBA32);
    uint32_t internalFormat, glFormat, glType;
    if (GetUncompressedTextureFormatGL(format, false, internalFormat, glFormat, glType))
        return format;
    return GetBytesFromTextureFormat(format) > 0 && CheckImageFormatValid(1, 1, format) ? int(kTexFormatRGBA32) : 0;
}

// Bytes of a chain of `levels` levels; the caller checks it against the
// source size before reading anything.
static int64_t ChainBytes(int width, int height, int depth, int format, int levels)
{
    // Depth halves with the other sides. A 4×4×4 RGBA32 chain of 3 levels is 256 + 32 + 4 = 292
    // bytes. The sum is 64-bit because a long chain can exceed an int even when its top level
    // fits.
    int64_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        total += int64_t(CalculateImageSize(width, height, format)) * depth;
        width = Half(width);
        height = Half(height);
        depth = Half(depth);
    }
    return total;
}

static bool CheckUploadSource(const char* what, const uint8_t* src, int64_t srcSize, int64_t needed)
{
    if (src == nullptr || needed > srcSize)
    {
        ErrorString(Format("%s: source data too small (%lld bytes, %lld needed)", what, (long long)(src ? srcSize : 0),
                       (long long)needed).c_str());
        return false;
    }
    return true;
}

// Sizes far beyond any GPU limit are refused before any size arithmetic, and
// so is a top level whose byte size does not fit the int the image sizes are
// computed in (the source size is an int too, so no such data can exist).
static bool CheckUploadSizes(const char* what, int width, int height, int depth, int mipCount, int format)
{
    // The side limits are tested first, so the 64-bit product cannot overflow. 16384×16384 at 4
    // bytes a pixel is 2^30 and passes; 32768×16384 is 2^31 and is refused. The max with 1 keeps a
    // format that reports 0 bytes a pixel from making the product 0.
    const int kMaxDimension = 1 << 16;
    if (width < 1 || height < 1 || depth < 1 || mipCount < 1 || width > kMaxDimension || height > kMaxDimension ||
        depth > kMaxDimension || mipCount > 32 ||
        int64_t(width) * height * depth * std::max(1, GetBytesFromTextureFormat(format)) > INT32_MAX)
    {
        ErrorString(Format("%s: invalid size %ix%ix%i with %i mip levels", what, width, height, depth, mipCount).c_str());
        return false;
    }
    return true;
}

// Works out which stored levels to upload and at what size; returns true if the size had to be cut
// to fit. It adds to sourceOffset without resetting it, so the caller must start it at the top
// level's offset. Source and upload sizes differ afterwards if the cut went on with no smaller
// stored level left.
bool SkipLevelsForMasterTextureLimit(int masterTextureLimit, TextureUploadSizeGL& s)
{
    int limit = std::max(0, masterTextureLimit);
    // The quality limit may not take a compressed top level below 4×4, one whole block. For 16×8
    // and a limit of 2 the height would be 2, so the limit falls to 1 and the top level is 8×4.
    if (s.compressedUpload)
        while (limit > 0 && ((s.width >> limit) < 4 || (s.height >> limit) < 4))
            --limit;

    s.lastLevel = s.mipCount - 1;
    // At least one level is kept, so a texture without mips ignores the limit.
    s.firstLevel = std::min(limit, s.mipCount - 1);
    int width = s.width, height = s.height;
    for (int i = 0; i < s.firstLevel; ++i)
    {
        s.sourceOffset += CalculateImageSize(width, height, s.sourceFormat);
        width = Half(width);
        height = Half(height);
    }
    s.sourceWidth = s.uploadWidth = width;
    s.sourceHeight = s.uploadHeight = height;

    int64_t uploadSize = CalculateImageSize(width, height, s.uploadFormat);
    // A full mip chain adds about a third to its top level: 1 + 1/4 + 1/16 and so on.
    if (s.mipCount > 1)
        uploadSize += uploadSize / 3;
    // One texture may take 40% of the free video memory. With 256 MB and 100000 KB used that is
    // 0.4 × 162144, or 64857 KB. The floor of 1 covers the case of more used than there is.
    const int allowedKB = std::max(1, int(0.4f * (s.videoMemoryMB * 1024.0f - float(s.usedMemoryKB))));
    int64_t neededKB = uploadSize / 1024;
    bool reduced = false;
    while (s.uploadWidth > s.maxTextureSize || s.uploadHeight > s.maxTextureSize ||
           (s.uploadFormat != kTexFormatAlpha8 && neededKB > allowedKB))
    {
        printf_console("Texture2D %ix%i won't fit, reducing size (needed mem=%i used mem=%i allowedmem=%i)\n",
                       s.uploadWidth, s.uploadHeight, int(neededKB), s.usedMemoryKB, allowedKB);
        // While a smaller stored level exists it becomes the new top and no scaling is needed. On
        // the last level the source size stays and just the upload size halves: one 4096×4096
        // level with a maximum of 2048 is scaled to 2048×2048.
        if (s.firstLevel < s.lastLevel)
        {
            s.sourceOffset += CalculateImageSize(s.sourceWidth, s.sourceHeight, s.sourceFormat);
            s.sourceWidth = Half(s.sourceWidth);
            s.sourceHeight = Half(s.sourceHeight);
            ++s.firstLevel;
        }
        s.uploadWidth = Half(s.uploadWidth);
        s.uploadHeight = Half(s.uploadHeight);
        uploadSize /= 4;
        neededKB /= 4;
        reduced = true;
        // Gives up at 4×4 even if the limits are still exceeded.
        if (s.uploadWidth <= 4 && s.uploadHeight <= 4)
            break;
    }
    s.uploadSize = int(uploadSize);
    return reduced;
}

// The cast lets a read-only source level be wrapped; such an image may be read from but not
// blitted into.
static ImageReference MakeImage(int width, int height, int format, const void* pixels)
{
    return ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), uint32_t(format),
                          const_cast<void*>(pixels));
}

// The conversion step of an uncompressed upload. False when nothing special
// is needed: the caller then blits straight into the upload format.
static bool ConvertUncompressedTextureUpload(const ImageReference& source, ImageReference& upload, bool decodeRGBM,
                                             TextureColorSpace colorSpace, std::vector<uint8_t>& temp)
{
    if (!decodeRGBM && colorSpace != kTexColorSpaceSRGBXenon)
        return false;
    if (upload.GetFormat() == kTexFormatRGBA32 || upload.GetFormat() == kTexFormatARGB32)
    {
        upload.BlitImage(source);
        if (decodeRGBM)
            DecodeRGBMImage(upload);
        return true;
    }
    // RGBM keeps its multiplier in alpha, which a format such as RGB24 would drop, so the decoding
    // happens in an RGBA32 copy before the final blit.
    const size_t bytes = size_t(CalculateImageSize(source.GetWidth(), source.GetHeight(), kTexFormatRGBA32));
    if (temp.size() < bytes)
        temp.resize(bytes);
    ImageReference rgba = MakeImage(source.GetWidth(), source.GetHeight(), kTexFormatRGBA32, temp.data());
    rgba.BlitImage(source);
    if (decodeRGBM)
        DecodeRGBMImage(rgba);
    upload.BlitImage(rgba);
    return true;
}

namespace
{
// One level on its way to GL: where its pixels are, in which format and
// size, and the row pitch GL must use (0 = packed).
struct LevelPixels
{
    // Either the caller's own data or a LevelConverter buffer; in the second case the next Convert
    // may overwrite it, so it must reach GL first.
    const uint8_t* pixels;
    int width, height;
    int rowLength;
};

// Turns a stored level into pixels GL takes in the upload format. Buffers
// grow once, on the first (largest) level, and are reused afterwards.
class LevelConverter
{
public:
    LevelConverter(int sourceFormat, int uploadFormat, bool uploadCompressed, bool decodeRGBM,
                   TextureColorSpace colorSpace)
        : m_SourceFormat(sourceFormat), m_UploadFormat(uploadFormat), m_UploadCompressed(uploadCompressed),
          m_Decompress(!uploadCompressed && IsAnyCompressedTextureFormat(sourceFormat)), m_DecodeRGBM(decodeRGBM),
          m_ColorSpace(colorSpace)
    {
    }

    // The level as stored is width × height; GL gets uploadWidth × uploadHeight
    // (equal unless the memory fit ran out of levels to skip).
    LevelPixels Convert(const uint8_t* level, int width, int height, int uploadWidth, int uploadHeight)
    {
        if (m_UploadCompressed)
            return {level, width, height, 0};
        // When the formats match and nothing needs decoding, GL reads the stored level directly
        // without a copy.
        LevelPixels result = {level, width, height, 0};
        if (m_Decompress)
        {
            // Block formats decode into whole 4×4 blocks, so the buffer is rounded up. A 6×6 level
            // gets an 8×8 buffer and a row length of 8, and GL skips the 2 extra pixels of each
            // row.
            const int paddedWidth = RoundUpTo4(width), paddedHeight = RoundUpTo4(height);
            uint8_t* buffer = Grow(m_Buffer, size_t(paddedWidth) * paddedHeight * 4);
            if (!DecompressNativeTextureFormatWithMipLevel(m_SourceFormat, width, height, 0,
                                                           reinterpret_cast<const uint32_t*>(level), paddedWidth,
                                                           paddedHeight, reinterpret_cast<uint32_t*>(buffer)))
                ReportUndecodable();
            ImageReference image(width, height, paddedWidth * 4, kTexFormatRGBA32, buffer);
            if (m_DecodeRGBM)
                DecodeRGBMImage(image);
            result = {buffer, width, height, paddedWidth != width ? paddedWidth : 0};
        }
        else if (m_DecodeRGBM || m_UploadFormat != m_SourceFormat || m_ColorSpace == kTexColorSpaceSRGBXenon)
        {
            uint8_t* buffer = Grow(m_Buffer, size_t(CalculateImageSize(width, height, m_UploadFormat)));
            ImageReference upload = MakeImage(width, height, m_UploadFormat, buffer);
            const ImageReference source = MakeImage(width, height, m_SourceFormat, level);
            if (source.GetImageData() == nullptr)
                memcpy(buffer, level, size_t(CalculateImageSize(width, height, m_SourceFormat)));
            else if (!ConvertUncompressedTextureUpload(source, upload, m_DecodeRGBM, m_ColorSpace, m_Temp))
                upload.BlitImage(source);
            result = {buffer, width, height, 0};
        }
        if (uploadWidth == width && uploadHeight == height)
            return result;
        return Scale(result, uploadWidth, uploadHeight);
    }

private:
    static uint8_t* Grow(std::vector<uint8_t>& buffer, size_t bytes)
    {
        // Growing may move the memory, so a pointer from an earlier call must not be used after
        // it.
        if (buffer.size() < bytes)
            buffer.resize(bytes);
        return buffer.data();
    }

    // Writes to a buffer of its own, because the level may lie in m_Buffer. The padding of a
    // decompressed level is skipped by its pitch: row length 8 in RGBA32 is 32 bytes. The result
    // is packed.
    LevelPixels Scale(const LevelPixels& level, int width, int height)
    {
        const int rowBytes = level.rowLength ? level.rowLength * GetBytesFromTextureFormat(m_UploadFormat)
                                             : GetRowBytesFromWidthAndFormat(level.width, m_UploadFormat);
        const ImageReference source(level.width, level.height, rowBytes, uint32_t(m_UploadFormat),
                                    const_cast<uint8_t*>(level.pixels));
        ImageReference scaled =
            MakeImage(width, height, m_UploadFormat, Grow(m_Scaled, size_t(CalculateImageSize(width, height, m_UploadFormat))));
        scaled.BlitImage(source, ImageReference::BLIT_SCALE);
        return {m_Scaled.data(), width, height, 0};
    }

    void ReportUndecodable()
    {
        // One message per converter, so a long mip chain or six cube faces do not repeat it.
        if (m_Reported)
            return;
        m_Reported = true;
        ErrorString(Format("Texture format %i cannot be decompressed; uploading black pixels", m_SourceFormat).c_str());
    }

    int m_SourceFormat, m_UploadFormat;
    bool m_UploadCompressed, m_Decompress, m_DecodeRGBM;
    TextureColorSpace m_ColorSpace;
    bool m_Reported = false;
    std::vector<uint8_t> m_Buffer, m_Temp, m_Scaled;
};
} // namespace

static int DXTImageSize(int width, int height, int format)
{
    // GL rejects a compressed upload whose byte count is not exact. A 5×3 DXT1 level is 2×1 blocks
    // of 8 bytes, 16 in all.
    return ((width + 3) / 4) * ((height + 3) / 4) * (format == kTexFormatDXT1 ? 8 : 16);
}

// With full set the level's storage is created anew; otherwise the call fills storage that must
// already exist with this format and at least this size.
static void SpecifyLevel(GLenum target, int level, GLenum internalFormat, const TextureFormatGL& gl, int format,
                         bool compressed, bool full, const LevelPixels& pixels)
{
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.rowLength);
    const int w = pixels.width, h = pixels.height;
    if (compressed)
    {
        const int bytes = DXTImageSize(w, h, format);
        if (full)
            TOVIXGL_glCompressedTexImage2DARB(target, level, internalFormat, w, h, 0, bytes, pixels.pixels);
        else
            TOVIXGL_glCompressedTexSubImage2DARB(target, level, 0, 0, w, h, internalFormat, bytes, pixels.pixels);
    }
    else if (full)
        glTexImage2D(target, level, GLint(internalFormat), w, h, 0, gl.format, gl.type, pixels.pixels);
    else
        glTexSubImage2D(target, level, 0, 0, w, h, gl.format, gl.type, pixels.pixels);
    if (pixels.rowLength != 0)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

static bool ShouldDecodeRGBM(TextureUsageMode usageMode)
{
    return usageMode == kTexUsageLightmapRGBM && !(gGraphicsCaps.supportsRGBM && gGraphicsCaps.maxTexUnits > 2);
}

static bool IsSRGB(TextureColorSpace colorSpace)
{
    return colorSpace == kTexColorSpaceSRGB || colorSpace == kTexColorSpaceSRGBXenon;
}

static bool CheckFormat(const char* what, int uploadFormat, int format)
{
    if (uploadFormat == 0)
        ErrorString(Format("%s: texture format %i cannot be uploaded", what, format).c_str());
    return uploadFormat != 0;
}

void UploadTexture2DGL(GfxDeviceGL& device, TextureID texture, TextureDimension dimension, const uint8_t* src,
                       int srcSize, int width, int height, int format, int mipCount, uint32_t uploadFlags,
                       int masterTextureLimit, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    static const char* const kWhat = "UploadTexture2D";
    if (dimension != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    if (!IsUsableTextureID(texture) || !CheckUploadSizes(kWhat, width, height, 1, mipCount, format))
        return;
    const bool decodeRGBM = ShouldDecodeRGBM(usageMode);
    // Blocks can go up as they are if their pixels need no change, so RGBM decoding and the Xenon
    // colour space force decompression.
    const bool uploadCompressed = IsDXTFormat(format) && gGraphicsCaps.hasS3TCCompression && !decodeRGBM &&
                                  colorSpace != kTexColorSpaceSRGBXenon;
    const int uploadFormat = UploadFormatFor(format, uploadCompressed);
    if (!CheckFormat(kWhat, uploadFormat, format) ||
        !CheckUploadSource(kWhat, src, srcSize, ChainBytes(width, height, 1, format, mipCount)))
        return;

    TextureUploadSizeGL size;
    size.sourceFormat = format;
    size.width = width;
    size.height = height;
    size.mipCount = mipCount;
    size.uploadFormat = uploadFormat;
    size.compressedUpload = uploadCompressed;
    size.videoMemoryMB = gGraphicsCaps.videoMemoryMB;
    size.usedMemoryKB = int(MemoryManager::GetRegisteredGfxDriverMemory() / 1024);
    size.maxTextureSize = gGraphicsCaps.maxTextureSize;
    SkipLevelsForMasterTextureLimit(masterTextureLimit, size);

    // Must be asked before the bind below: binding creates the texture object, after which
    // glIsTexture would report true and a new texture would get sub-image calls with no storage
    // behind them.
    const GLuint oldName = GLuint(TextureIdMap::QueryNativeTexture(texture));
    const bool hadTexture = oldName != 0 && glIsTexture(oldName);
    ReportTextureMemoryFreedGL(texture);
    TextureIdMapGL_QueryOrCreate(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    if (size.lastLevel < size.firstLevel)
    {
        ReportTextureMemoryGL(texture, 0);
        return;
    }

    SetUnpackDefaults();
    const TextureFormatGL& gl = kTextureFormatTable[uploadFormat];
    const GLenum internalFormat = IsSRGB(colorSpace) ? gl.internalFormatSRGB : gl.internalFormat;
    LevelConverter converter(format, uploadFormat, uploadCompressed, decodeRGBM, colorSpace);
    const uint8_t* level = src + size.sourceOffset;
    int sourceWidth = size.sourceWidth, sourceHeight = size.sourceHeight;
    int uploadWidth = size.uploadWidth, uploadHeight = size.uploadHeight;
    int64_t total = 0;
    // GL levels count from 0 whatever was skipped: with firstLevel 2, stored level 2 becomes GL
    // level 0.
    for (int i = size.firstLevel, glLevel = 0; i <= size.lastLevel; ++i, ++glLevel)
    {
        // Compressed data cannot be scaled: a level keeps its stored size.
        if (uploadCompressed)
        {
            uploadWidth = sourceWidth;
            uploadHeight = sourceHeight;
        }
        const LevelPixels pixels = converter.Convert(level, sourceWidth, sourceHeight, uploadWidth, uploadHeight);
        // Reusing storage assumes the existing levels have the same size and format; a caller that
        // changes them has to set the flag. Compressed levels under 4 pixels on a side are sent
        // whole, as block updates work in steps of 4.
        const bool full = (uploadFlags & kUploadTextureDontUseSubImage) || !hadTexture ||
                          (uploadCompressed && (uploadWidth < 4 || uploadHeight < 4));
        SpecifyLevel(GL_TEXTURE_2D, glLevel, internalFormat, gl, format, uploadCompressed, full, pixels);
        total += CalculateImageSize(uploadWidth, uploadHeight, uploadFormat);
        // The source moves on by its stored size, the total by the uploaded one: a 4×4 DXT1 level
        // sent as RGBA32 is 8 bytes here and 64 above.
        level += CalculateImageSize(sourceWidth, sourceHeight, format);
        sourceWidth = Half(sourceWidth);
        sourceHeight = Half(sourceHeight);
        uploadWidth = Half(uploadWidth);
        uploadHeight = Half(uploadHeight);
    }
    ReportTextureMemoryGL(texture, int(std::min<int64_t>(total, INT32_MAX)));
}

void UploadTextureSubData2DGL(GfxDeviceGL& device, TextureID texture, const uint8_t* src, int srcSize, int mipLevel,
                              int x, int y, int width, int height, int format)
{
    static const char* const kWhat = "UploadTextureSubData2D";
    if (!IsUsableTextureID(texture) || TextureIdMap::QueryNativeTexture(texture) == 0)
        return;
    uint32_t internalFormat, glFormat, glType;
    if (!GetUncompressedTextureFormatGL(format, false, internalFormat, glFormat, glType) || glFormat == ~0u)
    {
        ErrorString(Format("%s: texture format %i cannot be uploaded", kWhat, format).c_str());
        return;
    }
    // The rows must be packed and already in the layout the format names, since no conversion
    // happens here. mipLevel goes straight to GL, so it counts from the first level that was
    // uploaded.
    if (!CheckUploadSizes(kWhat, width, height, 1, 1, format) || mipLevel < 0 ||
        !CheckUploadSource(kWhat, src, srcSize, int64_t(GetRowBytesFromWidthAndFormat(width, format)) * height))
        return;
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    SetUnpackDefaults();
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, glType, src);
}

void UploadTextureCubeGL(GfxDeviceGL& device, TextureID texture, const uint8_t* src, int srcSize, int faceDataSize,
                         int size, int format, int mipCount, uint32_t /*uploadFlags*/, TextureColorSpace colorSpace)
{
    static const char* const kWhat = "UploadTextureCube";
    if (!IsUsableTextureID(texture) || !CheckUploadSizes(kWhat, size, size, 1, mipCount, format))
        return;
    const bool uploadCompressed = IsDXTFormat(format) && gGraphicsCaps.hasS3TCCompression;
    const int uploadFormat = UploadFormatFor(format, uploadCompressed);
    // faceDataSize is the distance between faces and may exceed the chain. For a 4×4 RGBA32 chain
    // of 84 bytes and a faceDataSize of 96, face 2 starts at 192.
    const int64_t faceBytes = ChainBytes(size, size, 1, format, mipCount);
    if (!CheckFormat(kWhat, uploadFormat, format) || !CheckUploadSource(kWhat, src, faceDataSize, faceBytes) ||
        !CheckUploadSource(kWhat, src, srcSize, int64_t(faceDataSize) * 6))
        return;

    ReportTextureMemoryFreedGL(texture);
    TextureIdMapGL_QueryOrCreate(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDimCUBE, INFINITY);
    SetUnpackDefaults();
    const TextureFormatGL& gl = kTextureFormatTable[uploadFormat];
    const GLenum internalFormat = IsSRGB(colorSpace) ? gl.internalFormatSRGB : gl.internalFormat;
    // Colour space affects just the internal format for cube maps, so the converter is told linear
    // and no RGBM.
    LevelConverter converter(format, uploadFormat, uploadCompressed, false, kTexColorSpaceLinear);
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* level = src + int64_t(face) * faceDataSize;
        int levelSize = size;
        for (int i = 0; i < mipCount; ++i)
        {
            const LevelPixels pixels = converter.Convert(level, levelSize, levelSize, levelSize, levelSize);
            // The six face targets have consecutive values in the order +X, -X, +Y, -Y, +Z, -Z,
            // which is the order the source must use.
            SpecifyLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, i, internalFormat, gl, format, uploadCompressed, true,
                         pixels);
            level += CalculateImageSize(levelSize, levelSize, format);
            levelSize = Half(levelSize);
        }
    }
    ReportTextureMemoryGL(texture, int(std::min<int64_t>(faceBytes * 6, INT32_MAX)));
}

void UploadTexture3DGL(GfxDeviceGL& device, TextureID texture, const uint8_t* src, int srcSize, int width, int height,
                       int depth, int format, int mipCount, uint32_t /*uploadFlags*/)
{
    static const char* const kWhat = "UploadTexture3D";
    if (!gGraphicsCaps.has3DTexture || TOVIXGL_glTexImage3D == nullptr)
        return;
    if (!IsUsableTextureID(texture) || !CheckUploadSizes(kWhat, width, height, depth, mipCount, format))
        return;
    uint32_t internalFormat, glFormat, glType;
    // The data goes up unconverted, so formats without a table row and compressed ones (~0u) are
    // refused.
    if (!GetUncompressedTextureFormatGL(format, false, internalFormat, glFormat, glType) || glFormat == ~0u)
    {
        ErrorString(Format("%s: texture format %i cannot be uploaded", kWhat, format).c_str());
        return;
    }
    const int64_t bytes = ChainBytes(width, height, depth, format, mipCount);
    if (!CheckUploadSource(kWhat, src, srcSize, bytes))
        return;
    ReportTextureMemoryFreedGL(texture);
    TextureIdMapGL_QueryOrCreate(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim3D, INFINITY);
    SetUnpackDefaults();
    for (int i = 0; i < mipCount; ++i)
    {
        TOVIXGL_glTexImage3D(GL_TEXTURE_3D, i, GLint(internalFormat), width, height, depth, 0, glFormat, glType, src);
        // Slices of a level follow each other, so 8×4×2 advances by two 8×4 images before the next
        // level of 4×2×1.
        src += int64_t(CalculateImageSize(width, height, format)) * depth;
        width = Half(width);
        height = Half(height);
        depth = Half(depth);
    }
    ReportTextureMemoryGL(texture, int(std::min<int64_t>(bytes, INT32_MAX)));
}
