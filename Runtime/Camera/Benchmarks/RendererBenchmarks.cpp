// A frame's worth of one-frame renderers made and cleared, against plain
// malloc and free of blocks of the same size: the pools must keep per-frame
// creation well below general allocation. Sprite renderers also fill their
// texture properties each.
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
const int kCount = 10000;

void BM_IntermediateAddClear_10k(benchmark::State& state)
{
    IntermediateRenderers list;
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 3) = 3.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            AddMeshIntermediateRenderer(matrix, nullptr, PPtr<Tovix::Material>(), i & 31, true, true, 0, &list);
        list.Clear(0);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_SpriteIntermediateAddClear_10k(benchmark::State& state)
{
    SpriteRenderer::InitializeClass(); // the texture property names
    IntermediateRenderers list;
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 3) = 3.0f;
    const ColorRGBA32 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            AddSpriteIntermediateRenderer(matrix, nullptr, PPtr<Tovix::Material>(), i & 31, white, &list);
        list.Clear(0);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_MallocFree_10k(benchmark::State& state)
{
    std::vector<void*> blocks(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            blocks[size_t(i)] = std::malloc(sizeof(MeshIntermediateRenderer));
        benchmark::DoNotOptimize(blocks.data());
        for (int i = 0; i < kCount; ++i)
            std::free(blocks[size_t(i)]);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
} // namespace

BENCHMARK(BM_IntermediateAddClear_10k);
BENCHMARK(BM_SpriteIntermediateAddClear_10k);
BENCHMARK(BM_MallocFree_10k);
BENCHMARK_MAIN();
