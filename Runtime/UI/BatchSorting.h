#pragma once
// Draw order of a canvas's instructions. Every drawable instruction gets a
// depth: the number of material or texture changes that must happen below
// it, counted over the earlier instructions it overlaps in canvas space.
// Sorting by depth, then material, texture and sort index, keeps hierarchy
// order where elements overlap and lets distant elements of one material
// share a batch. Undrawable instructions are dropped. Main thread only.

#include <cstdint>

namespace UI
{
struct UIInstruction;

struct DepthSortEntry
{
    std::int32_t depth;     // -1: not drawn
    std::int32_t index;     // position in the unsorted input
    std::int32_t sortIndex;
    std::int32_t material;
    std::int32_t texture;
};

// Depth, then material, texture and sort index, all signed; index takes no part.
inline bool operator<(const DepthSortEntry& a, const DepthSortEntry& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.texture != b.texture)
        return a.texture < b.texture;
    return a.sortIndex < b.sortIndex;
}

bool IsUIInstructionValid(const UIInstruction& instruction);
// One entry per instruction, in input order.
void PrepareDepthEntries(const UIInstruction* instructions, int count, DepthSortEntry* entries);
// Writes the drawable instructions in draw order (out has room for count)
// and returns how many; the input is left as it was.
int SortForBatching(const UIInstruction* instructions, int count, UIInstruction* out);
} // namespace UI
