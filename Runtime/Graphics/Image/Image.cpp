/*
 * Holds 2D pixel images, either as views of foreign memory or as owned buffers, and works out the
 * byte sizes and mip layout of textures. Pixel work runs through prcore: MakeSurface pairs a
 * view's size, row bytes and pointer with the record from GetProphecyPixelFormat, and the surface
 * does the copying, scaling, clearing or flipping. A null m_Image is the shared signal that a view
 * has no pixels, and the pixel methods return on it. CreateMipMap builds on those blits, while the
 * size functions need no pixels and also serve compressed formats.
 */
#include "Runtime/Graphics/Image/Image.h"

#include "External/ProphecySDK/src/prcore/pixelformat.h"
#include "External/ProphecySDK/src/prcore/surface.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cstring>

namespace
{
// Has to list the same formats as GetProphecyPixelFormat: one accepted here without a record there
// would reach prcore with an all-zero pixel description.
bool IsPixelFormat(uint32_t format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatARGB4444:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatARGBFloat:
        case kTexFormatRGB565:
        case kTexFormatBGR24:
        case kTexFormatRGBA4444:
        case kTexFormatBGRA32:
        case kTexFormatRGBAHalf:
            return true;
        default:
            return false;
    }
}

prcore::Surface MakeSurface(const ImageReference& image)
{
    // Only called for views with pixels, so the size assertion never fires.
    return prcore::Surface(image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                           GetProphecyPixelFormat(image.GetFormat()), image.GetImageData());
}

// Returns null for sizes or formats that cannot hold pixels, which leaves the owning Image with
// sizes only. The slack after the last row is GetMaxBytesPerPixel bytes.
uint8_t* AllocateImageBuffer(int width, int height, uint32_t format)
{
    if (!CheckImageFormatValid(width, height, format))
        return nullptr;
    const size_t bytes = size_t(GetRowBytesFromWidthAndFormat(width, format)) * size_t(height) +
                         size_t(GetMaxBytesPerPixel(format));
    return static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemNewDelete, bytes, 16));
}

void FreeImageBuffer(uint8_t* buffer)
{
    TOVIX_FREE(kMemNewDelete, buffer);
}

// Rounds up for positive sizes: CeilDiv(6, 4) is (6 + 3) / 4 = 2 blocks.
int CeilDiv(int n, int d) { return (n + d - 1) / d; }
} // namespace

// ---------------------------------------------------------------------------
// ImageReference

ImageReference::ImageReference(int width, int height, int rowBytes, uint32_t format, void* image)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    m_Image = image && CheckImageFormatValid(width, height, format) ? static_cast<uint8_t*>(image) : nullptr;
}

ImageReference::ImageReference(int width, int height, uint32_t format)
    : m_Format(format), m_Width(width), m_Height(height),
      m_RowBytes(GetRowBytesFromWidthAndFormat(width, format)), m_Image(nullptr)
{
}

bool CheckImageFormatValid(int width, int height, uint32_t format)
{
    return width > 0 && height > 0 && IsPixelFormat(format);
}

bool ImageReference::IsValidImage() const
{
    // A pointer alone is not enough: Image::SetImage can keep its old buffer while taking a new
    // size and format, so both are tested again.
    return m_Image != nullptr && CheckImageFormatValid(m_Width, m_Height, m_Format);
}

bool ImageReference::NeedsReformat(int width, int height, uint32_t format) const
{
    return width != m_Width || height != m_Height || format != m_Format;
}

bool operator==(const ImageReference& a, const ImageReference& b)
{
    // Row bytes take part, so equal pictures stored with different row lengths compare unequal;
    // the memcmp below covers padding bytes too.
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height || a.m_RowBytes != b.m_RowBytes || a.m_Format != b.m_Format)
        return false;
    if (!a.m_Image || !b.m_Image)
        return a.m_Image == b.m_Image;
    return std::memcmp(a.m_Image, b.m_Image, size_t(a.m_Height) * size_t(a.m_RowBytes)) == 0;
}

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (!m_Image || !source.m_Image)
        return;
    prcore::Surface dest = MakeSurface(*this);
    dest.BlitImage(MakeSurface(source), prcore::Surface::BlitMode(mode));
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (!m_Image || !source.m_Image)
        return;
    prcore::Surface dest = MakeSurface(*this);
    dest.BlitImage(x, y, MakeSurface(source));
}

void ImageReference::ClearImage(const ColorRGBA32& color, ClearMode mode)
{
    if (!m_Image)
        return;
    const prcore::color32 c = {color.b, color.g, color.r, color.a};
    prcore::Surface dest = MakeSurface(*this);
    dest.ClearImage(c, mode);
}

void ImageReference::FlipImageY()
{
    if (!m_Image)
        return;
    prcore::Surface dest = MakeSurface(*this);
    dest.FlipImageY();
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (!m_Image)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    // The origin is clamped first, then the size is cut to what remains. In an 8-wide image x = 6
    // with width 4 gives min(8, 10) - 6 = 2, while x = -2 with width 4 gives x0 = 0 and all 4
    // columns.
    const int x0 = x < 0 ? 0 : std::min(x, m_Width);
    const int y0 = y < 0 ? 0 : std::min(y, m_Height);
    // 64-bit sums: a huge requested size must not wrap.
    const int w = int(std::max<int64_t>(0, std::min<int64_t>(m_Width, int64_t(x0) + width) - x0));
    const int h = int(std::max<int64_t>(0, std::min<int64_t>(m_Height, int64_t(y0) + height) - y0));
    uint8_t* p = m_Image + intptr_t(x0) * GetBytesFromTextureFormat(m_Format) + intptr_t(y0) * m_RowBytes;
    // Row bytes stay those of the parent, so the view steps over the pixels beside it.
    return ImageReference(w, h, m_RowBytes, m_Format, p);
}

// ---------------------------------------------------------------------------
// Image

Image::Image(int width, int height, uint32_t format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    m_Image = AllocateImageBuffer(width, height, format);
}

Image::Image(int width, int height, int rowBytes, uint32_t format, const void* image)
    : Image(width, height, format)
{
    if (m_Image && image)
        BlitImage(ImageReference(width, height, rowBytes, format, const_cast<void*>(image)), BLIT_COPY);
}

Image::~Image()
{
    FreeImageBuffer(m_Image);
}

void Image::SetImage(int width, int height, uint32_t format, bool shrinkAllowed)
{
    // Taken before the members change, and from the recorded dimensions, not from the allocation:
    // an 8 x 8 RGBA32 buffer reused for 4 x 4 counts as 4 * 16 + 4 = 68 bytes on the next call, so
    // going back to 8 x 8 allocates again.
    const int64_t oldSize = int64_t(m_Height) * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    const int newRowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int64_t newSize = int64_t(height) * newRowBytes + GetBytesFromTextureFormat(format);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = newRowBytes;
    if (m_Image && ((oldSize >= newSize && !shrinkAllowed) || oldSize == newSize))
        return;
    FreeImageBuffer(m_Image);
    m_Image = AllocateImageBuffer(width, height, format);
}

void Image::SetImage(const ImageReference& source, bool shrinkAllowed)
{
    // Without this the call below could free the pixels that the blit then reads. It compares
    // objects, not buffers, so a source must not be a separate view into this image's memory.
    if (&source == this)
        return;
    SetImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), shrinkAllowed);
    BlitImage(source, BLIT_COPY);
}

void Image::ReformatImage(int width, int height, uint32_t format, BlitMode mode)
{
    if (!NeedsReformat(width, height, format))
        return;
    ReformatImage(*this, width, height, format, mode);
}

void Image::ReformatImage(const ImageReference& source, int width, int height, uint32_t format, BlitMode mode)
{
    // The new buffer is filled before the old one is freed, because source may be this image. A
    // target format without pixels gives a null buffer: the blit does nothing and the image ends
    // with the new size and no pixels.
    uint8_t* buffer = AllocateImageBuffer(width, height, format);
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    ImageReference target(width, height, rowBytes, format, buffer);
    target.BlitImage(source, mode);
    FreeImageBuffer(m_Image);
    m_Image = buffer;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
}

// ---------------------------------------------------------------------------
// Sizes and mip chains

int CalculateImageSize(int width, int height, uint32_t format)
{
    // Block formats round each side up to whole blocks: 6 x 6 in DXT1 is 2 * 2 * 8 = 32 bytes. The
    // products here are int, so the dimensions must keep the result in that range.
    const int bx = CeilDiv(width, 4), by = CeilDiv(height, 4);
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatATC_RGB4:
            return bx * by * 8;
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatATC_RGBA8:
        case kTexFormatASTC_RGB_4x4:
        case kTexFormatASTC_RGBA_4x4:
            return bx * by * 16;
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            // A level never counts as less than 16 x 8 pixels at 2 bits, or 8 x 8 at 4 bits below;
            // both minimums come to 32 bytes, which a 1 x 1 level also takes.
            return (std::max(width, 16) * std::max(height, 8) * 2 + 7) / 8;
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return (std::max(width, 8) * std::max(height, 8) * 4 + 7) / 8;
        // ETC, EAC and ETC2 count bits per pixel with a minimum of one block,
        // not whole blocks: stored texture data follows these numbers.
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
            return (std::max(width, 4) * std::max(height, 4) * 4 + 7) / 8;
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8:
            return std::max(width, 4) * std::max(height, 4);
        case kTexFormatASTC_RGB_5x5:
        case kTexFormatASTC_RGBA_5x5:
            return CeilDiv(width, 5) * CeilDiv(height, 5) * 16;
        case kTexFormatASTC_RGB_6x6:
        case kTexFormatASTC_RGBA_6x6:
            return CeilDiv(width, 6) * CeilDiv(height, 6) * 16;
        case kTexFormatASTC_RGB_8x8:
        case kTexFormatASTC_RGBA_8x8:
            return CeilDiv(width, 8) * CeilDiv(height, 8) * 16;
        case kTexFormatASTC_RGB_10x10:
        case kTexFormatASTC_RGBA_10x10:
            return CeilDiv(width, 10) * CeilDiv(height, 10) * 16;
        case kTexFormatASTC_RGB_12x12:
        case kTexFormatASTC_RGBA_12x12:
            return CeilDiv(width, 12) * CeilDiv(height, 12) * 16;
        case kTexFormatDXT1Second:
        case kTexFormatRGBA_JPG:
        case kTexFormatRGB_JPG:
            return 0;
        default:
            return height * GetRowBytesFromWidthAndFormat(width, format);
    }
}

int CalculateImageSizeForTypicalGPU(int width, int height, uint32_t format)
{
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        return CalculateImageSize(width, height, kTexFormatARGB32);
    return CalculateImageSize(width, height, format);
}

namespace
{
const int gHighestBitLut[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

// Narrows the value to its top non-zero nibble and adds up the shifts in base. 300 is 0x12C: the
// 0xFF00 test shifts it to 1 with base 8, the table gives 0, and the result is 8.
int HighestBitLut(uint32_t v)
{
    int base = 0;
    if (v & 0xFFFF0000u) { v >>= 16; base += 16; }
    if (v & 0xFF00u) { v >>= 8; base += 8; }
    if (v & 0xF0u) { v >>= 4; base += 4; }
    const int bit = gHighestBitLut[v & 0xF];
    return bit < 0 ? -1 : base + bit;
}

int MipSize(int size, int level)
{
    // Shifting an int by 32 or more is undefined, and CalculateMipMapOffset accepts levels of that
    // depth.
    return level >= 31 ? 1 : std::max(size >> level, 1);
}
} // namespace

int CalculateMipMapCount3D(int width, int height, int depth)
{
    // The largest side decides: 256 x 64 x 1 has highest bit 8 and so 9 levels, down to 1 x 1.
    const int high = std::max(HighestBitLut(uint32_t(width)), std::max(HighestBitLut(uint32_t(height)), HighestBitLut(uint32_t(depth))));
    return 1 + high;
}

int CalculateMipMapOffset(int width, int height, uint32_t format, int level)
{
    // MipSize lifts a zero side to 1, so without this an empty image would be charged for bytes.
    if (width == 0 || height == 0)
        return 0;
    int offset = 0;
    // For 8 x 8 RGBA32, level 2 starts at 256 + 64 = 320; in DXT1 it starts at 32 + 8 = 40.
    for (int i = 0; i < level; ++i)
        offset += CalculateImageSize(MipSize(width, i), MipSize(height, i), format);
    return offset;
}

int CalculateImageMipMapSize(int width, int height, uint32_t format)
{
    if (width == 0 || height == 0)
        return 0;
    // The offset of the level just past the last one is the size of the chain.
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

void CreateMipMap(uint8_t* pixels, int width, int height, int depth, uint32_t format)
{
    // Each level is scaled from the one just before it and written directly behind it, so pixels
    // must have room for the whole chain. Volumes scale slices in pairs and average each pair.
    const int levels = CalculateMipMapCount3D(width, height, depth);
    if (levels < 2)
        return;
    const int bpp = GetBytesFromTextureFormat(format);
    uint8_t* scratch = nullptr;
    uint8_t* level = pixels;
    int w = width, h = height, d = depth;
    for (int i = 0; i < levels - 1; ++i)
    {
        // Odd sides round down, and a side stops at 1 while others shrink: 5 x 2 goes to 2 x 1,
        // then 1 x 1.
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        uint8_t* next = level + size_t(w) * h * d * bpp;
        const size_t sliceBytes = size_t(w) * h * bpp, nextSliceBytes = size_t(nw) * nh * bpp;
        if (d < 2)
        {
            ImageReference dst(nw, nh, nw * bpp, format, next);
            dst.BlitImage(ImageReference(w, h, w * bpp, format, level), ImageReference::BLIT_BILINEAR_SCALE);
        }
        else
        {
            // Allocated once, at the first volume step; later slices are never larger, so it is
            // reused for them. The extra bpp bytes leave one pixel of slack.
            if (!scratch && bpp > 0)
                scratch = static_cast<uint8_t*>(TOVIX_MALLOC(kMemTempAlloc, nextSliceBytes + bpp));
            // d is at least 2 here, so slice 2j + 1 exists for each j. An odd last slice is left
            // out: d = 5 gives nd = 2 and uses slices 0 to 3.
            for (int j = 0; j < nd; ++j)
            {
                uint8_t* out = next + j * nextSliceBytes;
                ImageReference dst(nw, nh, nw * bpp, format, out);
                ImageReference tmp(nw, nh, nw * bpp, format, scratch);
                dst.BlitImage(ImageReference(w, h, w * bpp, format, level + 2 * j * sliceBytes), ImageReference::BLIT_BILINEAR_SCALE);
                tmp.BlitImage(ImageReference(w, h, w * bpp, format, level + (2 * j + 1) * sliceBytes), ImageReference::BLIT_BILINEAR_SCALE);
                // The average is taken byte by byte and rounds down: 255 and 254 give 254. Without
                // valid views nothing is touched, as scratch may be null.
                if (dst.IsValidImage() && tmp.IsValidImage())
                    for (size_t k = 0; k < nextSliceBytes; ++k)
                        out[k] = uint8_t((out[k] + scratch[k]) >> 1);
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    TOVIX_FREE(kMemTempAlloc, scratch);
}

// ---------------------------------------------------------------------------
// Pixel-kit records

prcore::PixelFormat GetProphecyPixelFormat(uint32_t format)
{
    using prcore::PixelFormat;
    // Masks are given in r, g, b, a order for the pixel read as one little-endian number, so the
    // byte stored first is the lowest: red for RGBA32, alpha for ARGB32.
    const uint32_t rgba = prcore::PIXELFORMAT_INTEGER | prcore::PIXELFORMAT_RGBA;
    switch (format)
    {
        case kTexFormatAlpha8:
        {
            PixelFormat f(prcore::PIXELFORMAT_INTEGER | prcore::PIXELFORMAT_IA | 8, 0, 0, 0, 0xFF);
            f.highbit[1] = f.highbit[2] = 0; // red and green top bits read 0 here
            return f;
        }
        case kTexFormatARGB4444: return PixelFormat(rgba | 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        case kTexFormatRGB24: return PixelFormat(rgba | 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
        case kTexFormatRGBA32: return PixelFormat(rgba | 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
        case kTexFormatARGB32: return PixelFormat(rgba | 32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF);
        case kTexFormatRGB565: return PixelFormat(rgba | 16, 0xF800, 0x07E0, 0x001F, 0);
        case kTexFormatBGR24: return PixelFormat(rgba | 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
        case kTexFormatRGBA4444: return PixelFormat(rgba | 16, 0xF000, 0x0F00, 0x00F0, 0x000F);
        case kTexFormatBGRA32: return PixelFormat(rgba | 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        case kTexFormatARGBFloat:
        case kTexFormatRGBAHalf:
        {
            // One bit per component at its position; size 1, highbit the position.
            const bool half = format == kTexFormatRGBAHalf;
            PixelFormat f;
            f.type = half ? (prcore::PIXELFORMAT_HALF | prcore::PIXELFORMAT_RGBA | 64)
                          : (prcore::PIXELFORMAT_FLOAT | prcore::PIXELFORMAT_RGBA | 128);
            const int position[4] = {half ? 0 : 1, half ? 1 : 2, half ? 2 : 3, half ? 3 : 0}; // r, g, b, a
            for (int k = 0; k < 4; ++k)
                f.mask[k] = 1u << position[k];
            const int slot[4] = {2, 1, 0, 3}; // size/highbit order is b, g, r, a
            for (int k = 0; k < 4; ++k)
            {
                f.size[slot[k]] = 1;
                f.highbit[slot[k]] = uint8_t(position[k]);
            }
            return f;
        }
        default:
            return PixelFormat();
    }
}
