// Forward sampling of 256 streamed curves against a bare Horner loop over the
// same kind of coefficients laid flat: the cost of the seek cache and of the
// stream layout per curve-sample.

#include "Runtime/kinemar/Tests/KeyStreamWriter.h"
#include "Runtime/kinemar/animation/ClipSampling.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const std::uint32_t kCurves = 256;
const float kDuration = 60.0f;
const float kFrame = 1.0f / 60.0f;

struct StreamedClipData
{
    StreamedClipData()
    {
        std::mt19937 random(42u);
        // Keys on a 1/30 s grid, one grid point in eight on average per curve.
        cubics = kinemar_test::MakeSparseRandomCubics(kCurves, kDuration, 1.0f / 30.0f, 0.125f, random);
        clip = kinemar::animation::CreateClipSimple(alloc);
        kinemar_test::SetStreamedClip(clip->m_StreamedClip, kinemar_test::WriteKeyStream(cubics), kCurves, alloc);
    }
    kinemar::memory::KinemarAllocator alloc{kMemAnimation};
    kinemar_test::PiecewiseCubics cubics;
    kinemar::animation::Clip* clip = nullptr;
};

const StreamedClipData& Data()
{
    static const StreamedClipData data;
    return data;
}
} // namespace

static void BM_StreamedClip_Forward_256(benchmark::State& state)
{
    const StreamedClipData& data = Data();
    kinemar::memory::KinemarAllocator alloc{kMemAnimation};
    kinemar::animation::ClipMemory* memory = kinemar::animation::CreateClipMemory(data.clip, alloc);
    std::vector<float> out(kCurves);
    float t = 0.0f;
    for (auto _ : state)
    {
        kinemar::animation::SampleClip(data.clip->m_StreamedClip, memory->m_StreamedClipCache, t, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        t += kFrame;
        if (t > kDuration)
            t = 0.0f;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kCurves);
    kinemar::animation::DestroyClipMemory(memory, alloc);
}
BENCHMARK(BM_StreamedClip_Forward_256);

static void BM_HornerFlat_256(benchmark::State& state)
{
    // The first real segment of every curve, one array per coefficient.
    const StreamedClipData& data = Data();
    std::vector<float> start(kCurves), c0(kCurves), c1(kCurves), c2(kCurves), c3(kCurves), out(kCurves);
    for (std::uint32_t i = 0; i < kCurves; ++i)
    {
        const kinemar_test::CubicKey& key = data.cubics.curves[i][1];
        start[i] = key.time;
        c0[i] = key.c[0];
        c1[i] = key.c[1];
        c2[i] = key.c[2];
        c3[i] = key.c[3];
    }
    float t = 0.0f;
    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < kCurves; ++i)
        {
            const float d = t - start[i];
            out[i] = ((c0[i] * d + c1[i]) * d + c2[i]) * d + c3[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        t += kFrame;
        if (t > kDuration)
            t = 0.0f;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kCurves);
}
BENCHMARK(BM_HornerFlat_256);

BENCHMARK_MAIN();
