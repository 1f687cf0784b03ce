#pragma once
// Engine images: ImageReference, a view of one 2D image in one texture format
// whose pixels belong to somebody else, and Image, the same view owning its
// buffer. Row 0 is the bottom row of the picture.
//
// Pixel views exist only for the uncompressed formats Alpha8, ARGB4444,
// RGB24, RGBA32, ARGB32, ARGBFloat, RGB565, BGR24, RGBA4444, BGRA32 and
// RGBAHalf. A view of any other format carries sizes and format but never a
// pointer, and every pixel operation on it does nothing. Conversion, scaling,
// clearing and flipping go through the pixel kit (prcore).

#include <cstdint>

struct ColorRGBA32;
namespace prcore { struct PixelFormat; }

class ImageReference
{
public:
    // Values of prcore::Surface::BlitMode and ClearMode.
    enum BlitMode { BLIT_COPY = 0, BLIT_SCALE = 1, BLIT_BILINEAR_SCALE = 2 };
    enum ClearMode { CLEAR_COLOR = 1, CLEAR_ALPHA = 2, CLEAR_COLOR_ALPHA = 3 };

    ImageReference() = default;
    // The pointer is kept only when the sizes are positive and the format is
    // a pixel format.
    ImageReference(int width, int height, int rowBytes, uint32_t format, void* image);
    // Packed row bytes, no pixels.
    ImageReference(int width, int height, uint32_t format);

    void BlitImage(const ImageReference& source, BlitMode mode = BLIT_COPY);
    // Unscaled copy with the source's first pixel at (x, y), clipped.
    void BlitImage(int x, int y, const ImageReference& source);
    void ClearImage(const ColorRGBA32& color, ClearMode mode = CLEAR_COLOR_ALPHA);
    void FlipImageY();

    // A view of a sub-rectangle (negative x or y move the origin to 0 without
    // shortening the size); an empty clip has a null pointer.
    ImageReference ClipImage(int x, int y, int width, int height) const;

    bool IsValidImage() const;
    bool NeedsReformat(int width, int height, uint32_t format) const;

    uint32_t GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + intptr_t(y) * m_RowBytes; }

    friend bool operator==(const ImageReference& a, const ImageReference& b);

protected:
    uint32_t m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

bool operator==(const ImageReference& a, const ImageReference& b);

// Owns a packed buffer of rowBytes × height bytes plus 16 bytes of slack, so
// that code may move one whole pixel past the last one.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, uint32_t format); // contents undefined
    // A packed copy of the given pixels (rowBytes describes only the source).
    Image(int width, int height, int rowBytes, uint32_t format, const void* image);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Keeps the buffer when it is large enough and shrinking is not allowed,
    // or when it is exactly the right size; contents undefined afterwards.
    void SetImage(int width, int height, uint32_t format, bool shrinkAllowed);
    void SetImage(const ImageReference& source, bool shrinkAllowed = false);

    void ReformatImage(int width, int height, uint32_t format, BlitMode mode = BLIT_COPY);
    // The source may be this image: the old buffer is freed after the blit.
    void ReformatImage(const ImageReference& source, int width, int height, uint32_t format,
                       BlitMode mode = BLIT_COPY);
};

// Size and format valid for pixels (no pointer test).
bool CheckImageFormatValid(int width, int height, uint32_t format);

// Bytes of one level of any texture format (block, PVRTC and ETC rules).
int CalculateImageSize(int width, int height, uint32_t format);
// The same, with RGB24 and BGR24 counted at four bytes per pixel.
int CalculateImageSizeForTypicalGPU(int width, int height, uint32_t format);
// 1 + the highest set bit of any size; 0 for (0, 0, 0).
int CalculateMipMapCount3D(int width, int height, int depth);
// Byte offset of a level in a chain stored level after level; levels past
// the end count as 1 × 1.
int CalculateMipMapOffset(int width, int height, uint32_t format, int level);
// Bytes of the whole 2D chain.
int CalculateImageMipMapSize(int width, int height, uint32_t format);
// Fills levels 1 and up of a chain (2D or volume) whose level 0 is in place.
// Compressed formats are left unchanged.
void CreateMipMap(uint8_t* pixels, int width, int height, int depth, uint32_t format);

// The pixel-kit record of a texture format (all zeros for non-pixel formats).
prcore::PixelFormat GetProphecyPixelFormat(uint32_t format);
