#pragma once
// A view of a rectangle of pixels in caller-owned memory, and the kit's
// public operations on it: convert/scale blits, positioned blits, clears and
// vertical flips. Row y starts at image + y × pitch.
//
// Misuse is reported as an assertion and the operation carries on. Surfaces
// are used by one thread at a time; any number of threads may blit at once.

#include "External/ProphecySDK/src/prcore/pixelformat.h"

namespace prcore
{
class Surface
{
public:
    enum BlitMode
    {
        BLIT_COPY = 0,           // copy or convert, no scaling
        BLIT_SCALE = 1,          // nearest sampling when sizes differ
        BLIT_BILINEAR_SCALE = 2  // bilinear filtering when sizes differ
    };
    enum ClearMode
    {
        CLEAR_COLOR = 1,
        CLEAR_ALPHA = 2,
        CLEAR_COLOR_ALPHA = 3
    };

    Surface() = default;
    Surface(int width, int height, int pitch, const PixelFormat& format, void* image);

    // Copies, converts and/or scales all of source into this surface.
    void BlitImage(const Surface& source, BlitMode mode);
    // Copies source unscaled with its first pixel at (x, y), clipped.
    void BlitImage(int x, int y, const Surface& source);
    void ClearImage(const color32& color, int mode);
    void FlipImageY();

    // Half and float paths, reached through BlitImage and ClearImage.
    void BlitImageFloat(const Surface& source, BlitMode mode);
    void ClearImageFloat(const color32& color, int mode);

    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format;
    uint8_t* image = nullptr;
};
} // namespace prcore
