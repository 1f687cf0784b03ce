// A three-key min-max curve evaluated at per-particle ages: through its
// fitted polynomial form against through the keyed curve it came from, in
// the same run. BM_OptimizedCurve_Evaluate also times the keyed loop itself
// and reports keyed_per_optimized (the goal is at least 3).

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Rand.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
const int kParticles = 4096;

AnimationCurve::Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    AnimationCurve::Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// A size-over-lifetime shape: rises, peaks, falls.
MinMaxCurve MakeCurve()
{
    MinMaxCurve curve;
    const AnimationCurve::Keyframe keys[3] = {Key(0.0f, 0.2f, 0.0f, 3.0f), Key(0.4f, 1.0f, 0.0f, 0.0f), Key(1.0f, 0.0f, -2.0f, 0.0f)};
    curve.keyedCurves.max.Assign(keys, keys + 3);
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 2.0f;
    curve.RebuildCurves();
    return curve;
}

// Normalised ages of particles born at random times, in storage order.
std::vector<float> Ages()
{
    Rand rand(108);
    std::vector<float> ages(kParticles);
    for (float& age : ages)
        age = rand.GetFloat();
    return ages;
}

float OptimizedPass(const MinMaxCurve& curve, const std::vector<float>& ages)
{
    float sum = 0.0f;
    for (float t : ages)
        sum += EvaluateCurve<kCurveEvalOptimized>(curve, t, 1.0f);
    return sum;
}

float KeyedPass(const MinMaxCurve& curve, const std::vector<float>& ages)
{
    float sum = 0.0f;
    for (float t : ages)
        sum += EvaluateCurve<kCurveEvalKeyed>(curve, t, 1.0f);
    return sum;
}

template<class Pass>
double FastestPassSeconds(Pass pass, int repeats)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 64; ++i)
            benchmark::DoNotOptimize(pass());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_OptimizedCurve_Evaluate(benchmark::State& state)
{
    const MinMaxCurve curve = MakeCurve();
    const std::vector<float> ages = Ages();
    for (auto _ : state)
        benchmark::DoNotOptimize(OptimizedPass(curve, ages));
    state.SetItemsProcessed(state.iterations() * kParticles);
    const double optimized = FastestPassSeconds([&] { return OptimizedPass(curve, ages); }, 20);
    const double keyed = FastestPassSeconds([&] { return KeyedPass(curve, ages); }, 20);
    state.counters["keyed_per_optimized"] = keyed / optimized;
}
BENCHMARK(BM_OptimizedCurve_Evaluate);

void BM_KeyedCurve_Evaluate(benchmark::State& state)
{
    const MinMaxCurve curve = MakeCurve();
    const std::vector<float> ages = Ages();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedPass(curve, ages));
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_KeyedCurve_Evaluate);
} // namespace

BENCHMARK_MAIN();
