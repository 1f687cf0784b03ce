#pragma once
// PNG and JPEG bytes into textures, and images into PNG and JPEG bytes.
// Files store the top row first, engine images the bottom row first: every
// decoder writes the file's first row into the image's last row, and every
// encoder writes the image's last row first.

#include <cstddef>
#include <cstdint>
#include <vector>

class ImageReference;

// What the loaders need of a 2D texture. The texture class implements it;
// tests use a plain in-memory one.
class ImageLoadTarget
{
public:
    virtual ~ImageLoadTarget() = default;

    // Reallocates the pixel storage for the whole chain (flags bit 0: mip
    // maps); false for an invalid format or a size above 10000.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount) = 0;
    // A writable view of one level; false for compressed formats.
    virtual bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) = 0;
    virtual bool HasMipMap() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetTextureFormat() const = 0;
    virtual int CountDataMipmaps() const = 0;
    // Start of the stored levels, laid out with CalculateMipMapOffset.
    virtual uint8_t* GetRawImageData() = 0;
    // Rebuilds mip maps from level 0 (when the texture has them), uploads.
    virtual void UpdateImageData() = 0;
    virtual void UpdateImageDataDontTouchMipmap() = 0;
    // Clears the readable flag and stops reloads from a processor copy.
    virtual void MakeNonReadable() = 0;
    // Whether the graphics device takes DXT-compressed textures.
    virtual bool IsDXTSupported() const = 0;
};

enum LoadImageCompression
{
    kNoCompression = 0,
    kCompressNormal = 1,  // the block coder's normal mode
    kCompressDithered = 2 // the block coder's dithering (high-quality) mode
};

// Fills the texture from JPEG or PNG bytes, or with an 8 × 8 placeholder
// (a red question mark on white) when neither decodes; false then. A file
// that declares more pixels than a fixed limit, or than its data can carry,
// is refused with a logged error before anything is sized for it.
bool LoadMemoryBufferIntoTexture(ImageLoadTarget& texture, const void* data, size_t size,
                                 LoadImageCompression compression, bool markNonReadable = false);

// Appends to `output` (bytes already there stay in front).
bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& output);
bool ConvertImageToJPGBuffer(const ImageReference& image, std::vector<uint8_t>& output, int quality);
// Encodes, hands the bytes to a connected development tool (when a transfer
// function is installed) and writes them to the path.
bool ConvertImageToPNGFile(const ImageReference& image, const char* path);

// Installed by the development-tool connection; none by default.
typedef void (*ImageFileTransferFunc)(const char* path, const uint8_t* bytes, size_t size);
void SetImageFileTransferFunc(ImageFileTransferFunc func);

// False when a size exceeds 0xFFFFFFFC or width × height overflows 32 bits.
bool ImageSizeBoundCheck(uint32_t width, uint32_t height);
