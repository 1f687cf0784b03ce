// One humanoid clip of all 134 muscle-clip curves, sampled and evaluated per
// frame, with every curve streamed against every curve dense; and building
// that clip from its curves (for reference).

#include "Runtime/Animation/KinemarClipBuilder.h"
#include "Runtime/kinemar/animation/ClipMuscleEvaluation.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kinemar::animation;

namespace
{
const float kLength = 4.0f;
const float kKeyRate = 30.0f;
const float kFrame = 1.0f / 60.0f;

// The attribute is the muscle curve's index itself, so curve c of Curves() drives muscle curve c
// of the clip.
TovixEngine::Animation::GenericBinding MuscleBinding(int curveIndex)
{
    TovixEngine::Animation::GenericBinding binding;
    binding.attribute = std::uint32_t(curveIndex);
    binding.classID = TovixEngine::Animation::kAnimatorClassID;
    binding.customType = TovixEngine::Animation::kBindMuscle;
    return binding;
}

// Curve i: a sine of its own frequency keyed at the sample rate (dense unless
// forced streamed); quaternion w curves stay near 1.
std::vector<AnimationCurve> MakeCurves()
{
    std::vector<AnimationCurve> curves(s_ClipMuscleCurveCount);
    // 4 s at 30 keys a second are 120 steps. The loop below includes both ends, so each curve gets
    // 121 keys, the last one at exactly 4 s.
    const int steps = int(kLength * kKeyRate);
    for (int c = 0; c < s_ClipMuscleCurveCount; ++c)
    {
        // Picks the seventh curve of each of the first six groups of seven: 6, 13, 20, 27, 34 and
        // 41.
        const bool w = c < 42 && c % 7 == 6;
        // The frequencies rise from 1 radian a second at curve 0 to 7.65 at curve 133, so no two
        // curves are alike.
        const float omega = 1.0f + 0.05f * float(c);
        std::vector<KeyframeTpl<float>> keys;
        for (int i = 0; i <= steps; ++i)
        {
            const float t = float(i) / kKeyRate;
            KeyframeTpl<float> key(t, (w ? 1.0f : 0.0f) + 0.3f * std::sin(omega * t));
            // The exact derivative of the sine above, so the curve between keys stays close to the
            // sine.
            key.inSlope = key.outSlope = 0.3f * omega * std::cos(omega * t);
            keys.push_back(key);
        }
        curves[size_t(c)].Assign(keys.data(), keys.data() + keys.size());
    }
    return curves;
}

// Made on the first call and kept, so the builds share one set of curves and a timed build does
// not include making them.
const std::vector<AnimationCurve>& Curves()
{
    static const std::vector<AnimationCurve> curves = MakeCurves();
    return curves;
}

// Returns null if the builder cannot be prepared. The clip is built with the caller's allocator,
// so the caller must keep that alive for as long as it uses the result.
ClipMuscleConstant* Build(bool streamed, kinemar::memory::Allocator& alloc,
                          TovixEngine::Animation::AnimationClipBindingConstant& bindings)
{
    KinemarClipBuilder builder;
    // All curves have to be added before PrepareClipBuilder, and the clip is built only from a
    // prepared builder.
    for (int c = 0; c < s_ClipMuscleCurveCount; ++c)
        AddGenericCurveToClipBuilder(Curves()[size_t(c)], MuscleBinding(c), builder, streamed);
    if (!PrepareClipBuilder(builder))
        return nullptr;
    AnimationClipSettings settings;
    settings.m_StopTime = kLength;
    settings.m_LoopTime = true;
    settings.m_LoopBlend = true;
    return BuildMuscleClip(builder, settings, true, bindings, alloc);
}

void MuscleLeaf(benchmark::State& state, bool streamed)
{
    InitializeMuscleClipTables();
    kinemar::memory::ChainedAllocator arena;
    TovixEngine::Animation::AnimationClipBindingConstant bindings;
    ClipMuscleConstant* constant = Build(streamed, arena, bindings);
    if (constant == nullptr)
    {
        state.SkipWithError("the clip did not build");
        return;
    }
    const Clip& clip = *constant->m_Clip.Get();
    // The builder is asked for an encoding, and this checks that it used that one for every curve.
    // A mix would be timed under the wrong name. Both early returns come before the clip memory
    // and output exist, so they have nothing to destroy.
    if ((streamed ? clip.m_StreamedClip.curveCount : clip.m_DenseClip.m_CurveCount) != 134u)
    {
        state.SkipWithError("the curves are not all of the encoding measured");
        return;
    }
    kinemar::memory::KinemarAllocator alloc(kMemAnimation);
    ClipMemory* memory = CreateClipMemory(&clip, alloc);
    ClipOutput* output = CreateClipOutput(&clip, alloc);
    MotionOutput motion;
    MotionOutputClear(&motion);
    kinemar::human::HumanPose pose;
    ClipMuscleInput input; // no match target: the stop's root and motion
    // Time here is a fraction of the clip: (1/60) / 4 = 1/240 for each iteration, so 240
    // iterations play one loop.
    const float step = kFrame / kLength;
    for (auto _ : state)
    {
        // The old time is saved before the step, as the motion of a frame is measured between the
        // two times.
        input.m_PreviousTime = input.m_Time;
        input.m_Time += step;
        EvaluateClipMusclePrevTime(*constant, input, motion, *memory);
        float n, cycle;
        const float t = ComputeClipTime(input.m_Time, constant->m_StartTime, constant->m_StopTime,
                                        constant->m_CycleOffset, constant->m_LoopTime, false, n, cycle);
        // Has to run before EvaluateClipMuscle, which takes the sampled values from output.
        EvaluateClip(clip, ClipInput{t}, *memory, *output);
        EvaluateClipMuscle(*constant, input, output->m_Values, motion, pose, *memory);
        benchmark::DoNotOptimize(&pose);
        benchmark::DoNotOptimize(&motion);
        benchmark::ClobberMemory();
    }
    DestroyClipOutput(output, alloc);
    DestroyClipMemory(memory, alloc);
}
} // namespace

static void BM_MuscleLeaf_Streamed(benchmark::State& state)
{
    MuscleLeaf(state, true);
}
BENCHMARK(BM_MuscleLeaf_Streamed);

static void BM_MuscleLeaf_Dense(benchmark::State& state)
{
    MuscleLeaf(state, false);
}
BENCHMARK(BM_MuscleLeaf_Dense);

static void BM_BuildMuscleClip_134Curves(benchmark::State& state)
{
    InitializeMuscleClipTables();
    // Makes the shared curves now, so the first timed build does not pay for them.
    Curves();
    for (auto _ : state)
    {
        // A new arena for each iteration releases the last clip, so memory does not pile up over
        // the run. Its release is part of the time measured.
        kinemar::memory::ChainedAllocator arena;
        TovixEngine::Animation::AnimationClipBindingConstant bindings;
        benchmark::DoNotOptimize(Build(true, arena, bindings));
    }
}
BENCHMARK(BM_BuildMuscleClip_134Curves)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
