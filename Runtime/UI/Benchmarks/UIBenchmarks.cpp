// Batch sorting of 10,000 disjoint elements (the overlap search finds
// nothing, so the depth pass is all skipping) against std::sort of the same
// 10,000 depth-sort entries alone.
#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/CanvasData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
const int kCount = 10000;

// A 100 x 100 grid of 8 x 8 quads 10 apart, in four materials and two textures.
std::vector<UI::UIInstruction> DisjointQuads()
{
    std::vector<UI::UIInstruction> instructions;
    for (int i = 0; i < kCount; ++i)
    {
        UI::UIInstruction instruction = UI::MakeFreshUIInstruction();
        instruction.material = 1 + i % 4;
        instruction.texture = 1 + i % 2;
        instruction.sortIndex = i;
        instruction.vertexCount = 4;
        instruction.canvasRect[0] = float(i % 100) * 10.0f;
        instruction.canvasRect[1] = float(i / 100) * 10.0f;
        instruction.canvasRect[2] = 8.0f;
        instruction.canvasRect[3] = 8.0f;
        instructions.push_back(instruction);
    }
    return instructions;
}

void BM_SortForBatching_10000Disjoint(benchmark::State& state)
{
    const std::vector<UI::UIInstruction> instructions = DisjointQuads();
    std::vector<UI::UIInstruction> out(instructions.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(UI::SortForBatching(instructions.data(), kCount, out.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortForBatching_10000Disjoint);

void BM_StdSort_10000Entries(benchmark::State& state)
{
    const std::vector<UI::UIInstruction> instructions = DisjointQuads();
    std::vector<UI::DepthSortEntry> prepared(instructions.size());
    UI::PrepareDepthEntries(instructions.data(), kCount, prepared.data());
    std::vector<UI::DepthSortEntry> entries(prepared.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        entries = prepared;
        state.ResumeTiming();
        std::sort(entries.begin(), entries.end());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdSort_10000Entries);
} // namespace

BENCHMARK_MAIN();
