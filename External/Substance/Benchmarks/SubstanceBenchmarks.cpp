// One 512 x 512 DXT5 output of the fixture's noise, rendered, shuffled and
// compressed by the kit, against stb_dxt alone compressing the same output's
// RGBA pixels: what the kit adds to the compression it cannot avoid.
#include "External/Substance/Tests/SubstanceFixture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

using namespace SubstanceFixture;

namespace
{
const int kSide = 512;

// A linked noise output of the format at 512 x 512, one level.
struct NoiseKit : Kit
{
    explicit NoiseKit(unsigned format)
    {
        Push(FixturePackage());
        output = Create(Copy(kNoise), format, 1);
        Link();
        const int32_t size[4] = {9, 9, 0, 0};
        substanceHandlePushSetInput(handle, 0, unsigned(InputIndex(kTilesSize)), kSubstanceInputInteger2, size, 0);
    }
    uint32_t output = 0;
};

void BM_KitOutput_DXT5_512(benchmark::State& state)
{
    NoiseKit kit(kSubstancePixelDXT5);
    for (auto _ : state)
    {
        const SubstanceTextureRecord record = kit.Render(kit.output);
        benchmark::DoNotOptimize(record.buffer);
        CountingAllocator::Free(record.buffer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_KitOutput_DXT5_512)->Unit(benchmark::kMillisecond);

void BM_StbDxt_DXT5_512(benchmark::State& state)
{
    NoiseKit kit(kSubstancePixelRGBA8);
    const SubstanceTextureRecord record = kit.Render(kit.output);
    const uint8_t* rgba = static_cast<const uint8_t*>(record.buffer);
    std::vector<uint8_t> blocks(size_t(kSide / 4) * (kSide / 4) * 16);
    for (auto _ : state)
    {
        uint8_t* out = blocks.data();
        for (int y = 0; y < kSide; y += 4)
            for (int x = 0; x < kSide; x += 4)
            {
                uint8_t block[64];
                for (int r = 0; r < 4; ++r)
                    std::memcpy(block + r * 16, rgba + (size_t(y + r) * kSide + size_t(x)) * 4, 16);
                stb_compress_dxt_block(out, block, 1, STB_DXT_NORMAL);
                out += 16;
            }
        benchmark::DoNotOptimize(blocks.data());
    }
    CountingAllocator::Free(record.buffer);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_StbDxt_DXT5_512)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
