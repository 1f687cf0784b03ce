/*
 * Allocates, copies and frees the pixel memory that a Bitmap holds through the image pointer of
 * its Surface base. Construction from a size or a surface goes through Allocate, while copying a
 * Bitmap runs through operator=, which reuses the block when it can. An empty size ends in a null
 * image, which the destructor may delete.
 */
#include "External/ProphecySDK/src/prcore/bitmap.h"

#include "External/ProphecySDK/src/prcore/kitassert.h"

#include <cstring>

namespace prcore
{
void Bitmap::Allocate(int w, int h, const PixelFormat& fmt)
{
    width = w;
    height = h;
    format = fmt;
    pitch = w * fmt.GetBytes();
    if (w <= 0 || h <= 0)
    {
        // The format set above is kept even though the size is dropped.
        width = height = pitch = 0;
        image = nullptr;
        return;
    }
    image = new uint8_t[size_t(pitch) * size_t(h) + size_t(fmt.GetBytes())];
}

Bitmap::Bitmap(int w, int h, const PixelFormat& fmt)
{
    if (w <= 0 || h <= 0)
        PRCORE_ASSERT("w <= 0 || h <= 0");
    Allocate(w, h, fmt);
}

Bitmap::Bitmap(const Surface& surface)
{
    Allocate(surface.width, surface.height, surface.format);
    if (!image || !surface.image)
        return;
    size_t rowBytes = size_t(pitch);
    // Rows are copied one at a time because the two pitches may differ.
    for (int y = 0; y < height; ++y)
        std::memcpy(image + size_t(y) * rowBytes, surface.image + ptrdiff_t(y) * surface.pitch, rowBytes);
}

// Surface() comes first because operator= tests and may delete image, which must be null by then.
Bitmap::Bitmap(const Bitmap& bitmap) : Surface()
{
    *this = bitmap;
}

Bitmap& Bitmap::operator=(const Bitmap& src)
{
    if (this == &src)
        return *this;
    if (src.width <= 0 || src.height <= 0)
        PRCORE_ASSERT("src.width <= 0 || src.height <= 0");
    if (src.image)
    {
        if (pitch != src.pitch || height != src.height || !image)
        {
            delete[] image;
            image = new uint8_t[size_t(src.pitch) * size_t(src.height)];
        }
        std::memcpy(image, src.image, size_t(src.pitch) * size_t(src.height));
    }
    else
    {
        delete[] image;
        image = nullptr;
    }
    width = src.width;
    height = src.height;
    pitch = src.pitch;
    format = src.format;
    return *this;
}

Bitmap::~Bitmap()
{
    delete[] image;
}
} // namespace prcore
