// A three-key min-max curve evaluated at per-particle ages: through its
// fitted polynomial form against through the keyed curve it came from, in
// the same run. BM_OptimizedCurve_Evaluate also times the keyed loop itself
// and reports keyed_per_optimized (the goal is at least 3).
//
// One simulation step of five modules (initial, velocity, force, colour,
// size) over 100,000 particles against copying the same arrays with memcpy.
// BM_Step_100k_FiveModules also times the copy itself and reports
// step_per_memcpy (the goal is at most 4).

#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Math/Rand.h"

#include <cstring>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
const int kParticles = 4096;

// The keyframe constructor takes only time and value, so the tangents are set afterwards.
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
    // The keys were written straight into the keyed curve, so the fitted form has to be rebuilt
    // before the optimized evaluation reads it. Any later change to the keys needs the same call.
    curve.RebuildCurves();
    return curve;
}

// Normalised ages of particles born at random times, in storage order.
std::vector<float> Ages()
{
    // A fixed seed gives the optimized and the keyed benchmark the same ages, and the same ones on
    // the next run.
    Rand rand(108);
    std::vector<float> ages(kParticles);
    for (float& age : ages)
        age = rand.GetFloat();
    return ages;
}

// Summing uses every evaluated value, so the compiler can't drop part of the loop once the caller
// consumes the sum. KeyedPass must stay identical apart from the evaluation mode, or the ratio
// would measure something else.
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

// Returns the time of 64 passes, not of one, so the result is only good for ratios between calls
// of this function. The fastest repeat is taken because interruptions can only lengthen a run.
template<class Pass>
double FastestPassSeconds(Pass pass, int repeats)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        // One pass is short; 64 of them, 262,144 evaluations, make the clock's own cost and
        // resolution matter less.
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
    // Both forms are timed after the benchmark loop, so they don't add to its reported time, and
    // close together, so they meet similar machine conditions.
    const double optimized = FastestPassSeconds([&] { return OptimizedPass(curve, ages); }, 20);
    const double keyed = FastestPassSeconds([&] { return KeyedPass(curve, ages); }, 20);
    // Above 1 means the fitted form is faster: 3 ms keyed against 1 ms optimized reports 3.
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

const size_t kStepParticles = 100000;

// A curve over the age from a to b (one straight segment, optimizable).
void SetLine(MinMaxCurve& curve, float a, float b)
{
    // The keys are one time unit apart, so b - a is the slope of the line between them. With that
    // slope as the tangent at both ends the cubic becomes straight: from 0.2 to 1.5 the slope is
    // 1.3 and the middle is 0.85.
    const float slope = b - a;
    const AnimationCurve::Keyframe keys[2] = {Key(0.0f, a, slope, slope), Key(1.0f, b, slope, slope)};
    curve.keyedCurves.max.Assign(keys, keys + 2);
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 1.0f;
    curve.RebuildCurves();
}

// A system in flight: particles of every age, gravity on, the modules with
// curves over the age (the optimized paths) and a colour gradient.
struct StepFixture
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
    InitialModule initial;
    VelocityModule velocity;
    ForceModule force;
    ColorModule color;
    SizeModule size;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;

    // The two drawing arrays get their full size here because Step copies into them with memcpy,
    // which doesn't grow a vector.
    StepFixture() : colors(kStepParticles), sizes(kStepParticles)
    {
        state.physicsGravity = Vector3f(0, -9.81f, 0);
        initial.SetGravityModifier(1.0f);
        SetLine(velocity.GetXCurve(), 0.0f, 1.0f);
        SetLine(velocity.GetYCurve(), 1.0f, 0.0f);
        SetLine(velocity.GetZCurve(), 0.5f, 2.0f);
        SetLine(force.GetXCurve(), 0.0f, 2.0f);
        // Equal ends give slope 0, a constant force that still goes through a curve.
        SetLine(force.GetYCurve(), 1.0f, 1.0f);
        SetLine(force.GetZCurve(), -1.0f, 0.0f);
        const GradientNEW::ColorKey keys[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0.5f, 0), 0), GradientNEW::ColorKey(ColorRGBAf(0, 0, 1), 1)};
        const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1, 0), GradientNEW::AlphaKey(0, 1)};
        color.GetGradient().maxGradient.SetKeys(keys, 2, alphas, 2);
        color.GetGradient().minMaxState = kMinMaxGradientGradient;
        SetLine(size.GetCurve(), 0.2f, 1.5f);

        Rand rand(11);
        // The arrays must have their size before the loop writes to them by index.
        particles.array_resize(kStepParticles);
        for (size_t i = 0; i < kStepParticles; ++i)
        {
            particles.position[i] = Vector3f(rand.GetSignedFloat(), rand.GetSignedFloat(), rand.GetSignedFloat());
            particles.velocity[i] = Vector3f(0, 0, 1);
            particles.animatedVelocity[i] = Vector3f::zero;
            particles.rotation[i] = 0.0f;
            particles.size[i] = 1.0f;
            particles.color[i] = ColorRGBA32(255, 255, 255, 255);
            particles.randomSeed[i] = rand.Get();
            particles.startLifetime[i] = 5.0f;
            // Lifetimes from 0 up to the start lifetime of 5 spread the particles over the whole
            // range of the curves; a draw of 0.25 gives 1.25.
            particles.lifetime[i] = 5.0f * rand.GetFloat();
        }
    }

    // One sub-step: the modules of the step, then the drawing pass's colour
    // and size copies.
    void Step(float dt)
    {
        initial.Update(settings, state, particles, 0, kStepParticles, dt);
        velocity.Update(settings, state, particles, 0, kStepParticles);
        force.Update(settings, state, particles, 0, kStepParticles, dt);
        // The colour module is handed this copy and not the particles' own colours, so each step
        // starts again from the base colour and the gradient doesn't build up over steps. The
        // sizes below work the same way.
        std::memcpy(colors.data(), particles.color.data(), kStepParticles * sizeof(ColorRGBA32));
        color.Update(particles, colors.data(), 0, kStepParticles);
        std::memcpy(sizes.data(), particles.size.data(), kStepParticles * sizeof(float));
        size.Update(particles, sizes.data(), 0, kStepParticles);
        // The update's end-of-frame guard (it removes nothing here).
        RemoveNonFiniteParticles(particles);
    }
};

// Copies of the arrays the step reads or writes: the particle arrays it
// touches and the two drawing copies.
struct MemcpyFixture
{
    // Held by reference, so the step fixture must outlive this one.
    StepFixture& source;
    ParticleSystemParticles target;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;

    explicit MemcpyFixture(StepFixture& from) : source(from), colors(kStepParticles), sizes(kStepParticles)
    {
        target.array_resize(kStepParticles);
    }

    // Both arrays must hold at least kStepParticles elements; nothing here checks it. T must be
    // trivially copyable, since the bytes are copied without running constructors.
    template<class T>
    static void Copy(T* to, const T* from)
    {
        std::memcpy(to, from, kStepParticles * sizeof(T));
    }

    // Copies eight particle arrays and the two drawing arrays. Rotation is left out, so it doesn't
    // count towards the baseline. A module added to Step that touches another array needs that
    // array here too, or step_per_memcpy rises for the wrong reason.
    void Pass()
    {
        const ParticleSystemParticles& p = source.particles;
        Copy(target.position.data(), p.position.data());
        Copy(target.velocity.data(), p.velocity.data());
        Copy(target.animatedVelocity.data(), p.animatedVelocity.data());
        Copy(target.size.data(), p.size.data());
        Copy(target.color.data(), p.color.data());
        Copy(target.randomSeed.data(), p.randomSeed.data());
        Copy(target.lifetime.data(), p.lifetime.data());
        Copy(target.startLifetime.data(), p.startLifetime.data());
        Copy(colors.data(), source.colors.data());
        Copy(sizes.data(), source.sizes.data());
    }
};

// Times a single call per repeat, unlike FastestPassSeconds, because one pass over 100,000
// particles is long enough to measure.
template<class Pass>
double FastestSeconds(Pass pass, int repeats)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        pass();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_Step_100k_FiveModules(benchmark::State& state)
{
    StepFixture step;
    for (auto _ : state)
    {
        // The particles aren't reset between steps, so each step goes on from the state the last
        // one left.
        step.Step(0.016f);
        // Exposing the pointer and then clobbering memory makes the compiler treat the written
        // arrays as read, so it can't discard the stores.
        benchmark::DoNotOptimize(step.particles.velocity.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStepParticles);
    MemcpyFixture copy(step);
    const double stepSeconds = FastestSeconds([&] { step.Step(0.016f); }, 30);
    const double copySeconds = FastestSeconds([&] {
        copy.Pass();
        benchmark::ClobberMemory();
    }, 30);
    // A step of 400 µs against a copy of 100 µs reports 4, just within the goal.
    state.counters["step_per_memcpy"] = stepSeconds / copySeconds;
}
BENCHMARK(BM_Step_100k_FiveModules)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_ParticleArrays(benchmark::State& state)
{
    // Only supplies arrays to copy from; it is never stepped here.
    StepFixture step;
    MemcpyFixture copy(step);
    for (auto _ : state)
    {
        copy.Pass();
        benchmark::DoNotOptimize(copy.target.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStepParticles);
}
BENCHMARK(BM_Memcpy_ParticleArrays)->Unit(benchmark::kMicrosecond);
} // namespace

// Defines main, so it stays outside the unnamed namespace, and only one file linked into a program
// may have it.
BENCHMARK_MAIN();
