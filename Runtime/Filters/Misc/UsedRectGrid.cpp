/*
 * Answers whether a candidate rectangle hits one already placed, by looking only in the cells it
 * touches. Add files a rectangle's index in every cell it covers, and Overlaps walks the same cell
 * range and runs the exact test on what it finds. Reset must come before the first Add of a
 * rectangle with area, because it creates the cells.
 */
#include "Runtime/Filters/Misc/UsedRectGrid.h"

#include <algorithm>

void UsedRectGrid::Reset(int side)
{
    m_Side = std::max(side, 0);
    m_Rects.clear();
    m_Empty.clear();
    // There is always at least one cell: side 0 gives 1, and side 256 gives 9 by 9.
    m_Cells.assign(size_t(CellsPerSide()) * size_t(CellsPerSide()), std::vector<int>());
}

void UsedRectGrid::Add(const PackedRect& rect)
{
    const int index = int(m_Rects.size());
    m_Rects.push_back(rect);
    if (rect.width <= 0 || rect.height <= 0)
    {
        m_Empty.push_back(index); // no cell: tested against every query
        return;
    }
    const int cells = CellsPerSide();
    // The last covered texel decides the end cell: x 30 with width 10 ends at 39, so it is filed
    // in columns 0 and 1.
    const int x0 = std::clamp(rect.x >> kCellShift, 0, cells - 1), x1 = std::clamp((rect.x + rect.width - 1) >> kCellShift, 0, cells - 1);
    const int y0 = std::clamp(rect.y >> kCellShift, 0, cells - 1), y1 = std::clamp((rect.y + rect.height - 1) >> kCellShift, 0, cells - 1);
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx)
            m_Cells[size_t(cy) * size_t(cells) + size_t(cx)].push_back(index);
}

namespace
{
// Each starts before the other ends, on both axes.
bool Intersect(const PackedRect& a, const PackedRect& b)
{
    // Touching edges do not count: a span from 0 to 10 and one starting at 10 fail 10 < 10. A
    // zero-width rectangle strictly inside another does count.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
} // namespace

bool UsedRectGrid::Overlaps(const PackedRect& rect) const
{
    for (int index : m_Empty)
        if (Intersect(rect, m_Rects[size_t(index)]))
            return true;
    if (rect.width <= 0 || rect.height <= 0 || m_Cells.empty())
    {
        for (const PackedRect& used : m_Rects)
            if (Intersect(rect, used))
                return true;
        return false;
    }
    const int cells = CellsPerSide();
    // This must be the same range calculation as in Add, or a filed rectangle could be missed.
    const int x0 = std::clamp(rect.x >> kCellShift, 0, cells - 1), x1 = std::clamp((rect.x + rect.width - 1) >> kCellShift, 0, cells - 1);
    const int y0 = std::clamp(rect.y >> kCellShift, 0, cells - 1), y1 = std::clamp((rect.y + rect.height - 1) >> kCellShift, 0, cells - 1);
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx)
            for (int index : m_Cells[size_t(cy) * size_t(cells) + size_t(cx)])
                if (Intersect(rect, m_Rects[size_t(index)]))
                    return true;
    return false;
}
