// Curve evaluation through the cache, matrix array products against the same
// products through GLM, and point transforms.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"

#include <benchmark/benchmark.h>
#include <glm/mat4x4.hpp>

#include <random>
#include <vector>

namespace
{
const size_t kMillion = 1 << 20;

std::vector<Matrix4x4f> RandomMatrices(size_t count, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> range(-2.0f, 2.0f);
    std::vector<Matrix4x4f> matrices(count);
    for (Matrix4x4f& m : matrices)
        for (float& e : m.m_Data)
            e = range(engine);
    return matrices;
}

// A sequential sweep over a curve of 64 keys: most evaluations hit the cache.
void BM_CurveEvaluate_Cached(benchmark::State& state)
{
    AnimationCurve curve;
    std::mt19937 engine(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < 64; ++i)
    {
        KeyframeTpl<float> key(float(i), value(engine));
        key.inSlope = key.outSlope = value(engine);
        curve.AddKey(key);
    }
    const int kSteps = 4096;
    const float step = 63.0f / kSteps;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSteps; ++i)
            sum += curve.Evaluate(i * step);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_CurveEvaluate_Cached);

// Both sides start from the same matrices and write a result that was filled
// before timing (the GLM vector is value-initialised), so neither pays for
// faulting in fresh pages inside the timed loop.
void MultiplyMatrixArray(benchmark::State& state, size_t count)
{
    const std::vector<Matrix4x4f> a = RandomMatrices(count, 2);
    const std::vector<Matrix4x4f> b = RandomMatrices(count, 3);
    std::vector<Matrix4x4f> result(count, Matrix4x4f::identity);
    for (auto _ : state)
    {
        MultiplyMatrixArray4x4(a.data(), b.data(), result.data(), count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void GlmMultiply(benchmark::State& state, size_t count)
{
    const std::vector<Matrix4x4f> sourceA = RandomMatrices(count, 2);
    const std::vector<Matrix4x4f> sourceB = RandomMatrices(count, 3);
    std::vector<glm::mat4> a(count), b(count), result(count);
    for (size_t i = 0; i < count; ++i)
    {
        for (int e = 0; e < 16; ++e)
        {
            a[i][e / 4][e % 4] = sourceA[i][e];
            b[i][e / 4][e % 4] = sourceB[i][e];
        }
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
            result[i] = a[i] * b[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// A million products stream 192 MB through memory; 4096 stay in the cache and
// show the arithmetic itself.
const size_t kCacheResident = 4096;

void BM_MultiplyMatrixArray_1M(benchmark::State& state) { MultiplyMatrixArray(state, kMillion); }
BENCHMARK(BM_MultiplyMatrixArray_1M)->Unit(benchmark::kMillisecond);
void BM_GlmMultiply_1M(benchmark::State& state) { GlmMultiply(state, kMillion); }
BENCHMARK(BM_GlmMultiply_1M)->Unit(benchmark::kMillisecond);
void BM_MultiplyMatrixArray_4K(benchmark::State& state) { MultiplyMatrixArray(state, kCacheResident); }
BENCHMARK(BM_MultiplyMatrixArray_4K)->Unit(benchmark::kMicrosecond);
void BM_GlmMultiply_4K(benchmark::State& state) { GlmMultiply(state, kCacheResident); }
BENCHMARK(BM_GlmMultiply_4K)->Unit(benchmark::kMicrosecond);

void BM_TransformPoints3x4_1M(benchmark::State& state)
{
    std::mt19937 engine(4);
    std::uniform_real_distribution<float> range(-100.0f, 100.0f);
    std::vector<Vector3f> input(kMillion), output(kMillion);
    for (Vector3f& p : input)
        p = Vector3f(range(engine), range(engine), range(engine));
    const Matrix4x4f m = RandomMatrices(1, 5)[0];
    for (auto _ : state)
    {
        TransformPoints3x4(m, input.data(), output.data(), int(kMillion));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMillion);
}
BENCHMARK(BM_TransformPoints3x4_1M)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
