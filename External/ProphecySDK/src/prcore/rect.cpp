/*
 * Computes the overlap of two rectangles on inclusive pixel edges and writes the result only once
 * the overlap is certain.
 */
#include "External/ProphecySDK/src/prcore/rect.h"

#include <algorithm>

namespace prcore
{
bool Rect::Intersect(const Rect& a, const Rect& b)
{
    // Inclusive edges.
    int aRight = a.x + a.width - 1, aBottom = a.y + a.height - 1;
    int bRight = b.x + b.width - 1, bBottom = b.y + b.height - 1;
    if (aRight < b.x || aBottom < b.y || bRight < a.x || bBottom < a.y)
        return false;
    int nx = std::max(a.x, b.x), ny = std::max(a.y, b.y);
    int right = std::min(aRight, bRight), bottom = std::min(aBottom, bBottom);
    if (right < nx || bottom < ny)
        return false;
    // The members change only after the last test and from locals, so a or b may be this
    // rectangle.
    x = nx;
    y = ny;
    width = right - nx + 1;
    height = bottom - ny + 1;
    return true;
}
} // namespace prcore
