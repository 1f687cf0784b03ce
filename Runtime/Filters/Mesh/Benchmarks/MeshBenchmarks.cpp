// Strip building against meshoptimizer's, and re-laying a full mesh into the
// hot/cold split against copying the same bytes.
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Graphics/TriStripper.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cstring>
#include <vector>

namespace
{
// A grid of about 100,000 triangles.
std::vector<uint32_t> Grid()
{
    const uint32_t size = 224;
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            const uint32_t a = y * (size + 1) + x, b = a + 1, c = a + size + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    return indices;
}

void BM_Stripify_100kTris(benchmark::State& state)
{
    const std::vector<uint32_t> indices = Grid();
    std::vector<uint32_t> strip;
    for (auto _ : state)
        benchmark::DoNotOptimize(Stripify(indices.data(), int(indices.size()), strip));
    state.counters["strip_length"] = double(strip.size());
}
BENCHMARK(BM_Stripify_100kTris);

void BM_MeshoptStripify_100kTris(benchmark::State& state)
{
    const std::vector<uint32_t> indices = Grid();
    std::vector<uint32_t> strip(meshopt_stripifyBound(indices.size()));
    size_t length = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(length = meshopt_stripify(strip.data(), indices.data(), indices.size(), 225 * 225, 0));
    state.counters["strip_length"] = double(length);
}
BENCHMARK(BM_MeshoptStripify_100kTris);

constexpr uint32_t kVertices = 65535;

void BM_ResizeVertices_65k_ToHotCold(benchmark::State& state)
{
    VertexData source;
    source.Resize(kVertices, kAllVertexChannelsMask, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    std::memset(source.m_Data, 0x3F, source.m_DataSize);
    for (auto _ : state)
    {
        VertexData split(source, kAllVertexChannelsMask, VertexDataInfo::kVertexStreamsSkinnedHotColdSplit,
                         VertexDataInfo::kVertexChannelsDefault);
        benchmark::DoNotOptimize(split.m_Data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.m_DataSize);
}
BENCHMARK(BM_ResizeVertices_65k_ToHotCold);

void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t(kVertices) * 60;
    std::vector<uint8_t> from(bytes, 0x3F), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Memcpy);
} // namespace

BENCHMARK_MAIN();
