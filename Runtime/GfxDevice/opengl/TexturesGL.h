#pragma once
// Texture uploads of the GL device: the engine's texture formats in GL terms,
// 2D (with the master texture limit and the video-memory fit), cube, 3D and
// sub-rectangle uploads. Formats GL cannot take as stored are decompressed
// or converted to RGBA32 first; only DXT goes to GL compressed, and only
// when the driver has S3TC.
//
// Every upload reports the texture's memory to the memory profiler: the old
// figure freed first, the new one after.
//
// Thread warning: runs only on the thread that owns the GL context.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class GfxDeviceGL;

// Internal format (linear and sRGB), pixel format and pixel type of one
// texture format. DXT rows have -1 as pixel format and type.
struct TextureFormatGL
{
    uint32_t internalFormat;
    uint32_t internalFormatSRGB;
    uint32_t format;
    uint32_t type;
};

// Rows 0 to 14, by texture format number; formats above have none.
enum { kTextureFormatTableSizeGL = 15 };
extern const TextureFormatGL kTextureFormatTable[kTextureFormatTableSizeGL];

// Upload flags.
enum
{
    kUploadTextureDontUseSubImage = 1 // specify every level's storage anew
};

// The row of a format; false (outputs 0) for formats without one.
bool GetUncompressedTextureFormatGL(int format, bool sRGB, uint32_t& internalFormat, uint32_t& glFormat,
                                    uint32_t& glType);

// The GL name of a texture ID, generated and registered on first use.
uint32_t TextureIdMapGL_QueryOrCreate(TextureID texture);

// What the size decision of a 2D upload starts from, and what it decides.
struct TextureUploadSizeGL
{
    // In: the stored format and the size of level 0; the mip count; the
    // format uploaded (its bytes decide the memory need).
    int sourceFormat = 0;
    int width = 0, height = 0;
    int mipCount = 1;
    int uploadFormat = 0;
    bool compressedUpload = false;
    // In: video memory and the graphics memory already in use.
    float videoMemoryMB = 0;
    int usedMemoryKB = 0;
    int maxTextureSize = 0;
    // Out: the source level uploaded first, its byte offset and stored size;
    // the last source level; the size of GL level 0; the bytes of the upload.
    int firstLevel = 0;
    int64_t sourceOffset = 0;
    int lastLevel = 0;
    int sourceWidth = 0, sourceHeight = 0;
    int uploadWidth = 0, uploadHeight = 0;
    int uploadSize = 0;
};

// Applies the master texture limit, then halves the upload until it fits the
// hardware's size limit and the video memory left (printing the "won't fit"
// line each time). True when the size was reduced.
bool SkipLevelsForMasterTextureLimit(int masterTextureLimit, TextureUploadSizeGL& size);

// dimension must be 2D. srcSize bounds every read from src.
void UploadTexture2DGL(GfxDeviceGL& device, TextureID texture, TextureDimension dimension, const uint8_t* src,
                       int srcSize, int width, int height, int format, int mipCount, uint32_t uploadFlags,
                       int masterTextureLimit, TextureUsageMode usageMode, TextureColorSpace colorSpace);
void UploadTextureSubData2DGL(GfxDeviceGL& device, TextureID texture, const uint8_t* src, int srcSize, int mipLevel,
                              int x, int y, int width, int height, int format);
// faceDataSize: the bytes of one face's chain; face i starts at i × faceDataSize.
void UploadTextureCubeGL(GfxDeviceGL& device, TextureID texture, const uint8_t* src, int srcSize, int faceDataSize,
                         int size, int format, int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace);
void UploadTexture3DGL(GfxDeviceGL& device, TextureID texture, const uint8_t* src, int srcSize, int width, int height,
                       int depth, int format, int mipCount, uint32_t uploadFlags);

// Memory profiler bookkeeping under the texture's ID.
void ReportTextureMemoryFreedGL(TextureID texture);
void ReportTextureMemoryGL(TextureID texture, int bytes);
