// The whole error refresh of a 1025 x 1025 heightmap (every patch of every
// level) against m_Levels plain passes over the same 16-bit samples, the
// floor any error computation that visits each sample once per level has.
#include "Runtime/Terrain/Heightmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
Heightmap& Hills()
{
    static Heightmap* map = [] {
        Heightmap* m = new Heightmap(nullptr);
        m->SetResolution(1025);
        m->SetSize(Vector3f(1024, 200, 1024));
        std::mt19937 random(3);
        std::vector<float> heights(1025 * 1025);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = float(random() % 32767) / 32766.0f;
        m->SetHeights(0, 0, 1025, 1025, heights.data(), true);
        return m;
    }();
    return *map;
}
} // namespace

static void BM_PrecomputeError_1025(benchmark::State& state)
{
    Heightmap& map = Hills();
    for (auto _ : state)
    {
        map.PrecomputeError(0, 0, map.GetWidth(), map.GetHeight(), false);
        benchmark::DoNotOptimize(map.GetPrecomputedErrors().data());
    }
}
BENCHMARK(BM_PrecomputeError_1025)->Unit(benchmark::kMillisecond);

static void BM_Int16Passes_1025(benchmark::State& state)
{
    Heightmap& map = Hills();
    const std::vector<int16_t>& samples = map.GetHeightsRaw();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int level = 0; level < map.GetLevels(); ++level)
        {
            for (int16_t s : samples)
                sum += s;
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Int16Passes_1025)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
