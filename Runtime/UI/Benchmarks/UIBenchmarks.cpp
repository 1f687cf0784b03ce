// Batch sorting of 10,000 disjoint elements (the overlap search finds
// nothing, so the depth pass is all skipping) against std::sort of the same
// 10,000 depth-sort entries alone; and the whole batch build of 10,000
// quads (sort, runs, mesh, vertex and index fill) against a plain copy of
// their vertex bytes. The batch build also runs at 1,000 and 40,000 quads:
// its time should grow with the count, not faster.
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/UI/BatchGeneration.h"
#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIVertex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const int kCount = 10000;

// Rows of 100 quads of 8 x 8, 10 apart, in four materials and two textures.
std::vector<UI::UIInstruction> DisjointQuads(int count = kCount)
{
    std::vector<UI::UIInstruction> instructions;
    for (int i = 0; i < count; ++i)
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

// The quads of the grid with their vertices, each placed by its transform:
// one material per 10,000, so that every run fits one mesh.
struct QuadCanvas
{
    std::vector<UI::UIVertex> vertices;
    std::vector<UI::UIInstruction> instructions;

    explicit QuadCanvas(int count = kCount) : vertices(size_t(count) * 4), instructions(DisjointQuads(count))
    {
        const Vector3f corners[4] = {{0, 0, 0}, {0, 8, 0}, {8, 8, 0}, {8, 0, 0}};
        for (int i = 0; i < count; ++i)
        {
            for (int k = 0; k < 4; ++k)
            {
                UI::UIVertex& v = vertices[size_t(i) * 4 + size_t(k)];
                v = UI::UIVertex();
                v.position = corners[k];
                v.normal = Vector3f(0, 0, -1);
                v.color = ColorRGBA32(255, 255, 255, 255);
                v.uv0 = Vector2f(corners[k].x / 8.0f, corners[k].y / 8.0f);
            }
            UI::UIInstruction& instruction = instructions[size_t(i)];
            instruction.material = 1 + i / kCount;
            instruction.texture = 0;
            instruction.transform = Matrix4x4f::identity;
            instruction.transform.SetTranslate(Vector3f(instruction.canvasRect[0], instruction.canvasRect[1], 0));
            instruction.vertices = &vertices[size_t(i) * 4];
        }
    }
};

void CreateBatchOutputOf(benchmark::State& state, int count)
{
    static bool started = false;
    if (!started)
    {
        StartObjectModelForTests();
        started = true;
    }
    const QuadCanvas canvas(count);
    std::map<unsigned, UI::BatchOutput> outputs;
    for (auto _ : state)
    {
        UI::CreateBatchOutput(canvas.instructions.data(), count, 1.0f, outputs);
        benchmark::ClobberMemory();
    }
    UI::DestroyBatchOutput(outputs);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_CreateBatchOutput_1000Quads(benchmark::State& state)
{
    CreateBatchOutputOf(state, 1000);
}
BENCHMARK(BM_CreateBatchOutput_1000Quads);

void BM_CreateBatchOutput_10000Quads(benchmark::State& state)
{
    CreateBatchOutputOf(state, kCount);
}
BENCHMARK(BM_CreateBatchOutput_10000Quads);

void BM_CreateBatchOutput_40000Quads(benchmark::State& state)
{
    CreateBatchOutputOf(state, 40000);
}
BENCHMARK(BM_CreateBatchOutput_40000Quads);

void MemcpyQuadVerticesOf(benchmark::State& state, int count)
{
    const QuadCanvas canvas(count);
    std::vector<UI::UIVertex> copy(canvas.vertices.size());
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(copy.data()), canvas.vertices.data(), canvas.vertices.size() * sizeof(UI::UIVertex));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Memcpy_10000QuadVertices(benchmark::State& state)
{
    MemcpyQuadVerticesOf(state, kCount);
}
BENCHMARK(BM_Memcpy_10000QuadVertices);

// The copy at the largest batch build's size: what the memory alone costs
// once the vertices no longer fit the caches.
void BM_Memcpy_40000QuadVertices(benchmark::State& state)
{
    MemcpyQuadVerticesOf(state, 40000);
}
BENCHMARK(BM_Memcpy_40000QuadVertices);
} // namespace

BENCHMARK_MAIN();
