/*
 * Checks a surface's size, copies one surface onto another at an offset, and flips rows in place.
 * The positioned copy cuts both surfaces down to views of equal size and hands them to the
 * BlitImage that takes a mode, so clipping is finished before pixels are copied or converted.
 */
#include "External/ProphecySDK/src/prcore/surface.h"
#include "External/ProphecySDK/src/prcore/rect.h"

#include "External/ProphecySDK/src/prcore/kitassert.h"

#include <algorithm>
#include <cstring>

namespace prcore
{
Surface::Surface(int w, int h, int p, const PixelFormat& fmt, void* img)
    : width(w), height(h), pitch(p), format(fmt), image(static_cast<uint8_t*>(img))
{
    if (w <= 0 || h <= 0)
        PRCORE_ASSERT("width <= 0 || height <= 0");
}

void Surface::BlitImage(int x, int y, const Surface& source)
{
    if (!image || !source.image)
    {
        PRCORE_ASSERT("!image || !source.image");
        return;
    }
    Rect overlap;
    if (!overlap.Intersect(Rect(0, 0, width, height), Rect(x, y, source.width, source.height)))
        return;
    const int destBytes = format.GetBytes();
    const int sourceBytes = source.format.GetBytes();
    Surface dest(overlap.width, overlap.height, pitch, format,
                 image + ptrdiff_t(overlap.y) * pitch + ptrdiff_t(overlap.x) * destBytes);
    // Subtracting x and y turns the overlap into source coordinates: with x = -3 the overlap
    // starts at destination column 0 and source column 3.
    Surface sub(overlap.width, overlap.height, source.pitch, source.format,
                source.image + ptrdiff_t(overlap.y - y) * source.pitch + ptrdiff_t(overlap.x - x) * sourceBytes);
    dest.BlitImage(sub, BLIT_COPY);
}

namespace
{
template<int N>
void inner_flip(uint8_t* a, uint8_t* b, int count)
{
    uint8_t tmp[N];
    for (int i = 0; i < count; ++i, a += N, b += N)
    {
        std::memcpy(tmp, a, N);
        std::memcpy(a, b, N);
        std::memcpy(b, tmp, N);
    }
}
} // namespace

void Surface::FlipImageY()
{
    if (width == 0 || height == 0 || !image)
        return;
    const int bytes = format.GetBytes();
    void (*flip)(uint8_t*, uint8_t*, int) = nullptr;
    int count = 0;
    if (format.IsHalf())
    {
        flip = inner_flip<2>;
        // Swaps components rather than pixels: width 10 at 8 bytes per pixel gives 40 swaps of 2
        // bytes.
        count = width * bytes / 2;
    }
    else if (format.IsFloat())
    {
        flip = inner_flip<4>;
        count = width * bytes / 4;
    }
    else if (format.IsInteger())
    {
        count = width;
        switch (bytes)
        {
            case 1: flip = inner_flip<1>; break;
            case 2: flip = inner_flip<2>; break;
            case 3: flip = inner_flip<3>; break;
            case 4: flip = inner_flip<4>; break;
            default: return;
        }
    }
    else
        return;

    uint8_t* top = image;
    // Rows are paired from both ends and an odd middle row stays put: height 5 swaps 0 with 4 and
    // 1 with 3.
    uint8_t* bottom = image + ptrdiff_t(height - 1) * pitch;
    // Pitch may be negative for views walked upwards; compare by row index.
    for (int r = 0; r < height / 2; ++r, top += pitch, bottom -= pitch)
        flip(top, bottom, count);
}
} // namespace prcore
