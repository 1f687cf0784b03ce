#include "Runtime/UI/BatchSorting.h"

#include "Runtime/Profiler/Profiler.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIScratchArray.h"

#include <algorithm>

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

void PrepareDepthEntries(const UIInstruction* instructions, int count, DepthSortEntry* entries)
{
    if (count <= 0)
        return;
    const int groupCount = (count + kGroupSize - 1) / kGroupSize;
    const int blockCount = (count + kBlockSize - 1) / kBlockSize;
    UIScratchArray<Edges> rects{size_t(count)};
    UIScratchArray<Edges> groups{size_t(groupCount)};
    UIScratchArray<Edges> blocks{size_t(blockCount)};

    for (int i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        DepthSortEntry& entry = entries[i];
        entry.index = i;
        entry.sortIndex = instruction.sortIndex;
        entry.material = instruction.material;
        entry.texture = instruction.texture;

        const float* c = instruction.canvasRect;
        const Edges r = {c[0], c[1], c[0] + c[2], c[1] + c[3]};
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
