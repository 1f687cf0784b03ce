// The instruction store's attach, detach, clear and free, and batch
// sorting's overlap depths, draw order and scratch memory.
#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIScratchArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

using namespace UI;

// Takes three handles through attach, detach, a repeated detach, clear and destroy. The dirty
// flags are reset by hand between steps, so each expectation shows what that one call did.
TEST(CanvasData, AttachDetachAndClear)
{
    CanvasData data;
    CanvasHandle handles[3];
    for (CanvasHandle& handle : handles)
        AddCanvasRendererToCanvas(&handle, data);
    for (int i = 0; i < 3; ++i)
    {
        // Handles are appended in call order, so the third gets 2 in both arrays. The two indices
        // agree here because nothing has taken an instruction slot without a handle, as a nested
        // canvas's placeholder does.
        EXPECT_EQ(i, handles[i].instructionIndex);
        EXPECT_EQ(i, handles[i].handleIndex);
        EXPECT_EQ(&data, handles[i].data);
    }
    EXPECT_TRUE(data.dirty && data.orderDirty);

    // A reference into the array's storage, so it is read before any later attach could move that
    // storage.
    const UIInstruction& fresh = data.instructions[0];
    EXPECT_FALSE(IsUIInstructionValid(fresh));
    // A box with its minimum above its maximum contains no point, which tells it apart from a
    // zero-sized box at the origin.
    EXPECT_GT(fresh.localBounds.GetMin().x, fresh.localBounds.GetMax().x) << "empty bounds";
    EXPECT_EQ(0.0f, fresh.transform[0]) << "zeros, not the identity";
    EXPECT_EQ(1.0f, fresh.color.a);
    EXPECT_EQ(1.0f, fresh.inheritedAlpha);

    data.dirty = data.orderDirty = false;
    // The middle handle is removed on purpose. The size stays 3 and the entry merely becomes null,
    // so the indices stored in the other handles need no renumbering.
    RemoveCanvasRendererFromCanvas(&handles[1], data);
    EXPECT_EQ(3u, data.instructions.size()) << "the slot stays until the rebuild";
    EXPECT_EQ(nullptr, data.handles[1]);
    EXPECT_EQ(nullptr, handles[1].data);
    EXPECT_EQ(-1, handles[1].instructionIndex);
    EXPECT_EQ(-1, handles[1].handleIndex);
    EXPECT_TRUE(data.dirty && data.orderDirty);

    data.dirty = data.orderDirty = false;
    // The handle now holds -1 for both indices, so a second detach must not use them to reach into
    // the arrays.
    RemoveCanvasRendererFromCanvas(&handles[1], data);
    EXPECT_TRUE(data.dirty && data.orderDirty) << "already detached: only the flags";

    // A handle listed here but now attached elsewhere is left alone.
    CanvasData other;
    // handles[2] is attached here without being detached first, so data.handles still lists it
    // while its own data pointer names `other`. Clearing has to compare that pointer before it
    // resets a handle.
    AddCanvasRendererToCanvas(&handles[2], other);
    ClearCanvasData(data);
    EXPECT_EQ(nullptr, handles[0].data);
    EXPECT_EQ(&other, handles[2].data);
    // 0 is its place in `other`. Had the clear reset this handle too, the index would be -1.
    EXPECT_EQ(0, handles[2].instructionIndex);
    EXPECT_EQ(0u, data.instructions.size());
    EXPECT_GT(data.instructions.capacity(), 0u) << "clearing keeps the storage";

    // Gives the destroy call one live handle to detach, because the clear above left the array
    // empty.
    AddCanvasRendererToCanvas(&handles[0], data);
    DestroyCanvasData(data);
    EXPECT_EQ(nullptr, handles[0].data);
    // Zero capacity is what separates destroying from clearing, which keeps its storage for reuse.
    EXPECT_EQ(0u, data.instructions.capacity());
    EXPECT_EQ(0u, data.handles.capacity());
    DestroyCanvasData(other);
}

namespace
{
// Builds a square whose canvasRect holds x, y, width and height, not two corners. A nonzero
// material and a vertex count above zero are both needed for it to count as drawable.
UIInstruction Quad(int material, float x, float y, float size = 10.0f, int texture = 0)
{
    UIInstruction instruction = MakeFreshUIInstruction();
    instruction.material = material;
    instruction.texture = texture;
    instruction.vertexCount = 4;
    instruction.canvasRect[0] = x;
    instruction.canvasRect[1] = y;
    instruction.canvasRect[2] = size;
    instruction.canvasRect[3] = size;
    return instruction;
}

// Has neither material nor vertices, so isNestedCanvas alone gets it a depth. It covers the
// default 10 by 10 area.
UIInstruction Placeholder(float x, float y)
{
    UIInstruction instruction = Quad(0, x, y);
    instruction.vertexCount = 0;
    instruction.isNestedCanvas = true;
    return instruction;
}

std::vector<int> Depths(const std::vector<UIInstruction>& instructions)
{
    // The caller supplies one entry per instruction. Undrawable instructions get an entry too,
    // with depth -1, so the result lines up with the input.
    std::vector<DepthSortEntry> entries(instructions.size());
    PrepareDepthEntries(instructions.data(), int(instructions.size()), entries.data());
    std::vector<int> depths;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(int(i), entries[i].index);
        depths.push_back(entries[i].depth);
    }
    return depths;
}

// The materials of the sorted output, in draw order.
std::vector<int> DrawOrder(std::vector<UIInstruction> instructions)
{
    // Stamps each instruction with its input position, so the returned list holds original indices
    // in draw order. The parameter is a copy, which leaves the caller's instructions unstamped.
    for (size_t i = 0; i < instructions.size(); ++i)
        instructions[i].sortIndex = int(i);
    std::vector<UIInstruction> out(instructions.size());
    // The output has room for the whole input, but undrawable instructions are dropped, so just
    // the first `written` elements hold results.
    const int written = SortForBatching(instructions.data(), int(instructions.size()), out.data());
    std::vector<int> order;
    for (int i = 0; i < written; ++i)
        order.push_back(out[size_t(i)].sortIndex);
    return order;
}
} // namespace

TEST(BatchSorting, OverlapDepths)
{
    // In the four-element case A spans x 0 to 10, B 8 to 18 and C 16 to 26. B meets A with another
    // material and gets 1. C misses A but meets B and gets 2, although it shares A's material. D
    // meets nothing and stays at 0.
    const struct
    {
        const char* what;
        std::vector<UIInstruction> input;
        // The expected depth is 0 when nothing earlier overlaps. Otherwise it is the largest depth
        // found below, with 1 added where the material or texture differs. Two placeholders both
        // have material 0 and texture 0, so they do not raise each other.
        std::vector<int> depths;
    } cases[] = {
        {"same material, all overlapping", {Quad(1, 0, 0), Quad(1, 5, 5), Quad(1, 2, 2)}, {0, 0, 0}},
        {"two materials overlapping", {Quad(1, 0, 0), Quad(2, 5, 5)}, {0, 1}},
        {"two materials apart", {Quad(1, 0, 0), Quad(2, 50, 50)}, {0, 0}},
        {"A, B over A, C over B only, D alone",
         {Quad(1, 0, 0), Quad(2, 8, 0), Quad(1, 16, 0), Quad(1, 100, 100)},
         {0, 1, 2, 0}},
        {"touching edges overlap", {Quad(1, 0, 0), Quad(2, 10, 0)}, {0, 1}},
        {"another texture counts as a change", {Quad(1, 0, 0, 10, 5), Quad(1, 5, 5, 10, 6)}, {0, 1}},
        {"placeholder over an element", {Quad(3, 0, 0), Placeholder(5, 5)}, {0, 1}},
        {"two placeholders share a depth", {Placeholder(0, 0), Placeholder(5, 5)}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.depths, Depths(c.input)) << c.what;

    // All three lie on the same spot. The last would get depth 1 if the first, with its different
    // material, still counted, so the 0 shows that skipped instructions lift nothing.
    std::vector<UIInstruction> undrawable = {Quad(1, 0, 0), Quad(0, 0, 0), Quad(2, 0, 0)};
    undrawable[0].vertexCount = 0;
    EXPECT_EQ((std::vector<int>{-1, -1, 0}), Depths(undrawable)) << "no vertices, no material";
}

// The last element sits at index 15, 16 or 32, on either side of multiples of 16, while the one
// element it overlaps is always index 0.
TEST(BatchSorting, GroupBoundariesAreSeenAcross)
{
    for (int count : {16, 17, 33})
    {
        // Disjoint elements of one material, then one of another material
        // over the first element: it must see element 0 in group 0.
        std::vector<UIInstruction> input;
        // Steps of 20 with sides of 10 leave gaps of 10, so these elements never touch and each
        // stays at depth 0.
        for (int i = 0; i < count - 1; ++i)
            input.push_back(Quad(1, float(i) * 20.0f, 0));
        input.push_back(Quad(2, 2, 2));
        const std::vector<int> depths = Depths(input);
        EXPECT_EQ(1, depths.back()) << count;
        for (int i = 0; i < count - 1; ++i)
            EXPECT_EQ(0, depths[size_t(i)]) << count << " " << i;
    }
    // An element far down a long list that overlaps only the first.
    std::vector<UIInstruction> input;
    for (int i = 0; i < 600; ++i)
        input.push_back(Quad(1 + i % 2, float(i) * 20.0f, 0));
    // Spans 1 to 11 and so meets just the first element, since the second starts at 20. Material 3
    // differs from both alternating materials, which gives depth 1.
    input.push_back(Quad(3, 1, 1));
    EXPECT_EQ(1, Depths(input).back());
}

namespace
{
// Every drawn element against every earlier one: the definition of a depth.
std::vector<int> DepthsByPairs(const std::vector<UIInstruction>& instructions)
{
    // -1 doubles as the mark for "not drawn", which the inner loop uses to skip such elements.
    std::vector<int> depths(instructions.size(), -1);
    // Axis 0 is x and 1 is y, with the matching size two places further on. A negative size puts
    // the max edge below the min edge: x 30 with width -20 gives 30 and 10, which overlaps just
    // those boxes that start at or before 10 and end at or after 30.
    auto edges = [](const UIInstruction& in, int axis, bool max) {
        return in.canvasRect[axis] + (max ? in.canvasRect[axis + 2] : 0.0f);
    };
    // The comparisons are strict, so boxes that share no more than an edge or a point still
    // overlap.
    auto overlap = [&](const UIInstruction& a, const UIInstruction& b) {
        for (int axis = 0; axis < 2; ++axis)
            if (edges(b, axis, false) > edges(a, axis, true) || edges(a, axis, false) > edges(b, axis, true))
                return false;
        return true;
    };
    for (size_t i = 0; i < instructions.size(); ++i)
    {
        const UIInstruction& in = instructions[i];
        if (!IsUIInstructionValid(in) && !in.isNestedCanvas)
            continue;
        int depth = 0;
        for (size_t j = 0; j < i; ++j)
        {
            const UIInstruction& other = instructions[j];
            if (depths[j] == -1 || !overlap(other, in))
                continue;
            const bool differs = other.material != in.material || other.texture != in.texture;
            // Takes the maximum over every overlapped element, not the most recent one: a depth 2
            // neighbour of the same material and a depth 1 neighbour of another both give 2.
            depth = std::max(depth, depths[j] + (differs ? 1 : 0));
        }
        depths[i] = depth;
    }
    return depths;
}
} // namespace

// Compares the sorter's depths with the plain pairwise definition on layouts that vary in density,
// element size and the share of very wide elements.
TEST(BatchSorting, DepthsMatchEveryPairOnMixedLayouts)
{
    // The seed is fixed, so repeated runs of one build see the same layouts and a failure can be
    // reproduced.
    std::mt19937 random(7);
    // Returns 0 to n - 1, which is why sizes are drawn with `size + 1` to include the largest. n
    // must be above zero.
    auto below = [&random](int n) { return int(random() % unsigned(n)); };
    const struct
    {
        const char* what;
        int count;
        int extent; // of the placement area
        int size;   // largest element side
        int wideEvery; // every n-th element spans most of the area; 0: none
        bool line;  // all on one row
    } layouts[] = {
        {"sparse small elements", 700, 2000, 20, 0, false},
        {"dense overlapping elements", 700, 200, 40, 0, false},
        {"small elements under a few wide panels", 900, 1000, 15, 60, false},
        {"elements on one row", 400, 3000, 30, 0, true},
        {"one wide panel after another", 120, 100, 10, 2, false},
    };
    for (const auto& layout : layouts)
    {
        std::vector<UIInstruction> input;
        for (int i = 0; i < layout.count; ++i)
        {
            const bool wide = layout.wideEvery != 0 && i % layout.wideEvery == 0;
            const float side = wide ? float(layout.extent) * 0.8f : float(below(layout.size + 1));
            // Shifting x by 50 places some elements at negative coordinates.
            UIInstruction quad = Quad(1 + below(3), float(below(layout.extent)) - 50.0f,
                                      layout.line ? 5.0f : float(below(layout.extent)), side, below(2));
            quad.canvasRect[3] = wide ? side : float(below(layout.size + 1));
            // Four of the sixteen values each produce one special case, and the other twelve leave
            // the element as it is.
            switch (below(16))
            {
                case 0: quad.vertexCount = 0; break; // not drawn
                case 1: quad = Placeholder(quad.canvasRect[0], quad.canvasRect[1]); break;
                case 2: quad.canvasRect[2] = -quad.canvasRect[2]; break; // negative size
                case 3: quad.canvasRect[2] = quad.canvasRect[3] = 0.0f; break;
                default: break;
            }
            input.push_back(quad);
        }
        EXPECT_EQ(DepthsByPairs(input), Depths(input)) << layout.what;
        // Changes the middle element after the first comparison and runs both methods again on
        // otherwise equal input. Its right edge becomes infinite while its height stays as it was.
        input[size_t(layout.count / 2)].canvasRect[2] = std::numeric_limits<float>::infinity();
        EXPECT_EQ(DepthsByPairs(input), Depths(input)) << layout.what << ", one of infinite width";
    }
    // Zero-sized boxes at one point overlap because the edges are equal. The third shares the
    // first's material but differs from the second, so it gets 1 + 1 = 2.
    const std::vector<UIInstruction> stacked = {Quad(1, 3, 3, 0), Quad(2, 3, 3, 0), Quad(1, 3, 3, 0)};
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Depths(stacked)) << "all in one point";
}

// Draw order goes by depth first, then by material, and elements equal in both keep their input
// order. In the first case elements 0 and 3 share depth 0 and material 1, so 3 moves ahead of 1
// and 2.
TEST(BatchSorting, DrawOrderDropsUndrawableInstructions)
{
    // D (material 1, alone) lands at depth 0 beside A.
    EXPECT_EQ((std::vector<int>{0, 3, 1, 2}),
              DrawOrder({Quad(1, 0, 0), Quad(2, 8, 0), Quad(1, 16, 0), Quad(1, 100, 100)}));
    EXPECT_EQ((std::vector<int>{1, 0}), DrawOrder({Quad(2, 0, 0), Quad(1, 50, 50)})) << "apart: by material";
    EXPECT_EQ((std::vector<int>{0, 1, 2}), DrawOrder({Quad(1, 0, 0), Quad(1, 5, 5), Quad(1, 2, 2)}));
    // One instruction lacks a material and the other lacks vertices, so each is dropped for a
    // different reason.
    std::vector<UIInstruction> none = {Quad(0, 0, 0), Quad(1, 0, 0)};
    none[1].vertexCount = 0;
    EXPECT_TRUE(DrawOrder(none).empty());
    // With a count of zero, null pointers are acceptable for both input and output.
    EXPECT_EQ(0, SortForBatching(nullptr, 0, nullptr));
}

TEST(BatchSorting, ScratchArraysUseTheStackBelow2000Bytes)
{
    // 20-byte entries: 99 need 1980 + 15 bytes, 100 need 2015.
    EXPECT_TRUE(UIScratchArray<DepthSortEntry>::FitsOnStack(99));
    EXPECT_FALSE(UIScratchArray<DepthSortEntry>::FitsOnStack(100));
    // These sizes sit on either side of the limit, so the two instances take different storage
    // paths.
    UIScratchArray<DepthSortEntry> small(99), large(100);
    EXPECT_FALSE(small.IsOnHeap());
    EXPECT_TRUE(large.IsOnHeap());
    // Writes the last of the 100 entries, to check that the heap block covers the full count.
    large[99].depth = 7;
    EXPECT_EQ(7, large[99].depth);
}
