#include "Runtime/UI/BatchSorting.h"

#include "Runtime/Profiler/Profiler.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIScratchArray.h"

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
const ProfilerInformation kBatchSortSample("Canvas.BatchSort", kProfilerRender);

// Edges of a rectangle: closed, so rectangles that only touch overlap.
struct Edges
{
    float minX, minY, maxX, maxY;

    bool Overlaps(const Edges& o) const { return !(o.minX > maxX || minX > o.maxX || o.minY > maxY || minY > o.maxY); }
    void Grow(const Edges& o)
    {
        minX = std::min(minX, o.minX);
        minY = std::min(minY, o.minY);
        maxX = std::max(maxX, o.maxX);
        maxY = std::max(maxY, o.maxY);
    }
};

// Groups of 16 consecutive instructions let the search skip earlier
// instructions a group at a time; blocks of 16 groups skip groups the same
// way, which keeps long disjoint lists from testing every group.
const int kGroupSize = 16;
const int kBlockSize = kGroupSize * kGroupSize;

void GrowBounds(Edges& bounds, const Edges& r, bool first)
{
    if (first)
        bounds = r;
    else
        bounds.Grow(r);
}

bool Takes(const UIInstruction& instruction)
{
    return IsUIInstructionValid(instruction) || instruction.isNestedCanvas;
}
} // namespace

bool IsUIInstructionValid(const UIInstruction& instruction)
{
    return instruction.vertexCount != 0 && instruction.material != 0;
}

namespace
{
Edges EdgesOf(const UIInstruction& instruction)
{
    const float* c = instruction.canvasRect;
    return {c[0], c[1], c[0] + c[2], c[1] + c[3]};
}

void StartEntry(const UIInstruction& instruction, int i, DepthSortEntry& entry)
{
    entry.index = i;
    entry.sortIndex = instruction.sortIndex;
    entry.material = instruction.material;
    entry.texture = instruction.texture;
}

// The search over groups and blocks of consecutive instructions. Kept for
// lists with a rectangle edge that is not a finite number, whose overlap
// answers depend on how the group bounds took them.
void PrepareByGroups(const UIInstruction* instructions, int count, DepthSortEntry* entries)
{
    const int groupCount = (count + kGroupSize - 1) / kGroupSize;
    const int blockCount = (count + kBlockSize - 1) / kBlockSize;
    UIScratchArray<Edges> rects{size_t(count)};
    UIScratchArray<Edges> groups{size_t(groupCount)};
    UIScratchArray<Edges> blocks{size_t(blockCount)};

    for (int i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        DepthSortEntry& entry = entries[i];
        StartEntry(instruction, i, entry);

        const Edges r = EdgesOf(instruction);
        const int group = i / kGroupSize;
        const int block = i / kBlockSize;
        GrowBounds(groups[size_t(group)], r, i % kGroupSize == 0);
        GrowBounds(blocks[size_t(block)], r, i % kBlockSize == 0);

        if (!Takes(instruction))
        {
            entry.depth = -1;
            continue;
        }
        rects[size_t(i)] = r;
        int depth = 0;
        for (int b = 0; b <= block; ++b)
        {
            if (!blocks[size_t(b)].Overlaps(r))
                continue;
            const int lastGroup = std::min(group, b * kGroupSize + kGroupSize - 1);
            for (int g = b * kGroupSize; g <= lastGroup; ++g)
            {
                if (!groups[size_t(g)].Overlaps(r))
                    continue;
                const int end = std::min(i, g * kGroupSize + kGroupSize);
                for (int j = g * kGroupSize; j < end; ++j)
                {
                    const DepthSortEntry& other = entries[j];
                    if (other.depth == -1 || !rects[size_t(j)].Overlaps(r))
                        continue;
                    const bool differs = other.material != entry.material || other.texture != entry.texture;
                    depth = std::max(depth, other.depth + (differs ? 1 : 0));
                }
            }
        }
        entry.depth = depth;
    }
}

// A drawn element as the grid search keeps it.
struct Drawn
{
    Edges rect;
    std::int32_t material, texture, depth;
    std::int32_t entry; // its instruction
};

// The cells a rectangle covers, first to last column and row.
struct Span
{
    std::int32_t x0, y0, x1, y1;
    int CellCount() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
};

// A rectangle covering more cells than this is tested by every later element
// instead of being filed in cells: a few wide backgrounds stay cheap.
const int kMaxCellsPerRect = 16;

// A uniform grid over the drawn rectangles. The mapping from a coordinate to
// its column or row is monotonic, so rectangles that overlap (touching
// included) always share a cell.
struct Grid
{
    double originX, originY, scaleX, scaleY;
    double lastColumn, lastRow;
    int columns, rows;

    static std::int32_t Cell(double offset, double scale, double last)
    {
        const double at = offset * scale;
        // Written so that NaN (a script's vertex) takes cell 0 rather than an undefined conversion.
        return !(at > 0.0) ? 0 : std::int32_t(std::min(at, last));
    }
    // A rectangle of negative size spans from its lesser edge to its greater
    // one: it overlaps nothing outside that.
    Span SpanOf(const Edges& r) const
    {
        return {Cell(double(std::min(r.minX, r.maxX)) - originX, scaleX, lastColumn),
                Cell(double(std::min(r.minY, r.maxY)) - originY, scaleY, lastRow),
                Cell(double(std::max(r.minX, r.maxX)) - originX, scaleX, lastColumn),
                Cell(double(std::max(r.minY, r.maxY)) - originY, scaleY, lastRow)};
    }
};

bool IsFinite(const Edges& r)
{
    return std::isfinite(r.minX) && std::isfinite(r.minY) && std::isfinite(r.maxX) && std::isfinite(r.maxY);
}

// What the grid is made from: the extent of the drawn rectangles and the sum
// of their sizes.
struct Extent
{
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double widths = 0.0, heights = 0.0;

    void Add(const Edges& r, bool first)
    {
        const double x0 = std::min(r.minX, r.maxX), x1 = std::max(r.minX, r.maxX);
        const double y0 = std::min(r.minY, r.maxY), y1 = std::max(r.minY, r.maxY);
        minX = first ? x0 : std::min(minX, x0);
        minY = first ? y0 : std::min(minY, y0);
        maxX = first ? x1 : std::max(maxX, x1);
        maxY = first ? y1 : std::max(maxY, y1);
        widths += x1 - x0;
        heights += y1 - y0;
    }
};

// Cells twice the average element, at most about two per element: most
// elements cover one to four cells and share each with few others.
Grid MakeGrid(const Extent& e, int count)
{
    const double extentX = e.maxX - e.minX;
    const double extentY = e.maxY - e.minY;
    const double maxCells = 2.0 * double(count) + 1.0;
    auto along = [maxCells](double extent, double average) {
        if (!(extent > 0.0))
            return 1.0;
        const double cells = average > 0.0 ? std::floor(extent / (2.0 * average)) + 1.0 : maxCells;
        return std::min(cells, maxCells);
    };
    double columns = along(extentX, e.widths / double(count));
    double rows = along(extentY, e.heights / double(count));
    if (columns * rows > maxCells)
    {
        const double shrink = std::sqrt(columns * rows / maxCells);
        columns = std::max(1.0, std::floor(columns / shrink));
        rows = std::max(1.0, std::floor(rows / shrink));
    }
    Grid grid;
    grid.originX = e.minX;
    grid.originY = e.minY;
    grid.columns = int(columns);
    grid.rows = int(rows);
    grid.lastColumn = columns - 1.0;
    grid.lastRow = rows - 1.0;
    grid.scaleX = extentX > 0.0 ? columns / extentX : 0.0;
    grid.scaleY = extentY > 0.0 ? rows / extentY : 0.0;
    return grid;
}

// Elements are filed in the cells they cover, in list order, so an element
// meets only the earlier elements of its own cells (and the wide ones).
void PrepareByGrid(Drawn* drawn, int drawnCount, const Extent& extent, DepthSortEntry* entries)
{
    const Grid grid = MakeGrid(extent, drawnCount);
    const int cellCount = grid.columns * grid.rows;
    UIScratchArray<Span> spans{size_t(drawnCount)};
    UIScratchArray<size_t> cellFill{size_t(cellCount) + 1};
    std::fill(cellFill.data(), cellFill.data() + cellCount + 1, size_t(0));

    // Each cell's share, then where its list starts; the fill then runs
    // from there as elements are filed.
    size_t filed = 0;
    for (int k = 0; k < drawnCount; ++k)
    {
        const Span span = grid.SpanOf(drawn[k].rect);
        spans[size_t(k)] = span;
        if (span.CellCount() > kMaxCellsPerRect)
            continue;
        for (int y = span.y0; y <= span.y1; ++y)
            for (int x = span.x0; x <= span.x1; ++x)
                ++cellFill[size_t(y * grid.columns + x) + 1];
        filed += size_t(span.CellCount());
    }
    for (int c = 0; c < cellCount; ++c)
        cellFill[size_t(c) + 1] += cellFill[size_t(c)];
    UIScratchArray<size_t> cellStart{size_t(cellCount)};
    std::copy(cellFill.data(), cellFill.data() + cellCount, cellStart.data());
    UIScratchArray<std::int32_t> cells{filed + 1};
    UIScratchArray<std::int32_t> wideList{size_t(drawnCount)};
    int wideCount = 0;

    // An element is met before it is filed, so every list holds only earlier
    // elements. One met in several cells is tested in each; the depth is a
    // maximum, so that changes nothing.
    for (int k = 0; k < drawnCount; ++k)
    {
        Drawn& element = drawn[k];
        int depth = 0;
        auto meet = [&](const Drawn& other) {
            if (other.rect.Overlaps(element.rect))
            {
                const bool differs = other.material != element.material || other.texture != element.texture;
                depth = std::max(depth, other.depth + (differs ? 1 : 0));
            }
        };
        const Span& span = spans[size_t(k)];
        if (span.CellCount() > kMaxCellsPerRect)
        {
            // As wide as this, the element meets most of the list anyway.
            for (int earlier = 0; earlier < k; ++earlier)
                meet(drawn[earlier]);
            wideList[size_t(wideCount++)] = k;
        }
        else
        {
            for (int w = 0; w < wideCount; ++w)
                meet(drawn[wideList[size_t(w)]]);
            for (int y = span.y0; y <= span.y1; ++y)
                for (int x = span.x0; x <= span.x1; ++x)
                {
                    const size_t cell = size_t(y * grid.columns + x);
                    for (size_t at = cellStart[cell]; at < cellFill[cell]; ++at)
                        meet(drawn[cells[at]]);
                    cells[cellFill[cell]++] = k;
                }
        }
        element.depth = depth;
        entries[element.entry].depth = depth;
    }
}
} // namespace

void PrepareDepthEntries(const UIInstruction* instructions, int count, DepthSortEntry* entries)
{
    if (count <= 0)
        return;
    UIScratchArray<Drawn> drawn{size_t(count)};
    Extent extent;
    int drawnCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        StartEntry(instruction, i, entries[i]);
        if (!Takes(instruction))
        {
            entries[i].depth = -1;
            continue;
        }
        const Edges r = EdgesOf(instruction);
        if (!IsFinite(r))
        {
            PrepareByGroups(instructions, count, entries);
            return;
        }
        extent.Add(r, drawnCount == 0);
        drawn[size_t(drawnCount++)] = {r, instruction.material, instruction.texture, 0, i};
    }
    if (drawnCount > 0)
        PrepareByGrid(drawn.data(), drawnCount, extent, entries);
}

int SortForBatching(const UIInstruction* instructions, int count, UIInstruction* out)
{
    ProfilerScope sample(kBatchSortSample);
    if (count <= 0)
        return 0;
    UIScratchArray<DepthSortEntry> entries{size_t(count)};
    PrepareDepthEntries(instructions, count, entries.data());
    std::sort(entries.data(), entries.data() + count);
    int written = 0;
    for (int i = 0; i < count; ++i)
        if (entries[size_t(i)].depth != -1)
            out[written++] = instructions[entries[size_t(i)].index];
    return written;
}
} // namespace UI
