#pragma once
// Rectangle used for clipping: origin and size in pixels.

namespace prcore
{
struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}

    // Becomes the overlap of a and b; false (unchanged) when they do not
    // overlap. Touching edges do not overlap.
    bool Intersect(const Rect& a, const Rect& b);
    bool PointInside(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    float GetAspect() const { return float(width) / float(height); }
};
} // namespace prcore
