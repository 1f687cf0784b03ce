/*
 * Turns functions of time into muscle clips, samples those clips and compares the results.
 * BuildPathClip keys every path that is set, splitting each transform into seven scalar curves,
 * and passes them through the clip builder to get a constant. A Sampler then holds the clip memory
 * and output for that constant, and Evaluate uses them to run the previous-time pass, the sampling
 * and the current-time pass in that order. The comparison helpers take a label, so a failure names
 * the value that was off.
 */
#include "MuscleClipTestSupport.h"

#include "Runtime/Animation/KinemarClipBuilder.h"

namespace muscle_clip_test
{
namespace
{
const float kKeyRate = 60.0f;
const float kStep = 1e-3f;

// The length must round to at least one step, since steps is a divisor. A length of 2 gives 120
// steps and 121 keys, both ends included.
AnimationCurve KeyedCurve(const ValuePath& value, float length)
{
    const int steps = int(std::lround(length * kKeyRate));
    std::vector<KeyframeTpl<float>> keys;
    for (int i = 0; i <= steps; ++i)
    {
        // Computed from the index rather than by adding a step each time, so rounding does not
        // build up along the curve.
        const float t = length * float(i) / float(steps);
        KeyframeTpl<float> key;
        key.time = t;
        key.value = value(t);
        // The path is also called 0.001 before the first key and after the last, so it must be
        // defined slightly outside the clip. For 2 * t * t at 0.5 this gives 0.004 / 0.002 = 2,
        // the true slope.
        key.inSlope = key.outSlope = (value(t + kStep) - value(t - kStep)) / (2.0f * kStep);
        keys.push_back(key);
    }
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// Components 0 to 2 are the translation and 3 to 6 the rotation, so first = 7 fills curves 7 to
// 13.
void AddGroup(std::vector<std::pair<int, AnimationCurve>>& curves, int first, const XformPath& path, float length)
{
    for (int c = 0; c < 7; ++c)
        curves.push_back({first + c, KeyedCurve([&path, c](float t) {
                              // Capturing path by reference is enough because KeyedCurve makes all
                              // its calls before it returns.
                              return kinemar::animation::GetXformCurveValue(path(t), c);
                          }, length)});
}
} // namespace

std::unique_ptr<MuscleClipFixture::BuiltClip> BuildPathClip(const PathClip& clip)
{
    std::vector<std::pair<int, AnimationCurve>> curves;
    // 42 is six groups of seven: motion, root and four goals.
    curves.reserve(42 + clip.extra.size());
    if (clip.motion)
        AddGroup(curves, 0, clip.motion, clip.length);
    if (clip.root)
        AddGroup(curves, 7, clip.root, clip.length);
    // Goal g starts at 14 + 7 * g, so goal 3 fills curves 35 to 41. A goal left unset adds no
    // curves.
    for (int g = 0; g < 4; ++g)
        if (clip.goals[g])
            AddGroup(curves, 14 + 7 * g, clip.goals[g], clip.length);
    for (const auto& extra : clip.extra)
        curves.push_back({extra.first, KeyedCurve(extra.second, clip.length)});

    // Declared after the curves, which no longer grow, so references to them stay valid for the
    // builder's whole life.
    KinemarClipBuilder builder;
    for (const auto& curve : curves)
        AddGenericCurveToClipBuilder(curve.second, MuscleClipFixture::MuscleBinding(curve.first), builder, true);
    std::unique_ptr<MuscleClipFixture::BuiltClip> built(new MuscleClipFixture::BuiltClip());
    // When preparing fails, the clip is still returned but its constant is not assigned, so the
    // result itself is never null.
    if (PrepareClipBuilder(builder))
        built->constant = BuildMuscleClip(builder, clip.settings, true, built->bindings, built->arena);
    return built;
}

// Only a reference to the constant is kept, so the constant must outlive the sampler.
Sampler::Sampler(const kinemar::animation::ClipMuscleConstant& c) : constant(c)
{
    memory = kinemar::animation::CreateClipMemory(c.m_Clip.Get(), alloc);
    output = kinemar::animation::CreateClipOutput(c.m_Clip.Get(), alloc);
}

Sampler::~Sampler()
{
    kinemar::animation::DestroyClipOutput(output, alloc);
    kinemar::animation::DestroyClipMemory(memory, alloc);
}

// Takes a clip time, not a normalised one. The pointer leads into the sampler's own output, which
// the next call writes again, so copy the values to compare two times.
const float* Sampler::At(float clipTime)
{
    kinemar::animation::EvaluateClip(*constant.m_Clip.Get(), kinemar::animation::ClipInput{clipTime}, *memory, *output);
    return output->m_Values;
}

void Evaluate(const kinemar::animation::ClipMuscleConstant& constant, const kinemar::animation::ClipMuscleInput& input,
              Sampler& sampler, kinemar::animation::MotionOutput& output, kinemar::human::HumanPose& pose)
{
    using namespace kinemar::animation;
    // The previous-time pass comes first and shares its output and clip memory with the
    // current-time pass below.
    EvaluateClipMusclePrevTime(constant, input, output, *sampler.memory);
    float n, cycle;
    // The cycle offsets of the clip and of the input add up. The call also fills n and cycle,
    // which are not needed here.
    const float tc = ComputeClipTime(input.m_Time, constant.m_StartTime, constant.m_StopTime,
                                     constant.m_CycleOffset + input.m_CycleOffset, constant.m_LoopTime,
                                     input.m_Reverse, n, cycle);
    const float* values = sampler.At(tc);
    EvaluateClipMuscle(constant, input, values, output, pose, *sampler.memory);
}

void ExpectRotationNear(math::float4 got, const math::float4& want, float tolerance, const char* what)
{
    // q and -q are the same rotation, so a negative dot product means the signs differ and one
    // side is flipped: (0, 0, 0, -1) matches (0, 0, 0, 1).
    if (math::dot(got, want) < 0.0f)
        got = -got;
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
    EXPECT_NEAR(got.w, want.w, tolerance) << what;
}

// The w lane is not compared.
void ExpectVectorNear(const math::float4& got, const math::float4& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Compares translation and rotation with one tolerance; scale is not compared.
void ExpectXformNear(const math::xform& got, const math::xform& want, float tolerance, const char* what)
{
    ExpectVectorNear(got.t, want.t, tolerance, what);
    ExpectRotationNear(got.q, want.q, tolerance, what);
}
} // namespace muscle_clip_test
