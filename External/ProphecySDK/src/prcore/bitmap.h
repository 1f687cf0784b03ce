#pragma once
// A surface that owns its pixels (packed rows, array allocation).

#include "External/ProphecySDK/src/prcore/surface.h"

namespace prcore
{
class Bitmap : public Surface
{
public:
    Bitmap() = default;
    // Contents undefined; one extra pixel of slack after the last row.
    Bitmap(int w, int h, const PixelFormat& format);
    // Packed copy of a surface (padded rows become packed).
    explicit Bitmap(const Surface& surface);
    Bitmap(const Bitmap& bitmap);
    Bitmap& operator=(const Bitmap& src);
    ~Bitmap();

private:
    void Allocate(int w, int h, const PixelFormat& format);
};
} // namespace prcore
