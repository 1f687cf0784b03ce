#pragma once
// The rectangles taken in a font's packing area, filed by 32-texel cells, so
// that testing a candidate rectangle looks only at the glyphs near it
// instead of every glyph of the area. Rectangles reaching past the side
// are filed in the edge cells, so answers never depend on the side.

#include <vector>

struct PackedRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

class UsedRectGrid
{
public:
    // Empties the grid for an area of side texels.
    void Reset(int side);
    void Add(const PackedRect& rect);
    // Whether the rectangle (inside the area) overlaps any rectangle added.
    bool Overlaps(const PackedRect& rect) const;
    const std::vector<PackedRect>& GetRects() const { return m_Rects; }
    int GetSide() const { return m_Side; }

private:
    static constexpr int kCellShift = 5;
    int CellsPerSide() const { return (m_Side >> kCellShift) + 1; }

    std::vector<PackedRect> m_Rects;
    std::vector<std::vector<int>> m_Cells; // indices into m_Rects, row by row
    std::vector<int> m_Empty;              // rectangles without area
    int m_Side = 0;
};
